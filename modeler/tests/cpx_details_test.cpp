// The complex property panels and the complex states dialog: every edit
// goes straight into the shown entity; the states stay sorted and the
// unsaved new state is asked about.
#include "modeler/details/cpx_states_dialog.h"
#include "modeler/details/tes_details_bst_bst_cpx.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/tests/editor_harness.h"

#include "ui_cpx_states_dialog.h"
#include "ui_tes_details_bst_bst_cpx.h"
#include "ui_tes_details_cpx.h"

#include <QStandardItemModel>

namespace {

using tes::Prompter;

// Drives the complex panel, the bond panel and the states dialog through their real widgets and
// reads the results back from the entity they are bound to. Panel tests bind an entity with setSdc
// and expect typed text in it straight away, with no save step. Dialog tests call open first,
// because the dialog and its form are null until then. Questions and nested dialogs are answered
// through the prompter, so an answer has to be queued before the click that brings them up.
class ComplexPanel : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    panel = std::make_unique<TesDetailsCpx>(true, nullptr);
    ui = panel->form();
  }
  void TearDown() override {
    // The panel goes while the base fixture still stands. From here on ui dangles, because the
    // form it points to belongs to the panel.
    panel.reset();
    EditorPageTest::TearDown();
  }

  // Declared before the panel, so that the entity outlives the panel bound to it.
  SdcCpx complex;
  std::unique_ptr<TesDetailsCpx> panel;
  Ui::TesDetailsCpxClass* ui = nullptr;
};

TEST_F(ComplexPanel, ShowsAStoredComplexAndLeavesTheStatesRowEmptyAndDisabled) {
  complex.setProperty(SdcKey::orvixId, "cps-000007");
  complex.setProperty(SdcKey::shortName, "AB");
  complex.setProperty(SdcKey::fullName, "A bound to B");
  complex.setProperty(SdcKey::annotation, "dimer");
  complex.setProperty(SdcKey::reference, "Q9");
  complex.setProperty(SdcKey::states, "on;off");
  panel->setSdc(&complex);

  EXPECT_EQ(ui->lineEdit_cpxOrvixId->text(), "cps-000007");
  EXPECT_TRUE(ui->lineEdit_cpxOrvixId->isReadOnly());
  EXPECT_EQ(ui->lineEdit_cpxShortName->text(), "AB");
  EXPECT_EQ(ui->lineEdit_cpxFullName->text(), "A bound to B");
  EXPECT_EQ(ui->textEdit_cpxAnnotation->toPlainText(), "dimer");
  EXPECT_EQ(ui->lineEdit_accession->text(), "Q9");
  // The entity holds "on;off", yet binding leaves this row empty. It is filled when the states
  // button's slot returns from the dialog.
  EXPECT_TRUE(ui->lineEdit_cpxStates->text().isEmpty());
  EXPECT_FALSE(ui->lineEdit_cpxStates->isEnabled());
  EXPECT_FALSE(ui->pushButton_addRemoveState->isEnabled());
  EXPECT_FALSE(ui->label_cpxStates->isEnabled());
  // Showing writes back what it shows: nothing changes.
  EXPECT_EQ(complex.getProperty(SdcKey::shortName), "AB");
  EXPECT_EQ(complex.getProperty(SdcKey::reference), "Q9");
}

TEST_F(ComplexPanel, AnUnsavedComplexShowsAnEmptyIdAndGetsNone) {
  ui->lineEdit_cpxOrvixId->setText("cps-000001");  // left from an earlier complex
  complex.setProperty(SdcKey::shortName, "new");
  panel->setSdc(&complex);
  // The stale id has to go from the widget without ending up in the entity, which the next check
  // looks at.
  EXPECT_TRUE(ui->lineEdit_cpxOrvixId->text().isEmpty());
  EXPECT_TRUE(complex.getProperty(SdcKey::orvixId).isEmpty());
}

TEST_F(ComplexPanel, EditsGoIntoTheComplexAndAShortNameEmptiesAFullNameRepeatingTheId) {
  // Id and full name are the same text, as a save leaves them for an unnamed complex. Typing a
  // short name then treats that full name as a placeholder and empties both the property and its
  // row.
  complex.setProperty(SdcKey::orvixId, "cps-000002");
  complex.setProperty(SdcKey::fullName, "cps-000002");
  panel->setSdc(&complex);

  typeInto(ui->lineEdit_cpxShortName, "Ras-GTP");
  EXPECT_EQ(complex.getProperty(SdcKey::shortName), "Ras-GTP");
  EXPECT_TRUE(complex.getProperty(SdcKey::fullName).isEmpty());
  EXPECT_TRUE(ui->lineEdit_cpxFullName->text().isEmpty());

  typeInto(ui->lineEdit_cpxFullName, "active Ras");
  EXPECT_EQ(complex.getProperty(SdcKey::fullName), "active Ras");
  ui->textEdit_cpxAnnotation->setPlainText("bound GTP");
  EXPECT_EQ(complex.getProperty(SdcKey::annotation), "bound GTP");
}

TEST_F(ComplexPanel, ClearingTheAccessionClearsIt) {
  panel->setSdc(&complex);
  typeInto(ui->lineEdit_accession, "P1");
  EXPECT_EQ(complex.getProperty(SdcKey::reference), "P1");
  ui->lineEdit_accession->setFocus();
  // Puts the cursor behind the last character without selecting anything, so each Backspace takes
  // one character: "P1", then "P", then empty. The last step checks that an empty text is written
  // through too.
  ui->lineEdit_accession->end(false);
  QTest::keyClick(ui->lineEdit_accession, Qt::Key_Backspace);
  EXPECT_EQ(complex.getProperty(SdcKey::reference), "P");
  QTest::keyClick(ui->lineEdit_accession, Qt::Key_Backspace);
  EXPECT_TRUE(ui->lineEdit_accession->text().isEmpty());
  EXPECT_TRUE(complex.getProperty(SdcKey::reference).isEmpty());
}

TEST_F(ComplexPanel, ReadOnlyLocksNamesAndAnnotationButNotTheAccessionAndClearUnlocks) {
  TesDetailsCpx notEditable(false, nullptr);
  EXPECT_FALSE(notEditable.form()->lineEdit_cpxShortName->isReadOnly()) << "the argument alone locks nothing";

  complex.setProperty(SdcKey::shortName, "AB");
  panel->setSdc(&complex);
  // Both locks are set together to show that even then the accession stays editable, and that one
  // clear lifts both.
  panel->setMoveOnly(true);
  panel->setReadOnly(true);
  EXPECT_TRUE(ui->lineEdit_cpxShortName->isReadOnly());
  EXPECT_TRUE(ui->lineEdit_cpxFullName->isReadOnly());
  EXPECT_TRUE(ui->textEdit_cpxAnnotation->isReadOnly());
  EXPECT_FALSE(ui->lineEdit_accession->isReadOnly());
  EXPECT_TRUE(ui->lineEdit_accession->isEnabled());

  // The complex has to be let go before the rows are emptied. Otherwise the emptied rows would be
  // written into it like any other edit, and the last check would find its name gone.
  panel->clear();
  EXPECT_FALSE(ui->lineEdit_cpxShortName->isReadOnly());
  EXPECT_FALSE(ui->textEdit_cpxAnnotation->isReadOnly());
  EXPECT_TRUE(ui->lineEdit_cpxShortName->text().isEmpty());
  EXPECT_FALSE(panel->isMoveOnly());
  EXPECT_EQ(panel->getSdc(), nullptr);
  // The forgotten complex keeps its name.
  EXPECT_EQ(complex.getProperty(SdcKey::shortName), "AB");
}

TEST_F(ComplexPanel, TheStatesButtonOpensTheDialogWithTheMoveOnlyLockAndShowsTheResult) {
  complex.setProperty(SdcKey::orvixId, "cps-000003");
  complex.setProperty(SdcKey::states, "on");
  panel->setSdc(&complex);
  panel->setMoveOnly(true);
  // Both flags start with the opposite of the expected value, so the test fails if the dialog
  // callback is not run.
  bool removeEnabled = true;
  bool warningShown = false;
  // Runs while the slot below waits for the dialog. It stands in for the user, and its return
  // value is the dialog's result.
  prompter.answerDialog([&](QDialog& dialog) {
    auto& states = dynamic_cast<CpxStatesDialog&>(dialog);
    states.form()->lineEdit_newState->setText("off");
    // Enabled by hand, because a click on a disabled button does nothing and the text was set
    // rather than typed.
    states.form()->pushButton_addNewState->setEnabled(true);
    states.form()->pushButton_addNewState->click();
    states.on_tableView_clicked(states.stateModel()->index(0, 0));
    removeEnabled = states.form()->pushButton_remove->isEnabled();
    warningShown = !states.form()->label_relatedItemWarning->isHidden();
    return int(QDialog::Accepted);
  });
  panel->on_pushButton_addRemoveState_clicked();
  EXPECT_FALSE(removeEnabled);
  EXPECT_TRUE(warningShown);
  // "on" was stored first, but the states are sorted on adding: "off" comes before "on" because f
  // comes before n.
  EXPECT_EQ(complex.getProperty(SdcKey::states), "off;on");
  EXPECT_EQ(ui->lineEdit_cpxStates->text(), "off;on");
}

TEST_F(ComplexPanel, BondPanelWritesOnlyWhatIsTyped) {
  SdcBstBstCpx bond;
  // The same start as the complex whose full name is emptied by a short name: full name equal to
  // the id. Here it has to survive.
  bond.setProperty(SdcKey::orvixId, "bb-1");
  bond.setProperty(SdcKey::fullName, "bb-1");
  TesDetailsBstBstCpx bondPanel(true, nullptr);
  Ui::TesDetailsBstBstCpxClass* form = bondPanel.form();
  bondPanel.setSdc(&bond);
  EXPECT_EQ(form->lineEdit_bstbstcpxOrvixId->text(), "bb-1");
  EXPECT_TRUE(form->lineEdit_bstbstcpxOrvixId->isReadOnly());

  typeInto(form->lineEdit_bstbstcpxShortName, "link");
  EXPECT_EQ(bond.getProperty(SdcKey::shortName), "link");
  EXPECT_EQ(bond.getProperty(SdcKey::fullName), "bb-1") << "the bond panel has no short-name rule";
  typeInto(form->lineEdit_bstbstcpxFullName, "the link");
  EXPECT_EQ(bond.getProperty(SdcKey::fullName), "the link");
  form->textEdit_cpxAnnotation->setPlainText("weak");
  EXPECT_EQ(bond.getProperty(SdcKey::annotation), "weak");
}

// ---- the states dialog

class ComplexStates : public tes::test::EditorPageTest {
 protected:
  // The properties are set first because the dialog reads and sorts the states while it is built.
  // A second call in the same test replaces the dialog and points ui at the new form.
  void open(const QString& id, const QString& name, const QString& states) {
    complex.setProperty(SdcKey::orvixId, id);
    complex.setProperty(SdcKey::shortName, name);
    complex.setProperty(SdcKey::states, states);
    dialog = std::make_unique<CpxStatesDialog>(&complex, nullptr);
    ui = dialog->form();
  }
  void TearDown() override {
    dialog.reset();
    EditorPageTest::TearDown();
  }
  // Clears first, since key clicks add to the text that is there. Real key events are sent so that
  // the dialog reacts as it does to a user.
  void type(const QString& text) {
    ui->lineEdit_newState->clear();
    QTest::keyClicks(ui->lineEdit_newState, text);
  }
  // Relies on typing to enable the button. For a name the dialog refuses, the click has no effect.
  void add(const QString& text) {
    type(text);
    ui->pushButton_addNewState->click();
  }
  QStringList rows() const {
    QStringList texts;
    for (int r = 0; r < dialog->stateModel()->rowCount(); ++r) texts << dialog->stateModel()->item(r)->text();
    return texts;
  }
  // Selecting in code sends no clicked signal, so the slot is called as well. Remove needs both:
  // the slot enables the button and the selection says which row to take.
  void clickRow(int row) {
    const QModelIndex index = dialog->stateModel()->index(row, 0);
    ui->tableView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    dialog->on_tableView_clicked(index);
  }

  SdcCpx complex;
  std::unique_ptr<CpxStatesDialog> dialog;
  Ui::CpxStatesDialogClass* ui = nullptr;
};

TEST_F(ComplexStates, AddedStatesAreSortedByCharacterCodes) {
  open("", "", "");
  EXPECT_TRUE(ui->widget_cpxName->isHidden()) << "no id and no name: nothing to show";
  EXPECT_EQ(dialog->windowTitle(), "Complex States");
  add("b");
  add("A");
  // Typed as "b", then "A", and stored the other way round: the code of A is 65, that of b is 98.
  EXPECT_EQ(complex.getProperty(SdcKey::states), "A;b");
  EXPECT_EQ(rows(), QStringList({"A", "b"}));
  EXPECT_TRUE(ui->lineEdit_newState->text().isEmpty());
  EXPECT_FALSE(ui->pushButton_addNewState->isEnabled());
}

TEST_F(ComplexStates, EmptyPartsStayInTheTextButGetNoRow) {
  open("cps-000001", "", "on;;off");
  // "on;;off" splits into "on", an empty part and "off". Sorted, the empty part comes first, and
  // joining gives ";off;on". Building the dialog is enough to write this back.
  EXPECT_EQ(complex.getProperty(SdcKey::states), ";off;on");
  EXPECT_EQ(rows(), QStringList({"off", "on"}));
  EXPECT_FALSE(ui->widget_cpxName->isHidden());
  EXPECT_EQ(ui->lineEdit_cpxName->text(), "cps-000001") << "the id stands in for a missing name";
}

TEST_F(ComplexStates, AddIsEnabledOnlyForANewNonBlankName) {
  open("cps-000001", "AB", "on");
  // "on" is already there and blanks make no name. "On" differs by case and counts as new, and
  // blanks around a new name do not disable the button.
  const struct {
    const char* text;
    bool enabled;
  } cases[] = {{"on", false}, {"   ", false}, {"On", true}, {" off ", true}};
  for (const auto& c : cases) {
    type(c.text);
    EXPECT_EQ(ui->pushButton_addNewState->isEnabled(), c.enabled) << c.text;
  }
}

TEST_F(ComplexStates, RemoveTakesTheSelectedStateOut) {
  open("cps-000001", "AB", "a;b;c");
  EXPECT_FALSE(ui->pushButton_remove->isEnabled());
  // Forced on to reach the click with no selection. It has to remove nothing, as the later "a;c"
  // confirms: just b is missing from the three states.
  ui->pushButton_remove->setEnabled(true);
  ui->pushButton_remove->click();  // nothing selected
  EXPECT_FALSE(ui->pushButton_remove->isEnabled());
  clickRow(1);
  ASSERT_TRUE(ui->pushButton_remove->isEnabled());
  ui->pushButton_remove->click();
  EXPECT_EQ(complex.getProperty(SdcKey::states), "a;c");
  EXPECT_EQ(rows(), QStringList({"a", "c"}));
}

TEST_F(ComplexStates, RelatedItemsLockRemoveOnlyForAStoredSpecies) {
  open("", "AB", "a");
  dialog->setRelatedItems(true);
  EXPECT_TRUE(ui->label_relatedItemWarning->isHidden());
  clickRow(0);
  EXPECT_TRUE(ui->pushButton_remove->isEnabled()) << "a species never saved has nothing related";

  open("cps-000001", "AB", "a");
  dialog->setRelatedItems(true);
  EXPECT_FALSE(ui->label_relatedItemWarning->isHidden());
  EXPECT_EQ(ui->label_relatedItemWarning->text(), "There are related item(s) and \"Remove\" is disabled.");
  clickRow(0);
  EXPECT_FALSE(ui->pushButton_remove->isEnabled());
}

TEST_F(ComplexStates, DoneWithAPendingStateAsksAndYesDiscardsIt) {
  open("cps-000001", "AB", "a");
  type("b");
  prompter.answerButtons({Prompter::No});
  ui->pushButton_ok->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& asked = prompter.messages().first();
  EXPECT_EQ(asked.icon, Prompter::Icon::Question);
  EXPECT_EQ(asked.text, "There is unsaved new state.");
  EXPECT_EQ(asked.informativeText, "Do you want to discard it?");
  EXPECT_EQ(asked.buttons, Prompter::Yes | Prompter::No);
  EXPECT_EQ(asked.defaultButton, Prompter::No);
  // The dialog is not run here, so its result is read directly: it is still 0, the value it starts
  // with, while Accepted is 1.
  EXPECT_EQ(dialog->result(), 0) << "No keeps the dialog open";

  prompter.answerButtons({Prompter::Yes});
  ui->pushButton_ok->click();
  EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
  EXPECT_EQ(complex.getProperty(SdcKey::states), "a");

  open("cps-000001", "AB", "a");
  ui->pushButton_ok->click();
  // The two messages are those from the No and the Yes above; no further one has been added.
  EXPECT_EQ(prompter.messages().size(), 2) << "nothing pending: no question";
  EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

}  // namespace
