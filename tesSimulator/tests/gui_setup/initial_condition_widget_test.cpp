// The initial-condition dialog driven as a user drives it, on the example
// model (A + B <-> C in the volume, R on the membrane) and geometries.
#include "tesSimulator/gui/setup/initial_condition_widget.h"
#include "tesSimulator/tests/gui_setup/setup_test_support.h"

#include "common/fatal.h"
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/tests/model/model_builder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>

#include "common/testsupport/typed_number_field.h"
#include "common/widgets/typed_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace Tessura {
namespace {

using tes::Prompter;

// Finds a child of the dialog by type and object name, at any depth, and names the missing one in
// the failure, since the null pointer alone would not tell which name was wrong.
template <class Widget>
Widget* child(QWidget* parent, const char* name) {
  auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
  if (!found) ADD_FAILURE() << "no child " << name;
  return found;
}

// Returns the entries in list order, so a comparison checks the sorting and the placeholder texts
// as well as the content.
QStringList itemsOf(const QComboBox* selector) {
  QStringList texts;
  for (int i = 0; i < selector->count(); ++i) texts << selector->itemText(i);
  return texts;
}

// Clicks a check box on its indicator, where a click always toggles it.
void clickBox(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

QStringList rowTexts(const QTableWidget* table, int row) {
  QStringList texts;
  for (int column = 0; column < table->columnCount(); ++column)
    texts << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
  return texts;
}

// The dialog on the example model with one of the example geometries.
class InitialConditionDialog : public testing::Test {
 protected:
  // `edit` changes the geometry before the dialog sees it.
  void open(const QString& geometry = QStringLiteral("small_cell.geo"),
            const std::function<void(tes::Compartment&)>& edit = {}) {
    // The geometry is loaded and edited before the widget gets it, so the selectors are filled
    // from its final state. The fixture keeps ownership; the dialog receives a plain pointer.
    compartment = test::loadExampleGeometry(geometry);
    if (edit) edit(*compartment);
    dialog = std::make_unique<InitialConditionWidget>(&description);
    dialog->setModel(&model.model());
    dialog->setCompartment(compartment.get());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Focus moves, and with it editingFinished, only in the active window.
    dialog->activateWindow();
    // ASSERT leaves only this helper, not the test that called it. A test that must stop here has
    // to wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }

  QComboBox* selector(const char* name) { return child<QComboBox>(dialog.get(), name); }
  // A cell with a nucleus and, as the small cell, the regions "left" and
  // "right", for the entries of a nucleus.
  void openWithANucleus() {
    open(QStringLiteral("nucleus_cell.geo"), [](tes::Compartment& geometry) {
      tes::Cell& cell = *geometry.getCell(0);
      cell.getRegions().front()->setLabel("left");
      cell.addRegion(tes::Vector3D<float>(1.0f, 0.0f, 0.0f), 2.0f)->setLabel("right");
    });
    // Checked at once, because without a nucleus the "Nucleus" item is disabled and the tests
    // would fail later, at a choice that seems unrelated.
    ASSERT_EQ(compartment->cellsWithNucleus().size(), 1u) << "the fixture's nucleus holds no voxel";
  }
  QStandardItem* nucleusItem() {
    // Item 1 follows "Cytosol". The enabled flag and the tool tip of a single entry belong to the
    // item in the model; the combo box itself offers no access to them.
    return qobject_cast<QStandardItemModel*>(selector("organelleSelector")->model())->item(1);
  }
  QLineEdit* field() { return child<QLineEdit>(dialog.get(), "concentrationEdit"); }
  QTableWidget* table() { return child<QTableWidget>(dialog.get(), "entryTable"); }
  // One button with two roles: "2d concentration", checked and disabled, for a membrane complex,
  // and "Create membrane pore", free to choose, for a volume complex.
  QRadioButton* poreButton() { return child<QRadioButton>(dialog.get(), "firstRadioButton"); }
  QRadioButton* volumeButton() { return child<QRadioButton>(dialog.get(), "secondRadioButton"); }
  QCheckBox* poreImports() { return child<QCheckBox>(dialog.get(), "poreImportsCheckBox"); }
  QLabel* unit() { return child<QLabel>(dialog.get(), "unitLabel"); }

  // Types the number into the field and presses Return, as the user does.
  void enter(const QString& text) {
    // clear() empties the field without key events; the new number is then typed key by key, so it
    // meets the same checks as a user's input before Return stores it.
    field()->clear();
    QTest::keyClicks(field(), text);
    QTest::keyClick(field(), Qt::Key_Return);
  }
  void choose(const char* selectorName, const QString& text) {
    // An entry that is not offered stops the helper here, and the message names both the selector
    // and the text.
    ASSERT_TRUE(test::chooseItem(selector(selectorName), text)) << selectorName << ": " << text.toStdString();
  }
  // The list inside the description the dialog was given. Tests read from it what the dialog
  // stored, and fill it beforehand to see how the dialog treats entries that are already there.
  std::vector<InitialBiochemistry>& entries() { return description.InitialConditions; }
  const tes::Cell& firstCell() { return *compartment->getCell(0); }
  // Entries refer to a region by id, while tests know it by label. An unknown label records a
  // failure and gives an empty id.
  tes::GeometryId regionId(const tes::Cell& cell, const std::string& label) {
    for (const tes::LabeledSourceTerm* region : cell.getRegions())
      if (region->getLabel() == label) return region->getId();
    ADD_FAILURE() << "no region " << label;
    return {};
  }
  // Builds an entry of the first cell without the dialog. The compartment must be loaded, since
  // the ids come from it; the organelle and the pore flags keep their defaults.
  InitialBiochemistry storedEntry(const std::string& complex, const std::string& region, double concentration) {
    InitialBiochemistry entry;
    entry.Complex = complex;
    entry.CellId = firstCell().getId();
    entry.RegionId = regionId(firstCell(), region);
    entry.Concentration = concentration;
    return entry;
  }

  // The order of these members matters. The prompter exists before any dialog can show a message,
  // and the dialog, declared last, is destroyed first, while the description, the model and the
  // compartment it points to are still there.
  tes::test::ScriptedPrompter prompter;
  test::ExampleModel model;
  TesDescription description;
  std::unique_ptr<tes::Compartment> compartment;
  std::unique_ptr<InitialConditionWidget> dialog;
};

TEST_F(InitialConditionDialog, StartsInTheMembraneFormWithNothingToChoose) {
  // A slot that matches no signal by name gives only a warning from Qt at run time, so the text is
  // captured while the widget is built.
  tes::test::DiagnosticCapture diagnostics;
  // Built by hand and not through open(), as neither a model nor a geometry may be set. This is
  // the state every later call starts from.
  dialog = std::make_unique<InitialConditionWidget>(&description);
  EXPECT_FALSE(diagnostics.text().contains(QStringLiteral("No matching signal"))) << diagnostics.text().toStdString();

  EXPECT_EQ(itemsOf(selector("cellSelector")), QStringList{QStringLiteral("No cells available")});
  EXPECT_EQ(itemsOf(selector("regionSelector")), QStringList{QStringLiteral("No regions available")});
  EXPECT_EQ(itemsOf(selector("organelleSelector")),
            (QStringList{QStringLiteral("Cytosol"), QStringLiteral("Nucleus")}));
  EXPECT_EQ(itemsOf(selector("complexSelector")), QStringList{QStringLiteral("No complexes available")});
  EXPECT_EQ(poreButton()->text(), QStringLiteral("2d concentration"));
  EXPECT_TRUE(poreButton()->isChecked());
  EXPECT_FALSE(poreButton()->isEnabled());
  EXPECT_EQ(volumeButton()->text(), QStringLiteral("3d concentration"));
  EXPECT_FALSE(volumeButton()->isEnabled());
  EXPECT_EQ(unit()->text(), QStringLiteral("molecules/micron^2"));
  // isHidden() tells whether the box itself was hidden. isVisible() would be false for every child
  // here, because the dialog is never shown in this test.
  EXPECT_TRUE(poreImports()->isHidden());
  EXPECT_FALSE(field()->isEnabled());
  EXPECT_EQ(child<QSpinBox>(dialog.get(), "maxComplexSizeSpinBox")->value(), 6);
  EXPECT_TRUE(dialog->windowTitle().isEmpty());

  QStringList headers;
  for (int column = 0; column < table()->columnCount(); ++column)
    headers << table()->horizontalHeaderItem(column)->text();
  EXPECT_EQ(headers, (QStringList{"Cell", "Region", "Organelle", "Complex", "Concentration"}));
  EXPECT_EQ(table()->rowCount(), 0);
  EXPECT_FALSE(table()->verticalHeader()->isVisible());
  EXPECT_TRUE(prompter.messages().isEmpty());
}

// After open() the first entry of each selector is current. A test that chooses nothing therefore
// works on cell "Cell", region "left", the cytosol and complex "A".
TEST_F(InitialConditionDialog, OffersTheModelsComplexesSortedAndTheCellsRegions) {
  open();
  EXPECT_EQ(itemsOf(selector("complexSelector")), (QStringList{"A", "B", "C", "R"}));
  EXPECT_EQ(itemsOf(selector("cellSelector")), QStringList{"Cell"});
  EXPECT_EQ(itemsOf(selector("regionSelector")), (QStringList{"left", "right"}));
  EXPECT_TRUE(field()->isEnabled());
  // A, the first complex, fills the volume: the volume form.
  EXPECT_EQ(unit()->text(), QStringLiteral("mol/l"));
  EXPECT_EQ(poreButton()->text(), QStringLiteral("Create membrane pore"));
  EXPECT_FALSE(poreButton()->isChecked());
  EXPECT_TRUE(volumeButton()->isChecked());
  EXPECT_TRUE(poreButton()->isEnabled());
  EXPECT_TRUE(prompter.messages().isEmpty());
}

// Cell, region, organelle and complex are the same both times, so the second number has to
// overwrite the first: one entry with 7, not two entries with 5 and 7.
TEST_F(InitialConditionDialog, SettingTheSameEntryAgainReplacesItsConcentration) {
  open();
  enter(QStringLiteral("5"));
  enter(QStringLiteral("7"));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Concentration, 7.0);
  EXPECT_EQ(entries()[0].Complex, "A");
  EXPECT_EQ(entries()[0].CellId, firstCell().getId());
  EXPECT_EQ(entries()[0].RegionId, regionId(firstCell(), "left"));
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(rowTexts(table(), 0), (QStringList{"Cell", "left", "Cytosol", "A", "7"}));
  // Return stores the number and leaves the dialog open.
  EXPECT_TRUE(dialog->isVisible());
  // 0 is also the value of QDialog::Rejected, so it is the visibility checked above that tells an
  // open dialog from a closed one.
  EXPECT_EQ(dialog->result(), 0);
}

TEST_F(InitialConditionDialog, EachOrganelleRegionAndComplexIsAnEntryOfItsOwn) {
  // Stops the test if the helper's own assertion fails; without the wrapper the test would run on
  // with a geometry that has no nucleus.
  ASSERT_NO_FATAL_FAILURE(openWithANucleus());
  enter(QStringLiteral("1"));
  // Each step changes one selector and keeps the others, so neighbouring entries differ in a
  // single part: left, cytosol, A; left, nucleus, A; right, nucleus, A; right, nucleus, B. If that
  // part were ignored, the new number would replace the entry before it.
  choose("organelleSelector", QStringLiteral("Nucleus"));
  enter(QStringLiteral("2"));
  choose("regionSelector", QStringLiteral("right"));
  enter(QStringLiteral("3"));
  choose("complexSelector", QStringLiteral("B"));
  enter(QStringLiteral("4"));
  ASSERT_EQ(entries().size(), 4u);
  // Organelle holds the position in the selector: 0 for the cytosol, 1 for the nucleus.
  EXPECT_EQ(entries()[0].Organelle, 0);
  EXPECT_EQ(entries()[1].Organelle, 1);
  ASSERT_EQ(table()->rowCount(), 4);
  EXPECT_EQ(rowTexts(table(), 1), (QStringList{"Cell", "left", "Nucleus", "A", "2"}));
  EXPECT_EQ(rowTexts(table(), 2), (QStringList{"Cell", "right", "Nucleus", "A", "3"}));
  EXPECT_EQ(rowTexts(table(), 3), (QStringList{"Cell", "right", "Nucleus", "B", "4"}));
}

TEST_F(InitialConditionDialog, PoresImportOrExportAndAreDistinctEntries) {
  ASSERT_NO_FATAL_FAILURE(openWithANucleus());
  choose("organelleSelector", QStringLiteral("Nucleus"));
  QTest::mouseClick(poreButton(), Qt::LeftButton);
  ASSERT_TRUE(poreButton()->isChecked());
  EXPECT_EQ(unit()->text(), QStringLiteral("molecules/membrane"));
  EXPECT_FALSE(poreImports()->isHidden());
  // The box starts unticked, so this click chooses import and the next one export. The two entries
  // then differ only in that flag, and 200 must not replace 300.
  clickBox(poreImports());
  ASSERT_TRUE(poreImports()->isChecked());
  enter(QStringLiteral("300"));
  clickBox(poreImports());
  enter(QStringLiteral("200"));

  ASSERT_EQ(entries().size(), 2u);
  EXPECT_TRUE(entries()[0].pore);
  EXPECT_TRUE(entries()[0].import);
  EXPECT_TRUE(entries()[1].pore);
  EXPECT_FALSE(entries()[1].import);
  EXPECT_EQ(table()->item(0, 2)->text(), QStringLiteral("Nucleus (Importing Membrane Pore)"));
  EXPECT_EQ(table()->item(1, 2)->text(), QStringLiteral("Nucleus (Exporting Membrane Pore)"));

  // Back to a volume concentration: the unit and the check box follow.
  QTest::mouseClick(volumeButton(), Qt::LeftButton);
  EXPECT_EQ(unit()->text(), QStringLiteral("mol/l"));
  EXPECT_TRUE(poreImports()->isHidden());
  // Zero is stored as a number like any other and does not remove anything. The entry is the third
  // because it differs from the two pores in its pore flag.
  enter(QStringLiteral("0"));
  ASSERT_EQ(entries().size(), 3u);
  EXPECT_FALSE(entries()[2].pore);
  EXPECT_EQ(table()->item(2, 2)->text(), QStringLiteral("Nucleus"));
}

// A run gives a nucleus only to a cell whose nucleus holds a voxel: the
// dialog offers no other cell's nucleus, says why on the item, and a nucleus
// chosen for one cell falls back to the cytosol in a cell without one.
TEST_F(InitialConditionDialog, OffersTheNucleusOnlyOfACellThatHasOne) {
  open(QStringLiteral("nucleus_cell.geo"), [](tes::Compartment& geometry) {
    // The copy is a second cell with an id of its own. Its nucleus sources are removed from the
    // front until none is left, so besides name and id only the missing nucleus sets it apart from
    // the first cell.
    tes::Cell* bare = geometry.copyCell(geometry.getCell(0));
    bare->setName("Bare");
    while (!bare->getNucleusSources().empty()) bare->removeNucleusSource(bare->getNucleusSources().front());
  });
  // Makes sure the set-up worked: the first cell still has its nucleus and the copy has none.
  // Otherwise the checks on the disabled item would test nothing.
  ASSERT_EQ(compartment->cellsWithNucleus(), std::set<tes::GeometryId>{compartment->getCell(0)->getId()});
  QComboBox* organelles = selector("organelleSelector");

  choose("cellSelector", QStringLiteral("Cell"));
  EXPECT_TRUE(nucleusItem()->isEnabled());
  choose("organelleSelector", QStringLiteral("Nucleus"));
  enter(QStringLiteral("1"));

  choose("cellSelector", QStringLiteral("Bare"));
  EXPECT_EQ(organelles->currentText(), QStringLiteral("Cytosol"));
  EXPECT_FALSE(nucleusItem()->isEnabled());
  EXPECT_EQ(nucleusItem()->toolTip(), QStringLiteral("The cell \"Bare\" has no nucleus."));
  // The keys pass over it as over any item that cannot be chosen.
  QTest::keyClick(organelles, Qt::Key_Down);
  QTest::keyClick(organelles, Qt::Key_End);
  // Down and End would both land on item 1 if it could be chosen, so index 0 shows that the
  // keyboard cannot reach the missing nucleus either.
  EXPECT_EQ(organelles->currentIndex(), 0);
  enter(QStringLiteral("2"));

  choose("cellSelector", QStringLiteral("Cell"));
  EXPECT_TRUE(nucleusItem()->isEnabled());
  EXPECT_TRUE(nucleusItem()->toolTip().isEmpty());

  // Falling back to the cytosol changes only the selector. The entry already stored for the first
  // cell keeps organelle 1, and the number typed afterwards belongs to the second cell with
  // organelle 0.
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].CellId, compartment->getCell(0)->getId());
  EXPECT_EQ(entries()[0].Organelle, 1);
  EXPECT_EQ(entries()[1].CellId, compartment->getCell(1)->getId());
  EXPECT_EQ(entries()[1].Organelle, 0);
  EXPECT_EQ(rowTexts(table(), 0), (QStringList{"Cell", "whole", "Nucleus", "A", "1"}));
  EXPECT_EQ(rowTexts(table(), 1), (QStringList{"Bare", "whole", "Cytosol", "A", "2"}));
}

// Without a nucleus in the geometry, no cell's nucleus is offered.
TEST_F(InitialConditionDialog, OffersNoNucleusInAGeometryWithout) {
  open();
  // The condition of the test: the disabled item must come from the geometry having no nucleus at
  // all.
  ASSERT_TRUE(compartment->cellsWithNucleus().empty());
  EXPECT_FALSE(nucleusItem()->isEnabled());
  EXPECT_EQ(nucleusItem()->toolTip(), QStringLiteral("The cell \"Cell\" has no nucleus."));
  // The missing nucleus does not block the dialog; the cytosol stays chosen and takes the number.
  enter(QStringLiteral("1"));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Organelle, 0);
}

// The longest unit beside the field: the field keeps a line edit's width
// and the unit is shown whole inside the dialog, in every form.
TEST_F(InitialConditionDialog, ThePoreUnitNeitherSqueezesTheFieldNorIsCutOff) {
  open();
  choose("complexSelector", QStringLiteral("A"));
  // A changed label text moves the layout only when the posted layout request is handled, so the
  // widths are current only after the events have been processed. The same holds after the change
  // to the pore form.
  QCoreApplication::processEvents();
  const int volumeFieldWidth = field()->width();
  QTest::mouseClick(poreButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(unit()->text(), QStringLiteral("molecules/membrane"));
  EXPECT_GE(field()->width(), field()->sizeHint().width());
  EXPECT_EQ(field()->width(), volumeFieldWidth);
  // The first check compares the label with the width its text needs in the current font, so a cut
  // text is noticed. The next one maps the label into the dialog's coordinates and finds a label
  // that is wide enough but reaches over the edge.
  EXPECT_GE(unit()->width(), unit()->fontMetrics().boundingRect(unit()->text()).width());
  const QRect unitInDialog(unit()->mapTo(dialog.get(), QPoint(0, 0)), unit()->size());
  EXPECT_TRUE(dialog->rect().contains(unitInDialog));
  EXPECT_FALSE(test::saveScreenshot(dialog.get(), QStringLiteral("initial_condition_pore.png")).isEmpty());
}

TEST_F(InitialConditionDialog, AMembraneComplexIsNeverAPore) {
  open();
  choose("complexSelector", QStringLiteral("R"));
  EXPECT_EQ(unit()->text(), QStringLiteral("molecules/micron^2"));
  EXPECT_EQ(poreButton()->text(), QStringLiteral("2d concentration"));
  EXPECT_TRUE(poreButton()->isChecked());
  EXPECT_FALSE(poreButton()->isEnabled());
  EXPECT_FALSE(volumeButton()->isEnabled());
  // With both buttons disabled the number still goes through, and the entry must carry neither
  // pore flag, although the checked button is the one that makes a pore for a volume complex.
  enter(QStringLiteral("1000"));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_FALSE(entries()[0].pore);
  EXPECT_FALSE(entries()[0].import);
  EXPECT_EQ(table()->item(0, 2)->text(), QStringLiteral("Cytosol (Membrane)"));

  // Choosing a volume complex again: clicking the pore button now changes the unit.
  choose("complexSelector", QStringLiteral("C"));
  QTest::mouseClick(poreButton(), Qt::LeftButton);
  EXPECT_EQ(unit()->text(), QStringLiteral("molecules/membrane"));
  choose("complexSelector", QStringLiteral("R"));
  // The button is disabled again for R, so the click has no effect. The pore chosen for C must not
  // carry over: the unit stays per area and does not become "molecules/membrane".
  QTest::mouseClick(poreButton(), Qt::LeftButton);
  EXPECT_EQ(unit()->text(), QStringLiteral("molecules/micron^2"));
}

TEST_F(InitialConditionDialog, ShowsConcentrationsWithSixDigitsAndStoresThemExactly) {
  open();
  // The list has six significant digits: 0.000123456789 is rounded to 0.000123457, and 1234567,
  // whose exponent 6 is not below the precision, turns into 1.23457e+06. The stored value must
  // still be the full number, so the display is never read back.
  const struct {
    const char* typed;
    double stored;
    const char* shown;
  } cases[] = {{"0.000123456789", 0.000123456789, "0.000123457"},
               {"1234567", 1234567.0, "1.23457e+06"},
               {"2.5e-7", 2.5e-7, "2.5e-07"}};
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new complex for each row, because a second number for the same complex would replace the
    // first and the row count would stay at one.
    choose("complexSelector", QStringList{"A", "B", "C"}.at(row));
    enter(QString::fromLatin1(c.typed));
    ASSERT_EQ(entries().size(), static_cast<std::size_t>(row + 1));
    EXPECT_EQ(entries()[row].Concentration, c.stored);
    EXPECT_EQ(table()->item(row, 4)->text(), QString::fromLatin1(c.shown));
    ++row;
  }
}

TEST_F(InitialConditionDialog, StoresNoNegativeNonFiniteOrUnfinishedNumber) {
  open();
  QPushButton* set = child<QPushButton>(dialog.get(), "setButton");
  // A typed minus sign stays in the field with the hint, never dropped (which
  // would leave the number without its sign) and never stored; a decimal comma
  // is refused as typed.
  QTest::keyClicks(field(), QStringLiteral("-2"));
  EXPECT_EQ(field()->text(), QStringLiteral("-2"));
  EXPECT_EQ(tes::test::shownNumberHint(field()), tes::test::kBelowZeroHint);
  // The button is a second way to store, beside Return, and has to refuse the same text.
  QTest::mouseClick(set, Qt::LeftButton);
  EXPECT_TRUE(entries().empty());
  // An empty field, an unfinished exponent, a number beyond the largest double, a decimal comma
  // and a group separator. setText() puts them in past the validator, so the check made on storing
  // has to refuse them, both on Return and on Set.
  for (const char* text : {"", "1e", "1e999", "2,5", "1,000"}) {
    SCOPED_TRACE(text);
    field()->setText(QString::fromLatin1(text));
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::mouseClick(set, Qt::LeftButton);
    EXPECT_TRUE(entries().empty());
  }
  EXPECT_EQ(table()->rowCount(), 0);
  // A good number stored through the same button, without Return, shows that the refusals above
  // did not come from a button that does nothing.
  field()->setText(QStringLiteral("2.5"));
  QTest::mouseClick(set, Qt::LeftButton);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Concentration, 2.5);
}

// A text the field does not take, typed, pasted or left there for Set,
// says why under the field and sets nothing; the bottom itself is set.
TEST_F(InitialConditionDialog, ARefusedTextSaysWhyOnReturnAndOnSet) {
  open();
  QPushButton* set = child<QPushButton>(dialog.get(), "setButton");
  // 1e400 and 1e-400 do not fit a double, and blanks around a digit are not trimmed away. A
  // negative number and an empty field have notes of their own, so the order in which the field
  // makes its checks decides which text appears.
  const struct {
    const char* text;
    QString note;
  } cases[] = {
      {"1e400", tes::test::notANumberNote("1e400")},
      {"1e-400", tes::test::notANumberNote("1e-400")},
      {"nan", tes::test::notANumberNote("nan")},
      {" 2 ", tes::test::notANumberNote(" 2 ")},
      {"-1", QStringLiteral("\"-1\" is negative: a concentration is zero or more")},
      {"", QStringLiteral("An empty field holds no number: type 1.5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    field()->setFocus();
    field()->setText(QString::fromLatin1(c.text));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(tes::test::shownNumberHint(field()), c.note);
    QTest::mouseClick(set, Qt::LeftButton);
    // Set has to leave the note standing, or show it again. The refused text stays in the field
    // for the user to correct, unlike in the integrator panel, which puts the old tolerance back.
    EXPECT_EQ(tes::test::shownNumberHint(field()), c.note);
    EXPECT_EQ(field()->text(), QString::fromLatin1(c.text));
    EXPECT_TRUE(entries().empty());
  }
  // Zero is the lowest number allowed and must clear the note of the last refusal. 1.5 then goes
  // to the same cell, region, organelle and complex, so back() is the entry just written in both
  // rounds.
  for (const char* text : {"0", "1.5"}) {
    field()->setText(QString::fromLatin1(text));
    QTest::mouseClick(set, Qt::LeftButton);
    EXPECT_EQ(tes::test::shownNumberHint(field()), QString());
    ASSERT_FALSE(entries().empty());
    EXPECT_EQ(entries().back().Concentration, *tes::typedNumber(QString::fromLatin1(text)));
  }
}

TEST_F(InitialConditionDialog, ReadsNumbersInTheCLocaleUnderAGermanDefaultLocale) {
  // Set before the dialog is built, so whatever the dialog takes from the default locale is German
  // as well. A reader that followed that locale would take "2,5" for two and a half and store it.
  test::DefaultLocale german(QLocale::German, QLocale::Germany);
  open();
  field()->setText(QStringLiteral("2,5"));
  QTest::keyClick(field(), Qt::Key_Return);
  EXPECT_TRUE(entries().empty());
  enter(QStringLiteral("0.25"));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Concentration, 0.25);
  EXPECT_EQ(table()->item(0, 4)->text(), QStringLiteral("0.25"));
}

TEST_F(InitialConditionDialog, DropsEntriesOfComplexesTheModelDoesNotOffer) {
  // Loaded here and not through open(), because storedEntry() needs the ids of the geometry while
  // the dialog must not exist before the entries are in place.
  compartment = test::loadExampleGeometry(QStringLiteral("small_cell.geo"));
  // "Z" stands in two regions to show that each entry is reported, and "a" differs from the
  // offered "A" only in case, so names are compared with case.
  entries() = {storedEntry("Z", "left", 1), storedEntry("A", "left", 2), storedEntry("Z", "right", 3),
               storedEntry("a", "right", 4)};
  dialog = std::make_unique<InitialConditionWidget>(&description);
  dialog->setModel(&model.model());

  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& box = prompter.messages()[0];
  EXPECT_EQ(box.icon, Prompter::Icon::Warning);
  EXPECT_EQ(box.title, QStringLiteral("Missing Complexes"));
  // One line for each removed entry, in stored order; the repeated "Z" is therefore not folded
  // into one.
  EXPECT_EQ(box.text, QStringLiteral("The following complexes are in the initial conditions, but are missing in the "
                                     "model:\nZ\nZ\na\nThe associated initial conditions will be removed."));
  EXPECT_EQ(box.buttons, Prompter::Ok);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Complex, "A");

  // The remaining entry names a cell and a region of this very geometry, so nothing more is
  // dropped and the message count stays at one.
  dialog->setCompartment(compartment.get());
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(rowTexts(table(), 0), (QStringList{"Cell", "left", "Cytosol", "A", "2"}));
  EXPECT_EQ(prompter.messages().size(), 1);
}

// A geometry saved as a new file gives its cells and regions new ids; the
// entries of the old ids are reported and dropped instead of shown as blanks.
TEST_F(InitialConditionDialog, DropsEntriesOfCellsOrRegionsTheGeometryLacks) {
  const auto original = test::loadExampleGeometry(QStringLiteral("small_cell.geo"));
  compartment = std::make_unique<tes::Compartment>(*original);
  // Stored while both regions still exist, since the helper looks their ids up by label. The two
  // entries lose their place one after the other: A with its region, B with its cell.
  entries() = {storedEntry("A", "left", 1), storedEntry("B", "right", 2)};
  const tes::GeometryId oldCell = firstCell().getId();
  // Both ids are kept for the expected messages, because the region is gone from the geometry by
  // the time its id is reported.
  const tes::GeometryId leftRegion = regionId(firstCell(), "left");
  // The same cell without its region "left".
  tes::Cell* cell = compartment->getCell(0);
  cell->removeRegion(*cell->getRegions().begin());
  // The same shapes again under new ids, as a geometry saved as a new file has them.
  tes::Compartment resaved(*original);
  resaved.copyCell(resaved.getCell(0));
  // The copy is added behind the original, so removing cell 0 leaves just the cell with the new
  // id.
  resaved.removeCell(resaved.getCell(0));

  dialog = std::make_unique<InitialConditionWidget>(&description);
  dialog->setModel(&model.model());
  dialog->setCompartment(compartment.get());
  const QString text = QStringLiteral(
      "The following initial conditions name a cell or region that is missing in the geometry:\n%1\n"
      "The associated initial conditions will be removed.");
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& box = prompter.messages()[0];
  EXPECT_EQ(box.icon, Prompter::Icon::Warning);
  EXPECT_EQ(box.title, QStringLiteral("Missing Cells or Regions"));
  // The message gives the region's id, as the geometry no longer holds a label for it. B names the
  // region "right", which is still there, and so is not mentioned.
  EXPECT_EQ(box.text, text.arg(QStringLiteral("A (region ") + QString::fromStdString(tes::geometryIdText(leftRegion)) +
                               QLatin1Char(')')));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Complex, "B");
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(rowTexts(table(), 0), (QStringList{"Cell", "right", "Cytosol", "B", "2"}));

  // Now the cell itself is new: its last entry goes too.
  dialog->setCompartment(&resaved);
  ASSERT_EQ(prompter.messages().size(), 2);
  // With the cell missing, the message names the cell and not the region that went with it.
  EXPECT_EQ(
      prompter.messages()[1].text,
      text.arg(QStringLiteral("B (cell ") + QString::fromStdString(tes::geometryIdText(oldCell)) + QLatin1Char(')')));
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(table()->rowCount(), 0);
  // The second geometry is a local variable and ends with this function, while the dialog belongs
  // to the fixture and would live on with a pointer to it.
  dialog.reset();
}

TEST_F(InitialConditionDialog, WithoutCellsOrRegionsNothingCanBeSet) {
  const struct {
    const char* name;
    int cells;
    bool regions;
    QStringList cellItems;
    QStringList regionItems;
  } cases[] = {
      {"no cells", 0, false, {"No cells available"}, {}},
      {"a cell without regions", 1, false, {"Bare"}, {"No regions available"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the widget and so destroyed after it, since the widget keeps working on a
    // pointer to this geometry for the rest of the round.
    tes::Compartment geometry(8, 8, 8);
    for (int n = 0; n < c.cells; ++n) geometry.addCell(tes::Vector3D<float>(4, 4, 4))->setName("Bare");
    InitialConditionWidget widget(&description);
    dialog.reset();
    widget.setModel(&model.model());
    widget.setCompartment(&geometry);
    auto* cells = child<QComboBox>(&widget, "cellSelector");
    auto* regions = child<QComboBox>(&widget, "regionSelector");
    auto* edit = child<QLineEdit>(&widget, "concentrationEdit");
    EXPECT_EQ(itemsOf(cells), c.cellItems);
    EXPECT_EQ(itemsOf(regions), c.regionItems);
    EXPECT_FALSE(edit->isEnabled());
    // Sends the signal a user's click on the placeholder entry would send; setCurrentIndex() does
    // not emit it. Index 0 is then no cell or region, and the slots must not take it for one.
    emit cells->activated(0);
    emit regions->activated(0);
    EXPECT_EQ(itemsOf(cells), c.cellItems);
    EXPECT_FALSE(edit->isEnabled());
    // setText() also works on a disabled field, so Set meets a valid number and the entry can fail
    // only for want of a cell or a region.
    edit->setText(QStringLiteral("5"));
    QTest::mouseClick(child<QPushButton>(&widget, "setButton"), Qt::LeftButton);
    EXPECT_TRUE(entries().empty());
  }
}

// Complexes named in other scripts are offered, chosen and stored as they
// were typed; α and β, one "?" in Latin-1, stay two.
TEST_F(InitialConditionDialog, ComplexesNamedInAnyScriptAreOfferedAndStoredAsTyped) {
  const std::pair<const char*, const char*> renames[] = {{"A", "α"}, {"B", "β"}, {"C", "Ca²⁺·漢字"}};
  for (const auto& [from, to] : renames) {
    // The init-capture is needed because C++17 does not let a lambda capture a structured binding
    // by its plain name.
    const auto named = std::find_if(model.model().cpaHash.begin(), model.model().cpaHash.end(),
                                    [from = from](const ModelCpa* alias) { return modelText(alias->name) == from; });
    ASSERT_NE(named, model.model().cpaHash.end()) << from;
    // The alias owns its name as an array, so the old one is released before the new one takes its
    // place. All renaming comes before open(), which hands the model to the dialog and fills the
    // selector.
    delete[] (*named)->name;
    (*named)->name = newModelText(QString::fromUtf8(to));
  }
  open();
  for (const auto& [from, to] : renames) EXPECT_TRUE(itemsOf(selector("complexSelector")).contains(QString::fromUtf8(to))) << to;
  for (const auto& [from, to] : renames) {
    choose("complexSelector", QString::fromUtf8(to));
    enter(QStringLiteral("1"));
  }
  // If the names went through Latin-1, α and β would both become "?", the second number would
  // replace the first, and two entries would be left instead of three.
  ASSERT_EQ(entries().size(), 3u);
  ASSERT_EQ(table()->rowCount(), 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(entries()[i].Complex, renames[i].second);
    EXPECT_EQ(table()->item(static_cast<int>(i), 3)->text(), QString::fromUtf8(renames[i].second));
  }
}

TEST_F(InitialConditionDialog, ClickingACellSelectsItsRowAndDeleteErasesTheSelectedEntries) {
  open();
  for (const char* complex : {"A", "B", "C"}) {
    choose("complexSelector", QString::fromLatin1(complex));
    enter(QStringLiteral("1"));
  }
  ASSERT_EQ(table()->rowCount(), 3);
  QTableWidget* entryTable = table();
  // visualItemRect() is given in the coordinates of the viewport, so the click has to go to the
  // viewport and not to the table around it.
  const auto click = [entryTable](int row, int column, Qt::KeyboardModifiers modifiers) {
    const QRect cell = entryTable->visualItemRect(entryTable->item(row, column));
    QTest::mouseClick(entryTable->viewport(), Qt::LeftButton, modifiers, cell.center());
  };
  // One click on a single cell selects the whole row, five items for five columns. The click with
  // Ctrl adds row 2 and keeps row 0, which makes ten.
  click(0, 3, Qt::NoModifier);
  EXPECT_EQ(table()->selectedItems().size(), 5);
  click(2, 1, Qt::ControlModifier);
  EXPECT_EQ(table()->selectedItems().size(), 10);

  // The selected rows are not neighbours on purpose: removing row 0 moves row 2 up to 1, so a
  // deletion that went on with the old index would miss C. Only B may remain.
  QTest::mouseClick(child<QPushButton>(dialog.get(), "deleteButton"), Qt::LeftButton);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Complex, "B");
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(table()->item(0, 3)->text(), QStringLiteral("B"));
}

TEST_F(InitialConditionDialog, TheMaximumComplexSizeIsStoredAtOnceWithinItsRange) {
  // Set before the dialog opens, so the box has to show the description's value and not its own
  // default of 6.
  description.maxComplexSize = 4;
  open();
  auto* size = child<QSpinBox>(dialog.get(), "maxComplexSizeSpinBox");
  EXPECT_EQ(size->value(), 4);
  QTest::keyClick(size, Qt::Key_Up);
  EXPECT_EQ(description.maxComplexSize, 5);
  // The range is 1 to 100, and a value outside is moved to the nearer end before it is stored: 0
  // becomes 1 and 101 becomes 100. No Ok is needed, as the description follows every change.
  const struct {
    int asked;
    int stored;
  } cases[] = {{0, 1}, {101, 100}, {37, 37}};
  for (const auto& c : cases) {
    size->setValue(c.asked);
    EXPECT_EQ(description.maxComplexSize, c.stored) << c.asked;
  }
}

// A decimal comma, a group separator or (in the whole-number size) a point is
// refused as it is typed, with the form to type; nothing is stored.
TEST_F(InitialConditionDialog, ACommaOrAPointInTheSizeIsRefusedWithTheForm) {
  description.maxComplexSize = 4;
  open();
  auto* size = child<QSpinBox>(dialog.get(), "maxComplexSizeSpinBox");
  for (const char* text : {"1,5", "1,500", "0,5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tes::test::typeNumber(field(), QString::fromLatin1(text)), tes::test::kDecimalHint);
    EXPECT_TRUE(entries().empty());
  }
  // Merely dropping the separator would turn "1.5" and "1,5" into 15 and "0,5" into 5, all valid
  // sizes. The size must therefore still be 4 after the field is left with Tab, and the box must
  // show 4 again.
  for (const char* text : {"1.5", "1,5", "1,500", "0,5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tes::test::typeNumber(size, QString::fromLatin1(text), Qt::Key_Tab), tes::test::kWholeHint);
    EXPECT_EQ(description.maxComplexSize, 4);
    EXPECT_EQ(size->value(), 4);
  }
  // The same "1.5" the size refuses is a valid concentration. Together with the 15 below it shows
  // that neither field stays blocked after a refusal.
  EXPECT_EQ(tes::test::typeNumber(field(), QStringLiteral("1.5")), QString());
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].Concentration, 1.5);
  EXPECT_EQ(tes::test::typeNumber(size, QStringLiteral("15"), Qt::Key_Tab), QString());
  EXPECT_EQ(description.maxComplexSize, 15);
}

TEST_F(InitialConditionDialog, OkAcceptsAndRejectingKeepsEveryChange) {
  open();
  enter(QStringLiteral("3"));
  // Entries are written to the description as soon as they are entered, so there is nothing a
  // rejected dialog could take back.
  dialog->reject();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  ASSERT_EQ(entries().size(), 1u);
  // reject() has hidden the dialog; it is shown again so that the Ok button can take a click.
  dialog->show();
  QTest::mouseClick(child<QPushButton>(dialog.get(), "okButton"), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(InitialConditionDialog, ScreenshotShowsEveryColumn) {
  // The entries that follow give the table its longest texts, such as "Nucleus (Importing Membrane
  // Pore)", next to concentrations with many digits, so a column that is too narrow would show
  // here.
  open(QStringLiteral("nucleus_cell.geo"));
  enter(QStringLiteral("0.000123456789"));
  choose("organelleSelector", QStringLiteral("Nucleus"));
  QTest::mouseClick(poreButton(), Qt::LeftButton);
  clickBox(poreImports());
  enter(QStringLiteral("1234567"));
  choose("complexSelector", QStringLiteral("R"));
  enter(QStringLiteral("250"));
  choose("complexSelector", QStringLiteral("C"));
  // Brings the dialog to the size it asks for itself; the scroll bar check then tells whether that
  // size allows for the grown table.
  dialog->resize(dialog->sizeHint());
  EXPECT_FALSE(test::saveScreenshot(dialog.get(), QStringLiteral("initial_condition_dialog.png")).isEmpty());
  // The table grew with its contents: no concentration hides behind a scroll bar.
  EXPECT_FALSE(table()->horizontalScrollBar()->isVisible());
}

// A model with nothing to instantiate ends the program after the box.
void openOn(TesModel& model) {
  // Prints each message box, so that the parent process of the death test can find the box's title
  // and text in the error output.
  test::PrintingPrompter prompter;
  // As the program shows its fatal exits.
  tes::reportFatalExitsInBoxes(QStringLiteral("Tessura Simulator"));
  TesDescription description;
  InitialConditionWidget dialog(&description);
  dialog.setModel(&model);
}

// Two receptors bind across a contact: the single receptor leaves its state
// open and the dimer is made by the trans rule, so nothing is left to offer.
void buildTransOnlyModel(TesModel& model) {
  using namespace ModelCode;
  // The model has to fail for both of its aliases, each for a different reason, so that nothing is
  // left to offer and the program has to end.
  tes::test::ModelBuilder b(model);
  b.molecule("mol-1", "X", 0.1, 1, MembraneAssociated);
  b.component("mol-1", "mcp-1", "ext", LocationOutsideMembrane, {"u", "p"});
  b.site("mcp-1", "bst-1", "D");
  b.interaction("bst-1", "bst-1", 1000, 0.1, OrientationTrans);
  b.complex("cpx-1", "X", {"mol-1"});
  b.complex("cpx-2", "XX", {"mol-1", "mol-1"});
  b.bond("cpx-2", {0, 0, 0}, {1, 0, 0});
  b.alias("cpa-1", "X", "cpx-1");
  b.alias("cpa-2", "XX", "cpx-2");
  // Both molecules get a definite state, which leaves the trans rule as the only reason to refuse
  // the dimer. The single receptor gets no such call, and so its choice between u and p stays
  // open.
  b.aliasStates("cpa-2", 0, 0, {StateOn, StateOff});
  b.aliasStates("cpa-2", 1, 0, {StateOn, StateOff});
  ModelCai* dimer = b.association("cai-1", "cpa-1", "cpa-1", "cpa-2", 0.001, Assoc2D, OrientationTrans);
  // Both partners of the rule are the same alias, so they are told apart here: the first becomes
  // molecule 0 of the dimer and the second molecule 1.
  dimer->molResult2 = 1;
  dimer->molMap1 = newModelIntArray({0});
  dimer->molMap2 = newModelIntArray({1});
}

// gtest runs suites whose name ends in DeathTest before the others, so the child processes start
// before other tests can leave threads behind.
TEST(InitialConditionDialogDeathTest, EndsWith255WhenTheModelOffersNoComplex) {
  const struct {
    const char* name;
    void (*build)(TesModel&);
  } cases[] = {{"empty model", [](TesModel&) {}}, {"only trans complexes", buildTransOnlyModel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The block runs in a child process, so the exit ends that process and not the test program.
    // The model is built inside the block for the same reason. The last argument is a regular
    // expression matched against the error output, hence the escaped brackets and full stops.
    EXPECT_EXIT(
        {
          TesModel model;
          c.build(model);
          openOn(model);
        },
        testing::ExitedWithCode(255),
        "box \\[Cannot create Simulation\\] The Model contains no complexes that can be instantiated\\.");
  }
}

TEST(InitialConditionDialogFilter, OffersOnlyComplexesFreeOfTransPatterns) {
  tes::test::ScriptedPrompter prompter;
  TesModel model;
  tes::test::buildReceptorModel(model);
  // Two fully stated dimers outside every rule: one equal to the trans
  // dimer's pattern, one with both kinases phosphorylated.
  tes::test::ModelBuilder b(model);
  // Both new aliases are built on "cpx-4" and have opposite states at component 1, the first on in
  // one and the second on in the other. Only the states can therefore decide that one is refused
  // and the other offered.
  b.alias("cpa-7", "dimer copy", "cpx-4");
  b.aliasStates("cpa-7", 0, 1, {ModelCode::StateOn, ModelCode::StateOff});
  b.aliasStates("cpa-7", 1, 1, {ModelCode::StateOn, ModelCode::StateOff});
  b.alias("cpa-8", "dimer-p", "cpx-4");
  b.aliasStates("cpa-8", 0, 1, {ModelCode::StateOff, ModelCode::StateOn});
  b.aliasStates("cpa-8", 1, 1, {ModelCode::StateOff, ModelCode::StateOn});
  TesDescription description;
  InitialConditionWidget dialog(&description);
  dialog.setModel(&model);
  // The trans rule makes "dimer"; "dimer copy" contains it; the alias without
  // a name leaves its states open. The rest stay, sorted by character code.
  const auto* complexes = dialog.findChild<QComboBox*>(QStringLiteral("complexSelector"));
  ASSERT_NE(complexes, nullptr);
  // By character code "EGF:EGFR" comes before "EGFR", as the colon sorts before R, and capitals
  // come before small letters, which puts "dimer-p" and "pEGFR" last.
  EXPECT_EQ(itemsOf(complexes), (QStringList{"EGF", "EGF:EGFR", "EGFR", "dimer-p", "pEGFR"}));
  // Complexes that cannot be offered are left out without a message; the description had no
  // entries that could have named one of them.
  EXPECT_TRUE(prompter.messages().isEmpty());
}

}  // namespace
}  // namespace Tessura
