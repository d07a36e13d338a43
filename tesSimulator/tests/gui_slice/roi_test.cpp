// Lines and regions of interest: straight-line profiles (box and Gaussian),
// oblique lines, freehand regions, the series files and graphs.
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/gui/slice/pix_widget.h"

#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/storage_limits.h"
#include "fake_slice.h"
#include "shot.h"
#include "tesSimulator/gui/slice/slice_files.h"
#include "common/testsupport/system_message.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Tessura {
namespace {

using test::FakeSlice;

// Drives a PixWidget showing a small slice of known values and checks what the lines and regions
// drawn on it yield. RoiTest sends synthetic mouse events, answers the widget's questions through
// a scripted prompter and its width dialog through a runner, while RecordingPresenter keeps a copy
// of each graph handed over, so that tests compare numbers and not plots. A drawing mode has to be
// switched on before the mouse events that use it, and a button answer queued before the call that
// asks. SeriesRefusal reuses the same fixture to run the series files into a full disk or a size
// limit.
class RecordingPresenter : public SliceGraphPresenter {
 public:
  void showProfileGraph(const SliceGraph& graph) override { profiles.push_back(graph); }
  void showSeriesGraph(const SliceGraph& graph) override { series.push_back(graph); }
  std::vector<SliceGraph> profiles, series;
};

// The probability that a normal variable of deviation s falls in [a, b],
// by Simpson's rule over its density (independent of erf).
double normalMass(double a, double b, double s) {
  // Simpson's rule needs an even number of intervals. The end points weigh 1, odd inner points 4
  // and even ones 2. With a equal to b the step h is 0 and so is the result, which the x = 0 case
  // of the CDF test relies on.
  const int n = 2000;
  const double h = (b - a) / n;
  auto pdf = [s](double x) { return std::exp(-x * x / (2 * s * s)) / (s * std::sqrt(2 * M_PI)); };
  double sum = pdf(a) + pdf(b);
  for (int k = 1; k < n; ++k) sum += pdf(a + k * h) * (k % 2 ? 4 : 2);
  return sum * h / 3;
}

// A 10 x 10 slice whose element (i, j) holds i + j^2; element (i, j) is
// drawn centred at (190 - 20 i, 190 - 20 j).
class RoiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The square keeps rows and columns apart: element (4, 5) holds 4 + 25 = 29 while (5, 4) holds
    // 5 + 16 = 21, so swapped indices show up in the sums.
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 10; ++i) slice.quantities.value.insert(slice.at(i, j, 10), i + j * j);
    slice.showIn(widget);
    // Ten elements across 200 pixels make each one 20 pixels wide, which the pixel positions in
    // all the tests build on.
    widget.resize(200, 200);
    widget.setGraphPresenter(&presenter);
    // Stands in for a person at the line dialog: it fills in the boxes, clicks a button and
    // returns the result. The widgets are found by object name, and a renamed one would give a
    // null pointer here.
    widget.setDialogRunner([this](QDialog& dialog) {
      if (!answerWidth) {
        dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        return dialog.result();
      }
      auto* width = dialog.findChild<QComboBox*>(QStringLiteral("lineWidthBox"));
      auto* function = dialog.findChild<QComboBox*>(QStringLiteral("functionTypeBox"));
      // On a box that is not editable, a text matching no entry leaves the selection as it was, so
      // a width missing from the list shows up later as a wrong lineWidth or profile.
      width->setCurrentText(QString::number(answerWidth));
      function->setCurrentText(gaussian ? QStringLiteral("Gaussian Function") : QStringLiteral("Box Function"));
      dialog.findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
      return dialog.result();
    });
  }

  // Indices grow leftwards and upwards on the screen: (0, 0) is at (190, 190), bottom right, and
  // (9, 9) at (10, 10), top left.
  static QPoint centre(int i, int j) { return QPoint(190 - 20 * i, 190 - 20 * j); }

  // A drag: the widget sees moves only while the button is held.
  void dragTo(QPoint to) {
    // A move has no button that caused it, hence NoButton, while the held button goes in the next
    // argument.
    QMouseEvent move(QEvent::MouseMove, to, widget.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
  }

  // The mode is toggled for each line because the release ends it, as the horizontal test checks
  // through straightLineMode. That lets a test call this several times.
  void drawStraightLine(QPoint from, QPoint to) {
    widget.toggleAcceptingMousePress();
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
    dragTo(to);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
  }

  // The list must not be empty, and the caller must have switched on a freehand mode. The first
  // point arrives twice, as the press and as the first move, yet the paths checked below hold it
  // once.
  void drawPath(const QList<QPoint>& through) {
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, through.first());
    for (const QPoint& p : through) dragTo(p);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, through.last());
  }

  // Members are destroyed in reverse order, so the prompter and the slice, declared before the
  // widget, are still there when the widget goes.
  tes::test::ScriptedPrompter prompter;
  FakeSlice slice{10, 10};
  // The title feeds two expectations: graphs carry its last word, run.sdc, as the simulation file,
  // and series windows repeat it whole.
  PixWidget widget{nullptr, QStringLiteral("Cell 1 run.sdc")};
  RecordingPresenter presenter;
  // The width the dialog runner selects; 0 makes it press Cancel instead.
  int answerWidth = 3;
  bool gaussian = false;
};

TEST_F(RoiTest, NormalCdfUsesTheStandardDeviation) {
  // About 1.274, whose square is 1.623. The two differ enough for a function that took s as a
  // variance to miss the tolerance by far.
  const double s = 3 / 2.354820045030949;
  // The expected value is one half plus or minus the mass between 0 and x, so negative arguments
  // test the lower half by symmetry.
  for (double x : {-2.0, -0.5, 0.0, 0.5, 1.5})
    EXPECT_NEAR(PixWidget::normalCdf(x, s), 0.5 + (x < 0 ? -1 : 1) * normalMass(0, std::fabs(x), s), 1e-12) << x;
}

TEST_F(RoiTest, HorizontalBoxProfileAveragesTheRowsAboveAndBelow) {
  // Neither end is on a centre: x = 25 falls in column 8, which spans 20 to 40, and x = 115 in
  // column 4, which spans 100 to 120.
  drawStraightLine(QPoint(25, 90), QPoint(115, 90));  // row 5, columns 8 down to 4
  ASSERT_EQ(presenter.profiles.size(), 1u);
  const SliceGraph& g = presenter.profiles[0];
  ASSERT_EQ(g.y.size(), 5);
  for (int k = 0; k < 5; ++k) {
    const int i = 4 + k;
    // Points come in ascending column order although the line was drawn from column 8, so the
    // distances run 80, 60, 40, 20, 0.
    EXPECT_DOUBLE_EQ(g.x[k], std::fabs(20.0 * i - 160.0));  // from column 8, nearest the start
    // Width 3 takes the row itself and one on each side, with squares 16, 25 and 36. For column 4
    // that gives 4 + 25.67 = 29.67.
    EXPECT_NEAR(g.y[k], i + (16 + 25 + 36) / 3.0, 1e-12);
  }
  EXPECT_EQ(widget.lineWidth, 3);
  EXPECT_FALSE(widget.straightLineMode);
  EXPECT_EQ(g.xTitle, QStringLiteral("Distance along line [m]"));
  EXPECT_EQ(g.yTitle, QStringLiteral("Amount [molecules per square micron]"));
  EXPECT_EQ(g.curveTitle, QStringLiteral("A"));
  EXPECT_EQ(g.screenShotName, QStringLiteral("_**UNITS**_molecules_A_2DSlice_line_intersection"));
  EXPECT_EQ(g.simulationFile, QStringLiteral("run.sdc"));
  // x from 0 to 80 widened to (0, 96); y from 29.67 to 33.67 widened by a fifth.
  EXPECT_DOUBLE_EQ(g.xMin, 0.0);
  EXPECT_DOUBLE_EQ(g.xMax, 96.0);
  // The limits come to 0.8 * 29.67 = 23.73 and 1.2 * 33.67 = 40.4.
  EXPECT_NEAR(g.yMin, 0.8 * (4 + 77 / 3.0), 1e-12);
  EXPECT_NEAR(g.yMax, 1.2 * (8 + 77 / 3.0), 1e-12);
}

TEST_F(RoiTest, BoxProfileAtTheEdgeCountsOnlyExistingNeighbours) {
  drawStraightLine(QPoint(25, 190), QPoint(115, 190));  // row 0: only row 1 exists beside it
  ASSERT_EQ(presenter.profiles.size(), 1u);
  // Rows 0 and 1 average to (0 + 1) / 2 = 0.5. The divisor is the number of rows found, 2;
  // dividing by the width would turn the first value from 4.5 into 3.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(presenter.profiles[0].y[k], (4 + k) + 0.5, 1e-12);
}

TEST_F(RoiTest, VerticalBoxProfileAveragesLeftAndRight) {
  drawStraightLine(QPoint(90, 25), QPoint(90, 115));  // column 5, rows 8 down to 4
  ASSERT_EQ(presenter.profiles.size(), 1u);
  for (int k = 0; k < 5; ++k) {
    const int j = 4 + k;
    // Columns 4, 5 and 6 average to 5, so row 4 gives 5 + 16 = 21 and row 8 gives 5 + 64 = 69. As
    // with columns, the rows come in ascending order.
    EXPECT_NEAR(presenter.profiles[0].y[k], (4 + 5 + 6) / 3.0 + j * j, 1e-12);
  }
}

TEST_F(RoiTest, GaussianProfileOfWidthThree) {
  gaussian = true;
  drawStraightLine(QPoint(25, 90), QPoint(115, 90));
  ASSERT_EQ(presenter.profiles.size(), 1u);
  // s = 3 / 2.3548 = 1.274, so rows 5 - 4 to 5 + 4 contribute, each with the
  // normal mass of its unit interval; the weights are not renormalised.
  const double s = 3 / 2.354820045030949;
  for (int k = 0; k < 5; ++k) {
    const int i = 4 + k;
    double expected = 0.0;
    // Rows 1 to 9 all exist, so no edge interferes. The nine weights add up to about 0.9996;
    // dividing by that sum would shift the result by about 0.01, far more than the tolerance
    // allows.
    for (int d = -4; d <= 4; ++d) expected += normalMass(d - 0.5, d + 0.5, s) * (i + (5 + d) * (5 + d));
    EXPECT_NEAR(presenter.profiles[0].y[k], expected, 1e-9);
  }
}

// A Gaussian of width 1 would give the own row only about 0.76 of the weight, so the exact
// comparison shows that this width bypasses the weighting.
TEST_F(RoiTest, WidthOneGivesTheOwnValueForBothFunctions) {
  answerWidth = 1;
  for (bool g : {false, true}) {
    gaussian = g;
    // The size check below expects one profile per pass, so the one from the box pass has to go
    // first.
    presenter.profiles.clear();
    drawStraightLine(QPoint(25, 90), QPoint(115, 90));
    ASSERT_EQ(presenter.profiles.size(), 1u);
    for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(presenter.profiles[0].y[k], 4 + k + 25.0);
  }
}

TEST_F(RoiTest, CancelledLineDialogRemovesTheLine) {
  // Zero makes the dialog runner click Cancel. The release still opens the dialog, so the line
  // exists until it is declined.
  answerWidth = 0;
  drawStraightLine(QPoint(25, 90), QPoint(115, 90));
  EXPECT_TRUE(presenter.profiles.empty());
  EXPECT_FALSE(widget.showStraightLine);
  EXPECT_EQ(widget.lineWidth, 0);
}

TEST_F(RoiTest, ObliqueLineSamplesWeightedByDistance) {
  // From the centre of (8, 8) to the centre of (7, 7): 28.3 pixels, step 10,
  // so samples at both ends and halfway, where both points weigh one half.
  drawStraightLine(QPoint(30, 30), QPoint(50, 50));
  // The line runs through the corner (40, 40), where four elements meet, but just the two on the
  // diagonal count as crossed.
  ASSERT_EQ(widget.crossedPoints.size(), 2);
  ASSERT_EQ(presenter.profiles.size(), 1u);
  const SliceGraph& g = presenter.profiles[0];
  ASSERT_EQ(g.y.size(), 3);
  EXPECT_DOUBLE_EQ(g.y[0], 8 + 64.0);
  // Halfway between 72 and 56 the sample is 64.
  EXPECT_DOUBLE_EQ(g.y[1], 0.5 * (8 + 64.0) + 0.5 * (7 + 49.0));
  EXPECT_DOUBLE_EQ(g.y[2], 7 + 49.0);
  EXPECT_NEAR(g.x[2], std::hypot(20.0, 20.0), 1e-12);
}

TEST_F(RoiTest, ObliqueLineWithoutAStepDrawsNoGraph) {
  // The step is half the grid width in whole pixels: 20 gives 10, but 1 gives 0.
  widget.points().first()->gridSizeX = 1;  // narrower than two pixels: step 0
  // The crossed points and both ends are set by hand, which keeps the mouse handling and the width
  // dialog out of this test.
  widget.findCrossedPoints(QPoint(30, 30), QPoint(50, 50));
  widget.lineStart = QPoint(30, 30);
  widget.lineEnd = QPoint(50, 50);
  // A step of zero could not advance along the line, so this has to return without handing over a
  // graph.
  widget.showObliqueLineProfile();
  EXPECT_TRUE(presenter.profiles.empty());
}

TEST_F(RoiTest, PathProfileFollowsTheHitCircles) {
  widget.setNewAltLineProfile();
  EXPECT_TRUE(widget.freehandMode && widget.profileCircleMode && widget.straightLineMode && widget.showPath);
  // Near a centre (within 20 / 6 pixels) a point joins the path; elsewhere not.
  drawPath({centre(1, 1), centre(2, 1) + QPoint(8, 0), centre(2, 1) + QPoint(2, 1), centre(4, 3)});
  EXPECT_FALSE(widget.freehandMode || widget.profileCircleMode || widget.straightLineMode);
  ASSERT_EQ(presenter.profiles.size(), 1u);
  const SliceGraph& g = presenter.profiles[0];
  // Distances run between element centres and not between mouse positions: the hit at (2, 1) was 2
  // pixels off, yet the first stretch is exactly 20.
  EXPECT_EQ(g.x, (QVector<double>{0.0, 20.0, 20.0 + std::hypot(40.0, 40.0)}));
  EXPECT_EQ(g.y, (QVector<double>{1 + 1.0, 2 + 1.0, 4 + 9.0}));
  EXPECT_EQ(widget.lineEnd, centre(4, 3));
}

TEST_F(RoiTest, SegmentAndRayTests) {
  const QRect rect(10, 10, 10, 10);  // right and bottom edges at 19
  EXPECT_TRUE(PixWidget::segmentCrossesRect(0, 15, 30, 15, rect));
  EXPECT_TRUE(PixWidget::segmentCrossesRect(15, 0, 15, 30, rect));
  EXPECT_FALSE(PixWidget::segmentCrossesRect(0, 0, 5, 30, rect));
  EXPECT_FALSE(PixWidget::segmentCrossesRect(12, 12, 15, 15, rect));  // inside, crosses no edge
  EXPECT_FALSE(PixWidget::segmentCrossesRect(15, 15, 15, 15, rect));  // no direction
  // The ray runs from the point towards larger x: from -5 it meets the edge at x = 0, from 5 it
  // has already passed it.
  EXPECT_TRUE(PixWidget::edgeCrossesRay(0, 0, 0, 10, -5, 5));
  EXPECT_FALSE(PixWidget::edgeCrossesRay(0, 0, 0, 10, 5, 5));
  EXPECT_FALSE(PixWidget::edgeCrossesRay(0, 0, 10, 0, -5, 0));  // horizontal edge
  EXPECT_TRUE(PixWidget::edgeCrossesRay(0, 0, 10, 10, 4, 5));    // crossing at x = 5
  EXPECT_FALSE(PixWidget::edgeCrossesRay(0, 0, 10, 10, 6, 5));
  // Leaving out the end with the smaller y and keeping the other makes a ray through a corner
  // shared by an upper and a lower edge count once, not twice, which the parity test for the
  // inside depends on.
  EXPECT_FALSE(PixWidget::edgeCrossesRay(0, 0, 0, 10, -5, 0));  // lower end excluded
  EXPECT_TRUE(PixWidget::edgeCrossesRay(0, 0, 0, 10, -5, 10));  // upper end included
}

TEST_F(RoiTest, TriangleRegionMarksItsCornersAndInsideAndEmitsItsValue) {
  // Queued first because setNewRegion asks for confirmation even when there is no old region.
  prompter.answerButtons({tes::Prompter::Yes});
  widget.setNewRegion();
  EXPECT_TRUE(widget.regionDrawing && widget.freehandMode && widget.showRegion && widget.showPath);
  // The spy has to be connected before the drawing, since the release at the end of drawPath
  // closes the region and emits its value.
  QSignalSpy value(&widget, &PixWidget::regionConcentrationSignal);
  drawPath({centre(2, 2), centre(7, 2), centre(2, 7)});
  EXPECT_FALSE(widget.regionDrawing);
  EXPECT_FALSE(widget.freehandMode);
  // Three corners and no repeated first one: the closing edge is implied.
  ASSERT_EQ(widget.path.size(), 3);
  auto inside = [&](int i, int j) { return widget.regionInside.value(widget.pointAt(centre(i, j)), false); };
  EXPECT_TRUE(inside(2, 2));
  EXPECT_TRUE(inside(7, 2));  // on the path, though the parity test alone says outside
  EXPECT_TRUE(inside(2, 7));
  EXPECT_TRUE(inside(3, 3));
  // The long side runs along i + j = 9. Element (5, 5), with a sum of 10, lies just beyond it,
  // while (3, 3) is well inside.
  EXPECT_FALSE(inside(5, 5));
  EXPECT_FALSE(inside(8, 2));
  EXPECT_FALSE(inside(0, 0));
  double expected = 0.0;
  // The sum follows the widget's own membership map, so it tests the emitted total alone; the
  // checks above test the membership.
  for (auto it = widget.regionInside.begin(); it != widget.regionInside.end(); ++it)
    if (it.value()) expected += it.key()->rawValue;
  ASSERT_EQ(value.count(), 1);
  EXPECT_DOUBLE_EQ(value[0][0].toDouble(), expected);
  EXPECT_EQ(value[0][1].toString(), QStringLiteral("mol"));
  EXPECT_EQ(widget.regionElements.size(), widget.regionInside.keys(true).size());
}

TEST_F(RoiTest, OutlineOfTwoVerticesIsIllFormed) {
  QList<Point*> two{widget.pointAt(centre(1, 1)), widget.pointAt(centre(5, 5))};
  tes::test::DiagnosticCapture said;
  // Called directly, as the two vertices are given by hand and no drawing is needed.
  widget.fillRegion(two);
  EXPECT_EQ(said.lines(), (QStringList{"Ill Formed", "num vertices: 2"}));
  EXPECT_TRUE(widget.regionElements.isEmpty());
  EXPECT_TRUE(widget.regionInside.keys(true).isEmpty());
  // Each of the 100 points still gets an entry, all of them false, so later lookups find a
  // definite answer.
  EXPECT_EQ(widget.regionInside.size(), 100);
}

TEST_F(RoiTest, LineAndRegionCannotBeDrawnTogether) {
  // One answer is enough: the region asks for confirmation, while the line is refused with a plain
  // message because the region is still being drawn.
  prompter.answerButtons({tes::Prompter::Yes});
  widget.setNewRegion();
  widget.setNewLine();
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Confirm Before Continuing"));
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("Setting a new region will erase the old one. Are you sure you want to do this?"));
  EXPECT_EQ(prompter.messages()[1].text,
            QStringLiteral("Creating a region and a line simultaneously is not supported. Please finish drawing "
                           "your region."));
  EXPECT_FALSE(widget.lineDrawing);

  // The first widget is still in the middle of its region, so the reverse order needs a fresh one.
  // The same prompter collects its messages too.
  PixWidget other(nullptr, QString());
  prompter.answerButtons({tes::Prompter::Yes});
  other.setNewLine();
  other.setNewRegion();
  EXPECT_EQ(prompter.messages().last().text,
            QStringLiteral("Creating a region and a line simultaneously is not supported. Please finish drawing "
                           "your line."));
}

TEST_F(RoiTest, DecliningKeepsTheOldLine) {
  // Put in by hand as the old line, so that there is something to lose when the question is
  // answered with No.
  widget.lineElements.insert(slice.at(1, 1, 10));
  prompter.answerButtons({tes::Prompter::No});
  widget.setNewLine();
  EXPECT_EQ(prompter.messages().last().text, QStringLiteral("No!"));
  EXPECT_FALSE(widget.lineDrawing);
  EXPECT_EQ(widget.lineElements.size(), 1);
  // Declining must also leave the disk alone: no series file is started for a line that was not
  // accepted.
  EXPECT_FALSE(QFile::exists(widget.lineSeriesFile));
}

TEST_F(RoiTest, LineSeriesIsSavedAndGraphed) {
  prompter.answerButtons({tes::Prompter::Yes});
  widget.setNewLine();
  // Row 1, columns 1 to 3, with the values 2, 3 and 4, so each saved value is 9.
  drawPath({centre(1, 1), centre(2, 1), centre(3, 1)});
  EXPECT_EQ(widget.lineElements.size(), 3);
  widget.toggleLineSaving(true);
  widget.saveLineAndRegionData(1.0);
  widget.saveLineAndRegionData(2.5);

  QFile file(widget.lineSeriesFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  SliceFiles::StreamReader reader(&file);
  SliceFiles::SeriesHeader header;
  QVector<double> times, values;
  ASSERT_TRUE(SliceFiles::readSeriesHeader(reader, header));
  ASSERT_TRUE(SliceFiles::readSeriesValues(reader, times, values));
  // The header is compared as a whole, so a changed or swapped field fails here before the values
  // are looked at.
  EXPECT_EQ(header, (SliceFiles::SeriesHeader{0, 1, 0, 3, QStringLiteral("A")}));
  EXPECT_EQ(times, (QVector<double>{1.0, 2.5}));
  const double sum = (1 + 1) + (2 + 1) + (3 + 1);
  EXPECT_EQ(values, (QVector<double>{sum, sum}));

  widget.showLineGraph();
  ASSERT_EQ(presenter.series.size(), 1u);
  const SliceGraph& g = presenter.series[0];
  EXPECT_EQ(g.windowTitle, QStringLiteral("Line Graph; Cell 1 run.sdc"));
  EXPECT_EQ(g.curveTitle, QStringLiteral("A"));
  EXPECT_EQ(g.xTitle, QStringLiteral("Time [s]"));
  EXPECT_EQ(g.yTitle, QStringLiteral("Mol"));
  // The time axis is widened by a fifth at both ends: 0.8 * 1.0 = 0.8 and 1.2 * 2.5 = 3.0.
  EXPECT_DOUBLE_EQ(g.xMin, 0.8);
  EXPECT_DOUBLE_EQ(g.xMax, 3.0);
}

TEST_F(RoiTest, SavingBeforeAnyLineWritesNothingAndSaysSo) {
  widget.toggleLineSaving(true);
  widget.toggleRegionSaving(true);
  tes::test::DiagnosticCapture said;
  widget.saveLineAndRegionData(1.0);
  widget.saveLineAndRegionData(2.0);  // said once per file
  EXPECT_EQ(said.lines(),
            (QStringList{"No line or region of interest has been set; nothing saved to " + widget.lineSeriesFile,
                         "No line or region of interest has been set; nothing saved to " + widget.regionSeriesFile}));
  EXPECT_FALSE(QFile::exists(widget.lineSeriesFile));
  EXPECT_FALSE(QFile::exists(widget.regionSeriesFile));
  // The graph is still handed to the presenter, so the window opens without a curve.
  widget.showRegionGraph();  // no file: an empty curve
  ASSERT_EQ(presenter.series.size(), 1u);
  EXPECT_TRUE(presenter.series[0].x.isEmpty());
  EXPECT_EQ(presenter.series[0].yTitle, QStringLiteral("Molecules / u^2"));
}

TEST_F(RoiTest, SeriesFilesLiveInAPrivateFolder) {
  const QFileInfo line(widget.lineSeriesFile);
  EXPECT_EQ(line.fileName().size(), 36);
  EXPECT_NE(widget.lineSeriesFile, widget.regionSeriesFile);
  const QFileInfo folder(line.absolutePath());
  EXPECT_TRUE(folder.isDir());
  // All rights of the group and of others. The owner's rights are left out, since the widget
  // itself needs them.
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(folder.permissions() & others, 0);
  // One folder holds both files, so the permissions checked above cover the region series as well.
  EXPECT_EQ(QFileInfo(widget.regionSeriesFile).absolutePath(), line.absolutePath());
}

// How the storage refuses the series files.
enum class Refusal {
  fullAfterHeader,   // the temporary folder fills up while the values come in
  fullBeforeHeader,  // it is full when the line is set
  sizeLimit,         // the file-size limit cuts the fourth value in half
};

// One way for the storage to fail, with the series being saved at the time and what must survive
// of them.
struct SeriesRefusalCase {
  const char* name;
  bool line, region;
  Refusal refusal;
  int error;  // the reason the file gives
  int wholeValues;  // the values the series keeps; -1: as many as the disk's last page held
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const SeriesRefusalCase& c, std::ostream* out) { *out << c.name; }

class SeriesRefusal : public RoiTest, public ::testing::WithParamInterface<SeriesRefusalCase> {
 protected:
  // The header of a series of species "A" and one time-value pair, in bytes.
  static constexpr int kHeaderBytes = 4 * 4 + 4 + 2;
  // A time and a value, two doubles of 8 bytes each.
  static constexpr int kValueBytes = 16;
  // Enough to overrun the space left in a page: with pages of 4096 bytes, 254 pairs fit beside the
  // 22 header bytes, and the 255th does not.
  static constexpr int kSteps = 300;

  // Draws the same three elements each time, with a sum of 9. It is used again at the end of the
  // test to start a new series.
  void startLine() {
    prompter.answerButtons({tes::Prompter::Yes});
    widget.setNewLine();
    drawPath({centre(1, 1), centre(2, 1), centre(3, 1)});
  }

  // The times and values of a series file that must be whole.
  void readWholeSeries(const QString& path, QVector<double>& times, QVector<double>& values) {
    // A failed ASSERT returns from this helper only, and it needs a void function, which is why
    // the results come back through references.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    SliceFiles::StreamReader reader(&file);
    SliceFiles::SeriesHeader header;
    ASSERT_TRUE(SliceFiles::readSeriesHeader(reader, header));
    ASSERT_TRUE(SliceFiles::readSeriesValues(reader, times, values)) << reader.error().toStdString();
    EXPECT_EQ(times.size(), values.size());
    // Shows that no part of a refused value was left behind: three values must make exactly 22 +
    // 48 = 70 bytes.
    EXPECT_EQ(file.size(), kHeaderBytes + kValueBytes * times.size());
  }

  static QVector<double> timesFrom(int first, int count) {
    QVector<double> times;
    for (int t = first; t < first + count; ++t) times.append(t);
    return times;
  }
};

// A series file that refuses a value ends the series at its last whole value
// and stays ended when space comes back: values after a gap would draw as one
// series with nothing missing. The window says so once, in one box for the
// series refused together, with the file and the system's reason.
TEST_P(SeriesRefusal, EndsTheSeriesAtItsLastWholeValueAndSaysSoOnce) {
  const SeriesRefusalCase& c = GetParam();
  std::unique_ptr<tes::test::FullDisk> disk;
  if (c.refusal != Refusal::sizeLimit) {
    disk = std::make_unique<tes::test::FullDisk>();
    if (!disk->isActive()) GTEST_SKIP() << disk->why().toStdString();
    // The paths are moved before anything is drawn, since setting a line or region already starts
    // its file.
    widget.lineSeriesFile = disk->path() + QStringLiteral("/line");
    widget.regionSeriesFile = disk->path() + QStringLiteral("/region");
    if (c.refusal == Refusal::fullBeforeHeader) {
      ASSERT_TRUE(disk->fill());
    }
  }
  tes::test::DiagnosticCapture said;
  if (c.line) {
    startLine();
    widget.toggleLineSaving(true);
  }
  if (c.region) {
    prompter.answerButtons({tes::Prompter::Yes});
    widget.setNewRegion();
    drawPath({centre(2, 2), centre(7, 2), centre(2, 7)});
    widget.toggleRegionSaving(true);
  }
  // By now the header is in the file, so it is the values that run out of space.
  if (c.refusal == Refusal::fullAfterHeader) {
    ASSERT_TRUE(disk->fill());
  }
  {
    // The limit lives only in this block. It is lifted before the later steps, which then have
    // room to write.
    std::unique_ptr<tes::test::FileSizeLimit> limit;
    if (c.refusal == Refusal::sizeLimit) {
      // 22 + 48 + 8 = 78 bytes: three whole values fit, and the fourth is cut after its time.
      limit = std::make_unique<tes::test::FileSizeLimit>(kHeaderBytes + 3 * kValueBytes + kValueBytes / 2);
      if (!limit->isActive()) GTEST_SKIP() << "the file size limit cannot be lowered";
    }
    for (int step = 1; step <= kSteps; ++step) widget.saveLineAndRegionData(step);
  }
  if (disk) disk->unfill();
  // There is space again, but these three steps must not reach the file; the comparison of times
  // below would show them after a gap.
  for (int step = kSteps + 1; step <= kSteps + 3; ++step) widget.saveLineAndRegionData(step);

  QStringList expected;
  const QString reason = tes::test::fileErrorMessage(c.error);
  if (c.line)
    expected << QStringLiteral("The line values cannot be written to %1: %2. The line graph stops here.")
                    .arg(widget.lineSeriesFile, reason);
  if (c.region)
    expected << QStringLiteral("The region values cannot be written to %1: %2. The region graph stops here.")
                    .arg(widget.regionSeriesFile, reason);
  QList<tes::Prompter::Message> reports;
  // The questions asked when setting a line or region are left out, so what remains are the
  // reports about the files.
  for (const tes::Prompter::Message& m : prompter.messages())
    if (m.title != QStringLiteral("Confirm Before Continuing")) reports << m;
  // One box for 303 steps, even when both series fail.
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].text, expected.join(QLatin1Char('\n')));
  EXPECT_EQ(reports[0].parent, &widget);
  EXPECT_TRUE(said.lines().isEmpty()) << said.text().toStdString();

  struct Series {
    QString file;
    double value;
    void (PixWidget::*show)();
  };
  QVector<Series> series;
  if (c.line) series.append({widget.lineSeriesFile, (1 + 1) + (2 + 1) + (3 + 1), &PixWidget::showLineGraph});
  // The expected region value is what this call returns. If it also wrote to the ended series, a
  // time of 0 would turn up in the file and fail the comparison of times.
  if (c.region)
    series.append({widget.regionSeriesFile, widget.appendSeriesValue(widget.regionSeriesFile, 0.0, false),
                   &PixWidget::showRegionGraph});
  for (const Series& s : series) {
    SCOPED_TRACE(s.file.toStdString());
    (widget.*s.show)();
    ASSERT_FALSE(presenter.series.empty());
    const SliceGraph& graph = presenter.series.back();
    // When not even the header could be written, no file stays behind and the graph is empty.
    if (c.wholeValues == 0) {
      EXPECT_FALSE(QFile::exists(s.file));
      EXPECT_TRUE(graph.x.isEmpty());
      continue;
    }
    QVector<double> times, values;
    readWholeSeries(s.file, times, values);
    if (c.wholeValues > 0) {
      EXPECT_EQ(times.size(), c.wholeValues);
    } else {
      // How much the last page held depends on the system, so only the bounds are fixed: something
      // was kept and something was refused.
      EXPECT_GT(times.size(), 0);
      EXPECT_LT(times.size(), kSteps);
    }
    // Times 1, 2, 3 and so on without a gap show that the series kept its beginning and lost only
    // its end.
    EXPECT_EQ(times, timesFrom(1, times.size()));
    EXPECT_EQ(values, QVector<double>(times.size(), s.value));
    EXPECT_EQ(graph.x, times);
    EXPECT_EQ(graph.y, values);
  }

  if (!c.line) return;
  // A new line starts a new series, which runs again.
  startLine();
  // Saving is still switched on from before, so setting the line is enough. Only time 400 may be
  // in the file, which means the old series was replaced and not continued.
  widget.saveLineAndRegionData(400);
  QVector<double> times, values;
  readWholeSeries(widget.lineSeriesFile, times, values);
  EXPECT_EQ(times, QVector<double>{400});
}

// The last number in each case is the count of whole values. The names become part of the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    RoiTest, SeriesRefusal,
    ::testing::Values(
        SeriesRefusalCase{"fullFolderLine", true, false, Refusal::fullAfterHeader, ENOSPC, -1},
        SeriesRefusalCase{"fullFolderAtTheHeader", true, false, Refusal::fullBeforeHeader, ENOSPC, 0},
        SeriesRefusalCase{"sizeLimitLineAndRegion", true, true, Refusal::sizeLimit, EFBIG, 3}),
    [](const ::testing::TestParamInfo<SeriesRefusalCase>& info) { return std::string(info.param.name); });

TEST_F(RoiTest, PictureWithALineAndARegion) {
  widget.setThreshold(100.0);
  prompter.answerButtons({tes::Prompter::Yes});
  widget.setNewRegion();
  drawPath({centre(2, 2), centre(7, 2), centre(2, 7)});
  // The line is set through its fields, which avoids the width dialog and leaves the region as
  // drawn.
  widget.lineStart = QPoint(5, 35);
  widget.lineEnd = QPoint(120, 35);
  widget.showStraightLine = true;
  widget.showPath = true;
  widget.showRegion = true;
  const QImage image = test::saveShot(widget, QStringLiteral("pix_widget_line_region"));
  // This pixel lies on the line at y = 35, between its ends at x = 5 and x = 120.
  EXPECT_EQ(image.pixelColor(50, 35), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(100, 150), QColor(Qt::red));  // the path's first edge
}

}  // namespace
}  // namespace Tessura
