// "Related Item(s)" on the molecule page: the tree of what uses the
// molecule, and the page of the item the user double-clicks there, loaded.
#include "modeler/browser/tes_related_item_details_tree_dialog.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "ui_mol_edit_widget_control.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString siteA = QStringLiteral("bst-000001");
const QString siteB = QStringLiteral("bst-000002");

// Molecules A and B with the interaction a-b, the species A and AB with one
// alias each, and one transformation, association and dissociation over
// those aliases; every page is the program's own.
class MolRelatedItems : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1440, 900);
    storeMolecule(molA, "A", "mcp-000001", siteA, QPointF(30, 15));
    storeMolecule(molB, "B", "mcp-000002", siteB, QPointF(0, 15));
    TesDbSqliteModel& db = model.db();
    ASSERT_TRUE(db.mliInsert("mli-000001", "a-b", "", molA, siteA, molB, siteB, "no", "1", "1", "", ""));
    const auto [cpxA, codeA] = storeSpecies(false);
    const auto [cpxAB, codeAB] = storeSpecies(true);
    ASSERT_TRUE(db.cpaInsert("cpa-000001", "A free", cpxA, "", codeA, ""));
    ASSERT_TRUE(db.cpaInsert("cpa-000002", "A bound", cpxAB, "", codeAB, ""));
    this->cpxAB = cpxAB;
    ASSERT_TRUE(db.trnInsert("trn-000001", "turn", "", "cpa-000001", "cpa-000001", "", "1", "Y", "no", ""));
    ASSERT_TRUE(model.exec(
        "insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId, assocRate) "
        "values ('cpi-000001', 'join', 'cpa-000001', 'cpa-000001', 'cpa-000002', '1')"));
    ASSERT_TRUE(model.exec(
        "insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId, dissocRate) "
        "values ('cpd-000001', 'split', 'cpa-000002', 'cpa-000001', 'cpa-000001', '1')"));

    molPage = window->showMolEdit();
    ASSERT_NE(molPage, nullptr);
    molPage->loadMol(molA);
  }

  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& bstId,
                     const QPointF& siteOffset) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    draw.addSite(mcp, QRectF(siteOffset, QSizeF(10, 10)));
    ASSERT_TRUE(model.db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(model.db().mcpInsert(mcpId, molId, "0", "k" + name, "", "", ""));
    ASSERT_TRUE(model.db().bstInsert(bstId, molId, "0", "0", name.toLower(), "", ""));
  }

  // A alone, or A and B with their sites touching, bonded: the species' id
  // and the state code of its alias without states.
  std::pair<QString, QString> storeSpecies(bool withB) {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    SdcMol* a = draw.addMolecule(complex, molA, QPointF(0, 0), {siteA}, {QPointF(30, 15)});
    if (withB) {
      SdcMol* b = draw.addMolecule(complex, molB, QPointF(41, 0), {siteB}, {QPointF(0, 15)});
      draw.bond(complex, a, siteA, b, siteB);
      complex.sortListMol(false);
    }
    EXPECT_TRUE(complex.saveToDb());
    return {complex.getOrvixId(), complex.getAliasMcpStateCode()};
  }

  // Clicks "Related Item(s)"; the tree is shown as the user sees it, and the
  // row of the id is double-clicked (nothing is chosen for an empty id).
  // Answers the tree's title and the id in its "TessID:" field.
  QStringList openRelatedItem(const QString& idToChoose) {
    QStringList seen;
    prompter.answerDialog([&seen, idToChoose](QDialog& dialog) {
      auto* tree = qobject_cast<RelatedItemDetailsTreeDialog*>(&dialog);
      if (!tree) return 0;
      seen << tree->windowTitle() << tree->findChild<QLineEdit*>(QStringLiteral("lineEdit_id"))->text();
      tree->show();
      auto* view = tree->findChild<QTreeView*>(QStringLiteral("treeView"));
      view->expandAll();
      const QModelIndexList rows = tree->treeModel()->match(tree->treeModel()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("*(TessID: %1)").arg(idToChoose), 1,
                                                            Qt::MatchWildcard | Qt::MatchRecursive);
      if (!idToChoose.isEmpty() && !rows.isEmpty()) {
        view->scrollTo(rows.first());
        const QPoint centre = view->visualRect(rows.first()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
      }
      tree->hide();
      return tree->result();
    });
    molPage->getWidgetControl()->form()->pushButton_relatedItems->click();
    return seen;
  }

  // Whether one of the page's fields shows the text.
  static bool showsText(QWidget* page, const QString& text) {
    for (QLineEdit* field : page->findChildren<QLineEdit*>())
      if (field->text() == text) return true;
    return false;
  }

  MolEdit* molPage = nullptr;
  QString cpxAB;
};

TEST_F(MolRelatedItems, TheButtonShowsTheTreeOfTheMoleculeUnderEdit) {
  QPushButton* button = molPage->getWidgetControl()->form()->pushButton_relatedItems;
  EXPECT_TRUE(button->isVisibleTo(molPage));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(openRelatedItem(QString()), QStringList({"Molecule Related Item(s)", molA}));
  // "Back" leaves the molecule page as it was.
  EXPECT_EQ(window->getCurrentPage(), molPage);
  EXPECT_EQ(molPage->getSdcMol()->getOrvixId(), molA);
}

TEST_F(MolRelatedItems, ADoubleClickedItemOpensOnItsPageLoaded) {
  struct Case {
    QString id;
    int pageKey;
  };
  const Case cases[] = {
      {"mli-000001", MliEditPage}, {cpxAB, CpxEditPage},       {"cpa-000002", CpaEditPage},
      {"trn-000001", TrnEditPage}, {"cpi-000001", CaiEditPage}, {"cpd-000001", CadEditPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    window->showMolEdit();
    ASSERT_EQ(window->getCurrentPage(), molPage);
    EXPECT_EQ(openRelatedItem(c.id).value(1), molA);
    TesWidget* page = window->getCurrentPage();
    ASSERT_EQ(page, window->page(c.pageKey));
    if (MliEdit* mliEdit = page->toMliEdit()) {
      EXPECT_EQ(mliEdit->getSdcMli()->getOrvixId(), c.id);
      // Drawn from its first molecule.
      EXPECT_EQ(mliEdit->getSdcMli()->getChildSdcAt(0)->getOrvixId(), molA);
    } else {
      EXPECT_TRUE(showsText(page, c.id)) << "the page does not show the item";
    }
  }
  EXPECT_EQ(prompter.dialogs().count(QStringLiteral("RelatedItemDetailsTreeDialog")), 6);
}

}  // namespace
