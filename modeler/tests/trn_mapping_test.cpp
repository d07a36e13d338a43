// The transformation editor between two different species: a dimer of two
// A molecules held by two bonds (a ring) and the dimer held by one. Opening
// either bond of the ring gives the one-bond dimer, so two molecule mappings
// fit; the user steps between them, sees them as numbered labels, picks a
// binding orientation, and the save stores the chosen mapping.
#include "modeldb/share/tes_row_helpers.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/scenes/tes_rect_item_with_text.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"
#include "modeler/transformation/trn_edit.h"

#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

const QString molA = QStringLiteral("mol-000001");
const QString site1 = QStringLiteral("bst-000001");
const QString site2 = QStringLiteral("bst-000002");

class TrnMappingPage : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule();
    // Site 1 of one A binds site 2 of another.
    ASSERT_TRUE(model.db().mliInsert("mli-000001", "s1-s2", "", molA, site1, molA, site2, "no", "1", "1", "", ""));
    ringDimer = storeDimer(true);
    openDimer = storeDimer(false);
    ASSERT_FALSE(ringDimer.isEmpty());
    ASSERT_FALSE(openDimer.isEmpty());
    ASSERT_NE(ringDimer, openDimer);
    page = std::make_unique<TRN_Edit>();
    page->resize(1400, 976);
    page->show();
  }
  void TearDown() override {
    page.reset();
    EditorPageTest::TearDown();
  }

  // A: one component "ka" with the state P and the two sites.
  void storeMolecule() {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molA);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    draw.addSite(mcp, QRectF(30, 5, 10, 10));
    draw.addSite(mcp, QRectF(30, 25, 10, 10));
    TesDbSqliteModel& db = model.db();
    ASSERT_TRUE(db.insertMol(molA, "A", "A", "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(db.mcpInsert("mcp-000001", molA, "0", "ka", "", "", ""));
    ASSERT_TRUE(db.mcpStateInsert("mcp-000001", "P", "0", ""));
    ASSERT_TRUE(db.bstInsert(site1, molA, "0", "0", "s1", "", ""));
    ASSERT_TRUE(db.bstInsert(site2, molA, "0", "1", "s2", "", ""));
  }

  // Two A side by side, the left one's site 1 bonded to the right one's
  // site 2; the ring adds the left one's site 2 to the right one's site 1.
  QString storeDimer(bool ring) {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    SdcMol* left = draw.addMolecule(complex, molA, QPointF(0, 0), {site1, site2}, {QPointF(30, 5), QPointF(30, 25)});
    SdcMol* right =
        draw.addMolecule(complex, molA, QPointF(41, 0), {site1, site2}, {QPointF(0, 25), QPointF(0, 5)});
    draw.bond(complex, left, site1, right, site2);
    if (ring) draw.bond(complex, left, site2, right, site1);
    complex.sortListMol(false);
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  Ui_TRN_EditClass& ui() { return page->form(); }

  // The label numbers shown on a side's molecules, in the complex's order
  // ("-" for a molecule without label).
  static QStringList labels(SdcCpx* complex) {
    QStringList texts;
    for (SdcMol* mol : complex->getListSdcMol())
      texts << (mol->getMappingLabel() && mol->getMappingLabel()->isVisible()
                    ? mol->getMappingLabel()->getTextItem()->text()
                    : QStringLiteral("-"));
    return texts;
  }

  static QStandardItem* stateCell(QStandardItemModel* model, int molecule) {
    QStandardItem* root = model->item(0);
    if (!root || molecule >= root->rowCount()) return nullptr;
    QStandardItem* component = root->child(molecule)->child(0);
    return component ? component->child(0, 1) : nullptr;
  }

  // Answers the equivalent-species choice with the row of that complex.
  void chooseInPicker(const QString& cpxOrvixId) {
    prompter.answerDialog([cpxOrvixId](QDialog& dialog) {
      QAbstractItemModel* rows = dialog.findChild<QTableView*>("tableView")->model();
      for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 1).data().toString() == cpxOrvixId) return 10 + r;
      return 0;
    });
  }

  QStringList trnRow(const QString& id) {
    const QList<QStringList> rows =
        model.query(QString("select fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode, isSameCpxSpecies, "
                            "orientation from trn where orvixId = '%1'")
                        .arg(id));
    return rows.isEmpty() ? QStringList() : rows.first();
  }

  QString ringDimer, openDimer;
  std::unique_ptr<TRN_Edit> page;
};

TEST_F(TrnMappingPage, TwoMappingsAreSteppedShownOrientedAndTheChosenOneIsStored) {
  chooseInPicker(openDimer);
  page->newTrnFromCpx(ringDimer);
  ASSERT_EQ(prompter.dialogs(), QStringList{"TrnSelectEquivalentCpxAlias"});
  EXPECT_EQ(ui().lineEdit_fromCpxOrvixId->text(), ringDimer);
  EXPECT_EQ(ui().lineEdit_toCpxOrvixId->text(), openDimer);

  // Both openings of the ring fit: the identity and the swap, each once.
  const QStringList mappings = page->getMappingList();
  ASSERT_EQ(mappings.size(), 2) << mappings.join(" | ").toStdString();
  EXPECT_EQ(QSet<QString>(mappings.begin(), mappings.end()), (QSet<QString>{"0;1", "1;0"}));
  EXPECT_EQ(page->getMappingIndex(), 0);
  EXPECT_FALSE(ui().widget_molMapping_1->isHidden());
  EXPECT_TRUE(ui().widget_molMapping_2->isHidden());
  EXPECT_FALSE(ui().checkBox_molMapping->isChecked());
  EXPECT_FALSE(ui().comboBox_cpxIndex->isEnabled());
  EXPECT_EQ(labels(page->getFromSdcCpx()), (QStringList{"-", "-"}));

  // The orientation table: different species, nothing chosen yet.
  EXPECT_FALSE(ui().radioButton_noOrientation->isHidden());
  EXPECT_FALSE(ui().radioButton_cisOrientation->isHidden());
  EXPECT_FALSE(ui().radioButton_transOrientation->isHidden());
  EXPECT_TRUE(ui().radioButton_noOrientation->isChecked());

  // "Show Molecule Mapping": the step row and the labels, From numbered in
  // its own order, To by the From molecule each one comes from.
  ui().checkBox_molMapping->click();
  EXPECT_FALSE(ui().widget_molMapping_2->isHidden());
  EXPECT_TRUE(ui().comboBox_cpxIndex->isEnabled());
  EXPECT_FALSE(ui().pushButton_changeMappingPrev->isEnabled());
  EXPECT_TRUE(ui().pushButton_changeMappingNext->isEnabled());
  // The combo box keeps room for its longer text beside the step row.
  QApplication::processEvents();
  QComboBox* index = ui().comboBox_cpxIndex;
  QComboBox alone;
  alone.setFont(index->font());
  alone.addItems({index->itemText(0), index->itemText(1)});
  EXPECT_GE(index->width(), alone.sizeHint().width());
  const auto plusOne = [](const QString& code) {
    QStringList shown;
    for (const QString& part : code.split(';')) shown << QString::number(part.toInt() + 1);
    return shown;
  };
  EXPECT_EQ(labels(page->getFromSdcCpx()), (QStringList{"1", "2"}));
  EXPECT_EQ(labels(page->getToSdcCpx()), plusOne(mappings.at(0)));
  screenshot(*page, "trn_edit_mapping_first");

  ui().pushButton_changeMappingNext->click();
  EXPECT_EQ(page->getMappingIndex(), 1);
  EXPECT_TRUE(ui().pushButton_changeMappingPrev->isEnabled());
  EXPECT_FALSE(ui().pushButton_changeMappingNext->isEnabled());
  EXPECT_EQ(labels(page->getToSdcCpx()), plusOne(mappings.at(1)));
  ui().pushButton_changeMappingNext->click();
  EXPECT_EQ(page->getMappingIndex(), 1) << "no step past the last mapping";
  EXPECT_EQ(ui().pushButton_save->text(), "Save") << "a mapping step is no content change";

  // Numbered by the To side: To in its own order, From by its counterpart.
  ASSERT_TRUE(activateComboText(ui().comboBox_cpxIndex, "Show Index of Complex (To)"));
  EXPECT_EQ(labels(page->getToSdcCpx()), (QStringList{"1", "2"}));
  EXPECT_EQ(labels(page->getFromSdcCpx()), plusOne(tes::invertMapping(mappings.at(1))));
  screenshot(*page, "trn_edit_mapping_second");

  // The From pattern has P active on its first molecule, the To pattern
  // leaves it open: the patterns differ in a state as well as in the bond.
  stateCell(page->getFromTreeModel(), 0)->setText("Active");
  ui().radioButton_cisOrientation->click();
  EXPECT_EQ(page->getSdcTrn()->getProperty(SdcKey::orientation), "cis");
  typeInto(ui().lineEdit_trnRate, "2");
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QString id = ui().lineEdit_trnOrvixId->text();
  ASSERT_FALSE(id.isEmpty());
  const QStringList row = trnRow(id);
  ASSERT_EQ(row.size(), 5);
  EXPECT_FALSE(row.at(0).isEmpty());
  EXPECT_FALSE(row.at(1).isEmpty());
  EXPECT_NE(row.at(0), row.at(1));
  EXPECT_EQ(row.mid(2), (QStringList{mappings.at(1), "N", "cis"}));
  EXPECT_EQ(model.query(QString("select cpxOrvixId from cpxAlias where orvixId = '%1'").arg(row.at(0))),
            QList<QStringList>{{ringDimer}});
  EXPECT_EQ(model.query(QString("select cpxOrvixId from cpxAlias where orvixId = '%1'").arg(row.at(1))),
            QList<QStringList>{{openDimer}});

  // Opened for editing, the stored mapping and orientation are selected again.
  page->editTrn(id);
  EXPECT_EQ(page->getMappingList(), mappings);
  EXPECT_EQ(page->getMappingIndex(), 1);
  EXPECT_TRUE(ui().radioButton_cisOrientation->isChecked());
  EXPECT_FALSE(ui().radioButton_cisOrientation->isHidden());
  EXPECT_EQ(ui().pushButton_save->text(), "Save");

  // Opened with locked sides: the same choice, and no stepping.
  page->loadTrn(id);
  EXPECT_EQ(page->getMappingIndex(), 1);
  EXPECT_TRUE(ui().radioButton_cisOrientation->isChecked());
  ui().checkBox_molMapping->click();
  EXPECT_TRUE(ui().widget_molMapping_2->isHidden()) << "both sides locked";
  EXPECT_EQ(labels(page->getToSdcCpx()), plusOne(mappings.at(1)));
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(trnRow(id).mid(2), (QStringList{mappings.at(1), "N", "cis"}));
  EXPECT_EQ(model.rowCount("trn"), 1);
}

// A mapping stored with its positions written otherwise ("1.0", "1e0") is
// the same mapping: both ways of opening the transformation choose it, and
// a save without an edit writes the row back as read.
TEST_F(TrnMappingPage, AStoredMappingWrittenOtherwiseIsChosenAndKeptAsWritten) {
  chooseInPicker(openDimer);
  page->newTrnFromCpx(ringDimer);
  const QStringList mappings = page->getMappingList();
  ASSERT_EQ(mappings.size(), 2);
  ui().checkBox_molMapping->click();
  ui().pushButton_changeMappingNext->click();
  typeInto(ui().lineEdit_trnRate, "2");
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QString id = ui().lineEdit_trnOrvixId->text();
  ASSERT_EQ(trnRow(id).value(2), mappings.at(1));

  const auto writtenAs = [&](const char* suffix) {
    QStringList parts = mappings.at(1).split(';');
    for (QString& part : parts) part += QLatin1String(suffix);
    return parts.join(';');
  };
  for (const QString& written : {writtenAs(".0"), writtenAs("e0")}) {
    SCOPED_TRACE(written.toStdString());
    ASSERT_TRUE(model.exec(QString("update trn set toCpxMolMapCode = '%1'").arg(written)));
    page->editTrn(id);
    EXPECT_EQ(page->getMappingIndex(), 1);
    EXPECT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
    EXPECT_EQ(trnRow(id).value(2), written);
    page->loadTrn(id);
    EXPECT_EQ(page->getMappingIndex(), 1);
    EXPECT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
    EXPECT_EQ(trnRow(id).value(2), written);
  }
  EXPECT_EQ(model.rowCount("trn"), 1);
}

TEST_F(TrnMappingPage, ThePickerCancelledKeepsOneSpeciesWithTheIdentityAndNoOrientation) {
  prompter.answerDialog([](QDialog&) { return 0; });
  page->newTrnFromCpx(ringDimer);
  EXPECT_EQ(ui().lineEdit_toCpxOrvixId->text(), ringDimer);
  EXPECT_EQ(page->getMappingList(), QStringList{"0;1"});
  EXPECT_TRUE(ui().widget_molMapping_1->isHidden());
  EXPECT_TRUE(ui().radioButton_noOrientation->isHidden());
}

}  // namespace
