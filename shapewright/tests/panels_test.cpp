/*
 * Drives the designer's compartment and cell panels inside the test process with synthetic clicks,
 * key presses and events, then compares three things that must agree: what the widgets show, what
 * the model holds and which signals went out. The fixtures build on each other: one owns an empty
 * compartment panel, the derived one adds a first cell before the test body runs. A typical test
 * attaches signal spies, acts on a widget, and reads the model back through the compartment or the
 * cell. No event loop runs between steps, so a test that wants removed panels or rows really
 * destroyed has to flush the deferred deletions itself.
 */
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/source_widget.h"
#include "shapewright/tests/designer_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

using tes::Vector3D;

// Axes 0, 1 and 2 stand for x, y and z; any other number falls through to z.
float component(const Vector3D<float>& v, int axis) { return axis == 0 ? v.x() : axis == 1 ? v.y() : v.z(); }

// deleteLater() merely posts an event, and without a running event loop nobody delivers it. The
// null receiver means the pending deletions of all objects are carried out, so raw pointers to
// removed rows and panels dangle after this call.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Chooses an edit mode in a panel's selector the way the user does.
void chooseMode(CellWidget* panel, int mode) {
  // Setting the index in code makes a combo box emit currentIndexChanged but not activated, which
  // Qt reserves for a choice by the user. The second signal is therefore emitted by hand, after
  // the index is in place, so that a handler reading the selector sees the new mode.
  panel->modeSelector()->setCurrentIndex(mode);
  emit panel->modeSelector()->activated(mode);
}

class CompartmentPanel : public testing::Test {
 protected:
  // The click is handled synchronously and the new panel is appended, so the last entry is the one
  // just made. The pointer is borrowed: it stays valid until the panel is removed and the deferred
  // deletions have been processed.
  CellWidget* newCell() {
    QTest::mouseClick(panel.newCellButton(), Qt::LeftButton);
    return panel.cellWidgets.last();
  }

  CompartmentWidget panel;
};

TEST_F(CompartmentPanel, StartsEmptyWithTheDefaultGrid) {
  EXPECT_EQ(panel.title(), QStringLiteral("Compartment"));
  EXPECT_EQ(panel.widthBox()->value(), 20);
  EXPECT_EQ(panel.heightBox()->value(), 20);
  EXPECT_EQ(panel.lengthBox()->value(), 20);
  EXPECT_EQ(panel.widthBox()->maximum(), 90);
  EXPECT_EQ(panel.gridConstantEdit()->text(), QStringLiteral("1"));
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("0"));
  EXPECT_FALSE(panel.showRulerBox()->isChecked());
  EXPECT_FALSE(panel.getRulerState());
  EXPECT_TRUE(panel.cellWidgets.isEmpty());
  EXPECT_EQ(panel.compartment->getNumberOfCells(), 0);
  // The pair is cell index and protrusion index; -1 in both places means that nothing is
  // highlighted.
  EXPECT_EQ(panel.getHighlight(), std::make_pair(-1, -1));
}

TEST_F(CompartmentPanel, NewCellHasOneAnchoredProtrusionAndItsVolume) {
  // The spy has to exist before the click, since it records just the signals emitted after its
  // construction.
  QSignalSpy changed(&panel, &CompartmentWidget::changed);
  CellWidget* cellPanel = newCell();
  ASSERT_EQ(panel.cellWidgets.size(), 1);
  tes::Cell* cell = panel.compartment->getCell(0);
  EXPECT_EQ(cellPanel->getCell(), cell);
  EXPECT_EQ(cell->getName(), "Cell");
  EXPECT_EQ(cell->getPosition(), Vector3D<float>(0, 0, 0));
  EXPECT_EQ(cellPanel->title(), QStringLiteral("Cell"));
  ASSERT_EQ(cellPanel->protrusionRows().size(), 1);
  SourceWidget* anchor = cellPanel->protrusionRows().first();
  EXPECT_EQ(anchor->title(), QStringLiteral("Protrusion"));
  // The first protrusion sits at the cell's own position, so it offers neither position sliders
  // nor removal. isHidden() reads the widget's own flag and works here although the window is not
  // shown; isVisible() would be false for every child.
  EXPECT_TRUE(anchor->positionSlider(0)->isHidden());
  EXPECT_TRUE(anchor->removeButton()->isHidden());
  EXPECT_FALSE(anchor->sizeSlider()->isHidden());
  EXPECT_GE(changed.count(), 1);
  // Radius 2 at a corner of the grid: the voxel itself and its three
  // neighbours inside the grid (kernel 0.5625 > 0.5 at distance 1).
  EXPECT_EQ(cellPanel->volumeDisplay()->text(), QStringLiteral("4"));

  cellPanel->addProtrusion();
  SourceWidget* second = cellPanel->protrusionRows().last();
  // From the second protrusion on, a row has its own place and can be removed, so both controls
  // are there.
  EXPECT_FALSE(second->positionSlider(0)->isHidden());
  EXPECT_FALSE(second->removeButton()->isHidden());
}

// A further cell goes where the protrusions already there reach least: the
// grid point farthest from them, which beside a single cell is the box corner
// farthest from it, whether or not the corner (0, 0, 0) is free.
TEST_F(CompartmentPanel, NewCellGoesToThePointFarthestFromTheCells) {
  // The expected corners follow from squared distances. In the second case, from (8, 9, 9) the
  // corner (33, 0, 0) is 625 + 81 + 81 = 787 away, while (33, 17, 17) gives 625 + 64 + 64 = 753
  // and (0, 0, 0) just 226. In the third, from (30, 2, 2) the corner (0, 17, 17) gives 900 + 225 +
  // 225 = 1350, against 908 for (0, 0, 0).
  const struct {
    const char* what;
    int width, height, length;
    std::array<int, 3> firstAt;
    Vector3D<float> secondAt;
  } cases[] = {
      {"first cell left in its corner", 20, 20, 20, {0, 0, 0}, Vector3D<float>(19, 19, 19)},
      {"first cell moved off the corner", 34, 18, 18, {8, 9, 9}, Vector3D<float>(33, 0, 0)},
      {"first cell near the far side", 34, 18, 18, {30, 2, 2}, Vector3D<float>(0, 17, 17)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a compartment without cells, so the fixture's panel is not reused. The size
    // is set before the first cell is moved, because a slider clamps to its range and x = 30 would
    // not fit the default extent of 20.
    CompartmentWidget fresh;
    fresh.widthBox()->setValue(c.width);
    fresh.heightBox()->setValue(c.height);
    fresh.lengthBox()->setValue(c.length);
    QTest::mouseClick(fresh.newCellButton(), Qt::LeftButton);
    CellWidget* first = fresh.cellWidgets.last();
    for (int axis = 0; axis < 3; ++axis) first->positionSlider(axis)->setValue(c.firstAt[axis]);
    // The second cell's place is worked out at this click from where the first one stands, so the
    // sliders must have been moved before it.
    QTest::mouseClick(fresh.newCellButton(), Qt::LeftButton);
    ASSERT_EQ(fresh.cellWidgets.size(), 2);
    EXPECT_EQ(fresh.compartment->getCell(1)->getPosition(), c.secondAt);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(fresh.cellWidgets[1]->positionSlider(axis)->value(), static_cast<int>(component(c.secondAt, axis)));
    }
  }
}

TEST_F(CompartmentPanel, HeightAndLengthBoxesEditTheSecondAndThirdExtent) {
  QSignalSpy sized(&panel, &CompartmentWidget::newCompartmentSize);
  QSignalSpy changed(&panel, &CompartmentWidget::changed);
  // The box labelled height drives the model's length, the second extent, and the length box
  // drives the model's height, the third. Both getters are checked after the first edit so that a
  // swap would show at once.
  panel.heightBox()->setValue(7);
  EXPECT_EQ(panel.compartment->getLength(), 7);
  EXPECT_EQ(panel.compartment->getHeight(), 20);
  panel.lengthBox()->setValue(9);
  EXPECT_EQ(panel.compartment->getHeight(), 9);
  panel.widthBox()->setValue(3);
  EXPECT_EQ(panel.compartment->getWidth(), 3);
  // A size edit is announced through its own signal, once per box, and not through the general one
  // as well.
  EXPECT_EQ(sized.count(), 3);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(CompartmentPanel, GridConstantScalesVolumesAndRuler) {
  CellWidget* cellPanel = newCell();
  // The ruler is given in grid units; the field shows it multiplied by the grid constant, here 3 x
  // 1.
  panel.setRulerLength(3);
  ASSERT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("3"));
  // The cursor stands behind the single digit, so one Backspace empties the field before the new
  // number is typed. Return is what commits it.
  QTest::keyClick(panel.gridConstantEdit(), Qt::Key_Backspace);
  QTest::keyClicks(panel.gridConstantEdit(), QStringLiteral("2"));
  QTest::keyClick(panel.gridConstantEdit(), Qt::Key_Return);
  EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 2.0f);
  // A volume grows with the cube of the grid constant: 4 voxels x 2 x 2 x 2 = 32. The ruler is a
  // length and grows linearly: 3 x 2 = 6.
  EXPECT_EQ(cellPanel->volumeDisplay()->text(), QStringLiteral("32"));
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("6"));
}

TEST_F(CompartmentPanel, RulerRescalesTheGridConstant) {
  // Twelve voxel edges measured at half a micron.
  panel.compartment->setGridConstant(0.5f);
  // Twelve units at 0.5 are shown as 6. Rescaling divides the typed length by the measured units,
  // so typing 12 gives 12 / 12 = 1 as the new constant, while the measured 12 units stay as they
  // are.
  panel.setRulerLength(12);
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("6"));
  panel.rulerLengthEdit()->setText(QStringLiteral("12"));
  QTest::mouseClick(panel.rescaleButton(), Qt::LeftButton);
  EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 1.0f);
  EXPECT_EQ(panel.gridConstantEdit()->text(), QStringLiteral("1"));

  // Ten voxels at 1 micron; 25 typed and Return make it 2.5 microns, and 5
  // typed as grid constant doubles the ruler to 50.
  panel.setRulerLength(10);
  panel.rulerLengthEdit()->setText(QStringLiteral("25"));
  QTest::keyClick(panel.rulerLengthEdit(), Qt::Key_Return);
  EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 2.5f);
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("25"));
  panel.gridConstantEdit()->clear();
  QTest::keyClicks(panel.gridConstantEdit(), QStringLiteral("5"));
  QTest::keyClick(panel.gridConstantEdit(), Qt::Key_Return);
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("50"));
}

TEST_F(CompartmentPanel, GridConstantThatIsNotPositiveIsRefused) {
  CellWidget* cellPanel = newCell();
  panel.setRulerLength(4);
  QSignalSpy changed(&panel, &CompartmentWidget::changed);
  // The last text is positive as a double but too small for a float, where it becomes zero; the
  // check therefore has to hold for the value as stored, not just as parsed.
  for (const QString& typed : {QStringLiteral("0"), QStringLiteral("0.000"), QStringLiteral("1e-50")}) {
    panel.gridConstantEdit()->setText(typed);
    QTest::keyClick(panel.gridConstantEdit(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 1.0f) << typed.toStdString();
    EXPECT_EQ(panel.gridConstantEdit()->text(), QStringLiteral("1"));
  }
  // A refused entry must leave no trace: no signal, and the volume and the ruler still computed
  // with the old constant.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(cellPanel->volumeDisplay()->text(), QStringLiteral("4"));
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("4"));
  // Leaving the field shows what the compartment holds.
  emit panel.gridConstantEdit()->editingFinished();
  EXPECT_EQ(panel.gridConstantEdit()->text(), QStringLiteral("1"));
}

TEST_F(CompartmentPanel, RescaleWithoutAUsableRulerIsRefused) {
  struct Case {
    double measured;  // grid units
    const char* typed;
  };
  // Each row spoils typed / measured in its own way: a division by zero, a resulting constant of
  // 0, and 1e300 / 4, which is far beyond the range of a float.
  const Case cases[] = {{0, "5"}, {4, "0"}, {4, "1e300"}};
  for (const Case& c : cases) {
    panel.compartment->setGridConstant(1.0f);
    panel.setRulerLength(c.measured);
    // Taken before the field is overwritten, because a refusal has to put back exactly this text.
    const QString shown = panel.rulerLengthEdit()->text();
    panel.rulerLengthEdit()->setText(QString::fromLatin1(c.typed));
    QTest::mouseClick(panel.rescaleButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 1.0f) << c.typed;
    EXPECT_DOUBLE_EQ(panel.getRulerLength(), c.measured) << c.typed;
    EXPECT_EQ(panel.rulerLengthEdit()->text(), shown) << c.typed;
  }
}

TEST_F(CompartmentPanel, RulerBoxAndStateFollowEachOther) {
  QSignalSpy changed(&panel, &CompartmentWidget::changed);
  QTest::mouseClick(panel.showRulerBox(), Qt::LeftButton);
  EXPECT_TRUE(panel.getRulerState());
  EXPECT_EQ(changed.count(), 1);
  // Setting the state from code updates the box without emitting the signal, so the count stays at
  // the one from the user's click.
  panel.setRulerState(false);
  EXPECT_FALSE(panel.showRulerBox()->isChecked());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(CompartmentPanel, OnlyOnePanelIsOutOfGeometryMode) {
  newCell();
  newCell();
  newCell();
  CellWidget* first = panel.cellWidgets[0];
  chooseMode(first, CellWidget::NucleusMode);
  EXPECT_EQ(panel.getCellWithNucleusEditMode(), 0);
  EXPECT_EQ(panel.getCellWithRegionEditMode(), -1);
  // isVisibleTo() asks whether the container would show if the cell panel were shown, which can be
  // answered without opening a window.
  EXPECT_TRUE(first->nucleusContainer()->isVisibleTo(first));

  // Attached once the first panel is already in nucleus mode, so they see what happens when
  // another panel takes over. That switch resets the first panel silently; counts cannot be
  // negative, so a sum of 0 proves both signals absent.
  QSignalSpy firstLeftNucleus(first, &CellWidget::leftNucleusEditMode);
  QSignalSpy firstLeftRegion(first, &CellWidget::leftRegionEditMode);
  chooseMode(panel.cellWidgets[2], CellWidget::RegionMode);
  EXPECT_EQ(panel.getCellWithRegionEditMode(), 2);
  EXPECT_EQ(panel.getCellWithNucleusEditMode(), -1);
  EXPECT_EQ(first->modeSelector()->currentIndex(), 0);
  EXPECT_TRUE(first->geometryContainer()->isVisibleTo(first));
  EXPECT_FALSE(first->nucleusContainer()->isVisibleTo(first));
  EXPECT_EQ(firstLeftNucleus.count() + firstLeftRegion.count(), 0);
}

TEST_F(CompartmentPanel, DeletingACellKeepsTheRecordedIndicesOnTheirCells) {
  newCell();
  newCell();
  newCell();
  chooseMode(panel.cellWidgets[2], CellWidget::RegionMode);
  // The hover highlight of the first protrusion of the third cell.
  QEvent enter(QEvent::Enter);
  // Delivered directly to the row, the event is handled before the call returns and no real
  // pointer is involved.
  QCoreApplication::sendEvent(panel.cellWidgets[2]->protrusionRows().first(), &enter);
  ASSERT_EQ(panel.getHighlight(), std::make_pair(2, 0));

  // A removal without announcement (a panel whose last protrusion went)
  // moves the later indices up with their panels.
  panel.removeCellWidget(panel.cellWidgets[0]);
  // The recorded indices are positions in the list, so with entry 0 gone the third cell is now
  // number 1, in the edit mode as in the highlight.
  EXPECT_EQ(panel.getCellWithRegionEditMode(), 1);
  EXPECT_EQ(panel.getHighlight(), std::make_pair(1, 0));

  // The delete action announces that it leaves both modes.
  QPointer<CellWidget> doomed = panel.cellWidgets[1];
  QTest::mouseClick(doomed->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(panel.getCellWithRegionEditMode(), -1);
  EXPECT_EQ(panel.getCellWithNucleusEditMode(), -1);
  EXPECT_EQ(panel.getHighlight(), std::make_pair(-1, -1));
  EXPECT_EQ(panel.cellWidgets.size(), 1);
  // A panel takes its cell with it: three were made, two went. The next check makes sure that list
  // position and cell index still match for the survivor.
  EXPECT_EQ(panel.compartment->getNumberOfCells(), 1);
  EXPECT_EQ(panel.cellWidgets[0]->getCell(), panel.compartment->getCell(0));
  // The panel goes once its own click has returned.
  ASSERT_FALSE(doomed.isNull());
  EXPECT_TRUE(doomed->isHidden());
  processDeferredDeletes();
  EXPECT_TRUE(doomed.isNull());
}

TEST_F(CompartmentPanel, CheckBoxesFromAVectorOfAnyLength) {
  for (int i = 0; i < 3; ++i) newCell();
  // A vector shorter than the list leaves the panels past its end checked; the longer one below
  // has two surplus entries, which are ignored.
  panel.setCellWidgetCheckBoxes({false});
  EXPECT_FALSE(panel.cellWidgets[0]->isChecked());
  EXPECT_TRUE(panel.cellWidgets[1]->isChecked());
  panel.setCellWidgetCheckBoxes({true, false, false, false, false});
  EXPECT_TRUE(panel.cellWidgets[0]->isChecked());
  EXPECT_FALSE(panel.cellWidgets[1]->isChecked());
  EXPECT_FALSE(panel.cellWidgets[2]->isChecked());
}

TEST_F(CompartmentPanel, CentringShowsTheNewPositions) {
  CellWidget* cellPanel = newCell();
  QTest::mouseClick(panel.centerCellsButton(), Qt::LeftButton);
  const Vector3D<float> position = panel.compartment->getCell(0)->getPosition();
  // With one protrusion, at the cell's own position, centring puts the cell at half of each
  // extent: 20 / 2 = 10.
  EXPECT_EQ(position, Vector3D<float>(10, 10, 10));
  EXPECT_EQ(cellPanel->positionSlider(0)->value(), 10);
  EXPECT_EQ(cellPanel->positionSlider(2)->value(), 10);
  // Showing the new place does not move the cell again.
  EXPECT_EQ(panel.compartment->getCell(0)->getPosition(), position);
}

// Starts each test with one cell, made by the button as a user would, so it is cell 0 and its
// panel is the first in the list.
class CellPanel : public CompartmentPanel {
 protected:
  void SetUp() override { cellPanel = newCell(); }
  // Asked of the panel on every call, so it must not be used once the panel has been destroyed.
  tes::Cell* cell() const { return cellPanel->getCell(); }
  CellWidget* cellPanel = nullptr;
};

TEST_F(CellPanel, NewRegionTakesTheSignedProtrusionRadiusTimesEleven) {
  // The first protrusion has radius 2. The expected values fit the sum of the radii times 1.1: (2
  // + 3) x 1.1 = 5.5, and (2 - 2) x 1.1 = 0, where a negative radius counts with its sign.
  const std::pair<float, float> cases[] = {{3.0f, 5.5f}, {-2.0f, 0.0f}};
  for (const auto& [secondRadius, regionRadius] : cases) {
    cellPanel->addProtrusion();
    // Written to the model without touching the row's slider, so the new region must take its
    // radius from the term itself.
    cellPanel->protrusionRows().last()->getSourceTerm()->setRadius(secondRadius);
    QTest::mouseClick(cellPanel->newRegionButton(), Qt::LeftButton);
    LabeledSourceWidget* row = cellPanel->regionRows().last();
    EXPECT_FLOAT_EQ(row->getSourceTerm()->getRadius(), regionRadius);
    EXPECT_EQ(row->title(), QStringLiteral("Region"));
    // Back to one protrusion, so that the next case starts from the same radius 2. The regions
    // stay and pile up, which is why the last row is the one examined.
    cellPanel->removeProtrusionWidget(cellPanel->protrusionRows().last());
  }
}

TEST_F(CellPanel, ShrinkingTheGridLeavesTheCellInPlace) {
  cell()->setPosition(Vector3D<float>(15.5f, 3.25f, 2));
  // Setting the position on the cell does not go through the panel; this call makes the sliders
  // take over what the model holds.
  cellPanel->modelChanged();
  QSignalSpy changed(cellPanel, &CellWidget::changed);
  panel.widthBox()->setValue(10);
  // The range follows the grid but stretches to hold the cell: the new extent of 10 would clamp
  // the slider and could drag the cell along. The whole-number slider shows 15 for 15.5, while the
  // model keeps the fraction.
  EXPECT_EQ(cellPanel->positionSlider(0)->maximum(), 15);
  EXPECT_EQ(cellPanel->positionSlider(0)->value(), 15);
  EXPECT_EQ(cellPanel->positionSlider(1)->maximum(), 20);
  EXPECT_EQ(cell()->getPosition(), Vector3D<float>(15.5f, 3.25f, 2));
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(CellPanel, MovingOneSliderKeepsTheOtherComponents) {
  cell()->setPosition(Vector3D<float>(3.5f, -2.0f, 4.75f));
  cellPanel->modelChanged();
  // The slider cannot go below 0, so it shows 0 for -2. Moving x must then write x alone; copying
  // all three sliders into the cell would turn (3.5, -2, 4.75) into (8, 0, 4).
  EXPECT_EQ(cellPanel->positionSlider(1)->value(), 0);
  cellPanel->positionSlider(0)->setValue(8);
  EXPECT_EQ(cell()->getPosition(), Vector3D<float>(8.0f, -2.0f, 4.75f));
}

TEST_F(CellPanel, UncheckingHidesTheShapeControls) {
  cellPanel->addProtrusion();
  QSignalSpy changed(cellPanel, &CellWidget::changed);
  cellPanel->setChecked(false);
  EXPECT_EQ(changed.count(), 1);
  for (SourceWidget* row : cellPanel->protrusionRows()) EXPECT_TRUE(row->isHidden());
  EXPECT_TRUE(cellPanel->positionSlider(0)->isHidden());
  EXPECT_TRUE(cellPanel->newProtrusionButton()->isHidden());
  // The name stays editable while the cell is switched off.
  EXPECT_FALSE(cellPanel->nameEdit()->isHidden());
  cellPanel->setChecked(true);
  EXPECT_EQ(changed.count(), 2);
  for (SourceWidget* row : cellPanel->protrusionRows()) EXPECT_FALSE(row->isHidden());
  EXPECT_FALSE(cellPanel->newProtrusionButton()->isHidden());
}

TEST_F(CellPanel, HoverReportsProtrusionIndexAndNothingForNucleus) {
  cellPanel->addProtrusion();
  cellPanel->addNucleus();
  QSignalSpy highlight(cellPanel, &CellWidget::myProtrusionHasHighlight);
  QEvent enter(QEvent::Enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(cellPanel->protrusionRows()[1], &enter);
  QCoreApplication::sendEvent(cellPanel->protrusionRows()[1], &leave);
  QCoreApplication::sendEvent(cellPanel->nucleusRows()[0], &enter);
  ASSERT_EQ(highlight.count(), 3);
  // at(n).at(0) is the first argument of the n-th emission. Entering the second row reports 1,
  // leaving it reports -1, and a nucleus row reports -1 because it has no protrusion index.
  EXPECT_EQ(highlight.at(0).at(0).toInt(), 1);
  EXPECT_EQ(highlight.at(1).at(0).toInt(), -1);
  EXPECT_EQ(highlight.at(2).at(0).toInt(), -1);
}

TEST_F(CellPanel, DeleteRemovesProtrusionsThenAsksForItsOwnRemoval) {
  cellPanel->addProtrusion();
  cellPanel->addProtrusion();
  QSignalSpy changed(cellPanel, &CellWidget::changed);
  QSignalSpy removal(cellPanel, &CellWidget::scheduledForDelete);
  QTest::mouseClick(cellPanel->deleteButton(), Qt::LeftButton);
  // Three protrusions go one after another: the first two removals are reported as changes, the
  // last as the request to remove the whole panel.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(removal.count(), 1);
  EXPECT_EQ(panel.compartment->getNumberOfCells(), 0);
  EXPECT_TRUE(panel.cellWidgets.isEmpty());
  // Destroys the panel while the spies still exist; cellPanel dangles from here on.
  processDeferredDeletes();
}

TEST_F(CellPanel, DeleteOfACellWithoutProtrusionsOnlyLeavesTheModes) {
  // A cell added straight to the model has no panel yet, so the compartment panel has to be told
  // about it before its row of controls can be clicked.
  tes::Cell* bare = panel.compartment->addCell(Vector3D<float>(5, 5, 5));
  panel.addCell(bare);
  CellWidget* barePanel = panel.cellWidgets.last();
  QSignalSpy leftRegion(barePanel, &CellWidget::leftRegionEditMode);
  QSignalSpy leftNucleus(barePanel, &CellWidget::leftNucleusEditMode);
  QSignalSpy changed(barePanel, &CellWidget::changed);
  QSignalSpy removal(barePanel, &CellWidget::scheduledForDelete);
  QTest::mouseClick(barePanel->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(leftRegion.count(), 1);
  EXPECT_EQ(leftNucleus.count(), 1);
  EXPECT_EQ(changed.count() + removal.count(), 0);
  EXPECT_EQ(panel.compartment->getNumberOfCells(), 2);
}

TEST_F(CellPanel, RemoveButtonsTakeTheirTermAndRowAway) {
  cellPanel->addProtrusion();
  cellPanel->addNucleus();
  QTest::mouseClick(cellPanel->newRegionButton(), Qt::LeftButton);
  // Index 1, since the first protrusion has no usable remove button. The guarded pointers turn
  // null when their row is destroyed, which is how the end of the test tells removed from deleted.
  QPointer<SourceWidget> protrusion = cellPanel->protrusionRows()[1];
  QPointer<SourceWidget> nucleus = cellPanel->nucleusRows()[0];
  QPointer<SourceWidget> region = cellPanel->regionRows()[0];
  QSignalSpy changed(cellPanel, &CellWidget::changed);
  // The raw pointers in this list stay valid through the loop, because a click takes the row out
  // of its list but leaves the object alive until the deferred deletions run.
  for (SourceWidget* row : {protrusion.data(), nucleus.data(), region.data()}) {
    QTest::mouseClick(row->removeButton(), Qt::LeftButton);
  }
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(cell()->getProtrusions().size(), 1u);
  EXPECT_TRUE(cell()->getNucleusSources().empty());
  EXPECT_EQ(cell()->getNumberOfRegions(), 0);
  EXPECT_EQ(cellPanel->protrusionRows().size(), 1);
  EXPECT_TRUE(cellPanel->nucleusRows().isEmpty());
  EXPECT_TRUE(cellPanel->regionRows().isEmpty());
  processDeferredDeletes();
  EXPECT_TRUE(protrusion.isNull());
  EXPECT_TRUE(nucleus.isNull());
  EXPECT_TRUE(region.isNull());
}

TEST_F(CellPanel, CopyAddsAPanelForTheCopiedCell) {
  cellPanel->addProtrusion();
  // No Return and no focus change follow, so the name must reach the cell as the text changes for
  // the copy to carry it.
  cellPanel->nameEdit()->setText(QStringLiteral("Neuron"));
  QTest::mouseClick(cellPanel->newRegionButton(), Qt::LeftButton);
  QTest::mouseClick(cellPanel->copyButton(), Qt::LeftButton);
  ASSERT_EQ(panel.cellWidgets.size(), 2);
  CellWidget* copy = panel.cellWidgets[1];
  EXPECT_EQ(copy->getCell(), panel.compartment->getCell(1));
  EXPECT_EQ(copy->getCell()->getName(), "Copy of Neuron");
  EXPECT_EQ(copy->nameEdit()->text(), QStringLiteral("Copy of Neuron"));
  EXPECT_EQ(copy->protrusionRows().size(), 2);
  EXPECT_EQ(copy->regionRows().size(), 1);
  // The name is the cell's, never the panel's title.
  EXPECT_EQ(cellPanel->title(), QStringLiteral("Cell"));
}

TEST_F(CellPanel, BackgroundFromThePalette) {
  cellPanel->setBg(0);
  const QString first = cellPanel->styleSheet();
  EXPECT_TRUE(first.startsWith(QStringLiteral(
      "QGroupBox { background-color:qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #bfe6e6, stop: 1 "
      "#80cccc); ;border: 2px#406666; border-radius: 5px;")))
      << first.toStdString();
  // The index wraps round: 13 gives the same colours as 1, as a palette of twelve would (13 % 12 =
  // 1).
  cellPanel->setBg(13);
  const QString thirteen = cellPanel->styleSheet();
  cellPanel->setBg(1);
  EXPECT_EQ(thirteen, cellPanel->styleSheet());
}

TEST_F(CellPanel, RelaxedTermsAreStoredWhenEditingEnds) {
  // Setting the text alone stores nothing; the field has no focus to lose here, so the signal that
  // commits it is emitted by hand.
  cellPanel->relaxedVolumeEdit()->setText(QStringLiteral("2.5"));
  emit cellPanel->relaxedVolumeEdit()->editingFinished();
  cellPanel->relaxedSurfaceEdit()->setText(QStringLiteral("1e-3"));
  emit cellPanel->relaxedSurfaceEdit()->editingFinished();
  EXPECT_FLOAT_EQ(cell()->getRelativeRelaxedVolume(), 2.5f);
  EXPECT_FLOAT_EQ(cell()->getRelativeRelaxedSurface(), 1e-3f);
  // Beyond what the model holds: the field shows the stored value again.
  cellPanel->relaxedVolumeEdit()->setText(QStringLiteral("1e300"));
  emit cellPanel->relaxedVolumeEdit()->editingFinished();
  // 1e300 is a valid double but exceeds the largest float, about 3.4e38, so the earlier value
  // survives.
  EXPECT_FLOAT_EQ(cell()->getRelativeRelaxedVolume(), 2.5f);
  EXPECT_EQ(cellPanel->relaxedVolumeEdit()->text(), QStringLiteral("2.5"));
}

TEST_F(CellPanel, TextTheValidatorCannotHaveEndsTheProgram) {
  // Only a text set past the validator gets here; it is an internal fault.
  cellPanel->relaxedSurfaceEdit()->setText(QStringLiteral("abc"));
  // The statement runs in a child process, so its exit does not end the test program. The slot is
  // called by name and must remain invokable that way. The pattern matches the number in
  // parentheses literally, so it has to change together with the message.
  EXPECT_EXIT(QMetaObject::invokeMethod(cellPanel, "setCellSurface"), testing::ExitedWithCode(255),
              "CellWidget \\( 519 \\): failed to validate surface term. This should never happen.");
}

// Whatever Qt's default locale, the fields read the C form: a decimal comma
// is refused (it would be another number under the C form), the point read.
TEST(CellPanelLocale, UnderAGermanDefaultLocaleTheFieldsReadThePointAndRefuseTheComma) {
  // A default-constructed QLocale is a copy of the current default, which makes this the value to
  // put back at the end.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    // Built after the default has changed, so its fields are created under the German locale, and
    // destroyed at the end of the block before the old default returns.
    CompartmentWidget panel;
    QTest::mouseClick(panel.newCellButton(), Qt::LeftButton);
    CellWidget* cellPanel = panel.cellWidgets.last();
    QLineEdit* field = cellPanel->relaxedVolumeEdit();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("2,5"));
    EXPECT_FALSE(field->hasAcceptableInput());
    // A line edit with a validator does not report Return while its input is unacceptable, so the
    // stored value stays at its initial 1.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FLOAT_EQ(cellPanel->getCell()->getRelativeRelaxedVolume(), 1.0f);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1.5"));
    ASSERT_TRUE(field->hasAcceptableInput());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FLOAT_EQ(cellPanel->getCell()->getRelativeRelaxedVolume(), 1.5f);

    panel.gridConstantEdit()->clear();
    QTest::keyClicks(panel.gridConstantEdit(), QStringLiteral("0,5"));
    QTest::keyClick(panel.gridConstantEdit(), Qt::Key_Return);
    // The grid constant follows the same rule: the comma leaves it at 1, the point below makes it
    // 0.5.
    EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 1.0f);
    panel.gridConstantEdit()->clear();
    QTest::keyClicks(panel.gridConstantEdit(), QStringLiteral("0.5"));
    QTest::keyClick(panel.gridConstantEdit(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 0.5f);
  }
  QLocale::setDefault(previous);
}

TEST_F(CellPanel, VolumesAreShownWithSixDigits) {
  cellPanel->setVolume(1234567.0);
  cellPanel->setNuclearVolume(0.125);
  // Six significant digits, not six decimals: 1234567 is rounded and switches to the exponent
  // form, while 0.125 is shown in full without padding.
  EXPECT_EQ(cellPanel->volumeDisplay()->text(), QStringLiteral("1.23457e+06"));
  EXPECT_EQ(cellPanel->nuclearVolumeDisplay()->text(), QStringLiteral("0.125"));
  EXPECT_FALSE(cellPanel->volumeDisplay()->isEnabled());
}

}  // namespace
