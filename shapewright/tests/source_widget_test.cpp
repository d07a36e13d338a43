/*
 * Checks that the row of controls for a source term and the term itself stay in step. The fixture
 * holds one cell in a small box; the tests add terms to that cell, build rows over them, and read
 * back controls, terms and signal counts. A value set in a spin box passes through its slider into
 * the term, and the size slider counts quarters of the radius, so its whole steps stand for 0.25
 * each.
 */
#include "shapewright/source_widget.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tes::Vector3D;

class SourceRow : public testing::Test {
 protected:
  // The sizes set the position ranges the tests expect: -20 to 20, -10 to 10 and -5 to 5. The box
  // must be declared before the cell, because members are initialised in order and the cell comes
  // from the box.
  tes::Compartment box{20, 10, 5};
  tes::Cell* cell = box.addCell(Vector3D<float>(4, 4, 2));
};

TEST_F(SourceRow, ShowsTheTermTruncatedWithinFixedRanges) {
  struct Case {
    Vector3D<float> position;
    float radius;
    // Expected slider values; size is in quarter steps, so radius 2.0 gives 8 and -1.5 gives -6.
    // Radius 40 would give 160 and stops at 150.
    int x, y, z, size;
  };
  const Case cases[] = {
      {{3.7f, -2.2f, 0.0f}, 2.0f, 3, -2, 0, 8},
      {{0, 0, 0}, -1.5f, 0, 0, 0, -6},
      // Beyond the ranges: the controls stop at their ends.
      {{25, -11, 5}, 40.0f, 20, -10, 5, 150},
      {{0, 0, 0}, -12.0f, 0, 0, 0, -40},
  };
  for (const Case& c : cases) {
    tes::SourceTerm* term = cell->addProtrusion(c.position);
    term->setRadius(c.radius);
    SourceWidget row(term, cell, &box);
    EXPECT_EQ(row.positionSlider(0)->value(), c.x);
    EXPECT_EQ(row.positionSlider(1)->value(), c.y);
    EXPECT_EQ(row.positionSlider(2)->value(), c.z);
    EXPECT_EQ(row.positionSpinBox(0)->value(), c.x);
    EXPECT_EQ(row.sizeSlider()->value(), c.size);
    EXPECT_EQ(row.positionSlider(0)->minimum(), -20);
    EXPECT_EQ(row.positionSlider(1)->maximum(), 10);
    EXPECT_EQ(row.positionSpinBox(2)->minimum(), -5);
    EXPECT_DOUBLE_EQ(row.sizeSpinBox()->minimum(), -10.0);
    EXPECT_DOUBLE_EQ(row.sizeSpinBox()->maximum(), 37.5);
    // Building the row writes nothing into the term.
    EXPECT_EQ(term->getPosition(), c.position);
    // Exact comparison on purpose: a slider showing 3 for 3.7, or stopped at its end, must not
    // round or clamp the stored value.
    EXPECT_EQ(term->getRadius(), c.radius);
  }
}

TEST_F(SourceRow, SpinBoxDrivesItsSliderWhichWritesTheTermOnce) {
  tes::SourceTerm* term = cell->addProtrusion(Vector3D<float>(1, 2, 3));
  SourceWidget row(term, cell, &box);
  QSignalSpy changed(&row, &SourceWidget::changed);
  row.positionSpinBox(0)->setValue(-7);
  EXPECT_EQ(row.positionSlider(0)->value(), -7);
  EXPECT_EQ(term->getPosition(), Vector3D<float>(-7, 2, 3));
  // A count of one shows that the spin box and its slider do not both report the same edit.
  EXPECT_EQ(changed.count(), 1);

  row.sizeSlider()->setValue(150);
  EXPECT_EQ(term->getRadius(), 37.5f);
  EXPECT_DOUBLE_EQ(row.sizeSpinBox()->value(), 37.5);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(SourceRow, TypedSizeMovesInQuarterSteps) {
  tes::SourceTerm* term = cell->addProtrusion(Vector3D<float>(0, 0, 0));
  SourceWidget row(term, cell, &box);
  QSignalSpy changed(&row, &SourceWidget::changed);
  // 2.1 is 8.4 quarter steps, cut to 8, which makes the radius 2.0.
  row.sizeSpinBox()->setValue(2.1);
  EXPECT_EQ(row.sizeSlider()->value(), 8);
  EXPECT_EQ(term->getRadius(), 2.0f);
  // The box shows the radius the quarter steps made of the typed size.
  EXPECT_DOUBLE_EQ(row.sizeSpinBox()->value(), 2.0);
  EXPECT_EQ(changed.count(), 1);
  row.positionSlider(1)->setValue(1);
  EXPECT_DOUBLE_EQ(row.sizeSpinBox()->value(), 2.0);
  EXPECT_EQ(term->getRadius(), 2.0f);
}

TEST_F(SourceRow, MovingOneSliderKeepsTheOtherValuesOfAFile) {
  tes::SourceTerm* term = cell->addProtrusion(Vector3D<float>(3.7f, -2.2f, 0.4f));
  term->setRadius(2.1f);
  SourceWidget row(term, cell, &box);
  row.positionSlider(0)->setValue(5);
  // Only the moved axis is written. Writing all three sliders back would turn -2.2 into -2 and 0.4
  // into 0.
  EXPECT_EQ(term->getPosition(), Vector3D<float>(5.0f, -2.2f, 0.4f));
  EXPECT_EQ(term->getRadius(), 2.1f);
  row.sizeSlider()->setValue(12);
  EXPECT_EQ(term->getPosition(), Vector3D<float>(5.0f, -2.2f, 0.4f));
  EXPECT_EQ(term->getRadius(), 3.0f);
}

TEST_F(SourceRow, AsksForRemovalAndReportsHover) {
  SourceWidget row(cell->addProtrusion(Vector3D<float>(0, 0, 0)), cell, &box);
  QSignalSpy removal(&row, &SourceWidget::scheduledForDelete);
  QSignalSpy over(&row, &SourceWidget::mouseOver);
  QSignalSpy out(&row, &SourceWidget::mouseOut);
  QTest::mouseClick(row.removeButton(), Qt::LeftButton);
  // Stops the test here if no signal came, since the next line reads the first recorded one.
  ASSERT_EQ(removal.count(), 1);
  EXPECT_EQ(removal.at(0).at(0).value<SourceWidget*>(), &row);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(&row, &enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&row, &leave);
  EXPECT_EQ(over.count(), 1);
  EXPECT_EQ(out.count(), 1);
}

TEST_F(SourceRow, RegionRowNamesItsRegion) {
  tes::LabeledSourceTerm* region = cell->addRegion(Vector3D<float>(0, 0, 0), 3.0f);
  LabeledSourceWidget row(region, cell, &box);
  EXPECT_EQ(region->getLabel(), "Region");
  EXPECT_EQ(row.nameEdit()->text(), QStringLiteral("Region"));
  EXPECT_EQ(row.getSourceTerm(), region);
  QSignalSpy changed(&row, &SourceWidget::changed);
  // Emptied first so that the typed letters form the whole name instead of joining "Region".
  row.nameEdit()->clear();
  QTest::keyClicks(row.nameEdit(), QStringLiteral("Apex"));
  EXPECT_EQ(region->getLabel(), "Apex");
  // Renaming reaches the label without the changed signal that position and size edits send.
  EXPECT_EQ(changed.count(), 0);

  tes::LabeledSourceTerm* named = cell->addRegion(Vector3D<float>(0, 0, 0), 3.0f);
  named->setLabel("Base");
  LabeledSourceWidget namedRow(named, cell, &box);
  EXPECT_EQ(namedRow.nameEdit()->text(), QStringLiteral("Base"));
}

TEST_F(SourceRow, RowKeepsItsRangesWhenTheGridGrows) {
  SourceWidget before(cell->addProtrusion(Vector3D<float>(0, 0, 0)), cell, &box);
  box.setSize(40, 10, 5);
  SourceWidget after(cell->addProtrusion(Vector3D<float>(0, 0, 0)), cell, &box);
  // Ranges are taken from the box when a row is built, so a row made before the resize keeps 20
  // while a new one gets 40.
  EXPECT_EQ(before.positionSlider(0)->maximum(), 20);
  EXPECT_EQ(after.positionSlider(0)->maximum(), 40);
}

}  // namespace
