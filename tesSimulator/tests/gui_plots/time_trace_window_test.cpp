/*
 * Checks a window that plots one cell's time traces out of an archive of tracking records, and the
 * growing series behind its curves. A typical test writes records through a TrackingFile, picks a
 * cell, selects names and reads back the curves, axes, titles or exported text. Nothing is drawn
 * until both a cell and a name are chosen. A change of names or quantity replaces the plot, so the
 * tests fetch currentPlot() again after one instead of keeping the old pointer. Concentrations are
 * on at the start, and tests that compare plain amounts switch them off first.
 */
#include "tesSimulator/gui/plots/time_trace_window.h"

#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/trace_series.h"
#include "tesSimulator/gui/plots/tracking_archive.h"

#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "modeldb/network/reaction_network.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "plot_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_curve.h>
#include <qwt_point_data.h>
#include <qwt_scale_div.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Filled by position, x before y, whereas adjustPlotAxis takes the y range first; swapping the two
// gives a wrong expectation without a compile error.
struct Bounds {
  double xLow, xHigh, yLow, yHigh;
};

Bounds axesOf(const QwtPlotter& plot) {
  return {plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), plot.axisScaleDiv(QwtPlot::xBottom).upperBound(),
          plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), plot.axisScaleDiv(QwtPlot::yLeft).upperBound()};
}

void expectBounds(const QwtPlotter& plot, const Bounds& expected, const char* what) {
  const Bounds got = axesOf(plot);
  EXPECT_NEAR(got.xLow, expected.xLow, 1e-12) << what;
  EXPECT_NEAR(got.xHigh, expected.xHigh, 1e-12) << what;
  EXPECT_NEAR(got.yLow, expected.yLow, 1e-12) << what;
  EXPECT_NEAR(got.yHigh, expected.yHigh, 1e-12) << what;
}

// A tracking file of one cell (index 0) with the given (time, amount of "A") records.
class Archive {
 public:
  // Each pair becomes one record. The factors differ so that a plotted value tells which entry it
  // came from: an amount of 4 gives 4, 8 and 12 for the complexes A, B and C, 40 for the molecule
  // A and 80 for the complexes containing it.
  explicit Archive(std::initializer_list<std::pair<double, double>> points, double volume = 1e-15) {
    for (const auto& [time, amount] : points) {
      Cell_tTrace trace;
      trace.setTime(time);
      trace.setVolume(volume);
      trace.setAmount("complex", "A", amount);
      trace.setAmount("complex", "B", 2 * amount);
      trace.setAmount("complex", "C", 3 * amount);
      trace.setAmount("molecules", "A", 10 * amount);
      trace.setAmount("complex_containing_molecule", "A", 20 * amount);
      EXPECT_TRUE(file.append({{0, trace}}));
    }
  }
  TrackingFile file;
};

// "A" is in both lists, so a name alone does not say which kind of entry is plotted.
const QStringList kComplexes{"A", "B", "C"};
const QStringList kMolecules{"A", "R"};

// Sets the state of every row, so names not asked for are deselected. The current row stays where
// it was, and names the list does not hold are passed over.
void selectNames(QListWidget& list, const QStringList& names) {
  for (int i = 0; i < list.count(); ++i) list.item(i)->setSelected(names.contains(list.item(i)->text()));
}

TEST(TimeTraceWindow, AxesFitTheTraces) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> ranges;  // y range, x range as passed to adjustPlotAxis
    Bounds expected;
  };
  // A range too narrow for its values is widened by a thousandth of the value: a single 5 becomes
  // 4.995 to 5.005, and y from 0.9995 to 1.0 becomes 0.999 to 1.001. In that case x is just as
  // narrow but is kept as given. With nothing but zeros there is no value to scale by, and fixed
  // ranges are expected, -1 to 1 for x and -0.1 to 0.1 for y.
  const Case cases[] = {
      {"all zero", {{0, 0}, {0, 0}}, {-1.0, 1.0, -0.1, 0.1}},
      {"one point", {{5, 5}, {2, 2}}, {1.998, 2.002, 4.995, 5.005}},
      {"narrow y", {{0.9995, 1.0}, {1.0, 1.0005}}, {1.0, 1.0005, 0.999, 1.001}},
      {"wide", {{-2, 3}, {0, 10}}, {0, 10, -2, 3}},
  };
  TimeTraceWindow window({}, kComplexes, {}, QString());
  for (const Case& c : cases) {
    window.adjustPlotAxis(c.ranges[0].first, c.ranges[0].second, c.ranges[1].first, c.ranges[1].second);
    expectBounds(*window.currentPlot(), c.expected, c.what);
    EXPECT_EQ(window.holder()->centralWidget(), window.currentPlot());
  }
}

TEST(TimeTraceWindow, RedrawReadsTheArchiveOfThePickedCell) {
  struct Case {
    const char* what;
    std::unique_ptr<Archive> archive;
    Bounds expected;
  };
  Case cases[] = {
      {"no archive", nullptr, {-1.0, 1.0, -0.1, 0.1}},
      {"one record", std::make_unique<Archive>(std::initializer_list<std::pair<double, double>>{{2.0, 5.0}}),
       {1.998, 2.002, 4.995, 5.005}},
  };
  // Taken by reference because a Case owns its archive and cannot be copied. The array outlives
  // each window, so the file is there as long as the window may read it.
  for (Case& c : cases) {
    // A path without a file counts as an archive without records: the curve of "A" is still made,
    // has no points, and the axes take the ranges for all zeros.
    TimeTraceWindow window({}, kComplexes, {}, c.archive ? c.archive->file.path() : QStringLiteral("/nonexistent/x"));
    window.concentrationsBox()->setChecked(false);  // amounts
    // The cell is picked before the row, since a row chosen without a cell draws nothing.
    window.selectCell(0);
    window.names()->setCurrentRow(0);  // "A"
    QwtPlotter* plot = window.currentPlot();
    ASSERT_EQ(plot->curves().size(), 1) << c.what;
    EXPECT_EQ(plot->curveName(plot->curves()[0]), QStringLiteral("A"));
    expectBounds(*plot, c.expected, c.what);
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Time [s]"));
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Amount [complexes]"));
  }
}

TEST(TimeTraceWindow, NothingIsDrawnWithoutACellOrASelection) {
  Archive archive({{0, 1}, {1, 2}});
  TimeTraceWindow window({}, kComplexes, {}, archive.file.path());
  // Keeping this pointer shows that nothing was redrawn, as drawing a new selection would put
  // another plot in its place.
  QwtPlotter* first = window.currentPlot();
  window.names()->setCurrentRow(1);  // no cell picked yet
  EXPECT_EQ(window.currentPlot(), first);
  window.names()->clearSelection();
  window.selectCell(0);  // a cell, but nothing selected
  EXPECT_EQ(window.currentPlot(), first);
}

TEST(TimeTraceWindow, YTitleFollowsKindAndQuantity) {
  // The lists are passed as molecules, complexes, patterns, here and in setSpeciesLists. A list
  // given in the wrong place would still compile.
  TimeTraceWindow window(kMolecules, kComplexes, {}, QString());
  EXPECT_EQ(window.yTitle(), QStringLiteral("Concentration [mol/ltr]"));
  window.kinds()->setCurrentText(QStringLiteral("Molecules"));
  EXPECT_EQ(window.yTitle(), QStringLiteral("Concentration [mol/ltr]"));

  window.concentrationsBox()->setChecked(false);
  EXPECT_EQ(window.yTitle(), QStringLiteral("Amount [molecules]"));
  struct Step {
    const char* selector;
    const char* kind;
    const char* title;
    QStringList names;
  };
  // The order matters: the third and fourth steps list the same molecule names but count different
  // things, so the title must follow the kind and not the list. Patterns are counted in complexes,
  // and their list is empty because none were passed in.
  const Step steps[] = {
      {"Complexes", "complex", "Amount [complexes]", kComplexes},
      {"Molecules", "molecules", "Amount [molecules]", kMolecules},
      {"Complexes With Molecule", "complex_containing_molecule", "Amount [complexes]", kMolecules},
      {"Molecules", "molecules", "Amount [molecules]", kMolecules},
      {"Patterns", "pattern", "Amount [complexes]", {}},
  };
  for (const Step& s : steps) {
    window.kinds()->setCurrentText(QString::fromLatin1(s.selector));
    EXPECT_EQ(window.currentKind(), QString::fromLatin1(s.kind)) << s.selector;
    EXPECT_EQ(window.yTitle(), QString::fromLatin1(s.title)) << s.selector;
    QStringList listed;
    for (int i = 0; i < window.names()->count(); ++i) listed << window.names()->item(i)->text();
    EXPECT_EQ(listed, s.names) << s.selector;
  }
  window.concentrationsBox()->setChecked(true);
  EXPECT_EQ(window.yTitle(), QStringLiteral("Concentration [mol/ltr]"));
}

TEST(TimeTraceWindow, KeepWindowUpdatedKeepsTheCurrentName) {
  Archive archive({{0, 1}, {1, 2}});
  TimeTraceWindow window({}, kComplexes, {}, archive.file.path());
  // The spies are connected before the box is touched, so the counts below take in every signal
  // from the first tick on.
  QSignalSpy keep(&window, &TimeTraceWindow::keepMeUpdated);
  QSignalSpy stop(&window, &TimeTraceWindow::stopUpdatingMe);
  window.selectCell(0);
  window.names()->setCurrentRow(1);  // "B"

  window.keepUpdated()->setChecked(true);
  ASSERT_EQ(keep.count(), 1);
  EXPECT_EQ(keep[0][0].value<QWidget*>(), &window);
  // B is found again by its text in the new list, and the plot goes on showing it although A is
  // gone and D is new.
  window.setSpeciesLists({}, {"C", "B", "D"}, {});
  ASSERT_NE(window.names()->currentItem(), nullptr);
  EXPECT_EQ(window.names()->currentItem()->text(), QStringLiteral("B"));
  EXPECT_EQ(window.currentPlot()->curveName(window.currentPlot()->curves()[0]), QStringLiteral("B"));

  window.setSpeciesLists({}, {"C", "b"}, {});  // names match exactly, case included
  EXPECT_EQ(window.names()->currentItem(), nullptr);

  // Unticks the box and tells the listener once. The second call finds the box already clear and
  // sends nothing, so the count stays at 1.
  window.releaseKeepUpdated();
  EXPECT_FALSE(window.keepUpdated()->isChecked());
  EXPECT_EQ(stop.count(), 1);
  window.releaseKeepUpdated();
  EXPECT_EQ(stop.count(), 1);

  // Without "Keep Window Updated" the new lists leave no current name.
  window.names()->setCurrentRow(0);
  // "C" is in the new list too, so it is the cleared box and not a missing name that loses the
  // current item.
  window.setSpeciesLists({}, {"C", "b"}, {});
  EXPECT_EQ(window.names()->currentItem(), nullptr);
}

// Several curves with "Keep Window Updated" ticked: at each step (a record
// appended, the refresh, the new name lists, as the main window does them)
// every curve goes on with the run, and the exported files hold them all.
TEST(TimeTraceWindow, KeepWindowUpdatedKeepsEveryCurveGoing) {
  Archive archive({{0, 1}, {1, 2}});
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  TimeTraceWindow window({}, kComplexes, {}, archive.file.path());
  window.setWindowTitle(QStringLiteral("Tessura: Time Trace Window. run.sdc"));
  window.concentrationsBox()->setChecked(false);
  window.selectCell(0);
  selectNames(*window.names(), {"A", "C"});
  window.graphAll()->click();
  ASSERT_EQ(window.currentPlot()->curves().size(), 2);
  window.keepUpdated()->setChecked(true);

  // Starts at 2 because the archive already holds times 0 and 1, and the amounts carry on the same
  // line: A is 3, 4 and 5 after 1 and 2.
  for (int step = 2; step < 5; ++step) {
    Cell_tTrace trace;
    trace.setTime(step);
    trace.setVolume(1e-15);
    trace.setAmount("complex", "A", step + 1.0);
    trace.setAmount("complex", "B", 2 * (step + 1.0));
    trace.setAmount("complex", "C", 3 * (step + 1.0));
    ASSERT_TRUE(archive.file.append({{0, trace}}));
    // Taken just before the refresh, so the difference counts the records this refresh alone has
    // read: one, however long the archive has become.
    const std::uint64_t parsed = window.trackingReader().recordsParsed();
    window.refreshCurrentItem();
    EXPECT_EQ(window.trackingReader().recordsParsed(), parsed + 1) << "only the new record is read";
    window.setSpeciesLists({}, kComplexes, {});
    QStringList selected;
    for (const QListWidgetItem* item : window.names()->selectedItems()) selected << item->text();
    // The order of selectedItems() is not promised, so the names are sorted before they are
    // compared.
    selected.sort();
    EXPECT_EQ(selected, QStringList({"A", "C"})) << "step " << step;
  }
  QwtPlotter* plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 2);
  EXPECT_EQ(plot->curveName(plot->curves()[0]), QStringLiteral("A"));
  EXPECT_EQ(plot->curveName(plot->curves()[1]), QStringLiteral("C"));
  // C holds three times A, and A is 5 at time 4, which gives 15. The y axis below runs from the
  // first A, 1, to this value.
  EXPECT_EQ(plot->curves()[1]->sample(4), QPointF(4, 15));
  expectBounds(*plot, {0, 4, 1, 15}, "both curves to the last step");

  prompter.answerFiles({folder.file(QStringLiteral("trace_"))});
  window.writePlotAction()->trigger();
  // The file name in the first line is what follows the fixed part of the window title, and the
  // second line holds the kind's internal name rather than the selector's text.
  const QByteArray header("#Simulation file = run.sdc\n#View Mode = complex\nTime [s]\tAmount [complexes]\n");
  EXPECT_EQ(tes::test::readBytes(folder.file(QStringLiteral("trace_A"))), header + "0\t1\n1\t2\n2\t3\n3\t4\n4\t5\n");
  EXPECT_EQ(tes::test::readBytes(folder.file(QStringLiteral("trace_C"))), header + "0\t3\n1\t6\n2\t9\n3\t12\n4\t15\n");
  // B has amounts in the archive but was not selected, and only the drawn curves are exported.
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("trace_B"))));

  // The file written anew from outside with as many records and more: the
  // curves hold the new values only.
  TrackingRecords replaced;
  // Six records take the place of five. Growth alone therefore does not show that the old ones
  // still hold: going on from the fifth would add just the last record and keep five stale points.
  for (int i = 0; i < 6; ++i) {
    Cell_tTrace trace;
    trace.setTime(10 + i);
    trace.setAmount("complex", "A", 100 + i);
    replaced.push_back({{0, trace}});
  }
  // Written past the TrackingFile object, which has no part in this change; the window can learn
  // of it only from the file itself.
  QFile rewritten(archive.file.path());
  ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
  rewritten.write(QByteArray::fromStdString(trackingArchiveText(replaced)));
  // Closing writes out what QFile still buffers; the refresh would otherwise read an incomplete
  // file.
  rewritten.close();
  window.refreshCurrentItem();
  plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 2);
  ASSERT_EQ(plot->curves()[0]->dataSize(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plot->curves()[0]->sample(i), QPointF(10 + i, 100 + i));
  // The new records have no entry for C. Its curve still gets a point for each of them, with the
  // value 0.
  EXPECT_EQ(plot->curves()[1]->sample(5), QPointF(15, 0));
}

// A curve's series over values that grow: its points and bounding rectangle
// are those of Qwt's own series over the same points, at every length.
TEST(TraceSeries, ShowsEveryValueAppendedAndBoundsThemAsQwtDoes) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 3>> points;  // time, amount, concentration
  };
  // In the last case amounts and concentrations have opposite signs at some points, so the bounds
  // of one cannot pass for those of the other. It also has two points at the same time, 3, and a
  // late jump to 1e6 that must widen the bounds again.
  const Case cases[] = {
      {"no points", {}},
      {"one point", {{{2.0, 5.0, 1e-9}}}},
      {"rising", {{{0, 1, 1e-9}}, {{1, 2, 2e-9}}, {{2, 4, 4e-9}}}},
      {"falling below zero and back",
       {{{0, 3, 0}}, {{0.5, -2, 1e-12}}, {{1.5, 7, -4e-9}}, {{3, 0, 2e-9}}, {{3, 1e6, 5e-7}}}},
  };
  for (const Case& c : cases) {
    // Both series look at this one store and are made while it is empty, so whatever they show
    // later must come from values appended after their making.
    auto values = std::make_shared<TraceValues>();
    const TraceSeries amounts(values, TraceSeries::Quantity::amount);
    const TraceSeries concentrations(values, TraceSeries::Quantity::concentration);
    QVector<double> x, amount, concentration;
    // The check comes before the append, so n points are compared for each n from 0 to the full
    // length. The extra last round checks the full length and leaves at the break.
    for (size_t n = 0; n <= c.points.size(); ++n) {
      const std::string what = std::string(c.what) + ", " + std::to_string(n) + " points";
      for (const auto& [series, ys] : {std::pair{&amounts, &amount}, std::pair{&concentrations, &concentration}}) {
        // Built afresh in each round from plain vectors, so its bounds come from all points and
        // not from a running minimum and maximum.
        const QwtPointArrayData truth(x, *ys);
        ASSERT_EQ(series->size(), truth.size()) << what;
        for (size_t i = 0; i < truth.size(); ++i) EXPECT_EQ(series->sample(i), truth.sample(i)) << what;
        EXPECT_EQ(series->boundingRect(), qwtBoundingRect(truth)) << what;
      }
      if (n == c.points.size()) break;
      const auto [time, a, m] = c.points[n];
      values->append(time, a, m);
      x << time;
      amount << a;
      concentration << m;
    }
  }
}

// A time trace kept updated keeps its plot and curves from one step to the
// next: each curve takes the step's new point from the values it shows, and
// the axes still fit every point. Other names or the other quantity make a
// new plot, of the values as the records hold them.
TEST(TimeTraceWindow, KeepWindowUpdatedKeepsThePlotAndItsCurvesWhileTheyShowTheSameNames) {
  Archive archive({{0, 1}, {1, 2}});
  TimeTraceWindow window({}, kComplexes, {}, archive.file.path());
  window.concentrationsBox()->setChecked(false);
  window.selectCell(0);
  selectNames(*window.names(), {"A", "C"});
  window.graphAll()->click();
  window.keepUpdated()->setChecked(true);
  QwtPlotter* plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 2);
  const QList<QwtPlotCurve*> curves = plot->curves();
  // Kept to tell a curve that has grown from one that was given a new series: the curve could stay
  // the same object while its data is exchanged.
  const std::vector<const QwtSeriesData<QPointF>*> series{curves[0]->data(), curves[1]->data()};

  // A falls to -1 and then peaks at 30 before it ends at 7, so both ends of the y axis must move
  // and must not shrink back when the last value lies between them.
  const std::vector<double> amounts{5, -1, 30, 7};  // of "A"; "C" holds three times as much
  for (size_t step = 0; step < amounts.size(); ++step) {
    const double time = 2.0 + double(step);
    Cell_tTrace trace;
    trace.setTime(time);
    trace.setVolume(1e-15);
    trace.setAmount("complex", "A", amounts[step]);
    trace.setAmount("complex", "C", 3 * amounts[step]);
    ASSERT_TRUE(archive.file.append({{0, trace}}));
    window.refreshCurrentItem();
    window.setSpeciesLists({}, kComplexes, {});
    // These two checks stop the test on failure, because the curves held from the start belong to
    // this plot and must not be used once it has been replaced.
    ASSERT_EQ(window.currentPlot(), plot) << "step " << step;
    ASSERT_EQ(plot->curves(), curves) << "step " << step;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(curves[i]->data(), series[size_t(i)]) << "step " << step;
      // Two records were there at the start and step + 1 have been added: step 0 gives 3 points,
      // and the newest has index 2.
      ASSERT_EQ(curves[i]->dataSize(), step + 3) << "step " << step;
      EXPECT_EQ(curves[i]->sample(int(step) + 2), QPointF(time, (i == 0 ? 1 : 3) * amounts[step])) << "step " << step;
    }
  }
  // A from -1 to 30, C from -3 to 90, times 0 to 5.
  expectBounds(*plot, {0, 5, -3, 90}, "every point of both curves");
  EXPECT_EQ(window.holder()->centralWidget(), plot);

  struct Change {
    const char* what;
    std::function<void()> act;
    QString curve;
    double lastValue;
  };
  // The last amount of A is 7 in a volume of 1e-15 cubic metres, which times 1000 is in litres;
  // dividing by that and by the Avogadro number gives mol per litre. B ends at 0 because the four
  // appended records hold only A and C.
  const Change changes[] = {
      {"concentrations", [&] { window.concentrationsBox()->setChecked(true); }, "A", 7 / (1e-15 * 1000 * kTrackingAvogadro)},
      {"another name", [&] { window.names()->setCurrentRow(1); }, "B", 0},
  };
  for (const Change& change : changes) {
    change.act();
    QwtPlotter* now = window.currentPlot();
    ASSERT_NE(now, plot) << change.what;
    ASSERT_FALSE(now->curves().isEmpty()) << change.what;
    QwtPlotCurve* first = now->curves()[0];
    EXPECT_EQ(now->curveName(first), change.curve) << change.what;
    // The new plot shows the whole history, the two first records and the four added later, and
    // not just what came after the change.
    ASSERT_EQ(first->dataSize(), 6u) << change.what;
    EXPECT_DOUBLE_EQ(first->sample(5).y(), change.lastValue) << change.what;
    // The next change is compared with the plot this one made, not with the first.
    plot = now;
  }
}

TEST(TimeTraceWindow, GraphAllDrawsEverySelectedNameInTheColourCycle) {
  Archive archive({{0, 1}, {1, 2}, {2, 4}});
  TimeTraceWindow window(kMolecules, kComplexes, {}, archive.file.path());
  window.concentrationsBox()->setChecked(false);
  window.selectCell(0);
  selectNames(*window.names(), kComplexes);
  QTest::mouseClick(window.graphAll(), Qt::LeftButton);
  QwtPlotter* plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 3);
  // The colours go by the order of the curves, which is that of the names in the list: A black, B
  // red, C yellow.
  const QList<QColor> colours{Qt::black, Qt::red, Qt::yellow};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plot->curves()[i]->pen().color(), colours[i]);
    EXPECT_EQ(plot->curves()[i]->dataSize(), 3u);
  }
  // "C" holds 3 times the amounts of "A": the y axis covers 1 to 12, x 0 to 2.
  expectBounds(*plot, {0, 2, 1, 12}, "three traces");

  // Complexes with a molecule list the molecules and plot their own entries.
  window.kinds()->setCurrentText(QStringLiteral("Complexes With Molecule"));
  // Row 0 is now the molecule "A", whose entry is 20 times the amount: 4 at time 2 gives 80.
  // Plotting the complex of the same name would give 4.
  window.names()->setCurrentRow(0);
  plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 1);
  EXPECT_EQ(plot->curves()[0]->sample(2), QPointF(2, 80));
}

TEST(TimeTraceWindow, ConcentrationOfACellWithoutVolumeIsZero) {
  // The second argument is the volume. Concentrations stay on, so each value would be divided by
  // zero if the window did not give 0 instead.
  Archive archive({{0, 1}, {1, 2}}, 0.0);
  TimeTraceWindow window({}, kComplexes, {}, archive.file.path());
  window.selectCell(0);
  window.names()->setCurrentRow(0);
  QwtPlotter* plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 1);
  for (size_t i = 0; i < plot->curves()[0]->dataSize(); ++i) EXPECT_EQ(plot->curves()[0]->sample(int(i)).y(), 0.0);
  // The times still set the x axis, 0 to 1. The y values are all zero and take the fixed range.
  expectBounds(*plot, {0, 1, -0.1, 0.1}, "zero volume");
}

TEST(TimeTraceWindow, DamagedArchiveGivesAMessageAndAnEmptyPlot) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tracking"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("22 serialization::archive 18 0 0 5 0 0 0 1 0 0 0 0 0 0 0 0 1 0 0 0 7 comp");
  file.close();
  // Stands ready before the window, so the warning raised while drawing is recorded here.
  tes::test::ScriptedPrompter prompter;
  TimeTraceWindow window({}, kComplexes, {}, path);
  window.selectCell(0);
  window.names()->setCurrentRow(0);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Warning"));
  EXPECT_TRUE(prompter.messages()[0].text.startsWith(QStringLiteral("The tracking data cannot be read: ")))
      << prompter.messages()[0].text.toStdString();
  // The failed read still leaves a plot with one curve for the selected name. The curve has no
  // points, and the axes take the same ranges as without an archive.
  ASSERT_EQ(window.currentPlot()->curves().size(), 1);
  EXPECT_EQ(window.currentPlot()->curves()[0]->dataSize(), 0u);
  expectBounds(*window.currentPlot(), {-1.0, 1.0, -0.1, 0.1}, "damaged");
}

TEST(TimeTraceWindow, WritePlotToFileNamesTheDescriptionAndKind) {
  Archive archive({{0, 1}, {1, 2}});
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  TimeTraceWindow window({}, kComplexes, {}, archive.file.path());
  QAction* write = window.menuBar()->actions()[0]->menu()->actions()[0];
  EXPECT_EQ(write->text(), QStringLiteral("Write Plot to File"));
  // No answer has been queued at this point, and the empty request list shows that the window did
  // not ask for a file at all.
  write->trigger();  // no curves yet: no dialog
  EXPECT_TRUE(prompter.fileRequests().isEmpty());

  window.concentrationsBox()->setChecked(false);
  window.selectCell(0);
  window.names()->setCurrentRow(0);
  struct Case {
    const char* title;
    const char* simulationFile;
  };
  // The second title ends right after its fixed part, which must give an empty file name in the
  // header and not the whole title.
  const Case cases[] = {{"Tessura: Time Trace Window. small_cell_abc.sdc", "small_cell_abc.sdc"},
                        {"Tessura: Time Trace Window. ", ""}};
  for (const Case& c : cases) {
    window.setWindowTitle(QString::fromLatin1(c.title));
    // One answer is queued for each trigger. Both cases export to the same name, so the second
    // also shows that an existing file is replaced.
    prompter.answerFiles({folder.file(QStringLiteral("trace_"))});
    write->trigger();
    EXPECT_EQ(tes::test::readBytes(folder.file(QStringLiteral("trace_A"))),
              QByteArray("#Simulation file = ") + c.simulationFile +
                  "\n#View Mode = complex\nTime [s]\tAmount [complexes]\n0\t1\n1\t2\n");
  }
}

TEST(TimeTraceWindow, HelpModeShowsThePageOfThePressedControl) {
  tes::test::StubAssistant viewer;
  tes::test::ScriptedPrompter prompter;
  TimeTraceWindow window({}, kComplexes, {}, QString());
  window.resize(700, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Listens to the button itself, to show afterwards that the press in help mode never reached it.
  QSignalSpy pressed(window.graphAll(), &QPushButton::pressed);
  tes::test::StdoutCapture quiet;

  struct Case {
    QWidget* control;
    const char* page;
  };
  // The list is addressed by its viewport, since that is the widget which gets the mouse events of
  // a Qt item view. The holder stands for the plot area.
  const Case cases[] = {{window.graphAll(), "node48.html"},
                        {window.keepUpdated(), "node46.html"},
                        {window.names()->viewport(), "node45.html"},
                        {window.holder(), "node41.html"},
                        {window.kinds(), "node42.html"},
                        {window.concentrationsBox(), "node43.html"}};
  // Collects the commands in the order of the presses. The viewer's input is compared with it as a
  // whole, so a missing, doubled or misplaced page shows up too.
  QByteArray expected;
  for (const Case& c : cases) {
    // Entered anew for each control, because a single press ends the mode and brings the normal
    // cursor back.
    HelpMode::enter();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    QTest::mousePress(c.control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(c.control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(helpMode) << c.page;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.page;
    expected += AssistantLauncher::pageCommand(QString::fromLatin1(c.page));
  }
  // File › "Write Plot to File", chosen in help mode, asks for no file.
  HelpMode::enter();
  QMenu* file = window.menuBar()->actions().first()->menu();
  // popup() returns at once, so the test can go on to click an entry; exec() would wait here for a
  // choice.
  file->popup(window.mapToGlobal(QPoint(0, 0)));
  // actionGeometry() is in the menu's own coordinates, the ones mouseClick expects for this
  // widget.
  QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->actionGeometry(window.writePlotAction()).center());
  expected += AssistantLauncher::pageCommand(QStringLiteral("node44.html"));
  EXPECT_TRUE(prompter.fileRequests().isEmpty());
  EXPECT_FALSE(file->isVisible());

  EXPECT_EQ(pressed.count(), 0);  // the press went to the help, not to the button
  EXPECT_FALSE(window.keepUpdated()->isChecked());
  EXPECT_TRUE(window.concentrationsBox()->isChecked());
  EXPECT_EQ(window.kinds()->currentIndex(), 0);
  // Ends the viewer first, so that everything sent has been logged before it is compared.
  viewer.finishViewer();
  EXPECT_EQ(viewer.received(), expected);
  EXPECT_EQ(quiet.text(), "");
}

// A real run: the example description, one record per GUI step written by the
// shared writer, amounts of A, B and C in the cell as the display quantities give them.
TEST(TimeTraceWindow, PlotsTheTracesOfARealRun) {
  using namespace Tessura;
  TesDescription description;
  ASSERT_TRUE(description.load(TES_SMALL_RUN_DIR "/small_cell_abc.sdc"));
  description.ThePottsParameters.doPottsUpdate = false;
  SimulationBuild build = SimulationDriver::build(&description);
  ASSERT_FALSE(build.failure.has_value()) << build.failure->message.toStdString();
  SimulationDriver& driver = *build.driver;
  ASSERT_EQ(driver.getGeometry()->getNumberOfCells(), 1);
  const std::vector<SpatialRegion*> cells{driver.getGeometry()->cellRegion(0)};

  TrackingFile tracking;
  // Appends the driver's present state as one record. It has to be called after each step, since
  // the driver keeps only the current values.
  const auto record = [&] {
    TrackingRecord entry;
    for (size_t i = 0; i < cells.size(); ++i) {
      Cell_tTrace trace;
      trace.setTime(driver.getSimulatedTime());
      trace.setVolume(cells[i]->getVolume());
      for (const char* name : {"A", "B", "C"}) {
        MoleculeComplex* complex = driver.getNetwork()->getComplex(name);
        // The result is in mol while the archive holds numbers of complexes, hence the factor
        // below; the window divides by it again for concentrations.
        const double mol = StandardCocentration::getRegionQuantity(cells[i], QString::fromLatin1(name), complex,
                                                                   SpeciesComplex);
        trace.setAmount("complex", name, mol * kTrackingAvogadro);
      }
      entry[int(i)] = trace;
    }
    // Inside a lambda a failed ASSERT leaves only the lambda. The test itself would go on, and the
    // missing record would then show in the number of points.
    ASSERT_TRUE(tracking.append(entry)) << tracking.error().toStdString();
  };
  // The state before the first step is recorded as well, so 12 steps give 13 records and each
  // curve 13 points.
  record();
  for (int step = 0; step < 12; ++step) {
    driver.runUntilUiEvent();
    record();
  }

  TimeTraceWindow window({}, kComplexes, {}, tracking.path());
  window.setWindowTitle(QStringLiteral("Tessura: Time Trace Window. small_cell_abc.sdc"));
  window.selectCell(0);
  selectNames(*window.names(), kComplexes);
  window.graphAll()->click();
  QwtPlotter* plot = window.currentPlot();
  ASSERT_EQ(plot->curves().size(), 3);
  for (QwtPlotCurve* curve : plot->curves()) EXPECT_EQ(curve->dataSize(), 13u);
  // A + B <-> C: A falls and C rises from the start; the x axis spans the run.
  const QwtPlotCurve* a = plot->curves()[0];
  const QwtPlotCurve* c = plot->curves()[2];
  EXPECT_LT(a->sample(12).y(), a->sample(0).y());
  EXPECT_GT(c->sample(12).y(), c->sample(0).y());
  // Concentrations of the cell: its amounts over its volume, in mol/l.
  const double litres = cells[0]->getVolume() * 1000.0;
  // Turns the first concentration back into an amount and compares it with the record, to within a
  // millionth. The volume is read after the run but belongs here to the first sample, so this
  // holds only while the cell keeps its volume.
  EXPECT_NEAR(a->sample(0).y() * litres * kTrackingAvogadro,
              tracking.records().front().at(0).getAmount("complex", "A"), 1e-6 * a->sample(0).y() * litres * kTrackingAvogadro);
  // The last record was made after the last step, so its time is still the driver's current one.
  EXPECT_DOUBLE_EQ(axesOf(*plot).xHigh, driver.getSimulatedTime());

  window.resize(900, 560);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  plot->replot();
  tes::test::saveScreenshot(window, QStringLiteral("time_trace_three_traces"));
}

}  // namespace
