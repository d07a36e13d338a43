/*
 * Tests the plot widget: its curves and their colours, the zoomer, the scales, panning by arrow
 * keys, and the data files it writes, one for a curve. The file tests give a scripted prompter the
 * path a user would choose, inside a temporary folder, then call writePlotData() and look at the
 * files. That path is a prefix to which the curve's name is added. The other tests drive the
 * widget and read its state back; those that depend on real sizes or pixels first wait until the
 * window is exposed.
 */
#include "tesSimulator/gui/plots/plot_data_file.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"

#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/storage_limits.h"
#include "plot_test_support.h"
#include "common/testsupport/system_message.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using tes::test::readBytes;

QByteArray expectedFile(const char* name) { return readBytes(QStringLiteral(TES_PLOTS_TEST_DATA "/") + name); }

// The plot of the export tests: two curves with the header of a time trace.
std::unique_ptr<QwtPlotter> twoCurvePlot() {
  auto plot = std::make_unique<QwtPlotter>(QString());
  plot->setAxisTitles(QStringLiteral("Time [s]"), QStringLiteral("Amount [complexes]"));
  plot->setHeaderInfo(QString(), QStringLiteral("complex"), QStringLiteral("small_cell_abc.sdc"), QString());
  // The samples mix whole numbers, fractions and very large or small values, so the stored files
  // also fix how numbers are written. Changing a sample or a header text here means changing
  // run_A, run_B and timed_A as well.
  plot->addCurve({0, 1, 2}, {0.5, 120, 1e-05}, QStringLiteral("A"));
  plot->addCurve({0.25, 1234567}, {-3, 2.5e-7}, QStringLiteral("B"));
  return plot;
}

TEST(QwtPlotter, CurveColoursCycleThroughFiveColours) {
  QwtPlotter plot(QStringLiteral("colours"));
  // Six entries for five colours: the sixth curve must be black again.
  const QList<QColor> expected = {Qt::black, Qt::red, Qt::yellow, Qt::green, Qt::blue, Qt::black};
  for (int i = 0; i < expected.size(); ++i) plot.addCurve({0, 1}, {double(i), i + 1.0}, QStringLiteral("c%1").arg(i));
  ASSERT_EQ(plot.curves().size(), expected.size());
  for (int i = 0; i < expected.size(); ++i) {
    const QPen pen = plot.curves()[i]->pen();
    EXPECT_EQ(pen.color(), expected[i]) << "curve " << i;
    // A cosmetic pen keeps its width in pixels whatever the painter's scale.
    EXPECT_TRUE(pen.isCosmetic()) << "curve " << i;
    EXPECT_EQ(plot.curves()[i]->title().text(), QStringLiteral("c%1").arg(i));
  }
  EXPECT_EQ(plot.windowTitle(), QStringLiteral("colours"));
}

TEST(QwtPlotter, TrackerTextUsesGeneralNotation) {
  struct Case {
    QwtPicker::RubberBand band;
    const char* text;
  };
  // The rubber band decides which coordinates are shown: a horizontal line has just a y value, a
  // vertical one just an x value, the others both. Six significant digits turn 1234567 into
  // 1.23457e+06.
  const Case cases[] = {{QwtPicker::RectRubberBand, "1.23457e+06, 0.5"},
                        {QwtPicker::HLineRubberBand, "0.5"},
                        {QwtPicker::VLineRubberBand, "1.23457e+06"},
                        {QwtPicker::CrossRubberBand, "1.23457e+06, 0.5"}};
  // The braces matter: with round ones this line would declare a function instead of a plot.
  QwtPlotter plot{QString()};
  plot.addCurve({0, 1}, {0, 1}, QStringLiteral("A"));
  SNZoomer* zoomer = plot.zoomer();
  ASSERT_NE(zoomer, nullptr);
  EXPECT_EQ(zoomer->trackerMode(), QwtPicker::AlwaysOn);
  EXPECT_EQ(zoomer->rubberBand(), QwtPicker::RectRubberBand);
  for (const Case& c : cases) {
    zoomer->setRubberBand(c.band);
    EXPECT_EQ(zoomer->trackerTextF(QPointF(1234567, 0.5)).text(), QString::fromLatin1(c.text));
  }
}

TEST(QwtPlotter, EveryCurveResetsTheZoomBaseToTheCurrentScales) {
  QwtPlotter plot{QString()};
  plot.setAxisScale(QwtPlot::xBottom, 0, 10);
  plot.addCurve({0, 10}, {0, 1}, QStringLiteral("A"));
  const SNZoomer* first = plot.zoomer();
  plot.setAxisAutoScale(QwtPlot::xBottom, false);
  plot.setAxisScale(QwtPlot::xBottom, 2, 8);
  // The scales must be set before this call, since the new zoomer takes the current ones, 2 to 8,
  // as the range to which zooming out returns.
  plot.resetZoomer();
  EXPECT_NE(plot.zoomer(), first);
  EXPECT_EQ(plot.zoomer()->zoomBase().left(), 2.0);
  EXPECT_EQ(plot.zoomer()->zoomBase().right(), 8.0);
}

TEST(QwtPlotter, WritesOnePlotDataFilePerCurveNamedByChosenPathAndCurve) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  // The answer is not a complete file name: "run_" becomes run_A and run_B.
  prompter.answerFiles({folder.file(QStringLiteral("run_"))});
  auto plot = twoCurvePlot();
  plot->writePlotData();

  ASSERT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_EQ(prompter.fileRequests()[0].parent, plot.get());
  EXPECT_TRUE(prompter.fileRequests()[0].caption.isEmpty());
  EXPECT_EQ(readBytes(folder.file(QStringLiteral("run_A"))), expectedFile("run_A"));
  EXPECT_EQ(readBytes(folder.file(QStringLiteral("run_B"))), expectedFile("run_B"));
  // Nothing else may remain in the folder, such as a temporary file from the writing.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

// A plot data file the system refuses is named in a box with the system's
// reason; nothing cut off is left behind and an older file stays as it was.
TEST(QwtPlotter, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  struct Case {
    const char* name;
    const char* chosen;
    long long sizeLimit;  // 0: none
    int error;            // the reason the system gives
  };
  // The folder "gone" is not created, so opening a file in it fails. In the other case the files
  // can be started, but writing stops at 40 bytes, less than either needs.
  const Case cases[] = {
      {"missing folder", "gone/run_", 0, ENOENT},
      {"file-size limit", "run_", 40, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tes::test::WorkingFolder folder;
    const QString chosen = folder.file(QString::fromLatin1(c.chosen));
    // Stands where curve B would be written. It is filled just in the case with a size limit, as
    // the other case has no folder to hold it.
    QFile older(chosen + QStringLiteral("B"));
    if (c.sizeLimit > 0) {
      ASSERT_TRUE(older.open(QIODevice::WriteOnly));
      older.write("older");
      older.close();
    }
    tes::test::ScriptedPrompter prompter;
    prompter.answerFiles({chosen});
    auto plot = twoCurvePlot();
    {
      // The limit ends with this block, so that it covers the writing of the plot data and not the
      // checks that follow.
      std::unique_ptr<tes::test::FileSizeLimit> limit;
      if (c.sizeLimit > 0) limit = std::make_unique<tes::test::FileSizeLimit>(c.sizeLimit);
      plot->writePlotData();
    }
    ASSERT_EQ(prompter.messages().size(), 1);
    const tes::Prompter::Message& box = prompter.messages().first();
    EXPECT_EQ(box.title, QStringLiteral("Warning"));
    // One box names both curves, so a failure on A does not keep B from being tried. Giving both
    // texts to a single arg() call fills the places in one pass, so a percent sign in the path is
    // not taken for a place.
    EXPECT_EQ(box.text, QStringLiteral("The plot data could not be written:\n%1A: %2\n%1B: %2")
                            .arg(chosen, tes::test::systemMessage(c.error)));
    EXPECT_EQ(box.parent, plot.get());
    EXPECT_FALSE(QFile::exists(chosen + QStringLiteral("A")));
    if (c.sizeLimit > 0) {
      EXPECT_EQ(readBytes(chosen + QStringLiteral("B")), QByteArray("older"));
    }
  }
}

TEST(QwtPlotter, SimulationTimeAddsAFourthHeaderLine) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  prompter.answerFiles({folder.file(QStringLiteral("t_"))});
  auto plot = twoCurvePlot();
  // The time must be set before writing; the same curve without it gives the file run_A.
  plot->setSimulationTime(12.5);
  plot->writePlotData();
  EXPECT_EQ(readBytes(folder.file(QStringLiteral("t_A"))), expectedFile("timed_A"));
}

TEST(QwtPlotter, CurveWithoutSamplesAndDefaultTitlesGivesHeaderOnly) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  prompter.answerFiles({folder.file(QStringLiteral("e_"))});
  QwtPlotter plot{QString()};
  // A curve without samples still gets its file, holding the header and no data lines.
  plot.addCurve({}, {}, QStringLiteral("empty"));
  plot.writePlotData();
  EXPECT_EQ(readBytes(folder.file(QStringLiteral("e_empty"))), expectedFile("empty_curve"));
}

TEST(QwtPlotter, DuplicateCurveNameOverwritesTheEarlierFile) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  prompter.answerFiles({folder.file(QStringLiteral("run_"))});
  auto plot = twoCurvePlot();
  // The new curve has the name of the first and the samples of the second. The curves are written
  // in order, so run_A ends up with the bytes expected of run_B; the curve's name is not part of
  // the contents.
  plot->addCurve({0.25, 1234567}, {-3, 2.5e-7}, QStringLiteral("A"));
  plot->writePlotData();
  EXPECT_EQ(readBytes(folder.file(QStringLiteral("run_A"))), expectedFile("run_B"));
}

TEST(QwtPlotter, NothingIsAskedOrWrittenWithoutCurvesOrAfterCancel) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  QwtPlotter empty{QString()};
  empty.writePlotData();
  // Without curves the call returns before it asks for a path.
  EXPECT_TRUE(prompter.fileRequests().isEmpty());

  auto plot = twoCurvePlot();
  plot->writePlotData();  // the scripted dialog is cancelled (empty answer)
  EXPECT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST(QwtPlotter, CurveNamesCannotLeadOutOfTheChosenFolder) {
  struct Case {
    const char* chosen;
    const char* curve;
    const char* path;
  };
  // A slash becomes "_" and a double dot "__", so "../../etc/x" turns into six underscores, "etc",
  // one more and "x". A single dot stays, as in "P(A.B)".
  const Case cases[] = {
      {"/out/run_", "A", "/out/run_A"},
      {"/out/run_", "../../etc/x", "/out/run_" "______etc_x"},
      {"/out/run_", "a/b", "/out/run_a_b"},
      {"/out/", "..", "/out/__"},
      {"/out/", ".", "/out/."},
      {"/out/run_", "P(A.B)", "/out/run_P(A.B)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plotDataFilePath(QString::fromLatin1(c.chosen), QString::fromLatin1(c.curve)), QString::fromLatin1(c.path))
        << c.curve;

  // End to end: a curve named like a path writes inside the chosen folder.
  tes::test::WorkingFolder folder;
  // The folder has to exist beforehand, because writing does not create a missing one.
  QDir(folder.path()).mkdir(QStringLiteral("chosen"));
  tes::test::ScriptedPrompter prompter;
  prompter.answerFiles({folder.file(QStringLiteral("chosen/run_"))});
  QwtPlotter plot{QString()};
  plot.addCurve({1}, {2}, QStringLiteral("../escaped"));
  plot.writePlotData();
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("escaped"))));
  // "../escaped" becomes "___escaped", and with the "_" of the prefix that makes four underscores.
  EXPECT_EQ(QDir(folder.file(QStringLiteral("chosen"))).entryList(QDir::Files), QStringList{"run____escaped"});
}

TEST(QwtPlotter, LogLinearSwitchInstallsAFreshEngineOnlyWhenTheKindChanges) {
  QwtPlotter plot{QString()};
  const QwtScaleEngine* libraryDefault = plot.axisScaleEngine(QwtPlot::yLeft);
  plot.setLogScale(false);  // replaces the library's default engine with the plot's own
  const QwtScaleEngine* linear = plot.axisScaleEngine(QwtPlot::yLeft);
  EXPECT_NE(linear, libraryDefault);
  EXPECT_NE(dynamic_cast<const QwtLinearScaleEngine*>(linear), nullptr);
  plot.setLogScale(false);
  // The same address shows that a call which does not change the kind leaves the engine alone.
  EXPECT_EQ(plot.axisScaleEngine(QwtPlot::yLeft), linear);

  // Many switches: each one hands the axis a fresh engine, so none is freed twice.
  for (int i = 0; i < 40; ++i) {
    // Even rounds ask for the logarithmic scale and odd ones for the linear. The plot is linear
    // before the loop, so the first call of a round changes the kind and the second must keep the
    // engine.
    const bool log = i % 2 == 0;
    plot.setLogScale(log);
    const QwtScaleEngine* engine = plot.axisScaleEngine(QwtPlot::yLeft);
    EXPECT_EQ(dynamic_cast<const QwtLogScaleEngine*>(engine) != nullptr, log);
    plot.setLogScale(log);
    EXPECT_EQ(plot.axisScaleEngine(QwtPlot::yLeft), engine);
  }
}

TEST(QwtPlotter, AxisLimitsReachTheAxesOnlyThroughTheNextScaleSwitch) {
  QwtPlotter plot{QString()};
  plot.setAxisScale(QwtPlot::xBottom, 0, 1);
  plot.setAxisScale(QwtPlot::yLeft, 0, 1);
  plot.replot();
  // The order is x from, x to, y from, y to. The values are just stored: even the replot that
  // follows still shows the old range up to 1.
  plot.setAxisLimits(1, 100, 0.01, 1000);
  plot.replot();
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.0);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.0);
  // The switch installs the new engine and applies the stored limits. The lower y limit is above
  // zero, as a logarithmic axis requires.
  plot.setLogScale(true);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), 1.0);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 100.0);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.01);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1000.0);
}

TEST(QwtPlotter, ArrowKeysPanByAFifteenthOfTheWidgetSize) {
  QwtPlotter plot{QString()};
  plot.addCurve({0, 100}, {0, 100}, QStringLiteral("A"));
  plot.setAxisScale(QwtPlot::xBottom, 0, 100);
  plot.setAxisScale(QwtPlot::yLeft, 0, 100);
  // A fifteenth of the size in whole pixels: 300 / 15 gives 20 across, while 14 / 15 gives 0 up
  // and down.
  plot.resize(300, 14);
  plot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
  plot.replot();
  EXPECT_FALSE(plot.panner()->isEnabled());

  // The expected steps hold for exactly this size, and a window system may give a shown window
  // another one.
  ASSERT_EQ(plot.width(), 300);
  ASSERT_EQ(plot.height(), 14);
  // Each press moves the x range by 20 pixels' worth of the scale shown before it:
  // Left shows what lies to the left, Right what lies to the right.
  for (const auto& [key, pixels] : {std::pair{Qt::Key_Left, -20}, std::pair{Qt::Key_Right, 20}, std::pair{Qt::Key_Right, 20}}) {
    const QwtScaleMap xMap = plot.canvasMap(QwtPlot::xBottom);
    // The step is counted in pixels of the whole widget, but a pixel's worth comes from the
    // canvas, which is narrower by the axis. The map is read anew for every press.
    const double valuePerPixel = (xMap.s2() - xMap.s1()) / (xMap.p2() - xMap.p1());
    const double before = plot.axisScaleDiv(QwtPlot::xBottom).lowerBound();
    QTest::keyClick(&plot, key);
    EXPECT_NEAR(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), before + pixels * valuePerPixel, 1e-9);
  }

  // 14 / 15 truncates to 0: no vertical move.
  const double yLow = plot.axisScaleDiv(QwtPlot::yLeft).lowerBound();
  QTest::keyClick(&plot, Qt::Key_Up);
  QTest::keyClick(&plot, Qt::Key_Down);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), yLow);
}

TEST(QwtPlotter, SingleCurveReadsTheCallersArrays) {
  QwtPlotter plot{QString()};
  const double x[] = {1, 2, 3};
  double y[] = {4, 5, 6};
  plot.makeSingleCurve();
  // The curve keeps the addresses of both arrays, so they must stay alive and in place until
  // removeSingleCurve() is called.
  plot.setSingleCurveRawData(x, y, 3);
  ASSERT_NE(plot.singleCurve(), nullptr);
  EXPECT_EQ(plot.singleCurve()->pen().color(), QColor(Qt::darkGreen));
  y[1] = 50;  // the curve reads the array, it keeps no copy
  EXPECT_EQ(plot.singleCurve()->sample(1), QPointF(2, 50));
  plot.removeSingleCurve();
  EXPECT_EQ(plot.singleCurve(), nullptr);
  // The curve must be gone from the plot's own list too, not just from the accessor.
  EXPECT_TRUE(plot.itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
}

TEST(QwtPlotter, ScreenshotOfTwoCurves) {
  QwtPlotter plot(QStringLiteral("two curves"));
  plot.setAxisTitles(QStringLiteral("Time [s]"), QStringLiteral("Concentration [mol/ltr]"));
  QVector<double> x, a, b;
  for (int i = 0; i <= 50; ++i) {
    // Times from 0 to 10 in steps of 0.2. One curve falls from 1e-6 and the other rises towards
    // it, so they cross and both stay in view.
    x.append(i * 0.2);
    a.append(1e-6 * std::exp(-0.3 * i * 0.2));
    b.append(1e-6 * (1 - std::exp(-0.3 * i * 0.2)));
  }
  plot.addCurve(x, a, QStringLiteral("A"));
  plot.addCurve(x, b, QStringLiteral("C"));
  plot.resize(640, 420);
  plot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
  plot.replot();
  const QString path = tes::test::saveScreenshot(plot, QStringLiteral("plot_two_curves"));
  // The picture is read back from the saved file, so a failed or empty save is noticed as well.
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  // The first curve is black and the second red: both reach the canvas.
  bool red = false;
  // Looks for one pixel of exactly the pen's red and stops both loops at the first. Blended shades
  // at the edge of a line do not count.
  for (int py = 0; py < image.height() && !red; ++py)
    for (int px = 0; px < image.width() && !red; ++px) red = image.pixelColor(px, py) == QColor(Qt::red);
  EXPECT_TRUE(red);
  // The curve must also have its one entry in the legend.
  EXPECT_EQ(plot.legend()->legendWidgets(plot.itemToInfo(plot.curves()[1])).size(), 1);
}

}  // namespace
