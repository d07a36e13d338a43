// The alias selection and information dialogs, and the form of the side
// alias list's "Create New" dialog.
#include "modeler/alias/cpa_info_dialog.h"
#include "modeler/alias/cpa_select_dialog.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/browser/tes_side_cpx_alias_dialog_new.h"
#include "modeler/tests/editor_harness.h"

#include "ui_tes_side_cpx_alias_dialog_new.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>

namespace {

// Two molecules' species: AB with its two aliases, as rows only. The
// preview of an alias without a drawing stays empty; a drawn one is
// checked in the editor's own tests.
class CpaDialogs : public tes::test::EditorPageTest {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so each test may take both aliases
  // and their species as stored.
  void SetUp() override {
    EditorPageTest::SetUp();
    ASSERT_TRUE(model.exec("insert into cpx (orvixId, shortName) values ('cps-000001', 'AB')"));
    // The first annotation carries markup so that the information test can tell text shown as
    // typed from text that was rendered.
    ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation) "
                           "values ('cpa-000001', 'AB on', 'cps-000001', '', 'c1', 'first <b>note</b>'), "
                           "('cpa-000002', 'AB off', 'cps-000001', '', 'c2', '')"));
  }

  static QStandardItemModel* tableModel(CpaSelectDialog& dialog) { return dialog.getModel(); }
  // Reads the check states of column 0 from top to bottom. One expected list such as {false, true}
  // thus fixes the number of rows, which row is ticked and that no other one is.
  static QList<bool> ticks(CpaSelectDialog& dialog) {
    QList<bool> result;
    for (int r = 0; r < dialog.getModel()->rowCount(); ++r)
      result << (dialog.getModel()->item(r, 0)->checkState() == Qt::Checked);
    return result;
  }
  // Calls the slot directly with an index in column 1, outside the tick column. No mouse event
  // reaches the view, so a tick that moves was moved by the dialog's own handler and not by the
  // view toggling a check box.
  static void clickRow(CpaSelectDialog& dialog, int row) {
    auto* view = dialog.findChild<QTableView*>("tableView");
    dialog.on_tableView_clicked(view->model()->index(row, 1));
  }
  static QPushButton* ok(QDialog& dialog) { return dialog.findChild<QPushButton*>("pushButton_ok"); }
};

TEST_F(CpaDialogs, SelectionListsTheAliasesAndStartsOnTheCurrentOne) {
  // The alias to start on is the second one, so a dialog that simply started on row 0 would fail
  // here.
  CpaSelectDialog dialog("cps-000001", {"cpa-000001", "cpa-000002"}, "cpa-000002");
  EXPECT_EQ(dialog.windowTitle(), "Complex Selection");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_speciesID")->text(), "cps-000001");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_speciesName")->text(), "AB");
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("lineEdit_speciesName")->isEnabled());
  QStandardItemModel* m = tableModel(dialog);
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->horizontalHeaderItem(1)->text(), "Complex ID");
  EXPECT_EQ(m->horizontalHeaderItem(2)->text(), "Complex Name");
  EXPECT_EQ(m->item(0, 1)->text(), "cpa-000001");
  EXPECT_EQ(m->item(1, 2)->text(), "AB off");
  EXPECT_TRUE(m->item(0, 0)->isCheckable());
  EXPECT_FALSE(m->item(0, 2)->isEditable());
  EXPECT_EQ(ticks(dialog), (QList<bool>{false, true}));
  auto* view = dialog.findChild<QTableView*>("tableView");
  // The tick lives in the model and the selection in the view. They are separate state, so both
  // are checked to point at row 1.
  EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(view->selectionModel()->selectedRows().first().row(), 1);

  // A click makes its row the only ticked one; OK answers 10 + the row.
  clickRow(dialog, 0);
  EXPECT_EQ(ticks(dialog), (QList<bool>{true, false}));
  ok(dialog)->click();
  // Row 0 answers 10, which keeps it apart from QDialog's own results, 0 for rejected and 1 for
  // accepted.
  EXPECT_EQ(dialog.result(), 10);
}

TEST_F(CpaDialogs, WithoutATickOkDisablesItselfAndOnlyCancelEnds) {
  struct Case {
    const char* label;
    QStringList ids;
    QString selected;
  };
  // Both cases leave every row without a tick, one because there are no rows and the other because
  // the id to start on matches none of the two.
  const Case cases[] = {
      {"empty list", {}, ""},
      {"selected not listed", {"cpa-000001", "cpa-000002"}, "cpa-000009"},
  };
  for (const Case& c : cases) {
    CpaSelectDialog dialog("cps-000001", c.ids, c.selected);
    // A new QDialog already has the result 0, the same value that Cancel gives. The marker -1
    // makes it visible that OK has not ended the dialog and that Cancel later has.
    dialog.setResult(-1);
    EXPECT_FALSE(ticks(dialog).contains(true)) << c.label;
    EXPECT_TRUE(dialog.getScene()->items().isEmpty()) << c.label;
    EXPECT_TRUE(ok(dialog)->isEnabled()) << c.label;
    ok(dialog)->click();
    EXPECT_FALSE(ok(dialog)->isEnabled()) << c.label;
    EXPECT_EQ(dialog.result(), -1) << c.label;  // still open
    dialog.findChild<QPushButton*>("pushButton_cancel")->click();
    EXPECT_EQ(dialog.result(), 0) << c.label;
  }
}

// The id stands in rows 0 and 2. The start takes the first match alone, and the answer after the
// click is 10 + 2 = 12, although row 0 holds the same alias. The caller therefore gets a position
// in the list it passed in, not an id.
TEST_F(CpaDialogs, AnIdListedTwiceStartsOnItsFirstRowAndAnswersTheTickedRow) {
  CpaSelectDialog dialog("cps-000001", {"cpa-000002", "cpa-000001", "cpa-000002"}, "cpa-000002");
  EXPECT_EQ(ticks(dialog), (QList<bool>{true, false, false}));
  clickRow(dialog, 2);
  EXPECT_EQ(ticks(dialog), (QList<bool>{false, false, true}));
  ok(dialog)->click();
  EXPECT_EQ(dialog.result(), 12);
}

TEST_F(CpaDialogs, InformationShowsTheStoredAliasAndAnswersTheButton) {
  CpaInfoDialog dialog("cpa-000001");
  EXPECT_EQ(dialog.windowTitle(), "Complex Information");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_cpaOrvixId")->text(), "cpa-000001");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_cpaName")->text(), "AB on");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_cpxOrvixId")->text(), "cps-000001");
  EXPECT_TRUE(dialog.findChild<QLineEdit*>("lineEdit_cpaName")->isReadOnly());
  // The note is shown as typed, never read as markup.
  EXPECT_EQ(dialog.findChild<QTextBrowser*>("textBrowser_annotation")->toPlainText(), "first <b>note</b>");
  struct Case {
    const char* button;
    int result;
  };
  // The dialog answers with QMessageBox button values. It is never shown during the loop, and each
  // click overwrites the result of the one before, so one dialog serves all three cases.
  for (const Case& c : {Case{"pushButton_yes", QMessageBox::Yes}, Case{"pushButton_no", QMessageBox::No},
                        Case{"pushButton_cancel", QMessageBox::Cancel}}) {
    dialog.findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(dialog.result(), c.result) << c.button;
  }
  // QDialog turns the closing of a visible dialog into a reject, hence the open first. The result
  // 0 replaces the Cancel value left by the loop and equals none of the three button values, so a
  // caller can tell closing from a button.
  dialog.open();
  dialog.close();
  EXPECT_EQ(dialog.result(), 0);

  // An id without a row is still shown as given, with the name left empty, and an empty id is
  // accepted as well.
  CpaInfoDialog unknown("cpa-000404");
  EXPECT_EQ(unknown.findChild<QLineEdit*>("lineEdit_cpaOrvixId")->text(), "cpa-000404");
  EXPECT_TRUE(unknown.findChild<QLineEdit*>("lineEdit_cpaName")->text().isEmpty());
  CpaInfoDialog none("");
  EXPECT_TRUE(none.findChild<QLineEdit*>("lineEdit_cpaOrvixId")->text().isEmpty());
}

TEST_F(CpaDialogs, TheCreateNewFormAloneChecksTheFirstChoiceInOneExclusiveGroup) {
  // The form is set up on a plain QDialog, so the checks see what the form itself defines, before
  // the code of the real dialog class can change anything.
  QDialog named;
  // The setupUi that Qt's uic generates names the widget only when its object name is still empty,
  // so a name given beforehand has to survive.
  named.setObjectName("keepMe");
  Ui::TesSideCpxAliasDialogNewClass form;
  form.setupUi(&named);
  EXPECT_EQ(named.objectName(), "keepMe");
  EXPECT_EQ(named.windowTitle(), "Create New");
  EXPECT_EQ(named.size(), QSize(456, 330));
  EXPECT_TRUE(form.radioButton_newCpa->isChecked());
  for (QLineEdit* edit : {form.lineEdit_cpxId, form.lineEdit_cpxShortName, form.lineEdit_cpaId, form.lineEdit_cpaName}) {
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(edit->isReadOnly());
  }
  EXPECT_EQ(form.label_cpxId->text(), "Complex Species TessID");
  EXPECT_EQ(form.radioButton_newTrnTo->text(), "Create/Edit Transformation (Current Complex As \"To\")");
  EXPECT_EQ(form.radioButton_newCad->text(), "Create/Edit Dissociation (Current Complex As \"Source\")");
  EXPECT_EQ(form.pushButton_create->text(), "Go");
  ASSERT_NE(form.buttonGroup, nullptr);
  EXPECT_TRUE(form.buttonGroup->exclusive());
  // A button group lists its buttons in the order they were added, so this comparison fixes the
  // order as well as the membership.
  EXPECT_EQ(form.buttonGroup->buttons(),
            (QList<QAbstractButton*>{form.radioButton_newCpa, form.radioButton_newTrnFrom, form.radioButton_newTrnTo,
                                      form.radioButton_newCai, form.radioButton_newCad}));
  form.radioButton_newCai->click();
  EXPECT_FALSE(form.radioButton_newCpa->isChecked());

  // Another type than species or alias leaves the form as it was made.
  TesSideCpxAliasDialogNew other(2, "mol-000001");
  // isHidden tells whether the field itself was hidden. isVisible would be false for every child
  // here, because the dialog is never shown.
  EXPECT_FALSE(other.findChild<QLineEdit*>("lineEdit_cpxId")->isHidden());
  EXPECT_FALSE(other.findChild<QLineEdit*>("lineEdit_cpaId")->isHidden());
  EXPECT_TRUE(other.findChild<QLineEdit*>("lineEdit_cpxId")->text().isEmpty());
}

}  // namespace
