// The graph windows of the 2-D slice window: a profile drawn and accepted in
// the window, or a saved line or region series, opens a plot window whose
// curve holds the values worked out by hand from a small slice.
#include "tesSimulator/gui/slice/slice_graph_windows.h"

#include "common/testsupport/scripted_prompter.h"
#include "fake_slice.h"
#include "shot.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/screen_grab_window.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/two_d_slice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

namespace Tessura {
namespace {

using test::FakeSlice;

// Gives an empty list unless the plot holds exactly one curve, so a plot with no curve or a second
// one fails the comparison with the expected values.
QVector<QPointF> samplesOf(const QwtPlotter& plot) {
  QVector<QPointF> samples;
  if (plot.curves().size() != 1) return samples;
  const QwtPlotCurve* curve = plot.curves().first();
  for (size_t i = 0; i < curve->dataSize(); ++i) samples.append(curve->sample(static_cast<int>(i)));
  return samples;
}

// Joins two columns into points by the length of x, so y needs at least as many entries. QPointF
// compares with a small tolerance, which lets the tests check whole lists with plain equality.
QVector<QPointF> pairs(const QVector<double>& x, const QVector<double>& y) {
  QVector<QPointF> list;
  for (int i = 0; i < x.size(); ++i) list.append(QPointF(x[i], y[i]));
  return list;
}

// Reads the bounds from the scale division the plot really uses. The pair compares as exact
// doubles, so the tests build the expected bounds with the same multiplications, such as 0.8 * 10,
// and not with rounded constants.
std::pair<double, double> axisRange(const QwtPlotter& plot, int axis) {
  const QwtScaleDiv& div = plot.axisScaleDiv(axis);
  return {div.lowerBound(), div.upperBound()};
}

// Finds windows by their dynamic type and skips hidden ones. A plot embedded in another window is
// not a top-level widget, so asking for QwtPlotter finds only plots that are windows themselves.
template <class Window>
QList<Window*> visibleTopLevels() {
  QList<Window*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<Window*>(w); window && window->isVisible()) found.append(window);
  return found;
}

// Searches the whole tree of children, so entries inside menus are found as well as those on the
// bar. The text has to match exactly; the result is null when nothing does.
QAction* actionNamed(const QWidget& window, const QString& text) {
  for (QAction* a : window.findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

// A 5 x 3 slice, element (i, j) at (20 i, 20 j) holding i + 10 j molecules,
// shown as amounts in a 2-D slice window named after a run.
class SliceGraphWindowsTest : public ::testing::Test {
 protected:
  // Quantities and title are in place before the slice is shown. The values given here come back
  // in the tests: the species name A as the curve title, and 2.5 as the simulation time in the
  // written file.
  void SetUp() override {
    pix()->setQuantitySource(&slice.quantities);
    pix()->title = QStringLiteral("Cell 1 run.sdc");
    window.show();
    QApplication::processEvents();
    window.showSlice(slice.pointList(), slice.pointList(), {QStringLiteral("A")}, nullptr, 0, 0, 1, 3, 2.5);
    // Stands in for the user in the line width dialog. It captures the fixture, so lineWidth and
    // gaussian are read when the dialog opens, and a test may change them before each line it
    // draws.
    prompter.setDialogHandler([this](QDialog& dialog) {
      dialog.findChild<QComboBox*>(QStringLiteral("lineWidthBox"))->setCurrentText(QString::number(lineWidth));
      dialog.findChild<QComboBox*>(QStringLiteral("functionTypeBox"))
          ->setCurrentText(gaussian ? QStringLiteral("Gaussian Function") : QStringLiteral("Box Function"));
      dialog.findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
      return dialog.result();
    });
  }

  PixWidget* pix() const { return window.getPixWidget(); }
  VolumeElement* element(int i, int j) const { return slice.at(i, j, 5); }

  // Where the widget draws the centre of element (i, j).
  QPoint centre(int i, int j) const {
    // Matches by element pointer and takes the position from the widget's own points, so the tests
    // follow the real layout. With no match it records a failure and returns (0, 0), and the
    // calling test goes on.
    for (const Point* p : pix()->points())
      if (p->element == element(i, j)) return QPoint(p->gridX, p->gridY);
    ADD_FAILURE() << "element " << i << ", " << j << " is not drawn";
    return QPoint();
  }

  // Only a visible button counts, so a hidden one with the same text is passed over. Returns null
  // if there is none.
  QPushButton* button(const QString& text) const {
    for (QPushButton* b : window.findChildren<QPushButton*>())
      if (b->text() == text && b->isVisible()) return b;
    return nullptr;
  }

  // The assertion leaves only this helper, not the test that called it, and needs the void return
  // type.
  void trigger(const QString& text) {
    QAction* action = actionNamed(window, text);
    ASSERT_NE(action, nullptr) << text.toStdString();
    action->trigger();
  }

  // A drag through the centres of the given elements, button held throughout.
  void drag(const QList<QPoint>& cells) {
    // All positions are looked up before the press, so nothing the widget does during the drag can
    // shift the path. The list must not be empty, as its first and last entries place the press
    // and the release.
    QList<QPoint> through;
    for (const QPoint& c : cells) through.append(centre(c.x(), c.y()));
    QTest::mousePress(pix(), Qt::LeftButton, Qt::NoModifier, through.first());
    for (const QPoint& p : through) {
      // A move is caused by no button, hence NoButton, while the held left button goes in the
      // separate set of pressed buttons. sendEvent delivers at once, so the event can live on the
      // stack.
      QMouseEvent move(QEvent::MouseMove, p, pix()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(pix(), &move);
    }
    QTest::mouseRelease(pix(), Qt::LeftButton, Qt::NoModifier, through.last());
  }

  // Only the two end cells are visited. The dialog is answered by the handler from SetUp during
  // the call, so the graph can be checked as soon as this returns.
  void drawStraightLine(QPoint fromCell, QPoint toCell) {
    button(QStringLiteral("Draw New Straight Line Profile"))->click();
    drag({fromCell, toCell});
  }

  // The one profile window on screen and its plot.
  ScreenGrabWindow* profileWindow() const {
    // The count check does not stop the test, and value(0) gives null for an empty list, so
    // callers have to test the pointer.
    const QList<ScreenGrabWindow*> shown = visibleTopLevels<ScreenGrabWindow>();
    EXPECT_EQ(shown.size(), 1);
    return shown.value(0);
  }
  // Passes a null window on as a null plot, so one assertion on the plot also covers a missing
  // window.
  static QwtPlotter* plotIn(ScreenGrabWindow* w) { return w ? dynamic_cast<QwtPlotter*>(w->grabbedWidget()) : nullptr; }

  // Members are destroyed in reverse order, so the window goes first, while the prompter and the
  // slice it was given still exist.
  tes::test::ScriptedPrompter prompter;
  FakeSlice slice{5, 3};
  TwoDSlice window;
  int lineWidth = 3;
  bool gaussian = false;
};

// The baseline for the other tests, which expect exactly one graph window after a profile or a
// region graph.
TEST_F(SliceGraphWindowsTest, NoGraphWindowIsShownBeforeAProfile) {
  EXPECT_TRUE(visibleTopLevels<ScreenGrabWindow>().isEmpty());
  EXPECT_TRUE(visibleTopLevels<QwtPlotter>().isEmpty());
}

TEST_F(SliceGraphWindowsTest, AcceptedStraightLineOpensAGraphOfItsProfile) {
  struct Case {
    const char* name;
    QPoint from, to;
    int width;
    bool gaussian, logScale;
    QVector<double> x, y;
  };
  // Samples are listed from the far end of the line back to its start. In the first case column 0
  // comes first: (0 + 10 + 20) / 3 = 10 at distance 4 * 20 = 80. In the second, element (2, 0)
  // holds 2 and lies 40 from the start at row 2.
  const Case cases[] = {
      // Row 1 from column 4 to column 0: each value the mean of its column
      // (i + 0, i + 10, i + 20); distances from column 4, nearest the start.
      {"horizontal, box of three", {4, 1}, {0, 1}, 3, false, false, {80, 60, 40, 20, 0}, {10, 11, 12, 13, 14}},
      // Column 2 from row 2 down to row 0, width one: the elements' own values.
      {"vertical, width one", {2, 2}, {2, 0}, 1, true, true, {40, 20, 0}, {2, 12, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings must be stored before the line is drawn, because the dialog handler reads them
    // while the drawing call runs.
    lineWidth = c.width;
    gaussian = c.gaussian;
    pix()->logScale = c.logScale;
    drawStraightLine(c.from, c.to);
    // The record of dialogs grows over the cases, so only the latest entry belongs to this one.
    EXPECT_EQ(prompter.dialogs().last(), QStringLiteral("QDialog"));

    ScreenGrabWindow* shown = profileWindow();
    QwtPlotter* plot = plotIn(shown);
    // Stops the test before either pointer is used, since plotIn gives null for a missing window
    // too.
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Cell 1 run.sdc"));
    EXPECT_EQ(plot->windowTitle(), QStringLiteral("Cell 1 run.sdc"));
    EXPECT_EQ(samplesOf(*plot), pairs(c.x, c.y));
    EXPECT_EQ(plot->curves().first()->title().text(), QStringLiteral("A"));
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Distance along line [m]"));
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Amount [molecules per square micron]"));
    // The ranges widened by a fifth on either side.
    const auto [xMin, xMax] = std::minmax_element(c.x.begin(), c.x.end());
    const auto [yMin, yMax] = std::minmax_element(c.y.begin(), c.y.end());
    // For the first case x runs from 0 to 80 and the axis from 0 to 96: a lower bound of 0 stays
    // 0, because the widening multiplies.
    EXPECT_EQ(axisRange(*plot, QwtPlot::xBottom), std::make_pair(0.8 * *xMin, 1.2 * *xMax));
    // The value axis bounds are checked on the linear scale only; there 10 to 14 becomes 8 to
    // 16.8.
    if (!c.logScale) {
      EXPECT_EQ(axisRange(*plot, QwtPlot::yLeft), std::make_pair(0.8 * *yMin, 1.2 * *yMax));
    }
    // Checks both directions: a logarithmic engine when the scale is asked for, and none
    // otherwise.
    EXPECT_EQ(dynamic_cast<const QwtLogScaleEngine*>(plot->axisScaleEngine(QwtPlot::yLeft)) != nullptr, c.logScale);
  }
}

TEST_F(SliceGraphWindowsTest, FreehandProfileOpensAGraphAlongItsPath) {
  // A freehand path lists its samples in drawing order from distance 0, the reverse of a straight
  // line. Each of the three steps leads to a neighbour 20 away, so the last sample lies at 60.
  button(QStringLiteral("Draw New Line Profile"))->click();
  drag({{0, 0}, {1, 0}, {1, 1}, {2, 1}});
  QwtPlotter* plot = plotIn(profileWindow());
  ASSERT_NE(plot, nullptr);
  // Distances summed from element to element along the path, and each element's value.
  EXPECT_EQ(samplesOf(*plot), pairs({0, 20, 40, 60}, {0, 1, 11, 12}));
  EXPECT_TRUE(prompter.dialogs().isEmpty());  // no width asked for a path
}

TEST_F(SliceGraphWindowsTest, ProfileWindowWritesItsDataAndKeepsNumberingItsScreenshots) {
  // Screenshots go to the working folder.
  struct WorkingFolder {
    // The member initialisers run before this body, so previous already holds the old folder when
    // the current one changes.
    WorkingFolder() { QDir::setCurrent(dir.path()); }
    // Runs before the members are destroyed, so the temporary folder is no longer the current one
    // when it is removed. It also runs when an assertion ends the test early.
    ~WorkingFolder() { QDir::setCurrent(previous); }
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
  } folder;
  const QTemporaryDir& dir = folder.dir;
  drawStraightLine({4, 1}, {0, 1});
  // The QPointer turns null when the window is deleted, which the check after the second profile
  // relies on.
  QPointer<ScreenGrabWindow> first = profileWindow();
  ASSERT_TRUE(first);
  QStringList bar;
  for (QAction* a : first->menuBar()->actions()) bar << a->text();
  // The screenshot entry sits directly on the menu bar next to the File menu, and the order
  // counts.
  EXPECT_EQ(bar, (QStringList{QStringLiteral("File"), QStringLiteral("Take Screen Shot")}));

  // The answer is queued before the action asks for it. It is only a prefix: the species name is
  // appended, which makes the file profile_A.
  prompter.answerFiles({dir.filePath(QStringLiteral("profile_"))});
  actionNamed(*first, QStringLiteral("Write Plot To File"))->trigger();
  QFile data(dir.filePath(QStringLiteral("profile_A")));
  ASSERT_TRUE(data.open(QIODevice::ReadOnly));
  // The whole text is compared. The header names run.sdc without the "Cell 1 " of the title, and
  // the rows keep the curve's order, far end first, with a tab between the columns.
  EXPECT_EQ(QString::fromUtf8(data.readAll()),
            QStringLiteral("#Simulation file = run.sdc\n#View Mode = molecules\n#Simulation Time = 2.5\n"
                           "Distance along line [m]\tAmount [molecules per square micron]\n"
                           "80\t10\n60\t11\n40\t12\n20\t13\n0\t14\n"));

  const QString shotName = QStringLiteral("_**UNITS**_molecules_A_2DSlice_line_intersection");
  actionNamed(*first, QStringLiteral("Take Screen Shot"))->trigger();
  // The file name has no suffix, so the reader has to recognise the format from the content. A
  // missing file would give an empty format and fail here.
  EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("0000") + shotName)).format(), QByteArray("png"));

  // The next profile replaces the window; its screenshots number on.
  drawStraightLine({2, 2}, {2, 0});
  EXPECT_TRUE(first.isNull());
  ScreenGrabWindow* second = profileWindow();
  ASSERT_NE(second, nullptr);
  // The first shot of the new window is number 0001, so the count outlives the window that began
  // it.
  actionNamed(*second, QStringLiteral("Take Screen Shot"))->trigger();
  EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("0001") + shotName)).format(), QByteArray("png"));
  test::saveShot(*second, QStringLiteral("line_profile_graph"));
}

TEST_F(SliceGraphWindowsTest, RegionGraphsPlotTheSavedSeries) {
  // Each case saves two steps, at times 1 and 2, and values holds the region's sum at each.
  struct Case {
    const char* name;
    QString setAction, savingAction, showAction, windowTitle;
    QList<QPoint> path;
    QPoint changed;  // the one element whose value changes between the two steps
    double changedTo;
    QVector<double> values;
  };
  const Case cases[] = {
      // Elements (0, 0), (1, 0) and (2, 0): 0 + 1 + 2, then (2, 0) holds 7.
      {"line", QStringLiteral("Set New Line Region"), QStringLiteral("Line Region saving is ... Off"),
       QStringLiteral("Show Line Region Graph"), QStringLiteral("Line Graph; Cell 1 run.sdc"),
       {{0, 0}, {1, 0}, {2, 0}}, {2, 0}, 7, {3, 8}},
      // The whole slice's corners as outline: only the middle element (2, 1)
      // holds anything, 5 and then 6, and it lies well inside.
      {"area", QStringLiteral("Set New Area Region"), QStringLiteral("Area Region saving is ... Off"),
       QStringLiteral("Show Area Region Graph"), QStringLiteral("Region Graph; Cell 1 run.sdc"),
       {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {2, 1}, 6, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the whole slice but for one element, so the expected sum does not depend on whether
    // cells on the outline count. It also wipes the 7 that the line case left behind.
    if (c.setAction.contains(QStringLiteral("Area")))
      for (auto& e : slice.elements) slice.quantities.value[e.get()] = e.get() == element(2, 1) ? 5.0 : 0.0;
    // One Yes is queued per case, ahead of the confirmation; the count after the loop shows that
    // no other message came up.
    prompter.answerButtons({tes::Prompter::Yes});
    trigger(c.setAction);
    drag(c.path);
    // The label tells the present state, so triggering the entry that says Off turns saving on.
    // That has to come before the two saves.
    trigger(c.savingAction);
    pix()->saveLineAndRegionData(1.0);
    // Changed between the saves, so the two samples differ: 0 + 1 + 2 = 3 and then 0 + 1 + 7 = 8
    // for the line.
    slice.quantities.value[element(c.changed.x(), c.changed.y())] = c.changedTo;
    pix()->saveLineAndRegionData(2.0);
    trigger(c.showAction);

    // Here the plot is a window of its own, without a ScreenGrabWindow around it. Exactly one may
    // be visible, so the line graph must be gone when the area graph opens.
    const QList<QwtPlotter*> shown = visibleTopLevels<QwtPlotter>();
    ASSERT_EQ(shown.size(), 1);
    const QwtPlotter& plot = *shown.first();
    EXPECT_EQ(plot.windowTitle(), c.windowTitle);
    EXPECT_EQ(samplesOf(plot), pairs({1, 2}, c.values));
    EXPECT_EQ(plot.curves().first()->title().text(), QStringLiteral("A"));
    EXPECT_EQ(plot.axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Time [s]"));
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Mol"));
    // Times 1 and 2 widen to 0.8 * 1 and 1.2 * 2.
    EXPECT_EQ(axisRange(plot, QwtPlot::xBottom), std::make_pair(0.8, 2.4));
    EXPECT_EQ(axisRange(plot, QwtPlot::yLeft), std::make_pair(0.8 * c.values[0], 1.2 * c.values[1]));
  }
  EXPECT_EQ(prompter.messages().size(), 2);  // the two confirmations, nothing else
}

}  // namespace
}  // namespace Tessura
