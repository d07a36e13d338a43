// The Potts-term dialog driven as a user drives it: the fields, the switch,
// the redistribution mode and the binding strengths of the model's trans pairs.
#include "tesSimulator/gui/setup/potts_term_widget.h"
#include "tesSimulator/tests/gui_setup/setup_test_support.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/model/model_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "common/testsupport/typed_number_field.h"

#include "common/widgets/typed_numbers.h"

#include <gtest/gtest.h>

namespace Tessura {
namespace {

// Looks the widget up by object name anywhere below the parent. A miss is recorded as a failure
// that does not stop the test, and null is returned, so a caller that dereferences the result at
// once crashes just after the message naming the missing child.
template <class Widget>
Widget* child(QWidget* parent, const char* name) {
  auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
  if (!found) ADD_FAILURE() << "no child " << name;
  return found;
}

// The receptor model with a second trans rule, on the receptor's site "L":
// two trans pairs, (ext D, ext D) first and (ext L, ext L) second.
void buildTwoPairModel(TesModel& model) {
  tes::test::buildReceptorModel(model);
  tes::test::ModelBuilder b(model);
  // Both sides of the rule name the same components, so the second pair is as symmetric as the
  // receptor's own. Tests that open the dialog on this model count on its row coming after the D
  // row.
  ModelCai* second =
      b.association("cai-3", "cpa-1", "cpa-1", "cpa-6", 0.002, ModelCode::Assoc2D, ModelCode::OrientationTrans);
  second->molResult2 = 1;
  second->molMap1 = newModelIntArray({0});
  second->molMap2 = newModelIntArray({1});
}

// Builds a term whose two halves are identical. The site index also picks the site name: 0 gives
// "L" and anything else "D", so receptorTerm(1, 2.5) is the pair (ext D, ext D) with strength 2.5.
BindingTerm receptorTerm(int site, double strength) {
  BindingTerm term;
  for (int k = 0; k < 2; ++k) {
    term.molecules[k] = "EGFR";
    term.componentName[k] = "ext";
    term.siteName[k] = site == 0 ? "L" : "D";
    term.sites[k] = site;
  }
  term.strength = strength;
  return term;
}

// Holds the model and the description that the dialog works on. A test that needs stored values
// writes them through potts() before it opens the dialog, because the fields and rows are filled
// from the description at that point.
class PottsDialog : public testing::Test {
 protected:
  // Fills the model and then shows the dialog. A test that shows a second dialog calls
  // showDialog() instead, since building again would add to a model that is already filled.
  void open(void (*build)(TesModel&) = tes::test::buildReceptorModel) {
    build(model);
    showDialog();
  }
  // The ASSERT lines leave only this function when they fail: the test body that called it goes
  // on, with a dialog that may lack focus.
  void showDialog() {
    dialog = std::make_unique<PottsTermWidget>(&description, nullptr);
    dialog->setModel(&model);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Focus moves, and with it editingFinished, only in the active window.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  QLineEdit* edit(const char* name) { return child<QLineEdit>(dialog.get(), name); }
  QTableWidget* table() { return child<QTableWidget>(dialog.get(), "bindingTable"); }
  // Column 6 is the strength column, the only one read through a cell widget rather than a table
  // item. The result is null if the cell holds no line edit.
  QLineEdit* strength(int row) { return qobject_cast<QLineEdit*>(table()->cellWidget(row, 6)); }
  PottsParameters& potts() { return description.ThePottsParameters; }
  // Enters text key by key, so the field's validator sees each character, unlike setText, which
  // bypasses it. Selecting everything first makes the first key replace the old value instead of
  // adding to it. The finishing key is either Return, which stays in the field, or Tab, which
  // leaves it.
  void type(QLineEdit* field, const QString& text, Qt::Key finish = Qt::Key_Return) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, finish);
  }

  TesModel model;
  TesDescription description;
  // Declared last and so destroyed first: the dialog holds pointers to the model and the
  // description above and must not outlive them.
  std::unique_ptr<PottsTermWidget> dialog;
};

TEST_F(PottsDialog, ShowsTheDefaultsAndAddsATermForEveryTransPair) {
  // Must exist before the dialog is built, because Qt prints the "No matching signal" warning
  // while it connects slots by name during construction.
  tes::test::DiagnosticCapture diagnostics;
  open();
  EXPECT_FALSE(diagnostics.text().contains(QStringLiteral("No matching signal"))) << diagnostics.text().toStdString();
  EXPECT_TRUE(dialog->windowTitle().isEmpty());

  EXPECT_TRUE(child<QCheckBox>(dialog.get(), "pottsCheckBox")->isChecked());
  auto* mode = child<QComboBox>(dialog.get(), "redistributionSelector");
  EXPECT_EQ(mode->currentText(), QStringLiteral("Next Neighbors"));
  EXPECT_EQ(mode->count(), 4);
  EXPECT_EQ(mode->itemText(3), QStringLiteral("Reconst. keep Nb."));
  const struct {
    const char* name;
    const char* text;
  } fields[] = {{"morphologyStepEdit", "10"},
                {"surfaceFractionEdit", "0.1"},
                {"volumeConservationEdit", "1"},
                {"areaConservationEdit", "1"},
                {"coherenceEdit", "1"}};
  for (const auto& field : fields) EXPECT_EQ(edit(field.name)->text(), QString::fromLatin1(field.text)) << field.name;

  QStringList headers;
  for (int column = 0; column < table()->columnCount(); ++column)
    headers << table()->horizontalHeaderItem(column)->text();
  EXPECT_EQ(headers, (QStringList{"Molecule 1", "Component 1", "Site 1", "Molecule 2", "Component 2", "Site 2",
                                  "Interaction Strength"}));
  EXPECT_FALSE(table()->verticalHeader()->isVisible());
  ASSERT_EQ(table()->rowCount(), 1);
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(table()->item(0, column)->text(), (QStringList{"EGFR", "ext", "D", "EGFR", "ext", "D"}).at(column));
    // The flags are compared as a whole, so an editable flag would fail here: the six cells naming
    // the pair are read-only, and only the strength can be changed.
    EXPECT_EQ(table()->item(0, column)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  ASSERT_NE(strength(0), nullptr);
  EXPECT_EQ(strength(0)->text(), QStringLiteral("1"));
  // The description started with no terms. Opening the dialog added one for the model's single
  // trans pair, with strength 1.
  ASSERT_EQ(potts().BindingTerms.size(), 1u);
  EXPECT_EQ(potts().BindingTerms[0], receptorTerm(1, 1.0));
  // The strength is checked on its own, so the test does not depend on whether the comparison of
  // terms covers it.
  EXPECT_EQ(potts().BindingTerms[0].strength, 1.0);

  // Closing at once keeps the new term; the fields were not written.
  dialog->reject();
  // Rejecting does not roll back: the term went into the description when the model was set, not
  // when the dialog was accepted.
  EXPECT_EQ(potts().BindingTerms.size(), 1u);
  EXPECT_EQ(potts().morphologyStepSize, 10.0);
}

TEST_F(PottsDialog, KeepsAStoredStrengthAndTermsOfOtherPairs) {
  BindingTerm unrelated = receptorTerm(0, 4.0);
  // Changing one molecule is enough to make this a pair the model does not have, so it gets no
  // row.
  unrelated.molecules[1] = "EGF";
  potts().BindingTerms = {receptorTerm(1, 2.5), unrelated};
  open();
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(strength(0)->text(), QStringLiteral("2.5"));
  // Still two terms: the D pair was matched to its stored term instead of being added again, and
  // the unrelated one was not removed.
  ASSERT_EQ(potts().BindingTerms.size(), 2u);
  EXPECT_EQ(potts().BindingTerms[0].strength, 2.5);
  EXPECT_EQ(potts().BindingTerms[1].strength, 4.0);
}

TEST_F(PottsDialog, AModelWithoutTransBindingsGivesNoRows) {
  test::ExampleModel example;
  potts().BindingTerms = {receptorTerm(1, 3.0)};
  dialog = std::make_unique<PottsTermWidget>(&description, nullptr);
  dialog->setModel(&example.model());
  EXPECT_EQ(table()->rowCount(), 0);
  // A term without a pair in the model is left alone, not pruned, even when the table stays empty.
  ASSERT_EQ(potts().BindingTerms.size(), 1u);
  EXPECT_EQ(potts().BindingTerms[0].strength, 3.0);
}

TEST_F(PottsDialog, EditingARowChangesExactlyTheTermItShows) {
  // Stored in the other order than the model gives the pairs.
  potts().BindingTerms = {receptorTerm(0, 3.0), receptorTerm(1, 2.0)};
  open(buildTwoPairModel);
  ASSERT_EQ(table()->rowCount(), 2);
  EXPECT_EQ(table()->item(0, 2)->text(), QStringLiteral("D"));
  EXPECT_EQ(strength(0)->text(), QStringLiteral("2"));
  EXPECT_EQ(table()->item(1, 2)->text(), QStringLiteral("L"));
  EXPECT_EQ(strength(1)->text(), QStringLiteral("3"));

  // Rows follow the model's order and terms keep their stored order, so here row 1 (L) belongs to
  // term 0 and row 0 (D) to term 1. Typing 7.5 in row 1 must therefore change BindingTerms[0];
  // using the row number as the term index would change the wrong one.
  type(strength(1), QStringLiteral("7.5"));
  EXPECT_EQ(potts().BindingTerms[0].strength, 7.5);
  EXPECT_EQ(potts().BindingTerms[1].strength, 2.0);
  // A strength may be negative, unlike the weights and the surface fraction.
  type(strength(0), QStringLiteral("-1"), Qt::Key_Tab);
  EXPECT_EQ(potts().BindingTerms[0].strength, 7.5);
  EXPECT_EQ(potts().BindingTerms[1].strength, -1.0);
  EXPECT_EQ(potts().BindingTerms.size(), 2u);
}

TEST_F(PottsDialog, FieldsStoreOnReturnOrWhenLeftAndTheDialogStaysOpen) {
  open();
  const struct {
    const char* name;
    double PottsParameters::*field;
    const char* typed;
    double stored;
  } cases[] = {
      {"morphologyStepEdit", &PottsParameters::morphologyStepSize, "5", 5.0},
      {"surfaceFractionEdit", &PottsParameters::surfaceFraction, "0.25", 0.25},
      {"volumeConservationEdit", &PottsParameters::volumeConservation, "2.5", 2.5},
      {"areaConservationEdit", &PottsParameters::areaConservation, "1e6", 1e6},
      {"coherenceEdit", &PottsParameters::coherence, "0", 0.0},
  };
  for (Qt::Key finish : {Qt::Key_Return, Qt::Key_Tab}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // 99 is none of the typed values, so the check below passes only if this round stored
      // something. That matters in the Tab round, where the field already shows the text typed in
      // the Return round.
      potts().*c.field = 99.0;
      type(edit(c.name), QString::fromLatin1(c.typed), finish);
      EXPECT_EQ(potts().*c.field, c.stored);
    }
  }
  EXPECT_TRUE(dialog->isVisible());
  // A dialog's result is 0 until it is accepted, so this shows that no Return reached a button and
  // closed it.
  EXPECT_EQ(dialog->result(), 0);
}

// Nor does the field keep showing it once the user is done with it (Return,
// or leaving it): it shows again the value the run will use.
TEST_F(PottsDialog, TextTheValidatorRefusesNeverReachesTheDescription) {
  // Differs from the default of 1, so a field that fell back to its default instead of the stored
  // value would be noticed.
  potts().coherence = 2.5;
  open();
  for (const Qt::Key finish : {Qt::Key_Return, Qt::Key_Tab}) {
    // Empty, an unfinished exponent, a number too large for a double, a decimal comma and a lone
    // minus: none of them is a usable number.
    for (const char* text : {"", "1e", "1e999", "2,5", "-"}) {
      SCOPED_TRACE(std::string(text) + (finish == Qt::Key_Return ? " Return" : " Tab"));
      const struct {
        QLineEdit* field;
        const char* shown;
      } fields[] = {{edit("morphologyStepEdit"), "10"}, {edit("coherenceEdit"), "2.5"}, {strength(0), "1"}};
      for (const auto& f : fields) {
        f.field->setFocus();
        // setText puts in text that the validator would have stopped at the keyboard, so the
        // handling at the end of the edit is what gets tested.
        f.field->setText(QString::fromLatin1(text));
        QTest::keyClick(f.field, finish);
        // Return alone leaves the focus in the field. The added Tab makes both rounds end with the
        // field left before its text is compared.
        if (finish == Qt::Key_Return) QTest::keyClick(f.field, Qt::Key_Tab);
        EXPECT_EQ(f.field->text(), QString::fromLatin1(f.shown));
      }
      EXPECT_EQ(potts().morphologyStepSize, 10.0);
      EXPECT_EQ(potts().coherence, 2.5);
      EXPECT_EQ(potts().BindingTerms[0].strength, 1.0);
      EXPECT_TRUE(dialog->isVisible());
    }
  }
  // A value typed after a refused one is stored as usual.
  type(edit("morphologyStepEdit"), "", Qt::Key_Return);
  type(edit("morphologyStepEdit"), "5");
  EXPECT_EQ(potts().morphologyStepSize, 5.0);
  EXPECT_EQ(edit("morphologyStepEdit")->text(), QStringLiteral("5"));
}

// A weight, fraction or step below its bottom (pasted: a minus cannot be
// typed) is refused with the note naming the bottom; the description keeps
// its value and the field shows it again. The bottom itself is taken.
TEST_F(PottsDialog, AValueBelowItsBottomIsRefusedWithTheNote) {
  open();
  const struct {
    const char* field;
    double PottsParameters::*value;
    const char* below;
    QString note;
    // The nearest allowed value. For the 101 case that is the upper end, 100, not a bottom.
    const char* bottom;
  } cases[] = {
      {"surfaceFractionEdit", &PottsParameters::surfaceFraction, "-1",
       QStringLiteral("\"-1\" is negative: a share is zero or more"), "0"},
      {"surfaceFractionEdit", &PottsParameters::surfaceFraction, "101",
       QStringLiteral("\"101\" is above 100: a share lies from 0 to 100"), "100"},
      {"volumeConservationEdit", &PottsParameters::volumeConservation, "-1",
       QStringLiteral("\"-1\" is negative: a weight is zero or more"), "0"},
      {"areaConservationEdit", &PottsParameters::areaConservation, "-0.5",
       QStringLiteral("\"-0.5\" is negative: a weight is zero or more"), "0"},
      {"coherenceEdit", &PottsParameters::coherence, "-1", QStringLiteral("\"-1\" is negative: a weight is zero or more"),
       "0"},
      {"morphologyStepEdit", &PottsParameters::morphologyStepSize, "0.0001",
       QStringLiteral("\"0.0001\" is below 0.001: a period is 0.001 or more"), "0.001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.below);
    QLineEdit* field = edit(c.field);
    // Read afresh for each case, because the cases build on each other: the first one ends by
    // storing 0 as the surface fraction, so the 101 case must fall back to 0 and not to the
    // default 0.1.
    const double before = potts().*c.value;
    const QString shown = field->text();
    field->setFocus();
    field->setText(QString::fromLatin1(c.below));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tes::test::shownNumberHint(field), c.note);
    EXPECT_EQ(potts().*c.value, before);
    EXPECT_EQ(field->text(), shown);
    type(field, QString::fromLatin1(c.bottom));
    // Taking a valid value also clears the note left by the refused one.
    EXPECT_EQ(tes::test::shownNumberHint(field), QString());
    EXPECT_EQ(potts().*c.value, *tes::typedNumber(QString::fromLatin1(c.bottom)));
  }
}

// Every number of the dialog refuses a decimal comma or a group separator as
// it is typed, with the form to type; the description keeps its values.
TEST_F(PottsDialog, ACommaIsRefusedWithTheFormInEveryField) {
  open();
  // A copy taken after opening, so that it already contains the binding term the dialog adds; the
  // strength comparison below reads its first element.
  const PottsParameters before = potts();
  std::vector<QLineEdit*> fields;
  for (const char* name : {"morphologyStepEdit", "surfaceFractionEdit", "volumeConservationEdit",
                           "areaConservationEdit", "coherenceEdit"})
    fields.push_back(edit(name));
  fields.push_back(strength(0));
  for (QLineEdit* field : fields) {
    for (const char* text : {"1,5", "1,500", "0,5"}) {
      SCOPED_TRACE(field->objectName().toStdString() + " " + text);
      EXPECT_EQ(tes::test::typeNumber(field, QString::fromLatin1(text)), tes::test::kDecimalHint);
      EXPECT_EQ(potts().morphologyStepSize, before.morphologyStepSize);
      EXPECT_EQ(potts().surfaceFraction, before.surfaceFraction);
      EXPECT_EQ(potts().volumeConservation, before.volumeConservation);
      EXPECT_EQ(potts().areaConservation, before.areaConservation);
      EXPECT_EQ(potts().coherence, before.coherence);
      EXPECT_EQ(potts().BindingTerms[0].strength, before.BindingTerms[0].strength);
    }
  }
  // The same number with a point goes through without a hint and is stored, so the refusals above
  // leave the field usable.
  EXPECT_EQ(tes::test::typeNumber(edit("coherenceEdit"), QStringLiteral("1.5")), QString());
  EXPECT_EQ(potts().coherence, 1.5);
}

TEST_F(PottsDialog, ReadsAndShowsNumbersInTheCLocaleUnderAGermanDefaultLocale) {
  // Set before the dialog is built, so its fields are created while German is the default. There
  // the comma is the decimal sign and the point groups digits, so a field following the default
  // locale would show "0,1" and accept "0,5".
  test::DefaultLocale german(QLocale::German, QLocale::Germany);
  open();
  EXPECT_EQ(edit("surfaceFractionEdit")->text(), QStringLiteral("0.1"));
  edit("surfaceFractionEdit")->setFocus();
  edit("surfaceFractionEdit")->setText(QStringLiteral("0,5"));
  QTest::keyClick(edit("surfaceFractionEdit"), Qt::Key_Return);
  EXPECT_EQ(potts().surfaceFraction, 0.1);
  type(edit("surfaceFractionEdit"), QStringLiteral("0.5"));
  EXPECT_EQ(potts().surfaceFraction, 0.5);
  type(strength(0), QStringLiteral("2.5"));
  EXPECT_EQ(potts().BindingTerms[0].strength, 2.5);
}

TEST_F(PottsDialog, TheSwitchEnablesTheControlsAndTheModeIsStored) {
  open();
  auto* enabled = child<QCheckBox>(dialog.get(), "pottsCheckBox");
  const std::vector<QWidget*> controls = {child<QComboBox>(dialog.get(), "redistributionSelector"),
                                          edit("morphologyStepEdit"),
                                          edit("surfaceFractionEdit"),
                                          edit("volumeConservationEdit"),
                                          edit("areaConservationEdit"),
                                          edit("coherenceEdit"),
                                          table()};
  // The click is aimed near the left edge, where the box itself is drawn; the middle of a wide
  // check box can lie beyond its label, where a click does nothing. The switch starts on, so this
  // first click turns it off.
  QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(6, enabled->height() / 2));
  EXPECT_FALSE(potts().doPottsUpdate);
  for (QWidget* control : controls) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(6, enabled->height() / 2));
  EXPECT_TRUE(potts().doPottsUpdate);
  for (QWidget* control : controls) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

  ASSERT_TRUE(test::chooseItem(child<QComboBox>(dialog.get(), "redistributionSelector"), "Reconstitute"));
  // The stored number is compared directly, which pins the order of the modes: an entry moved in
  // the list or the enumeration would change what a stored description means.
  EXPECT_EQ(potts().theRedistributionType, 2);
  ASSERT_TRUE(test::chooseItem(child<QComboBox>(dialog.get(), "redistributionSelector"), "Changing Membranes"));
  EXPECT_EQ(potts().theRedistributionType, 0);
}

TEST_F(PottsDialog, AStoredDescriptionIsShownAsItIs) {
  potts().doPottsUpdate = false;
  potts().theRedistributionType = Reconstitute;
  potts().morphologyStepSize = 0.000123456789;
  open();
  EXPECT_FALSE(child<QCheckBox>(dialog.get(), "pottsCheckBox")->isChecked());
  EXPECT_EQ(child<QComboBox>(dialog.get(), "redistributionSelector")->currentText(), QStringLiteral("Reconstitute"));
  EXPECT_FALSE(edit("morphologyStepEdit")->isEnabled());
  // The field shows six significant digits, so 0.000123456789 appears as 0.000123457. The next
  // check makes sure that the rounded text is not written back to the description.
  EXPECT_EQ(edit("morphologyStepEdit")->text(), QStringLiteral("0.000123457"));
  EXPECT_EQ(potts().morphologyStepSize, 0.000123456789);
}

// Deleting the window moves the focus out of the field, which then reports
// editingFinished to a dialog that is half destroyed.
TEST_F(PottsDialog, DeletingTheDialogWhileAFieldHasFocusIsSafe) {
  open();
  for (const char* name : {"surfaceFractionEdit", "coherenceEdit"}) {
    SCOPED_TRACE(name);
    // The first round uses the dialog from open(). The second needs a new one, since the round
    // before deleted it, over the same model and description.
    if (!dialog) showDialog();
    edit(name)->setFocus();
    // Without the focus, deleting the dialog would not end an edit, and the test would pass
    // without exercising anything.
    ASSERT_TRUE(edit(name)->hasFocus());
    // Typed but never confirmed: the dialog is gone before it could store it.
    edit(name)->setText(QStringLiteral("0.5"));
    dialog.reset();
  }
  // Both still hold their defaults, not the 0.5 left in the fields.
  EXPECT_EQ(potts().surfaceFraction, 0.1);
  EXPECT_EQ(potts().coherence, 1.0);
}

TEST_F(PottsDialog, OkIsNeverTheDefaultButtonAndAccepts) {
  open();
  auto* ok = child<QPushButton>(dialog.get(), "okButton");
  EXPECT_FALSE(ok->isDefault());
  // Qt makes push buttons in a dialog auto-default unless told otherwise, and Return in a field
  // would then press OK. Both properties have to be off for Return to confirm only the field.
  EXPECT_FALSE(ok->autoDefault());
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(PottsDialog, ScreenshotShowsEveryColumn) {
  potts().BindingTerms = {receptorTerm(1, 2.5)};
  open(buildTwoPairModel);
  // The size hint is the width the dialog asks for itself, so the scroll bar check below tests the
  // layout and not an arbitrary window size.
  dialog->resize(dialog->sizeHint());
  EXPECT_FALSE(test::saveScreenshot(dialog.get(), QStringLiteral("potts_term_dialog.png")).isEmpty());
  // The strength fields are never hidden behind a scroll bar.
  EXPECT_FALSE(table()->horizontalScrollBar()->isVisible());
}

// Calls the slot directly, so no strength field has sent a signal for it to work on. It uses no
// fixture, and the dialog is built inside the statement, so it lives only in the child process
// that is expected to exit. The pattern accepts any line number, so edits to the widget's source
// do not break it.
TEST(PottsDialogDeathTest, AStrengthSlotNotCalledByAStrengthFieldEnds255) {
  EXPECT_EXIT(
      {
        TesDescription description;
        PottsTermWidget dialog(&description, nullptr);
        dialog.bindingTermEdited();
      },
      testing::ExitedWithCode(255),
      "potts_term_widget\\.cpp\\([0-9]+\\): Casting to LineEdit failed\\. This should never happen\\.");
}

}  // namespace
}  // namespace Tessura
