// The dialog that confirms a new molecule interaction, and the ways into
// the interaction page from the molecule page, its interaction list and
// the model summary.
#include "modeler/browser/tes_side_mli.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/interaction/mli_edit_dialog.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/interaction_fixture.h"

#include "ui_mli_edit_dialog.h"

#include <QPushButton>

namespace {

using tes::test::EditorPageTest;
using tes::test::InteractionPageTest;
using tes::test::MoleculeDrawing;

// The tests build or store a molecule interaction, send it through the confirmation dialog or the
// main window's pages, and then check what the model or the current page holds. The dialog tests
// draw two molecules with one site each into a scene, join the sites, and pass that pair to the
// dialog, so no stored molecules are needed. The wiring tests add a page factory that creates the
// real editor pages, so an opening request can be followed to the page it ends on. The molecules
// and the scene belong to the fixture and must outlive the dialog that shows their pair.
class NewInteractionDialog : public EditorPageTest {
 protected:
  // Two molecules with one site each, joined as an editor joins them.
  SdcBstBst* makePair() {
    MoleculeDrawing draw(scene);
    // The first pass fills the left molecule and the second the right. Their components cover x
    // -100 to -40 and 20 to 80, so they do not overlap.
    for (SdcMol* mol : {&left, &right}) {
      const bool isLeft = mol == &left;
      mol->setProperty(SdcKey::orvixId, isLeft ? QStringLiteral("mol-000001") : QStringLiteral("mol-000002"));
      mol->setProperty(SdcKey::shortName, isLeft ? QStringLiteral("EGFR") : QStringLiteral("EGF"));
      SdcMcp* mcp = draw.addComponent(mol, QRectF(isLeft ? -100 : 20, 0, 60, 30));
      draw.addSite(mcp, QRectF(25, 0, 10, 10))
          ->setProperty(SdcKey::orvixId, isLeft ? QStringLiteral("bst-000001") : QStringLiteral("bst-000003"));
    }
    // The argument order decides the numbering: the left site becomes molecule 1 and site 1 in the
    // dialog and in the stored row.
    return scene.addSdcBstBstCpx(left.getListSdcBst()[0], right.getListSdcBst()[0]);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so the molecules would go before the scene. Clearing
    // it here removes the drawn items while their molecules still exist.
    scene.clear();
    EditorPageTest::TearDown();
  }

  TesScene scene;
  SdcMol left;
  SdcMol right;
};

TEST_F(NewInteractionDialog, ShowsThePairWithFixedIdsAndYesStoresAnInteraction) {
  MliEditDialog dialog(makePair(), nullptr);
  Ui::MliEditDialogClass* ui = dialog.form();
  EXPECT_EQ(dialog.windowTitle(), "Confirmation");
  EXPECT_EQ(dialog.objectName(), "MliEditDialogClass");
  EXPECT_EQ(ui->lineEdit_mol1OrvixId->text(), "mol-000001");
  EXPECT_EQ(ui->lineEdit_mol1ShortName->text(), "EGFR");
  EXPECT_EQ(ui->lineEdit_bst1OrvixId->text(), "bst-000001");
  EXPECT_EQ(ui->lineEdit_mol2OrvixId->text(), "mol-000002");
  EXPECT_EQ(ui->lineEdit_mol2ShortName->text(), "EGF");
  EXPECT_EQ(ui->lineEdit_bst2OrvixId->text(), "bst-000003");
  dialog.show();
  EXPECT_FALSE(screenshot(dialog, QStringLiteral("new_interaction_dialog")).isEmpty());
  // Typed ids could name sites that do not exist: the id fields take no input.
  for (QLineEdit* id :
       {ui->lineEdit_mol1OrvixId, ui->lineEdit_bst1OrvixId, ui->lineEdit_mol2OrvixId, ui->lineEdit_bst2OrvixId}) {
    EXPECT_TRUE(id->isReadOnly()) << id->objectName().toStdString();
    // The typing is sent even though the field is read-only, so the check below covers real key
    // input and not just the flag.
    typeInto(id, QStringLiteral("bst-999999"));
  }
  EXPECT_EQ(ui->lineEdit_bst1OrvixId->text(), "bst-000001");
  EXPECT_EQ(ui->pushButton_ok->text(), "Yes");
  EXPECT_EQ(ui->pushButton_cancel->text(), "No");
  EXPECT_TRUE(ui->label_10->text().contains("New Molecule Interaction, Continue?"));

  ui->pushButton_ok->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // With no name entered, the new id serves as short and full name too. The dialog stores neither
  // an orientation nor a drawing, and -1 fills both rates.
  EXPECT_EQ(model.query("select orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, "
                        "orientation, assocRate, dissocRate, annotation, graphicsInfo from mli"),
            (QList<QStringList>{{"mli-000001", "mli-000001", "mli-000001", "mol-000001", "bst-000001", "mol-000002",
                                 "bst-000003", "", "-1", "-1", "", ""}}));
}

TEST_F(NewInteractionDialog, NoOrClosingStoresNothing) {
  {
    MliEditDialog dialog(makePair(), nullptr);
    // The answer must be set before runDialog, which uses it in place of a user. Its return value,
    // the dialog's result after the click on No, is what runDialog hands back.
    prompter.answerDialog([](QDialog& d) {
      d.findChild<QPushButton*>(QStringLiteral("pushButton_cancel"))->click();
      return d.result();
    });
    EXPECT_EQ(tes::Prompter::current().runDialog(dialog), 0);
  }
  {
    MliEditDialog dialog(makePair(), nullptr);
    dialog.show();
    // Closing a visible dialog rejects it, giving result 0, the same as No. The row count after
    // both blocks shows that neither way wrote anything.
    dialog.close();
    EXPECT_EQ(dialog.result(), 0);
  }
  EXPECT_EQ(model.rowCount("mli"), 0);
}

// The program's own molecule and interaction pages in the main window.
class InteractionPagesFactory : public TesPageFactory {
 public:
  // Only the two pages under test are real. Every other key gets a fake page, so the window can
  // open it without that editor's own needs.
  TesWidget* create(int key, QWidget* parent) override {
    if (key == MolEditPage) return new MolEdit(parent);
    if (key == MliEditPage) return new MliEdit(parent);
    return new tes::test::FakePage(key, parent);
  }
};

class InteractionWiring : public InteractionPageTest {
 protected:
  void SetUp() override {
    InteractionPageTest::SetUp();
    // The base SetUp has to run first because it provides the window. The factory is then in place
    // before a test opens its first page.
    window->setPageFactory(std::make_unique<InteractionPagesFactory>());
  }
};

TEST_F(InteractionWiring, TheMoleculePageStartsANewInteractionFromItsMolecule) {
  MolEdit* molEdit = window->showMolEdit();
  ASSERT_NE(molEdit, nullptr);
  // The molecule is loaded first because addMli starts the interaction from the one the page
  // currently holds.
  molEdit->loadMol(QStringLiteral("mol-000001"));
  molEdit->addMli();
  MliEdit* mliEdit = dynamic_cast<MliEdit*>(window->getCurrentPage());
  ASSERT_NE(mliEdit, nullptr);
  ASSERT_EQ(mliEdit->getSdcMli()->getListChildSdc().size(), 1);
  EXPECT_EQ(mliEdit->getSdcMli()->getChildSdcAt(0)->getOrvixId(), QStringLiteral("mol-000001"));
  EXPECT_FALSE(mliEdit->isLoadedFromModel());
  EXPECT_TRUE(mliEdit->containsMol(QStringLiteral("mol-000001")));
  // The second place is still empty at this point, and an empty id must not count as a match for
  // it.
  EXPECT_FALSE(mliEdit->containsMol(QString()));
}

TEST_F(InteractionWiring, TheSummaryAndTheInteractionListOpenAStoredInteraction) {
  ASSERT_TRUE(model.db().mliInsert("mli-000005", "EGFR-EGF", "EGFR-EGF", "mol-000001", "bst-000001", "mol-000002",
                                   "bst-000003", "no", "-1", "-1", QString(), QString()));
  // The request text is the kind and the id joined by a semicolon; the database is passed along to
  // look the record up.
  openInMainWindow(summaryOpenRequest(QStringLiteral("mli;mli-000005"), &model.db()));
  MliEdit* mliEdit = dynamic_cast<MliEdit*>(window->getCurrentPage());
  ASSERT_NE(mliEdit, nullptr);
  EXPECT_EQ(mliEdit->getSdcMli()->getOrvixId(), "mli-000005");
  EXPECT_EQ(mliEdit->getSdcMli()->getChildSdcAt(0)->getOrvixId(), "mol-000001");
  EXPECT_EQ(mliEdit->getSdcMli()->getListSdcBstBstMli().size(), 1);

  // From EGF's list of interactions, EGF is drawn first.
  TesSideMli list;
  // The molecule id is set before loading, since it selects the interactions listed and later
  // tells the page which molecule the user came from.
  list.setMolId(QStringLiteral("mol-000002"));
  list.loadMliList();
  ASSERT_EQ(list.itemModel()->rowCount(), 1);
  list.on_tableView_doubleClicked(list.itemModel()->index(0, 0));
  // The row was stored without a drawing, so the starting molecule decides the order. The same
  // page object is read again: the double-click reloads it rather than opening another.
  EXPECT_EQ(mliEdit->getSdcMli()->getChildSdcAt(0)->getOrvixId(), "mol-000002");
  EXPECT_TRUE(mliEdit->isLoadedFromModel());
}

}  // namespace
