// The slice pixel widget over a fake slice: merging, placement, fitting,
// colours, the press dispatch and the gradient anchors.
#include "tesSimulator/gui/slice/pix_widget.h"

#include "common/testsupport/scripted_prompter.h"
#include "fake_slice.h"
#include "shot.h"
#include "tesSimulator/gui/slice/gradient_wizard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cmath>

namespace Tessura {
namespace {

using test::FakeSlice;

// Drives the pixel widget with a fake slice whose element (i, j) holds the amount i + 10 * j.
// Slice data goes in first; the widget merges points that share a pixel, places them from the
// origin and asks the quantity source for amounts. Later calls fit the slice to the frame, turn
// amounts into colour values or react to mouse presses. The gradient tests go on from there,
// alternating between presses on the slice and scripted runs of the wizard dialog.
TEST(PixWidget, ElementsAtOnePixelMergeAndSumTheirValues) {
  FakeSlice slice(3, 2);
  // A second layer in z lands on the same pixels of an XY slice.
  FakeSlice upper(3, 2);
  // Only z changes, so the twelve points fall on six pixels.
  for (auto& p : upper.points) p->posZ = 20.0;
  PixWidget widget(nullptr, QStringLiteral("cell"));
  QVector<Point*> all = slice.pointList() + upper.pointList();
  // The widget asks a single source, so the upper amounts are added to the lower slice's table.
  // The factor 100 keeps the two shares apart in the sum: an own amount of 1 gives 1 + 100 = 101.
  for (auto it = upper.quantities.value.begin(); it != upper.quantities.value.end(); ++it)
    slice.quantities.value.insert(it.key(), 100.0 * it.value());
  widget.setQuantitySource(&slice.quantities);
  // Attached before the data is set, because the dial request is emitted during that call.
  QSignalSpy dial(&widget, &PixWidget::updateDialRequest);
  widget.setSliceData(all, {QStringLiteral("A")}, nullptr, 0, 0, 1, 3);
  ASSERT_EQ(widget.points().size(), 6);
  // The unmerged input is kept beside the six merged points.
  EXPECT_EQ(widget.masterPoints.size(), 12);
  EXPECT_EQ(dial.count(), 1);
  for (int k = 0; k < 6; ++k) {
    const Point* p = widget.points()[k];
    ASSERT_EQ(p->elements.size(), 2u);
    // Merged elements keep the order of the input, first layer first.
    EXPECT_EQ(p->elements[0], slice.elements[static_cast<std::size_t>(k)].get());
    EXPECT_EQ(p->elements[1], upper.elements[static_cast<std::size_t>(k)].get());
    const double own = slice.quantities.value.value(p->elements[0]);
    EXPECT_DOUBLE_EQ(p->rawValue, own + 100.0 * own);
  }
}

TEST(PixWidget, VolumeModeDividesMergedAmountsByTheirVolume) {
  FakeSlice slice(2, 1, 2e-18);
  PixWidget widget(nullptr, QString());
  slice.showIn(widget, 1);
  // Amounts asked as kind 3, then per litre: 1 / (1000 * 2e-18).
  for (const auto& call : slice.quantities.calls) EXPECT_EQ(call.kind, 3);
  // Element 1 holds amount 1 in 2e-18 cubic metres, which is 2e-15 litres, giving 5e14 per litre.
  EXPECT_DOUBLE_EQ(widget.points()[1]->rawValue, 1.0 / (1000.0 * 2e-18));
  EXPECT_EQ(widget.points()[0]->rawValue, 0.0);
}

TEST(PixWidget, SliceIsPlacedAtTheOriginAndMirrored) {
  FakeSlice slice(10, 10);
  PixWidget widget(nullptr, QString());
  slice.showIn(widget);
  EXPECT_DOUBLE_EQ(widget.scale, 1.0);  // the smallest edge spans 20 pixels
  int left = 1000, top = 1000;
  for (const Point* p : widget.points()) {
    // The grid position is the centre of a pixel block, so half the size is taken off to get its
    // left edge.
    left = std::min(left, static_cast<int>(p->gridX - p->gridSizeX / 2.0));
    top = std::min(top, static_cast<int>(p->gridY - p->gridSizeY / 2.0));
    EXPECT_EQ(p->gridSizeX, 20);
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  // The grid coordinates are negated before placing: element (0, 0) ends at
  // the far corner.
  EXPECT_EQ(widget.points()[0]->gridX, 190);
  // Mirroring both axes puts the last element (9, 9) at the upper left of the display.
  EXPECT_EQ(widget.pointAt(QPoint(5, 5))->element, slice.at(9, 9, 10));
  EXPECT_EQ(widget.pointAt(QPoint(199, 199))->element, slice.at(0, 0, 10));
  // Ten elements of 20 pixels cover 0 to 199; 200 is the first column outside.
  EXPECT_EQ(widget.pointAt(QPoint(200, 5)), nullptr);
}

TEST(PixWidget, FitUsesTheSmallerPixelOfWidthAndHeight) {
  FakeSlice slice(10, 10);
  PixWidget widget(nullptr, QString());
  widget.resize(400, 300);
  slice.showIn(widget);
  // Attached after the slice is shown, so that only the signal sent by the fit is counted.
  QSignalSpy region(&widget, &PixWidget::regionConcentrationSignal);
  // All three overlays are switched on so that the fit can be seen to switch them off.
  widget.showPath = widget.showRegion = widget.showStraightLine = true;
  widget.sizeToFit();
  EXPECT_FALSE(widget.showPath || widget.showRegion || widget.showStraightLine);
  // pixel = min(400 / 10, 300 / 10) = 30
  EXPECT_DOUBLE_EQ(widget.scale, 20.0 / 30.0);
  EXPECT_EQ(widget.points()[0]->gridSizeX, 30);
  ASSERT_EQ(region.count(), 1);
  // The fit also resets the region readout to its placeholder text.
  EXPECT_EQ(region[0][1].toString(), QStringLiteral("-/-"));
}

// Moves a fake slice into physical units, elements `edge` long, around the
// floating-point mean of their positions, as a centred grid measures them.
void centreOnMean(FakeSlice& slice, double edge) {
  double sumX = 0.0, sumY = 0.0;
  for (const auto& p : slice.points) {
    // The fake slice spaces its elements 20 apart, so edge / 20 makes neighbours exactly one edge
    // apart.
    p->posX *= edge / 20.0;
    p->posY *= edge / 20.0;
    p->sizeX = p->sizeY = p->sizeZ = edge;
    sumX += p->posX;
    sumY += p->posY;
  }
  const double n = static_cast<double>(slice.points.size());
  for (const auto& p : slice.points) {
    // Two columns end up at -0.5 and +0.5 edges and three at -1, 0 and +1, so both half and whole
    // offsets occur, along with the rounding of the mean.
    p->posX -= sumX / n;
    p->posY -= sumY / n;
  }
}

// Every column and row is counted, however the positions fall against whole
// pixels: the fitted slice fills the frame as far as whole pixels per element
// allow and never reaches past it. (The frames give each element at least
// three pixels: truncation toward zero gives the pixel at 0 two pixels' width,
// so narrower elements on both sides of it share a pixel.)
TEST(PixWidget, FittedSlicesOfEveryWidthStayInsideTheFrame) {
  for (const QSize frame : {QSize(673, 548), QSize(400, 300), QSize(317, 331)}) {
    for (int across = 1; across <= 100; ++across) {
      for (const bool wide : {true, false}) {
        // The short side cycles through 1 to 7 as the long side grows: across = 100 gives 1 + 100
        // % 7 = 3. Swapping the roles makes width and height each the limiting side.
        const int columns = wide ? across : 1 + across % 7;
        const int rows = wide ? 1 + across % 7 : across;
        SCOPED_TRACE(testing::Message() << columns << " x " << rows << " in " << frame.width() << " x "
                                        << frame.height());
        FakeSlice slice(columns, rows);
        centreOnMean(slice, 1e-6);
        PixWidget widget(nullptr, QString());
        widget.resize(frame);
        slice.showIn(widget);
        widget.sizeToFit();
        ASSERT_EQ(widget.points().size(), columns * rows);  // no two elements on one pixel
        // Integer division gives the whole pixels available per element. For 100 x 3 in 673 x 548
        // that is min(6, 182) = 6.
        const int pixel = std::min(frame.width() / columns, frame.height() / rows);
        QRect covered;
        for (const Point* p : widget.points()) {
          // Rebuilds each block from its centre and size and unites them all, so a single block
          // past the frame is enough to fail the containment check below.
          covered |= QRect(static_cast<int>(p->gridX - p->gridSizeX / 2.0),
                           static_cast<int>(p->gridY - p->gridSizeY / 2.0), p->gridSizeX, p->gridSizeY);
          // Truncating the edges to whole pixels may cost a block one pixel but must never add
          // one, or the slice could outgrow the frame.
          ASSERT_GE(p->gridSizeX, pixel - 1);
          ASSERT_LE(p->gridSizeX, pixel);
        }
        ASSERT_TRUE(QRect(QPoint(0, 0), frame).contains(covered))
            << "slice " << covered.width() << " x " << covered.height() << " at " << covered.x() << ", "
            << covered.y();
      }
    }
  }
}

TEST(PixWidget, NothingToFitOrScaleDividesNothing) {
  PixWidget empty(nullptr, QString());
  test::FakeQuantities none;
  empty.setQuantitySource(&none);
  empty.setSliceData({}, {QStringLiteral("A")}, nullptr, 0, 0, 1, 3);
  // Without points there is no smallest edge to derive a scale from, so it stays 0; the fit and
  // the paint that follow must cope with that.
  EXPECT_EQ(empty.scale, 0.0);
  EXPECT_TRUE(empty.points().isEmpty());
  empty.resize(100, 100);
  empty.sizeToFit();
  empty.grab();

  // A frame too small for one pixel per element keeps its scale.
  FakeSlice slice(10, 10);
  PixWidget tiny(nullptr, QString());
  tiny.resize(5, 5);
  slice.showIn(tiny);
  // 5 / 10 is 0 in whole pixels, and a scale of 20 / 0 would be meaningless, so the fit leaves the
  // scale as it was.
  tiny.sizeToFit();
  EXPECT_DOUBLE_EQ(tiny.scale, 1.0);
}

TEST(PixWidget, ColourValuesLinearAndNonlinear) {
  struct Case {
    double raw;
    bool nonlinear;
    double value;
  };
  // With the threshold at 200, nonlinear amounts up to 1 become (raw / 200) squared and larger
  // ones exp(raw - 200); the linear case is 50 / 200 = 0.25. The last case gives exp(700), which a
  // double can still hold, while exp(900) would overflow.
  const Case cases[] = {{0.5, true, (0.5 / 200) * (0.5 / 200)}, {2.0, true, std::exp(2.0 - 200.0)},
                        {1.0, true, (1.0 / 200) * (1.0 / 200)}, {50.0, false, 0.25},
                        {900.0, true, std::exp(700.0)}};
  for (const Case& c : cases) {
    FakeSlice slice(1, 1);
    // Replaces the fake's own amount before the widget reads it.
    slice.quantities.value.insert(slice.elements[0].get(), c.raw);
    PixWidget widget(nullptr, QString());
    slice.showIn(widget);
    // Has to precede setThreshold, which computes the values with the mode in force.
    widget.nonlinearGradient = c.nonlinear;
    widget.setThreshold(200.0);
    const Point* p = widget.points()[0];
    EXPECT_TRUE(p->valueSet);
    // Compares the ratio because the expected values run from about exp(-198) to exp(700), where
    // no absolute tolerance would suit them all.
    EXPECT_NEAR(p->value / c.value, 1.0, 1e-12) << c.raw;
  }
  FakeSlice slice(1, 1);
  PixWidget widget(nullptr, QString());
  slice.showIn(widget);
  widget.setThreshold(0.0);  // not positive: values stay unset
  EXPECT_FALSE(widget.points()[0]->valueSet);
}

TEST(PixWidget, TooltipUnitsFollowTheQuantityMode) {
  struct Case {
    int mode;
    QString text;
  };
  // Element (1, 0) holds 1: per litre of 1e-18 m^3, per square micron, or as is.
  const Case cases[] = {{1, QStringLiteral("1e+15 [mol/ltr]")},
                        {0, QStringLiteral("6.02214e+11 [molecules/u^2]")},
                        {3, QStringLiteral("1 [mol]")}};
  for (const Case& c : cases) {
    FakeSlice slice(2, 1);
    PixWidget widget(nullptr, QString());
    slice.showIn(widget, c.mode);
    // Stops the case if the mirrored placement changes, since the expected texts hold only for the
    // element with amount 1.
    ASSERT_EQ(widget.pointAt(QPoint(5, 5))->element, slice.at(1, 0, 2));
    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(QToolTip::text(), c.text);
    // The tooltip is shared by the whole application, so it is dismissed before the next case.
    QToolTip::hideText();
  }
}

TEST(PixWidget, OnlyShiftWithTheLeftButtonPicksAPoint) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool picks;
  };
  const Case cases[] = {{Qt::LeftButton, Qt::ShiftModifier, true},
                        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, false},
                        {Qt::RightButton, Qt::ShiftModifier, false},
                        {Qt::LeftButton, Qt::NoModifier, false},
                        {Qt::LeftButton, Qt::AltModifier, false}};
  FakeSlice slice(3, 3);
  PixWidget widget(nullptr, QString());
  slice.showIn(widget);
  for (const Case& c : cases) {
    // New spies in each round start from zero, although the widget is shared by all cases.
    QSignalSpy picked(&widget, &PixWidget::pointFrom2DSliceSignal);
    QSignalSpy pressed(&widget, &PixWidget::mousePressSignal);
    QTest::mousePress(&widget, c.button, c.modifiers, QPoint(25, 5));
    ASSERT_EQ(picked.count(), c.picks ? 1 : 0);
    if (c.picks) {
      // Pixel (25, 5) is display column 1, row 0, which mirrors to element (1, 2) with amount 1 +
      // 10 * 2 = 21.
      EXPECT_EQ(picked[0][0].value<Point*>()->element, slice.at(1, 2, 3));
    }
    // The general press signal and the tooltip come with every combination; only the picking
    // depends on button and modifiers.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("21 [mol]"));
    QToolTip::hideText();
    QTest::mouseRelease(&widget, c.button, c.modifiers, QPoint(25, 5));
  }
  // Off the slice nothing is picked.
  QSignalSpy picked(&widget, &PixWidget::pointFrom2DSliceSignal);
  // The slice covers 60 x 60 pixels, so this press lands on no point.
  QTest::mousePress(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  EXPECT_EQ(picked.count(), 0);
}

// Scripts the modal runs of the gradient wizard: each step acts on the
// wizard and returns the dialog's result.
class GradientFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts every element outside the cell and then moves (0, 0) into it, leaving exactly one
    // element that a gradient must refuse.
    for (auto& e : slice.elements) e->addRegion(&slice.extracellular);
    slice.at(0, 0, 3)->removeRegion(&slice.extracellular);
    slice.at(0, 0, 3)->addRegion(&slice.cell);
    slice.showIn(widget);
    widget.setComplexList(&species);
    // Stands in for the blocking dialog loop: each modal run consumes one step, and the step's
    // clicks decide the result handed back.
    widget.setDialogRunner([this](QDialog& dialog) {
      EXPECT_EQ(&dialog, widget.wizard());
      // A run nobody scripted fails the test and is answered as cancelled, so the test does not
      // hang.
      if (steps.empty()) {
        ADD_FAILURE() << "unexpected modal run";
        return static_cast<int>(QDialog::Rejected);
      }
      // Copied out and removed before it runs, because erasing destroys the stored function and a
      // further run must find the next step.
      auto step = steps.front();
      steps.erase(steps.begin());
      step(*widget.wizard());
      return dialog.result();
    });
  }
  // Display position of element (i, j) of the 3 x 3 slice.
  static QPoint at(int i, int j) { return QPoint(50 - 20 * i, 50 - 20 * j); }

  tes::test::ScriptedPrompter prompter;
  FakeSlice slice{3, 3};
  QStringList species{QStringLiteral("Ligand")};
  // Declared after the slice and the species list, whose addresses it is given, so it is destroyed
  // before them.
  PixWidget widget{nullptr, QStringLiteral("cell")};
  std::vector<std::function<void(GradientWizard&)>> steps;
};

TEST_F(GradientFlow, ConstantProfileNeedsOnlyTheFirstAnchor) {
  steps.push_back([](GradientWizard& w) { QTest::mouseClick(w.point1Button, Qt::LeftButton); });
  steps.push_back([](GradientWizard& w) {
    EXPECT_EQ(w.point1Label.text(), QStringLiteral("Point 1 Is Set"));
    w.point1Edit->setText(QStringLiteral("1e-6"));
    QTest::mouseClick(w.applyButton, Qt::LeftButton);
  });
  // Runs the first step at once and returns with the wizard waiting for a press on the slice.
  widget.setGradient();
  EXPECT_EQ(widget.wizard()->mode(), GradientWizard::PickAnchor1);
  // The press supplies the anchor and reopens the wizard, which consumes the second step.
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(1, 1));
  EXPECT_TRUE(steps.empty());
  ASSERT_EQ(slice.quantities.rules.size(), 1u);
  const auto& rule = slice.quantities.rules[0];
  EXPECT_FALSE(rule.linear);
  EXPECT_EQ(rule.region, &slice.extracellular);
  EXPECT_EQ(rule.name, QStringLiteral("Ligand"));
  EXPECT_EQ(rule.c1, 1e-6);
  EXPECT_TRUE(prompter.messages().isEmpty());
  // Applying ends the flow completely: the wizard is idle again and the widget has let go of its
  // anchor.
  EXPECT_EQ(widget.wizard()->mode(), GradientWizard::Idle);
  EXPECT_EQ(widget.anchor1, nullptr);
}

TEST_F(GradientFlow, LinearProfileTakesBothAnchors) {
  steps.push_back([](GradientWizard& w) {
    // Entry 1 is the linear profile, which takes a second anchor and so a third modal run.
    w.profileBox->setCurrentIndex(1);
    QTest::mouseClick(w.point1Button, Qt::LeftButton);
  });
  steps.push_back([](GradientWizard& w) { QTest::mouseClick(w.point2Button, Qt::LeftButton); });
  steps.push_back([](GradientWizard& w) {
    w.point1Edit->setText(QStringLiteral("1"));
    w.point2Edit->setText(QStringLiteral("3"));
    QTest::mouseClick(w.applyButton, Qt::LeftButton);
  });
  widget.setGradient();
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(1, 0));
  // The first anchor has to survive the second run, until the other one is picked.
  EXPECT_EQ(widget.anchor1->element, slice.at(1, 0, 3));
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(2, 2));
  ASSERT_EQ(slice.quantities.rules.size(), 1u);
  const auto& rule = slice.quantities.rules[0];
  EXPECT_TRUE(rule.linear);
  EXPECT_EQ(rule.e1, slice.at(1, 0, 3));
  EXPECT_EQ(rule.e2, slice.at(2, 2, 3));
  EXPECT_EQ(rule.c2, 3.0);
}

TEST_F(GradientFlow, AnchorsOutsideTheExtracellularRegionAreRefused) {
  steps.push_back([](GradientWizard& w) { QTest::mouseClick(w.point1Button, Qt::LeftButton); });
  steps.push_back([](GradientWizard& w) {
    w.point1Edit->setText(QStringLiteral("1"));
    QTest::mouseClick(w.applyButton, Qt::LeftButton);
  });
  widget.setGradient();
  // Element (0, 0) belongs only to the cell, so the flow ends with one message and no rule.
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(0, 0));
  EXPECT_TRUE(slice.quantities.rules.empty());
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("At least one of the selected volume elements is NOT extra-cellular. A gradient can only "
                           "be applied to extra cellular regions. Please choose again"));
  EXPECT_EQ(widget.wizard()->mode(), GradientWizard::Idle);
}

TEST_F(GradientFlow, PressOffTheSliceSaysNotFoundAndShowsTheWizardAgain) {
  steps.push_back([](GradientWizard& w) { QTest::mouseClick(w.point1Button, Qt::LeftButton); });
  steps.push_back([](GradientWizard& w) {
    // The miss left the first anchor unset, yet the wizard was opened again so that the user can
    // retry or cancel.
    EXPECT_FALSE(w.point1Set);
    QTest::mouseClick(w.cancelButton, Qt::LeftButton);
  });
  widget.setGradient();
  // Far outside the 60 x 60 pixels of the slice, so no point is found there.
  QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  EXPECT_TRUE(steps.empty());
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Volume Element Not Found."));
  EXPECT_EQ(widget.wizard()->mode(), GradientWizard::Idle);
}

}  // namespace
}  // namespace Tessura
