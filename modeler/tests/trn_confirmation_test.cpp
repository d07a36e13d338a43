// The transformation's save confirmation: its form, the texts and choices of
// each mode and what "OK" writes into the transformation.
#include "modeler/tests/confirmation_dialog_reader.h"
#include "modeler/tests/editor_harness.h"

#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/transformation/trn_save_comfirmation_dialog.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

using namespace tes::test::confirmation;

// Gives each test two saved transformations and an edited one, trn, for the dialog to work on. The
// dialog gets trn's address and a saved id; its mode argument (1, 2 or 3) selects the question
// asked. Results are read back from trn, from idToRemove() and from row counts.
class TrnConfirmation : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    ASSERT_TRUE(model.db().trnInsert("trn-000101", "phos", "phos full", "cpa-1", "cpa-5", "0", "0.5", "N", "cis",
                                     "stored note"));
    ASSERT_TRUE(model.db().trnInsert("trn-000102", "other", "", "cpa-1", "cpa-6", "0", "1", "Y", "no", ""));
    // Both ends belong to cpx-1 and differ in their alias. The table's "From" and "To" rows show
    // the alias ids cpa-1 and cpa-5, not cpx-1.
    from.setProperty(SdcKey::orvixId, "cpx-1");
    from.setProperty(SdcKey::cpxAliasOrvixId, "cpa-1");
    to.setProperty(SdcKey::orvixId, "cpx-1");
    to.setProperty(SdcKey::cpxAliasOrvixId, "cpa-5");
    trn.setFromSdcCpx(&from);
    trn.setToSdcCpx(&to);
  }

  // Rate, annotation and orientation are fixed at values neither saved row has, so a later
  // comparison shows which side a value came from.
  void fill(const QString& id, const QString& shortName, const QString& fullName) {
    trn.setProperty(SdcKey::orvixId, id);
    trn.setProperty(SdcKey::shortName, shortName);
    trn.setProperty(SdcKey::fullName, fullName);
    trn.setProperty(SdcKey::transformationRate, "2");
    trn.setProperty(SdcKey::annotation, "edited note");
    trn.setProperty(SdcKey::orientation, "trans");
  }

  // The numeric keys read back the six properties set by fill(), in the order id, short name, full
  // name, annotation, orientation, rate. Comparing the whole list also catches a property that
  // should have stayed unchanged.
  QStringList written() {
    QStringList values;
    for (int key : {0, 1, 2, 9, 21, 22}) values << trn.getProperty(key);
    return values;
  }

  // Declared before trn, which is given their addresses, so both are destroyed after it.
  SdcCpx from;
  SdcCpx to;
  SdcTrn trn;
};

TEST_F(TrnConfirmation, Form) {
  // The form is set up on a plain QDialog, so these values come from the form itself, before any
  // mode changes it.
  QDialog dialog;
  Ui_TrnSaveComfirmationDialogClass form;
  form.setupUi(&dialog);
  EXPECT_EQ(dialog.objectName(), "TrnSaveComfirmationDialogClass");
  EXPECT_EQ(dialog.windowTitle(), "Transformation Saving Confirmation");
  EXPECT_EQ(dialog.size(), QSize(627, 467));
  EXPECT_TRUE(form.label->text().contains("Transformation Saving Confirmation"));
  EXPECT_EQ(form.horizontalSpacer->sizeHint().width(), 496);
  EXPECT_EQ(form.buttonGroup->buttons().size(), 2);
  EXPECT_TRUE(form.buttonGroup->exclusive());
  // The first button is checked from the start, so pressing OK without choosing means the first
  // option; the tests for updating and for keeping the current id rely on this.
  EXPECT_TRUE(form.radioButton_1->isChecked());
  EXPECT_EQ(form.tableView->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(form.tableView->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_TRUE(form.tableView->horizontalHeader()->stretchLastSection());
  EXPECT_EQ(form.pushButton_ok->text(), "OK");
  EXPECT_EQ(form.pushButton_cancel->text(), "Cancel");
}

TEST_F(TrnConfirmation, TheClassDeclaresTheThreeSlotsInOrder) {
  const QMetaObject& meta = TrnSaveComfirmationDialog::staticMetaObject;
  // Subtracting methodOffset() leaves out inherited methods. The names follow Qt's
  // on_object_signal pattern, by which connectSlotsByName() finds the widget and signal, so
  // renaming a slot or widget would break the connection.
  ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 3);
  EXPECT_EQ(meta.method(meta.methodOffset()).methodSignature(), "on_pushButton_ok_clicked()");
  EXPECT_EQ(meta.method(meta.methodOffset() + 1).methodSignature(), "on_radioButton_1_clicked(bool)");
  EXPECT_EQ(meta.method(meta.methodOffset() + 2).methodSignature(), "on_radioButton_2_clicked(bool)");
}

TEST_F(TrnConfirmation, OverwriteShowsOnlyTheQuestionAndTakesTheSavedId) {
  fill("", "mine", "");
  TrnSaveComfirmationDialog dialog(&trn, "trn-000101", 1, nullptr);
  dialog.show();
  EXPECT_EQ(shownTexts(dialog), QStringList{"There is a transformation already defined, overwrite?"});
  EXPECT_EQ(headers(dialog), (QStringList{"", "Current Transformation", "Saved Transformation"}));
  EXPECT_EQ(tableTexts(dialog), (QList<QStringList>{
                                    {"TessID", "", "trn-000101"},
                                    {"Short Name", "mine", "phos"},
                                    {"Full Name", "", "phos full"},
                                    {"Transformation Rate", "2 /s", "0.5 /s"},
                                    {"Annotation", "edited note", "stored note"},
                                    {"Orientation", "trans", "cis"},
                                    {"Complex \"From\" ID", "cpa-1", "cpa-1"},
                                    {"Complex \"To\" ID", "cpa-5", "cpa-5"},
                                }));
  EXPECT_FALSE(tes::test::EditorPageTest::screenshot(dialog, "trn_confirmation_mode1").isEmpty());
  // The saved column's header is not cut off.
  QHeaderView* header = dialog.findChild<QTableView*>("tableView")->horizontalHeader();
  // Section sizes are compared with the size the header asks for, which depends on the font, so no
  // pixel width is fixed here.
  EXPECT_GE(header->sectionSize(2), header->sectionSizeHint(2));
  click(dialog, "pushButton_ok");
  EXPECT_EQ(dialog.result(), 1);
  // Just the id is taken over from the saved row. The edited values win, and the empty full name
  // is not filled with "phos full".
  EXPECT_EQ(written(), (QStringList{"trn-000101", "mine", "", "edited note", "trans", "2"}));
  EXPECT_TRUE(dialog.idToRemove().isEmpty());
}

// Seven rows instead of eight: without the orientation row, "From" moves up from index 6 to 5. An
// empty rate still gets its unit, giving " /s".
TEST_F(TrnConfirmation, ASavedPairOfOneSpeciesHasNoOrientationRowAndRatesEndInPerSecond) {
  fill("", "", "");
  trn.setProperty(SdcKey::transformationRate, "");
  TrnSaveComfirmationDialog dialog(&trn, "trn-000102", 1, nullptr);
  const QList<QStringList> rows = tableTexts(dialog);
  ASSERT_EQ(rows.size(), 7);
  EXPECT_EQ(rows.at(3), (QStringList{"Transformation Rate", " /s", "1 /s"}));
  EXPECT_EQ(rows.at(5).first(), "Complex \"From\" ID");
  // An unknown saved id: empty cells, no orientation row.
  TrnSaveComfirmationDialog unknown(&trn, "trn-999999", 1, nullptr);
  EXPECT_EQ(tableTexts(unknown).at(3), (QStringList{"Transformation Rate", " /s", " /s"}));
  EXPECT_EQ(tableTexts(unknown).size(), 7);
}

TEST_F(TrnConfirmation, CreatingANewOneMarksIdNamesToBeDeterminedAndGivesANewId) {
  // The names equal those of the saved row, so a new transformation cannot keep them and the table
  // marks them along with the id.
  fill("trn-000101", "phos", "phos full");
  TrnSaveComfirmationDialog dialog(&trn, "trn-000101", 2, nullptr);
  dialog.show();
  EXPECT_EQ(shownTexts(dialog), (QStringList{"Update Current Transformation", "Create A New Transformation"}));
  click(dialog, "radioButton_2");
  EXPECT_EQ(headers(dialog), (QStringList{"", "New Transformation", "Saved Transformation"}));
  EXPECT_EQ(tableTexts(dialog).mid(0, 3), (QList<QStringList>{{"TessID", "<TBD>", "trn-000101"},
                                                               {"Short Name", "<TBD>", "phos"},
                                                               {"Full Name", "<TBD>", "phos full"}}));
  EXPECT_FALSE(tes::test::EditorPageTest::screenshot(dialog, "trn_confirmation_mode2_new").isEmpty());

  // Going back to the first choice must bring the original values back, so the placeholders are
  // never lost data, just a display.
  click(dialog, "radioButton_1");
  EXPECT_EQ(headers(dialog), (QStringList{"", "Current Transformation", "Saved Transformation"}));
  EXPECT_EQ(tableTexts(dialog).mid(0, 3), (QList<QStringList>{{"TessID", "trn-000101", "trn-000101"},
                                                               {"Short Name", "phos", "phos"},
                                                               {"Full Name", "phos full", "phos full"}}));
  click(dialog, "radioButton_2");
  click(dialog, "pushButton_ok");
  const QString newId = trn.getProperty(SdcKey::orvixId);
  EXPECT_TRUE(newId.startsWith("trn-")) << newId.toStdString();
  EXPECT_NE(newId, "trn-000101");
  // Both clashing names are replaced by the new id, while annotation, orientation and rate keep
  // their edited values.
  EXPECT_EQ(written(), (QStringList{newId, newId, newId, "edited note", "trans", "2"}));
  // OK fills in the transformation object but inserts no row, so the two rows from SetUp() remain.
  EXPECT_EQ(model.rowCount("trn"), 2);
}

TEST_F(TrnConfirmation, ANewOneKeepsANameNoOtherUsesAndAnEmptyNameBecomesTheId) {
  fill("trn-000101", "", "my own full name");
  TrnSaveComfirmationDialog dialog(&trn, "trn-000101", 2, nullptr);
  dialog.show();
  click(dialog, "radioButton_2");
  // An empty name is no clash: it stays empty; a full name of its own is kept.
  EXPECT_EQ(tableTexts(dialog).mid(1, 2), (QList<QStringList>{{"Short Name", "", "phos"},
                                                               {"Full Name", "my own full name", "phos full"}}));
  click(dialog, "pushButton_ok");
  const QString newId = trn.getProperty(SdcKey::orvixId);
  // The name that the table showed as empty becomes the new id on OK.
  EXPECT_EQ(trn.getProperty(SdcKey::shortName), newId);
  EXPECT_EQ(trn.getProperty(SdcKey::fullName), "my own full name");
}

TEST_F(TrnConfirmation, UpdatingLeavesTheTransformationAsItWas) {
  fill("trn-000101", "phos", "phos full");
  const QStringList before = written();
  TrnSaveComfirmationDialog dialog(&trn, "trn-000101", 2, nullptr);
  dialog.show();
  // The preselected "Update Current Transformation" is accepted as it stands.
  click(dialog, "pushButton_ok");
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(written(), before);
}

TEST_F(TrnConfirmation, KeepingOneNamesTheOtherForRemoval) {
  // The edited transformation has the id of one saved row while the dialog is given the other,
  // which is the conflict mode 3 asks about.
  fill("trn-000102", "other", "");
  {
    TrnSaveComfirmationDialog dialog(&trn, "trn-000101", 3, nullptr);
    dialog.show();
    EXPECT_EQ(shownTexts(dialog), (QStringList{"Conflicting transformation IDs found. Select one to keep, ",
                                               "remove the other and update the properties.",
                                               "Keep current transformation trn-000102 and remove trn-000101",
                                               "Keep transformation trn-000101 and remove trn-000102"}));
    EXPECT_FALSE(tes::test::EditorPageTest::screenshot(dialog, "trn_confirmation_mode3").isEmpty());
    click(dialog, "pushButton_ok");
    EXPECT_EQ(dialog.idToRemove(), "trn-000101");
    // Keeping the current one leaves trn untouched, so the second dialog below starts from the
    // same state.
    EXPECT_EQ(written(), (QStringList{"trn-000102", "other", "", "edited note", "trans", "2"}));
  }
  {
    TrnSaveComfirmationDialog dialog(&trn, "trn-000101", 3, nullptr);
    dialog.show();
    click(dialog, "radioButton_2");
    // The choice changes which id will go, not the table: the current values stay on the left and
    // the saved ones on the right.
    EXPECT_EQ(tableTexts(dialog).at(0), (QStringList{"TessID", "trn-000102", "trn-000101"}));
    click(dialog, "pushButton_ok");
    EXPECT_EQ(dialog.idToRemove(), "trn-000102");
  }
  // The saved values, but never the saved rate: the editor stores its own.
  EXPECT_EQ(written(), (QStringList{"trn-000101", "phos", "phos full", "stored note", "cis", "2"}));
  // idToRemove() merely names the row to drop; the dialog deletes nothing itself, so both rows are
  // still there.
  EXPECT_EQ(model.rowCount("trn"), 2);
}

TEST_F(TrnConfirmation, CancelChangesNothing) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    // Mode 1 is entered with no id yet, the other modes with an id that differs from the saved
    // one. Refilling on each pass keeps one mode's outcome from reaching the next.
    fill(mode == 1 ? "" : "trn-000102", "other", "");
    const QStringList before = written();
    TrnSaveComfirmationDialog dialog(&trn, "trn-000101", mode, nullptr);
    dialog.show();
    // The second option is the one that would alter trn on OK, so it is chosen before cancelling.
    if (mode != 1) click(dialog, "radioButton_2");
    click(dialog, "pushButton_cancel");
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(written(), before);
  }
  EXPECT_EQ(model.rowCount("trn"), 2);
  // The tableKey table must stay empty as well, even though mode 2 had "Create A New
  // Transformation" selected when it was cancelled.
  EXPECT_EQ(model.rowCount("tableKey"), 0);
}

}  // namespace
