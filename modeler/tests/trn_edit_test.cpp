// The transformation editor page: its form and marker, the component-state
// trees, the molecule mapping, the order of the save's checks and what each
// save writes (or leaves alone), the confirmation modes, loading with locked
// sides, orientation and deletion.
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"
#include "modeler/transformation/trn_edit.h"

#include "modeldb/db/tes_db_field.h"

#include <QAbstractItemView>
#include <QMetaMethod>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

using tes::Prompter;
using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

// These ids are written to the tables and given to the drawings as well, so one constant has to
// reach both storeMolecule and storeComplex for a stored complex to refer to a stored molecule and
// site.
const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString siteA = QStringLiteral("bst-000001");
const QString siteB = QStringLiteral("bst-000002");
const QString sameSides = QStringLiteral("\"From\" complex is the same as \"To\" complex. Can't save transformation.");

// Molecules A (component "ka" with the states P, U and X, site a) and B
// (component "kb" with the state x, site b), the species AB bonded at a-b.
class TrnEditPage : public tes::test::EditorPageTest {
 protected:
  // The order matters: the interaction names both molecules and their sites, the complexes are
  // drawn from those ids, and the page is created last, once the rows it reads are in the
  // database. Each test therefore starts with AB and A stored, but without a stored alias or
  // transformation.
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule(molA, "A", "mcp-000001", "ka", siteA, QRectF(0, 0, 60, 40), QPointF(50, 15), {"P", "U", "X"});
    storeMolecule(molB, "B", "mcp-000002", "kb", siteB, QRectF(0, 0, 40, 40), QPointF(0, 15), {"x"});
    ASSERT_TRUE(db().mliInsert("mli-000001", "a-b", "", molA, siteA, molB, siteB, "no", "1", "1", "", ""));
    cpxAB = storeComplex(true);
    cpxA = storeComplex(false);
    ASSERT_FALSE(cpxAB.isEmpty());
    page = std::make_unique<TRN_Edit>();
    // A main window page is wider than the form's first size.
    page->resize(1400, 976);
    page->show();
  }
  // The page is destroyed before the base fixture is taken down, so it does not outlive what that
  // fixture set up for it.
  void TearDown() override {
    page.reset();
    EditorPageTest::TearDown();
  }

  TesDbSqliteModel& db() { return model.db(); }

  // Draws the molecule in a scene of its own first, because its row in the database holds the
  // graphics text made from the drawing. The rows for the component, its states and the site
  // follow, tied together by molId and mcpId. The site is written without a state of its own, so
  // the component states are what the tests vary.
  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& mcpName,
                     const QString& bstId, const QRectF& componentRect, const QPointF& siteOffset,
                     const QStringList& states) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, componentRect);
    draw.addSite(mcp, QRectF(siteOffset, QSizeF(10, 10)));
    ASSERT_TRUE(db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(db().mcpInsert(mcpId, molId, "0", mcpName, "", "", ""));
    // The place in the list becomes the state's number: for A that is P = 0, U = 1, X = 2. The
    // state codes used below list the states in this same order.
    for (int k = 0; k < states.size(); ++k)
      ASSERT_TRUE(db().mcpStateInsert(mcpId, states.at(k), QString::number(k), ""));
    ASSERT_TRUE(db().bstInsert(bstId, molId, "0", "0", "s", "", ""));
  }

  // With withB false this stores A alone and draws no bond. With B, the molecules are added as B
  // then A, and the list is sorted before saving; code() and the tree test both count on A at
  // position 1 and B at position 2.
  QString storeComplex(bool withB) {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    SdcMol* b = withB ? draw.addMolecule(complex, molB, QPointF(400, 300), {siteB}, {QPointF(0, 15)}) : nullptr;
    SdcMol* a = draw.addMolecule(complex, molA, QPointF(360, 300), {siteA}, {QPointF(30, 15)});
    if (b) draw.bond(complex, a, siteA, b, siteB);
    complex.sortListMol(false);
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // string. A failed save is recorded here, and for AB the caller stops on the empty id.
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  // The alias state code of AB with A's and B's state tags (trailing
  // don't-care states are left out, as the complex writes the code).
  static QString code(const QString& statesA, const QString& statesB) {
    // A state tag alone means Active, "(-)" after it Inactive and "(0)" Don't Care. "P;U(-)" thus
    // has P active, U inactive and X open by omission, while "P(0);U" needs the "(0)" because an
    // open state comes before an active one. The two-argument arg() fills both places in one pass,
    // so text in statesA is not searched for a further place marker.
    return QString("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"%1\"/></mol>"
                   "<mol pos=\"2\"><mcp pos=\"1\" states=\"%2\"/></mol></cpx>")
        .arg(statesA, statesB);
  }

  Ui_TRN_EditClass& ui() { return page->form(); }

  // One edit of a line edit's whole text, as a paste does.
  static void edit(QLineEdit* line, const QString& text) {
    // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for changes by the
    // user. The signal is therefore raised by hand, and the direct connection has it emitted
    // before this helper returns.
    line->setText(text);
    QMetaObject::invokeMethod(line, "textEdited", Qt::DirectConnection, Q_ARG(QString, text));
  }

  // The state cell (column 1) of a state row in a side's tree.
  static QStandardItem* stateCell(QStandardItemModel* model, const QString& stateName) {
    // The search goes through the whole tree in column 0. An exact match respects case, so "X"
    // finds A's state and not B's "x". Anything but a single hit below a parent gives nullptr,
    // which keeps a test from editing the wrong row when a name is ambiguous.
    const QList<QStandardItem*> found = model->findItems(stateName, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1 || !found.first()->parent()) return nullptr;
    return found.first()->parent()->child(found.first()->row(), 1);
  }
  // A missing cell becomes a marker text, so a comparison fails with a readable value instead of
  // following a null pointer.
  static QString modeOf(QStandardItemModel* model, const QString& stateName) {
    QStandardItem* cell = stateCell(model, stateName);
    return cell ? cell->text() : QStringLiteral("<none>");
  }

  // A new transformation on AB whose To side has P active: the two sides differ.
  void startDistinctSides() {
    // The species goes on both sides with all states open, so without the change to P the save
    // would be refused as "From" equal to "To". The short name stays empty on purpose of the
    // callers: the save then uses the new id for both names.
    page->newTrnFromCpx(cpxAB);
    stateCell(page->getToTreeModel(), "P")->setText("Active");
    typeInto(ui().lineEdit_trnRate, "0.5");
  }

  QStringList trnRow(const QString& id) {
    // The callers rely on this column order: value(3) is the rate, and mid(0, 2) the short and
    // full name. An id without a row gives an empty list, so value(n) on it is an empty string.
    const QList<QStringList> rows = model.query(
        QString("select shortName, fullName, toCpxMolMapCode, transformationRate, isSameCpxSpecies, orientation, "
                "annotation from trn where orvixId = '%1'")
            .arg(id));
    return rows.isEmpty() ? QStringList() : rows.first();
  }

  // Answers the next confirmation dialog with OK after the given option.
  void answerConfirmation(int option) {
    // Has to be called before the save that opens the dialog. Option 2 clicks the second radio
    // button; any other number leaves the dialog's preset choice. The result is read after the
    // click on OK, so it is the one the dialog itself set.
    prompter.answerDialog([option](QDialog& dialog) {
      if (option == 2) dialog.findChild<QRadioButton*>("radioButton_2")->click();
      dialog.findChild<QPushButton*>("pushButton_ok")->click();
      return dialog.result();
    });
  }

  QString cpxAB, cpxA;
  std::unique_ptr<TRN_Edit> page;
};

TEST_F(TrnEditPage, FreshPageShowsTheFormAsBuilt) {
  EXPECT_EQ(page->objectName(), "TRN_EditClass");
  EXPECT_EQ(page->windowTitle(), "Transformation");
  EXPECT_EQ(ui().pushButton_save->text(), "Save");
  EXPECT_TRUE(ui().pushButton_save->toolTip().isEmpty());
  EXPECT_EQ(ui().label_7->text(), "/s");
  EXPECT_TRUE(ui().pushButton_warningContentChange->isHidden());
  EXPECT_FALSE(ui().pushButton_delete->isEnabled());
  EXPECT_FALSE(ui().comboBox_fromCpxState->isEnabled());
  EXPECT_EQ(ui().comboBox_fromCpxState->count(), 1);
  EXPECT_TRUE(ui().lineEdit_trnOrvixId->isReadOnly());
  EXPECT_EQ(ui().comboBox_cpxIndex->count(), 2);
  // Running the translation a second time must not add the index entries again: the count stays 2.
  ui().retranslateUi(page.get());
  EXPECT_EQ(ui().comboBox_cpxIndex->count(), 2);
  // The page's own slots, in order, and nothing else declared by it.
  const QMetaObject* meta = page->metaObject();
  QStringList slotNames;
  // Starting at methodOffset() skips the methods inherited from the base classes, so only the
  // slots the page declares are collected. A slot added, removed or moved to either end changes
  // the checks below.
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
    if (meta->method(i).methodType() == QMetaMethod::Slot) slotNames << meta->method(i).name();
  ASSERT_EQ(slotNames.size(), 30);
  EXPECT_EQ(slotNames.first(), "on_lineEdit_shortName_textEdited");
  EXPECT_EQ(slotNames.last(), "on_pushButton_createCopy_clicked");
  // The transformation and the page must hold the very same complex objects. Otherwise a state
  // edited through the page would not be in what the transformation saves.
  EXPECT_TRUE(page->getSdcTrn()->getFromSdcCpx() == page->getFromSdcCpx());
  EXPECT_TRUE(page->getSdcTrn()->getToSdcCpx() == page->getToSdcCpx());
  screenshot(*page, "trn_edit_empty");
}

TEST_F(TrnEditPage, NewTransformationOnOneSpeciesBuildsTreesAndIdentityMapping) {
  page->newTrnFromCpx(cpxAB);
  EXPECT_TRUE(prompter.dialogs().isEmpty()) << "a species without equivalents needs no choice";
  EXPECT_EQ(ui().lineEdit_fromCpxOrvixId->text(), cpxAB);
  EXPECT_EQ(ui().lineEdit_toCpxOrvixId->text(), cpxAB);
  QStandardItemModel* from = page->getFromTreeModel();
  EXPECT_EQ(from->headerData(0, Qt::Horizontal).toString(), "Component");
  EXPECT_EQ(from->headerData(1, Qt::Horizontal).toString(), "State");
  QStandardItem* root = from->item(0);
  ASSERT_NE(root, nullptr);
  // The tree is built before the side's (missing) alias is shown in it.
  EXPECT_EQ(root->text(), "Complex: ");
  ASSERT_EQ(root->rowCount(), 2);
  EXPECT_EQ(root->child(0)->text(), "Molecule 1: A");
  EXPECT_EQ(root->child(0)->child(0)->text(), "Molecule Component 1: ka");
  for (const char* state : {"P", "U", "X"}) EXPECT_EQ(modeOf(from, state), "Don't Care") << state;
  // No stored alias: the names are editable and "Save Complex" is offered.
  EXPECT_TRUE(ui().lineEdit_fromAliasId->text().isEmpty());
  EXPECT_FALSE(ui().lineEdit_fromAliasName->isReadOnly());
  EXPECT_TRUE(ui().pushButton_fromSaveAlias->isEnabled());
  EXPECT_FALSE(ui().pushButton_fromSelectCpa->isEnabled());
  // The mapping gives, for each From molecule in order, the index of its To molecule, counted from
  // 0. With the same species on both sides, 0 goes to 0 and 1 goes to 1, which is a single entry
  // in the list.
  EXPECT_EQ(page->getMappingList(), QStringList{"0;1"});
  EXPECT_TRUE(ui().widget_molMapping_1->isHidden());
  EXPECT_TRUE(ui().widget_molMapping_2->isHidden());
  EXPECT_TRUE(ui().radioButton_noOrientation->isHidden()) << "equal finger prints: one species";
  EXPECT_NE(ui().treeView_fromMcpStates->editTriggers(), QAbstractItemView::NoEditTriggers);

  // Typing an alias name updates the root at once and leaves "Save" alone.
  typeInto(ui().lineEdit_fromAliasName, "free");
  EXPECT_EQ(root->text(), "Complex: free");
  EXPECT_EQ(ui().pushButton_save->text(), "Save");
}

TEST_F(TrnEditPage, StoredStatesShowActiveInactiveAndDontCare) {
  // X is not in the code at all, yet it must still be shown, as Don't Care.
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "pattern", cpxAB, "", code("P;U(-)", ""), ""));
  page->newTrnToCpa("cpa-000101");
  QStandardItemModel* to = page->getToTreeModel();
  EXPECT_EQ(modeOf(to, "P"), "Active");
  EXPECT_EQ(modeOf(to, "U"), "Inactive");
  EXPECT_EQ(modeOf(to, "X"), "Don't Care");
  EXPECT_EQ(to->item(0)->text(), "Complex: pattern");
  EXPECT_EQ(ui().lineEdit_toAliasId->text(), "cpa-000101");
  EXPECT_TRUE(ui().lineEdit_toAliasName->isReadOnly());
  EXPECT_FALSE(ui().pushButton_toSaveAlias->isEnabled());
  EXPECT_TRUE(ui().pushButton_toSelectCpa->isEnabled());
  // The From side came from the species, all open.
  EXPECT_EQ(modeOf(page->getFromTreeModel(), "P"), "Don't Care");

  // A mode edited in the tree changes the side's pattern and its alias.
  stateCell(page->getFromTreeModel(), "P")->setText("Active");
  stateCell(page->getFromTreeModel(), "U")->setText("Inactive");
  stateCell(page->getFromTreeModel(), "X")->setText("Don't Care");
  // Both sides must produce the same text, although one was loaded and the other edited cell by
  // cell. X was set to Don't Care explicitly and is still left out at the end, which is what lets
  // the stored alias be found.
  EXPECT_EQ(page->getFromSdcCpx()->getAliasMcpStateCode(), page->getToSdcCpx()->getAliasMcpStateCode());
  EXPECT_EQ(ui().lineEdit_fromAliasId->text(), "cpa-000101") << "the same states find the stored alias";
  EXPECT_FALSE(ui().pushButton_fromSaveAlias->isEnabled());
  screenshot(*page, "trn_edit_new_from_alias");
}

TEST_F(TrnEditPage, SaveStoresBothAliasesAndTheRowWithTheIdAsNames) {
  startDistinctSides();
  EXPECT_EQ(ui().pushButton_save->text(), "Save") << "a page without id never shows Save*";
  ASSERT_TRUE(page->saveData(false));
  const QString id = ui().lineEdit_trnOrvixId->text();
  ASSERT_FALSE(id.isEmpty());
  // The columns are short name, full name, mapping, rate, same-species flag, orientation and
  // annotation. No name was typed, so the id stands in for both, and no orientation was chosen, so
  // it stays empty.
  EXPECT_EQ(trnRow(id), (QStringList{id, id, "0;1", "0.5", "Y", "", ""}));
  // One alias is the all-open From pattern, the other the To pattern with P active.
  EXPECT_EQ(model.rowCount("cpxAlias"), 2);
  // Both sides now show their stored aliases, read-only, named by their ids.
  EXPECT_FALSE(ui().lineEdit_fromAliasId->text().isEmpty());
  EXPECT_EQ(ui().lineEdit_fromAliasName->text(), ui().lineEdit_fromAliasId->text());
  EXPECT_TRUE(ui().lineEdit_fromAliasName->isReadOnly());
  EXPECT_TRUE(ui().pushButton_delete->isEnabled());
  EXPECT_TRUE(ui().pushButton_createCopy->isEnabled());
  EXPECT_EQ(ui().pushButton_save->text(), "Save");

  // A saved transformation shows unsaved edits.
  edit(ui().lineEdit_shortName, "  it's mine ");
  // The text has blanks at both ends and an apostrophe: the blanks must be gone from the stored
  // names, and the apostrophe must survive the write to the database and the reload at the end of
  // the test.
  EXPECT_EQ(ui().pushButton_save->text(), "Save*");
  EXPECT_EQ(ui().pushButton_save->toolTip(), "There is unsaved content in this window");
  EXPECT_EQ(ui().lineEdit_fullName->text(), "it's mine") << "the full name followed the id-named short name";
  ui().radioButton_transOrientation->click();
  EXPECT_EQ(page->getSdcTrn()->getProperty(SdcKey::orientation), "trans");
  screenshot(*page, "trn_edit_saved_changed");
  // The page already carries this row's id, so the pair found in the database is its own and no
  // overwrite question comes up.
  ASSERT_TRUE(page->saveData(false));
  EXPECT_TRUE(prompter.dialogs().isEmpty()) << "the same row again needs no confirmation";
  EXPECT_EQ(trnRow(id).mid(0, 2), (QStringList{"it's mine", "it's mine"}));
  page->editTrn(id);
  EXPECT_EQ(ui().lineEdit_shortName->text(), "it's mine");
  EXPECT_EQ(ui().pushButton_save->text(), "Save");
}

// Each row: what is wrong, whether the save is silent, the box expected
// (empty: none).
struct CheckCase {
  // The name is used for the trace of a failing row. The arrange step runs on a page just cleared
  // and must not save; silent goes straight to saveData.
  const char* name;
  std::function<void()> arrange;
  bool silent;
  QString text;
};

TEST_F(TrnEditPage, ChecksRunInOrderAndOnlySomeSpeakWhenSilent) {
  const QString rateText =
      QStringLiteral("Transformation Rate is empty or not in number format, please modify and save again.");
  const QString notAll = QStringLiteral("Not all complexes have been defined. Can't save transformation.");
  const QString sameName = QStringLiteral("'From' and 'To' complexes have the same name, can not save.");
  // An empty page has no rate either, so getting the message about the complexes shows that this
  // check comes before the one for the rate.
  const auto empty = [] {};
  // The states differ and the rate is valid here, so the equal alias names are the only reason
  // left to refuse.
  const auto sameNames = [this] {
    startDistinctSides();
    typeInto(ui().lineEdit_fromAliasName, "twin");
    typeInto(ui().lineEdit_toAliasName, "twin");
  };
  // Both sides are equal in this case as well. The rate message is expected, so the rate is
  // checked before the sides are compared; the same holds for the comma and the negative rate.
  const auto noRate = [this] { page->newTrnFromCpx(cpxAB); };
  // A decimal comma typed stays as typed, never read as 15 or 1500.
  const auto commaRate = [this] {
    page->newTrnFromCpx(cpxAB);
    typeInto(ui().lineEdit_trnRate, "1,5");
    EXPECT_EQ(ui().lineEdit_trnRate->text(), "1,5");
  };
  // A rate below 0, typed, stays as typed and is never saved.
  const auto negativeRate = [this] {
    page->newTrnFromCpx(cpxAB);
    typeInto(ui().lineEdit_trnRate, "-1");
    EXPECT_EQ(ui().lineEdit_trnRate->text(), "-1");
  };
  const auto sameStates = [this] {
    page->newTrnFromCpx(cpxAB);
    typeInto(ui().lineEdit_trnRate, "1");
  };
  // In pairs with and without silent, the rows show which checks keep quiet: missing complexes and
  // equal names say nothing in a silent save, while a bad rate and equal sides still open their
  // box.
  const CheckCase cases[] = {
      {"no complexes", empty, false, notAll},
      {"no complexes, silent", empty, true, QString()},
      {"same alias names", sameNames, false, sameName},
      {"same alias names, silent", sameNames, true, QString()},
      {"no rate", noRate, false, rateText},
      {"no rate, silent", noRate, true, rateText},
      {"a comma in the rate", commaRate, false, rateText},
      {"a rate below 0", negativeRate, false,
       QStringLiteral("Transformation Rate is below 0, please modify and save again.")},
      {"same sides", sameStates, false, sameSides},
      {"same sides, silent", sameStates, true, sameSides},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    page->clear();
    c.arrange();
    // The count is taken after arranging and compared along with the text, since lastText() alone
    // could still be the box of the case before.
    const int seen = prompter.messages().size();
    const int before = model.rowCount("cpxAlias");
    EXPECT_FALSE(page->saveData(c.silent));
    if (c.text.isEmpty()) {
      EXPECT_EQ(prompter.messages().size(), seen);
    } else {
      EXPECT_EQ(prompter.messages().size(), seen + 1);
      EXPECT_EQ(prompter.lastText(), c.text);
    }
    EXPECT_EQ(model.rowCount("trn"), 0);
    EXPECT_EQ(model.rowCount("cpxAlias"), before) << "refused before any alias is stored";
    EXPECT_TRUE(ui().lineEdit_trnOrvixId->text().isEmpty());
  }
}

TEST_F(TrnEditPage, RefusedShortNameGivesOutNoIdAndDeletesNothing) {
  // The aliases in this row are not those of the page, so the short name is the only thing the two
  // transformations share and no overwrite question gets in the way.
  ASSERT_TRUE(db().trnInsert("trn-000900", "taken", "taken", "cpa-x", "cpa-y", "0", "1", "N", "no", ""));
  startDistinctSides();
  typeInto(ui().lineEdit_shortName, "taken");
  // Keeps only the key row whose first column is "trn". The check is about transformation ids
  // alone, so the counters of other tables are left out of the comparison.
  const auto trnCounter = [this] {
    QList<QStringList> rows = model.query("select * from tableKey");
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.value(0) != "trn"; }),
               rows.end());
    return rows;
  };
  const QList<QStringList> counters = trnCounter();
  // The name has to be checked before an id is drawn. If the order were turned round, a refused
  // save would use up a number and could leave the page with an id that has no row.
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(),
            "Transformation short name 'taken' has already been used, please define a new one and save again.");
  EXPECT_TRUE(ui().lineEdit_trnOrvixId->text().isEmpty());
  EXPECT_TRUE(page->getSdcTrn()->getProperty(SdcKey::orvixId).isEmpty());
  EXPECT_EQ(trnCounter(), counters) << "no transformation id was drawn";
  EXPECT_EQ(model.rowCount("trn"), 1);
}

TEST_F(TrnEditPage, EmptyMappingListRefusesTheSave) {
  // The sides are different species, so neither equal sides nor, with the rate set below, a bad
  // rate can be what refuses this save.
  page->setFromCpx(cpxA);
  page->setToCpx(cpxAB);
  // The capture must exist before the call, as the message is written during handleMapping.
  tes::test::DiagnosticCapture diagnostics;
  page->handleMapping(QString());
  EXPECT_TRUE(diagnostics.containsPrefix("Error found at void TRN_Edit::handleMapping() with zero mapping"));
  EXPECT_TRUE(page->getMappingList().isEmpty());
  EXPECT_TRUE(ui().widget_molMapping_1->isHidden());
  typeInto(ui().lineEdit_trnRate, "1");
  const int aliases = model.rowCount("cpxAlias");
  EXPECT_FALSE(page->saveData(true));
  EXPECT_EQ(model.rowCount("trn"), 0);
  EXPECT_EQ(model.rowCount("cpxAlias"), aliases);
  // Showing the labels without a mapping does nothing.
  page->showMapping(true, true);
}

TEST_F(TrnEditPage, SamePairAsStoredAsksToOverwriteAndCancelStoresNothing) {
  startDistinctSides();
  ASSERT_TRUE(page->saveData(false));
  const QString id = ui().lineEdit_trnOrvixId->text();
  // Clearing drops the id but not the stored row. Setting up the same sides again makes an unsaved
  // transformation whose pair is already in the database, which is what brings up the question.
  page->clear();
  startDistinctSides();
  typeInto(ui().lineEdit_trnRate, "7");
  // Returning 0, the value of QDialog::Rejected, stands for cancelling. The stored rate must stay
  // 0.5 and the page must not take over an id.
  prompter.answerDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QLabel*>("label_note1")->text(), "There is a transformation already defined, overwrite?");
    return 0;
  });
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.dialogs().size(), 1);
  EXPECT_EQ(trnRow(id).value(3), "0.5");
  EXPECT_TRUE(ui().lineEdit_trnOrvixId->text().isEmpty());

  // Overwriting takes over the stored row's id: the rate goes from 0.5 to 7 and the number of rows
  // stays 1.
  answerConfirmation(1);
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(ui().lineEdit_trnOrvixId->text(), id);
  EXPECT_EQ(trnRow(id).value(3), "7");
  EXPECT_EQ(model.rowCount("trn"), 1);
}

TEST_F(TrnEditPage, KeepingOneOfTwoDeletesTheOtherWithTheWrite) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "open", cpxAB, "", code("", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "pOn", cpxAB, "", code("P", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000103", "uOn", cpxAB, "", code("P(0);U", ""), ""));
  ASSERT_TRUE(db().trnInsert("trn-000801", "first", "first", "cpa-000101", "cpa-000102", "0;1", "1", "Y", "", ""));
  ASSERT_TRUE(db().trnInsert("trn-000802", "second", "second", "cpa-000101", "cpa-000103", "0;1", "2", "Y", "", ""));
  // Unlike the overwrite test above, the page has an id of its own here, so two stored rows
  // compete for the same pair after the edit.
  page->editTrn("trn-000802");
  EXPECT_EQ(ui().lineEdit_toAliasName->text(), "uOn");
  // Turn the To side into the first transformation's pair.
  stateCell(page->getToTreeModel(), "U")->setText("Don't Care");
  stateCell(page->getToTreeModel(), "P")->setText("Active");
  EXPECT_EQ(ui().lineEdit_toAliasId->text(), "cpa-000102");
  answerConfirmation(1);
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(model.rowCount("trn"), 1);
  const QList<QStringList> rows = model.query("select orvixId, toCpxAliasOrvixId, transformationRate from trn");
  // The edited transformation survives with its id and rate 2 and now points to cpa-000102;
  // trn-000801 is the row that went.
  EXPECT_EQ(rows.value(0), (QStringList{"trn-000802", "cpa-000102", "2"}));
}

TEST_F(TrnEditPage, ChangedPairOffersANewTransformationWithUndecidedCells) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "open", cpxAB, "", code("", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "pOn", cpxAB, "", code("P", ""), ""));
  ASSERT_TRUE(db().trnInsert("trn-000801", "first", "first", "cpa-000101", "cpa-000102", "0;1", "1", "Y", "", ""));
  page->editTrn("trn-000801");
  // P stays active and X joins it. No stored alias has this combination, so the To side needs a
  // new name before it can be saved.
  stateCell(page->getToTreeModel(), "X")->setText("Active");
  // The field keeps the last alias's name for the new states: that one is taken.
  EXPECT_EQ(ui().lineEdit_toAliasName->text(), "pOn");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(), "'To' complex name 'pOn' has already been used, please define a new one and save again.");
  // The new name is entered as an edit and the alias then refreshed, so that the save below works
  // with "xOn" instead of the taken "pOn".
  edit(ui().lineEdit_toAliasName, "xOn");
  page->refreshToAlias();
  QStringList cells;
  // The handler runs inside saveData, so cells, captured by reference, is still alive. The second
  // option is selected before the table is read, so the cells are those belonging to a new
  // transformation, and they are copied out before OK closes the dialog.
  prompter.answerDialog([&cells](QDialog& dialog) {
    dialog.findChild<QRadioButton*>("radioButton_2")->click();
    QAbstractItemModel* table = dialog.findChild<QTableView*>("tableView")->model();
    for (int row = 0; row < table->rowCount(); ++row) cells << table->index(row, 1).data().toString();
    dialog.findChild<QPushButton*>("pushButton_ok")->click();
    return dialog.result();
  });
  ASSERT_TRUE(page->saveData(false));
  ASSERT_FALSE(cells.isEmpty());
  // The dialog opens before the new id is settled, so the first value is still shown as undecided.
  // The filter after it looks for a rate with its unit at the end of a cell.
  EXPECT_EQ(cells.value(0), "<TBD>");
  EXPECT_TRUE(cells.filter(QRegularExpression(" /s$")).size() >= 1) << cells.join('|').toStdString();
  EXPECT_EQ(model.rowCount("trn"), 2) << "the stored one stays, the new one joins it";
  EXPECT_NE(ui().lineEdit_trnOrvixId->text(), "trn-000801");
}

TEST_F(TrnEditPage, OrientationFollowsTheSpeciesFlag) {
  page->newTrnFromCpx(cpxAB);
  struct Row {
    const char* same;
    const char* orientation;
    bool shown;
    // Points to the form's button that must be checked; null in the row where the buttons are
    // hidden and no choice is compared.
    QRadioButton* Ui_TRN_EditClass::*checked;
  };
  // With flag "Y" the orientation is ignored, even a valid "cis". The values are compared with
  // case, so "Cis" is not known and falls back to the button for no orientation.
  const Row rows[] = {{"Y", "cis", false, nullptr},
                      {"N", "cis", true, &Ui_TRN_EditClass::radioButton_cisOrientation},
                      {"N", "trans", true, &Ui_TRN_EditClass::radioButton_transOrientation},
                      {"N", "Cis", true, &Ui_TRN_EditClass::radioButton_noOrientation}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.same) + "/" + row.orientation);
    page->loadOrientation(row.same, row.orientation);
    EXPECT_EQ(!ui().radioButton_cisOrientation->isHidden(), row.shown);
    if (row.checked) {
      EXPECT_TRUE((ui().*row.checked)->isChecked());
    }
  }
  EXPECT_TRUE(page->getSdcTrn()->getProperty(SdcKey::orientation).isEmpty()) << "presetting does not choose";
  tes::test::DiagnosticCapture diagnostics;
  // A flag that is neither "Y" nor "N" is reported and handled like one species: the buttons are
  // hidden.
  page->loadOrientation("maybe", "cis");
  EXPECT_TRUE(ui().radioButton_cisOrientation->isHidden());
  EXPECT_TRUE(diagnostics.containsPrefix("Error found at void TRN_Edit::loadOrientation"));
}

TEST_F(TrnEditPage, LockedLoadThenClearLeavesTheNextRuleEditable) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "open", cpxAB, "", code("", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "pOn", cpxAB, "", code("P", ""), ""));
  ASSERT_TRUE(db().trnInsert("trn-000801", "first", "full", "cpa-000101", "cpa-000102", "0;1", "3", "Y", "", "note"));
  // loadTrn shows the rule with locked sides and deletion off, where editTrn leaves the sides open
  // to change and allows deletion.
  page->loadTrn("trn-000801");
  EXPECT_EQ(ui().lineEdit_trnOrvixId->text(), "trn-000801");
  EXPECT_EQ(ui().lineEdit_fullName->text(), "full");
  EXPECT_EQ(ui().textEdit_trnAnnotation->toPlainText(), "note");
  EXPECT_FALSE(ui().pushButton_delete->isEnabled());
  EXPECT_TRUE(page->isFromLocked());
  EXPECT_EQ(ui().treeView_fromMcpStates->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(ui().lineEdit_fromAliasName->isReadOnly());
  EXPECT_EQ(page->getToTreeModel()->item(0)->text(), "Complex: pOn");
  // In a locked load the component label has no name after its number, while the tree of a new
  // transformation reads "Molecule Component 1: ka".
  EXPECT_EQ(page->getToTreeModel()->item(0)->child(0)->child(0)->text(), "Molecule Component 1");
  EXPECT_EQ(modeOf(page->getToTreeModel(), "P"), "Active");
  EXPECT_EQ(ui().pushButton_save->text(), "Save");
  screenshot(*page, "trn_edit_locked_load");

  // Saved unchanged: the same row under its own id.
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(trnRow("trn-000801"), (QStringList{"first", "full", "0;1", "3", "Y", "", "note"}));

  // Loading again sets the locks once more, so the checks below test that clear() takes them off.
  // A lock left behind would make the trees of the next transformation read-only.
  page->loadTrn("trn-000801");
  page->clear();
  page->newTrnFromCpx(cpxAB);
  EXPECT_FALSE(page->isFromLocked());
  EXPECT_NE(ui().treeView_fromMcpStates->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_NE(ui().treeView_toMcpStates->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(TrnEditPage, DeleteAsksWithTheIdAndNameAndClearsOnYes) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "open", cpxAB, "", code("", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "pOn", cpxAB, "", code("P", ""), ""));
  ASSERT_TRUE(db().trnInsert("trn-000801", "X", "X", "cpa-000101", "cpa-000102", "0;1", "3", "Y", "", ""));
  page->editTrn("trn-000801");
  prompter.answerButtons({Prompter::No});
  ui().pushButton_delete->click();
  // Stops the test if there is not exactly one box, since first() on an empty list is not allowed.
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& box = prompter.messages().first();
  EXPECT_EQ(box.icon, Prompter::Icon::Question);
  EXPECT_EQ(box.text, "*** Deletion Confirmation ***");
  EXPECT_EQ(box.informativeText, "Do you want to delete Transformation 'trn-000801(name: X)' ?");
  EXPECT_EQ(box.buttons, Prompter::Yes | Prompter::No);
  // With No as the default button, pressing Enter by habit does not delete the transformation.
  EXPECT_EQ(box.defaultButton, Prompter::No);
  EXPECT_EQ(model.rowCount("trn"), 1);
  EXPECT_EQ(ui().lineEdit_trnOrvixId->text(), "trn-000801");

  // The first answer was used up by the first click, so the second click needs its own.
  prompter.answerButtons({Prompter::Yes});
  ui().pushButton_delete->click();
  EXPECT_EQ(model.rowCount("trn"), 0);
  EXPECT_TRUE(ui().lineEdit_trnOrvixId->text().isEmpty());
  EXPECT_FALSE(ui().pushButton_delete->isEnabled());
}

TEST_F(TrnEditPage, CreateACopyKeepsTheRuleWithoutIdentity) {
  startDistinctSides();
  ASSERT_TRUE(page->saveData(false));
  // The rule is already stored at this point, so these two edits count as unsaved changes and make
  // the copy button ask first.
  typeInto(ui().lineEdit_shortName, "orig");
  ui().textEdit_trnAnnotation->setPlainText("kept");
  // The changes belong to the stored rule: asked about, and saved there first.
  const int asked = prompter.messages().size();
  prompter.answerButtons({Prompter::Save});
  ui().pushButton_createCopy->click();
  ASSERT_EQ(prompter.messages().size(), asked + 1);
  EXPECT_EQ(prompter.lastText(), "The changed data at current window have not been saved yet.");
  // The edits must reach the original row before its id is dropped. Afterwards the page keeps
  // rate, annotation and aliases but has no id or short name, so a later save cannot write to the
  // original by its id.
  EXPECT_EQ(model.query("select shortName, annotation from trn"), QList<QStringList>({{"orig", "kept"}}));
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_TRUE(ui().lineEdit_trnOrvixId->text().isEmpty());
  EXPECT_TRUE(ui().lineEdit_shortName->text().isEmpty());
  EXPECT_FALSE(ui().pushButton_delete->isEnabled());
  EXPECT_EQ(ui().lineEdit_trnRate->text(), "0.5");
  EXPECT_EQ(page->getSdcTrn()->getProperty(SdcKey::annotation), "kept");
  EXPECT_FALSE(ui().lineEdit_fromAliasId->text().isEmpty());
}

TEST_F(TrnEditPage, PageFactoryMakesTheRealPage) {
  TesDefaultPageFactory factory;
  // Inside this test the plain name means the fixture class; the leading colons pick the page
  // constant declared at global scope. The page is made without a parent, so the unique_ptr is its
  // owner.
  std::unique_ptr<TesWidget> made(factory.create(::TrnEditPage, nullptr));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->toTrnEdit(), nullptr);
}

}  // namespace
