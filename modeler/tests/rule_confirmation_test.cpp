// The save confirmations of associations and dissociations: their forms, the
// texts and choices of each mode, what "OK" writes into the rule, and the
// write that removes the rule given up together with the kept one.
#include "modeler/tests/confirmation_dialog_reader.h"
#include "modeler/tests/editor_harness.h"

#include "modeldb/db/tes_db_field.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/rules/cad_save_confirmation_dialog.h"
#include "modeler/rules/cai_save_confirmation_dialog.h"
#include "modeler/rules/confirmed_save.h"

#include <QAbstractItemView>
#include <QMetaMethod>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

using tes::test::EditorPageTest;

using namespace tes::test::confirmation;

// Fixture with stored rules on one side and an edited association, pair, on the other. The dialogs
// get a pointer to pair and the id of a stored rule, and the tests check what the buttons change
// in pair and that the stored rows stay as they were.
class RuleConfirmation : public EditorPageTest {
 protected:
  void SetUp() override {
    // The base class has to run first, since the inserts below need the model it opens. A failed
    // ASSERT in SetUp keeps the test body from running.
    EditorPageTest::SetUp();
    // Two stored associations of one pair of aliases, and a dissociation.
    ASSERT_TRUE(model.db().caiInsert("cpi-000101", "bind", "bind full", "cpa-1", "bst-1", "0", "0", "cpa-2", "bst-3",
                                     "0", "1", "1000", "3D", "cpa-3", "no", "stored note", "<stored/>"));
    // Differs from the first one in site, type, rate and result, and has an empty full name. Its
    // type, Intra Complex, gives the saved column its own unit in the test of the rate units.
    ASSERT_TRUE(model.db().caiInsert("cpi-000102", "bind again", "", "cpa-1", "bst-2", "0", "0", "cpa-2", "bst-3",
                                     "0", "1", "0.5", "Intra Complex", "cpa-4", "trans", "", ""));
    ASSERT_TRUE(model.db().cadInsert("cpd-000201", "release", "release full", "cpa-3", "bst-3", "1", "cpa-2", "1",
                                     "cpa-1", "0", "0.01", "3D", "no", "stored split"));
  }

  // An association on the page, as the editor has derived it before saving.
  void fillPair(const QString& id, const QString& name) {
    // The aliases and sites match the stored cpi-000101, while rate, type, annotation and drawing
    // differ on purpose. A test can therefore tell whether a value came from the page or from the
    // stored row, for example rate 2.5 against 1000.
    pair.setProperty(SdcKey::orvixId, id);
    pair.setProperty(SdcKey::shortName, name);
    pair.setProperty(SdcKey::fullName, name);
    pair.setProperty(SdcKey::annotation, "edited note");
    pair.setProperty(SdcKey::cpxAlias1OrvixId, "cpa-1");
    pair.setProperty(SdcKey::bst1OrvixId, "bst-1");
    pair.setProperty(SdcKey::bst1MolPosIndex, "0");
    pair.setProperty(SdcKey::cpx1MolMapCode, "0");
    pair.setProperty(SdcKey::cpxAlias2OrvixId, "cpa-2");
    pair.setProperty(SdcKey::bst2OrvixId, "bst-3");
    pair.setProperty(SdcKey::bst2MolPosIndex, "0");
    pair.setProperty(SdcKey::cpx2MolMapCode, "1");
    pair.setProperty(SdcKey::assocRate, "2.5");
    pair.setProperty(SdcKey::assocType, "2D");
    pair.setProperty(SdcKey::orientation, "no");
    pair.setProperty(SdcKey::cpxAliasResultOrvixId, "cpa-3");
    pair.setProperty(SdcKey::cxiGraphicsInfo, "<page/>");
  }

  // A snapshot for comparing the rule before and after a dialog. A property whose key is not in
  // the list can change unnoticed, so a newly used key has to be added here.
  QHash<int, QString> pairProperties() {
    QHash<int, QString> values;
    for (int key : {0, 1, 2, 9, 13, 21, 24, 28, 29, 30, 31, 32, 33, 34, 35, 36, 40}) values[key] = pair.getProperty(key);
    return values;
  }

  // The dialogs write into this object when OK is clicked, so it has to outlive them; as a member
  // it does, and it starts fresh in each test.
  SdcBstBstCxi pair;
};

// Checks a bare form without its dialog class. The texts TextLabel and RadioButton are therefore
// expected: the wording for a mode is not part of the form.
template <class Form>
void checkForm(const QString& name, QSize size, const QString& heading, int spacerWidth) {
  SCOPED_TRACE(name.toStdString());
  QDialog dialog;
  Form form;
  form.setupUi(&dialog);
  EXPECT_EQ(dialog.objectName(), name);
  EXPECT_EQ(dialog.windowTitle(), "Confirmation");
  EXPECT_EQ(dialog.size(), size);
  // The label holds rich text, so the heading is searched for inside the markup instead of being
  // compared as a whole.
  EXPECT_TRUE(form.label->text().contains(heading));
  EXPECT_TRUE(form.label->text().contains("font-weight:600"));
  EXPECT_EQ(form.label_note1->text(), "TextLabel");
  EXPECT_EQ(form.label_note3->text(), "TextLabel");
  EXPECT_EQ(form.radioButton_2->text(), "RadioButton");
  EXPECT_TRUE(form.radioButton_1->isChecked());
  // Radio buttons exclude each other by themselves only among children of one parent, so the
  // parent matters for the click test below.
  EXPECT_EQ(form.radioButton_1->parentWidget(), form.frame);
  EXPECT_EQ(form.frame->frameShape(), QFrame::Box);
  EXPECT_EQ(form.frame->frameShadow(), QFrame::Raised);
  EXPECT_EQ(form.tableView->frameShadow(), QFrame::Plain);
  EXPECT_EQ(form.tableView->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(form.tableView->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_TRUE(form.tableView->horizontalHeader()->stretchLastSection());
  EXPECT_EQ(form.horizontalSpacer->sizeHint().width(), spacerWidth);
  EXPECT_EQ(form.pushButton_ok->text(), "OK");
  EXPECT_EQ(form.pushButton_cancel->text(), "Cancel");
  // Without a button group the two options still exclude each other.
  dialog.show();
  // Lets the layout settle, because the click point is computed from the button's height.
  QApplication::processEvents();
  // A radio button reacts to clicks on its indicator and text only. The default point, the centre
  // of the widget, could miss both if the layout has stretched it, so the click goes near the left
  // edge.
  QTest::mouseClick(form.radioButton_2, Qt::LeftButton, Qt::NoModifier, QPoint(8, form.radioButton_2->height() / 2));
  EXPECT_FALSE(form.radioButton_1->isChecked());
  // No dialog class is involved here, so the link from Cancel to reject must come from setupUi
  // itself.
  QTest::mouseClick(form.pushButton_cancel, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(RuleConfirmation, FormsOfBothDialogs) {
  checkForm<Ui_CadSaveConfirmationDialogClass>("CadSaveConfirmationDialogClass", QSize(864, 636),
                                               "Complex Dissociation Saving Confirmation", 677);
  checkForm<Ui_CaiSaveConfirmationDialogClass>("CaiSaveConfirmationDialogClass", QSize(779, 571),
                                               "Complex Association Saving Confirmation", 592);
}

// The class's own slots, in index order, and that it declares no signal.
QStringList ownMethods(const QMetaObject& meta) {
  // Starting at methodOffset leaves out what QDialog and its bases declare. A method that is not a
  // slot gets a suffix, so it would make the comparison with the expected list fail.
  QStringList methods;
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod method = meta.method(i);
    methods << QString::fromLatin1(method.methodSignature()) + (method.methodType() == QMetaMethod::Slot ? "" : " !slot");
  }
  return methods;
}

TEST_F(RuleConfirmation, BothClassesDeclareTheThreeSlotsInOrder) {
  // The names follow the pattern by which Qt's connectSlotsByName ties a slot to the signal of a
  // child widget, so a button and its slot have to be renamed together.
  const QStringList expected{"on_pushButton_ok_clicked()", "on_radioButton_1_clicked(bool)",
                          "on_radioButton_2_clicked(bool)"};
  EXPECT_EQ(ownMethods(CaiSaveConfirmationDialog::staticMetaObject), expected);
  EXPECT_EQ(ownMethods(CadSaveConfirmationDialog::staticMetaObject), expected);
  // Offset 1 is the second slot in the list above, the one for the first radio button.
  EXPECT_EQ(CaiSaveConfirmationDialog::staticMetaObject.method(
                CaiSaveConfirmationDialog::staticMetaObject.methodOffset() + 1).parameterNames(),
            QList<QByteArray>{"checked"});
}

TEST_F(RuleConfirmation, OverwriteAsksWithoutChoicesAndTakesTheStoredId) {
  // An empty id stands for an association that has not been saved yet, hence the blank TessID cell
  // in the current column.
  fillPair("", "mine");
  // Taken before the dialog is built, so a change made by its constructor would show up as well.
  const QHash<int, QString> before = pairProperties();
  CaiSaveConfirmationDialog dialog(&pair, "cpi-000101", 1, nullptr);
  dialog.show();
  EXPECT_EQ(shownTexts(dialog), QStringList{"There is an association already defined, overwrite?"});
  EXPECT_EQ(headers(dialog), (QStringList{"", "Current Association", "Saved Association"}));
  // The middle column comes from pair and the right one from the stored row. The unit of a rate
  // follows the type in the same column: 2D turns 2.5 into microns^2/s, 3D turns 1000 into /mol*s.
  EXPECT_EQ(tableTexts(dialog), (QList<QStringList>{
                                    {"TessID", "", "cpi-000101"},
                                    {"Short Name", "mine", "bind"},
                                    {"Complex 1", "cpa-1", "cpa-1"},
                                    {"Binding Site 1", "bst-1", "bst-1"},
                                    {"Complex 2", "cpa-2", "cpa-2"},
                                    {"Binding Site 2", "bst-3", "bst-3"},
                                    {"Association Type", "2D", "3D"},
                                    {"Orientation", "no", "no"},
                                    {"Association Rate", "2.5 microns^2/s", "1000 /mol*s"},
                                    {"Annotation", "edited note", "stored note"},
                                }));
  EXPECT_FALSE(screenshot(dialog, "cai_confirmation_mode1").isEmpty());

  click(dialog, "pushButton_ok");
  EXPECT_EQ(dialog.result(), 1);
  // Only the id may change. Rate, annotation and the other values stay those of the page, ready to
  // be written over the stored rule.
  QHash<int, QString> expected = before;
  expected[SdcKey::orvixId] = "cpi-000101";
  EXPECT_EQ(pairProperties(), expected);
  // A single rule is involved in this mode, so there is none to give up.
  EXPECT_TRUE(dialog.idToRemove().isEmpty());
}

TEST_F(RuleConfirmation, CreatingANewAssociationAnnouncesTheUndeterminedCellsAndGivesANewId) {
  fillPair("cpi-000101", "bind");
  CaiSaveConfirmationDialog dialog(&pair, "cpi-000101", 2, nullptr);
  dialog.show();
  EXPECT_EQ(shownTexts(dialog), (QStringList{"Update current association", "Create a new association"}));

  click(dialog, "radioButton_2");
  EXPECT_EQ(headers(dialog), (QStringList{"", "New Association", "Saved Association"}));
  // The edited rule's own stored row already uses the name.
  EXPECT_EQ(tableTexts(dialog).mid(0, 2),
            (QList<QStringList>{{"TessID", "<TBD>", "cpi-000101"}, {"Short Name", "<TBD>", "bind"}}));
  EXPECT_FALSE(screenshot(dialog, "cai_confirmation_mode2_new").isEmpty());

  // Switching back must bring the real id and name back, which shows that the announced values are
  // display only until OK.
  click(dialog, "radioButton_1");
  EXPECT_EQ(headers(dialog), (QStringList{"", "Current Association", "Saved Association"}));
  EXPECT_EQ(tableTexts(dialog).mid(0, 2),
            (QList<QStringList>{{"TessID", "cpi-000101", "cpi-000101"}, {"Short Name", "bind", "bind"}}));

  // The first choice is active again after the switch back, so the second has to be chosen once
  // more before OK.
  click(dialog, "radioButton_2");
  click(dialog, "pushButton_ok");
  EXPECT_EQ(dialog.result(), 1);
  // The new id starts at 1 although 101 and 102 are stored, so it is not derived from the highest
  // stored id. The name bind is taken by cpi-000101, so short and full name fall back to the new
  // id.
  EXPECT_EQ(pair.getProperty(SdcKey::orvixId), "cpi-000001");
  EXPECT_EQ(pair.getProperty(SdcKey::shortName), "cpi-000001");
  EXPECT_EQ(pair.getProperty(SdcKey::fullName), "cpi-000001");
  EXPECT_EQ(pair.getProperty(SdcKey::assocRate), "2.5");
  // OK changes the object alone; the new association is not stored by the dialog, so the two rows
  // of the fixture remain.
  EXPECT_EQ(model.rowCount("cxi"), 2);
}

TEST_F(RuleConfirmation, UpdatingKeepsTheIdAndAnUnusedNameStaysAnnounced) {
  fillPair("cpi-000101", "fresh name");
  const QHash<int, QString> before = pairProperties();
  {
    CaiSaveConfirmationDialog dialog(&pair, "cpi-000101", 2, nullptr);
    dialog.show();
    click(dialog, "radioButton_2");
    // No stored association is called fresh name, so a new one could keep it and the cell shows
    // the name instead of the placeholder.
    EXPECT_EQ(tableTexts(dialog).at(1), (QStringList{"Short Name", "fresh name", "bind"}));
    click(dialog, "radioButton_1");
    click(dialog, "pushButton_ok");
    EXPECT_EQ(dialog.result(), 1);
  }
  // Neither the look at the other choice nor OK on the update may leave a trace in the object,
  // since it already has the id to be updated.
  EXPECT_EQ(pairProperties(), before);
}

TEST_F(RuleConfirmation, KeepingOneNamesTheOtherForRemovalAndDeletesNothingItself) {
  // The page holds cpi-000102 while the dialog is given cpi-000101, so two stored rules compete
  // and one has to go.
  fillPair("cpi-000102", "bind again");
  {
    CaiSaveConfirmationDialog dialog(&pair, "cpi-000101", 3, nullptr);
    dialog.show();
    EXPECT_EQ(shownTexts(dialog), (QStringList{"Conflicting association IDs found, select one to keep, ",
                                               "remove the other and update the properties",
                                               "Keep current association cpi-000102 and remove cpi-000101",
                                               "Keep association cpi-000101 and remove cpi-000102"}));
    EXPECT_FALSE(screenshot(dialog, "cai_confirmation_mode3").isEmpty());
    // No radio button was clicked, so this confirms the preselected first choice: the page's rule
    // stays and the other id is named for removal.
    click(dialog, "pushButton_ok");
    EXPECT_EQ(dialog.idToRemove(), "cpi-000101");
    EXPECT_EQ(pair.getProperty(SdcKey::orvixId), "cpi-000102");
  }
  {
    // The first round kept cpi-000102 in pair, so the second starts from the same conflict and can
    // take the other choice.
    CaiSaveConfirmationDialog dialog(&pair, "cpi-000101", 3, nullptr);
    dialog.show();
    click(dialog, "radioButton_2");
    // The table keeps showing the current values.
    EXPECT_EQ(tableTexts(dialog).at(0), (QStringList{"TessID", "cpi-000102", "cpi-000101"}));
    click(dialog, "pushButton_ok");
    EXPECT_EQ(dialog.idToRemove(), "cpi-000102");
  }
  // The kept rule's values, apart from the drawing on the page.
  EXPECT_EQ(pair.getProperty(SdcKey::orvixId), "cpi-000101");
  EXPECT_EQ(pair.getProperty(SdcKey::shortName), "bind");
  EXPECT_EQ(pair.getProperty(SdcKey::fullName), "bind full");
  EXPECT_EQ(pair.getProperty(SdcKey::assocRate), "1000");
  EXPECT_EQ(pair.getProperty(SdcKey::assocType), "3D");
  EXPECT_EQ(pair.getProperty(SdcKey::annotation), "stored note");
  // The stored drawing is the text stored/ in angle brackets, so the page value here proves that
  // it was not copied along with the rest.
  EXPECT_EQ(pair.getProperty(SdcKey::cxiGraphicsInfo), "<page/>");
  // Both rows are still there: the dialog only reports an id through idToRemove, and deleting it
  // is left to the caller.
  EXPECT_EQ(model.rowCount("cxi"), 2);
}

TEST_F(RuleConfirmation, CancelLeavesTheRuleAndTheFileAlone) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    fillPair(mode == 1 ? "" : "cpi-000102", "bind again");
    const QHash<int, QString> before = pairProperties();
    CaiSaveConfirmationDialog dialog(&pair, "cpi-000101", mode, nullptr);
    dialog.show();
    // Mode 1 offers no choices. In the others the second option is selected first, so that Cancel
    // has a pending change to drop.
    if (mode != 1) click(dialog, "radioButton_2");
    click(dialog, "pushButton_cancel");
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(pairProperties(), before);
    EXPECT_TRUE(dialog.idToRemove().isEmpty());
  }
  EXPECT_EQ(model.rowCount("cxi"), 2);
  // The new-rule choice was selected in mode 2, but without OK nothing may be written to tableKey
  // either.
  EXPECT_EQ(model.rowCount("tableKey"), 0);
}

TEST_F(RuleConfirmation, TheRateUnitFollowsTheTypeOfItsColumn) {
  // The last case is a type without a unit: the bare number is shown instead of a wrong unit.
  const struct {
    const char* type;
    const char* cell;
  } cases[] = {{"2D", "2.5 microns^2/s"}, {"3D", "2.5 /mol*s"}, {"Intra Complex", "2.5 /s"}, {"4D", "2.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    fillPair("", "x");
    pair.setProperty(SdcKey::assocType, c.type);
    CaiSaveConfirmationDialog dialog(&pair, "cpi-000102", 1, nullptr);
    // Row 8 is the rate. The saved cell stays at 0.5 /s in all four rounds because cpi-000102 is
    // of type Intra Complex, whatever type the page has.
    EXPECT_EQ(tableTexts(dialog).at(8), (QStringList{"Association Rate", c.cell, "0.5 /s"}));
  }
}

TEST_F(RuleConfirmation, DissociationWordsRowsAndNewId) {
  // Source, site and type match the stored cpd-000201. The second result and the rate differ, and
  // no annotation is set, so its cell is empty.
  SdcCad cad;
  cad.setProperty(SdcKey::orvixId, "cpd-000201");
  cad.setProperty(SdcKey::shortName, "release");
  cad.setProperty(SdcKey::fullName, "release full");
  cad.setProperty(SdcKey::cpxAliasSrcOrvixId, "cpa-3");
  cad.setProperty(SdcKey::bst1OrvixId, "bst-3");
  cad.setProperty(SdcKey::cpxAliasR1OrvixId, "cpa-1");
  cad.setProperty(SdcKey::cpxAliasR2OrvixId, "cpa-5");
  cad.setProperty(SdcKey::dissocRate, "0.02");
  cad.setProperty(SdcKey::dissocType, "3D");
  cad.setProperty(SdcKey::orientation, "no");
  {
    CadSaveConfirmationDialog dialog(&cad, "cpd-000201", 1, nullptr);
    dialog.show();
    EXPECT_EQ(shownTexts(dialog), QStringList{"There is a dissociation already defined, overwrite?"});
    // The results are shown in the order in which they are held: cpa-1 is the first result on the
    // page but the second in the stored row, and the table does not pair them up.
    EXPECT_EQ(tableTexts(dialog), (QList<QStringList>{
                                      {"TessID", "cpd-000201", "cpd-000201"},
                                      {"Short Name", "release", "release"},
                                      {"Source Complex", "cpa-3", "cpa-3"},
                                      {"Binding Site 1", "bst-3", "bst-3"},
                                      {"Result Complex 1", "cpa-1", "cpa-2"},
                                      {"Result Complex 2", "cpa-5", "cpa-1"},
                                      {"Dissociation Type", "3D", "3D"},
                                      {"Orientation", "no", "no"},
                                      {"Dissociation Rate", "0.02 /s", "0.01 /s"},
                                      {"Annotation", "", "stored split"},
                                  }));
    EXPECT_FALSE(screenshot(dialog, "cad_confirmation_mode1").isEmpty());
  }
  {
    CadSaveConfirmationDialog dialog(&cad, "cpd-000201", 2, nullptr);
    dialog.show();
    EXPECT_EQ(shownTexts(dialog), (QStringList{"Update current dissociation", "Create a new dissociation"}));
    click(dialog, "radioButton_2");
    EXPECT_EQ(headers(dialog), (QStringList{"", "New Dissociation", "Saved Dissociation"}));
    EXPECT_EQ(tableTexts(dialog).at(1), (QStringList{"Short Name", "<TBD>", "release"}));
    EXPECT_FALSE(screenshot(dialog, "cad_confirmation_mode2_new").isEmpty());
    // This OK changes cad, and the block for mode 3 depends on it.
    click(dialog, "pushButton_ok");
  }
  EXPECT_EQ(cad.getProperty(SdcKey::orvixId), "cpd-000001");
  EXPECT_EQ(cad.getProperty(SdcKey::shortName), "cpd-000001");
  EXPECT_EQ(cad.getProperty(SdcKey::fullName), "cpd-000001");
  {
    // The OK above gave cad the id cpd-000001, which now conflicts with the stored cpd-000201;
    // without that step both ids in the texts would be the same.
    CadSaveConfirmationDialog dialog(&cad, "cpd-000201", 3, nullptr);
    dialog.show();
    EXPECT_EQ(shownTexts(dialog), (QStringList{"Conflicting dissociation IDs found, select one to keep, ",
                                               "remove the other and update the properties",
                                               "Keep current dissociation cpd-000001 and remove cpd-000201",
                                               "Keep dissociation cpd-000201 and remove cpd-000001"}));
    EXPECT_FALSE(screenshot(dialog, "cad_confirmation_mode3").isEmpty());
  }
}

TEST_F(RuleConfirmation, TheRuleGivenUpGoesOnlyTogetherWithTheWriteOfTheKeptOne) {
  TesDbSqliteModel& db = model.db();
  // The delete step is passed in as a function, so storeConfirmedRule needs no knowledge of which
  // kind of rule it removes.
  const auto deleteCai = [&db](const QString& id) { return db.caiDelete(id); };
  // A write that fails keeps the stored rule.
  EXPECT_FALSE(tes::rules::storeConfirmedRule(db, "cpi-000101", deleteCai, [] { return false; }));
  // The id to remove was a valid one, so both rows being left shows that the failed write also
  // kept the deletion from taking effect.
  EXPECT_EQ(model.rowCount("cxi"), 2);
  // A write that succeeds removes exactly the rule given up.
  EXPECT_TRUE(tes::rules::storeConfirmedRule(db, "cpi-000101", deleteCai, [&db] {
    // The id cpi-000102 is already stored; the insert replaces that row, and with cpi-000101
    // removed a single row remains.
    return db.caiInsert("cpi-000102", "kept", "", "cpa-1", "bst-1", "0", "0", "cpa-2", "bst-3", "0", "1", "7", "2D",
                        "cpa-3", "no", "", "");
  }));
  EXPECT_EQ(model.query("select orvixId, shortName from cxi"), (QList<QStringList>{{"cpi-000102", "kept"}}));
  // Nothing to remove: only the write.
  EXPECT_TRUE(tes::rules::storeConfirmedRule(db, QString(), deleteCai, [] { return true; }));
  // The write here only reports success without storing a row, and the empty id removes none, so
  // the count stays at 1.
  EXPECT_EQ(model.rowCount("cxi"), 1);
}

}  // namespace
