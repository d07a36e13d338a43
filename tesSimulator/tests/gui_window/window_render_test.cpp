// Runwright drawn for real under Xvfb: the example run stepped by the run
// control writes its snapshots and tracking records, and a slice of the cell
// shows how A spreads. Without a display these tests are skipped. The
// screenshots are kept in the build folder for a look by eye.
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/point.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/slice/two_d_slice.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/gui_window/window_session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QSlider>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace Tessura {
namespace {

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

// Before the application exists: the view's OpenGL format, and the offscreen
// platform when there is no display to draw on.
const bool kPlatformChosen = [] {
  if (!hasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  return true;
}();

using test::DriverAllocationsIgnored;

QString shotPath(const QString& name) {
  QDir().mkpath(QStringLiteral(TES_SCREENSHOT_DIR));
  return QStringLiteral(TES_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

// Runs `seconds` GUI steps of one second through "Simulate For X Seconds".
void runFor(test::ScriptedSession& run, int seconds) {
  run.prompter.answerInts({seconds});
  run.session.window->controlWidget->simulateForButton->click();
  run.session.window->controlWidget->waitForThreadToFinish();
}

TEST(RunwrightOnScreen, ThreeStepsWriteFourRecordsAndOneSnapshotPerStep) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  DriverAllocationsIgnored ignored;
  QTemporaryDir images;
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  window.resize(1100, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  run.prompter.answerFiles({images.filePath(QStringLiteral("img.png"))});
  window.autoSavingAction->trigger();
  ASSERT_TRUE(window.autoImageSaving);
  runFor(run, 3);

  EXPECT_EQ(readTrackingArchive(window.trackingFile).records.size(), 4u);
  for (const char* name : {"img0000.png", "img0001.png", "img0002.png"}) {
    const QImage image(images.filePath(QString::fromLatin1(name)));
    ASSERT_FALSE(image.isNull()) << name;
    // Every image shows the cell, the first one too.
    EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2), image.pixelColor(2, 2)) << name;
  }
  EXPECT_FALSE(QFileInfo::exists(images.filePath(QStringLiteral("img0003.png"))));

  QStringList menus;
  for (QAction* action : window.menuBar()->actions()) menus << action->text();
  EXPECT_EQ(menus, (QStringList{"File", "Slice Views", "Image Saving", "Window", "Help"}));
  QTest::qWait(200);
  const QImage shot = window.grab().toImage();
  ASSERT_TRUE(shot.save(shotPath(QStringLiteral("runwright_window"))));
  // The cells are drawn: the view's centre is not the background.
  const QImage view = window.displayWidget->grabFramebuffer();
  view.save(shotPath(QStringLiteral("runwright_view")));
  EXPECT_NE(view.pixelColor(view.width() / 2, view.height() / 2), view.pixelColor(2, 2));
}

// The cells drawn at set-up are on screen as soon as the window is: a
// snapshot taken before the first step shows them, and a Shift+click on
// what the user sees picks the cell.
TEST(RunwrightOnScreen, TheCellsShowAsSoonAsTheWindowDoes) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  DriverAllocationsIgnored ignored;
  QTemporaryDir images;
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  window.resize(1100, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QString snapshot = images.filePath(QStringLiteral("start.png"));
  run.prompter.answerFiles({snapshot});
  window.snapshotAction->trigger();
  const QImage image(snapshot);
  ASSERT_FALSE(image.isNull()) << "no snapshot written";
  image.save(shotPath(QStringLiteral("runwright_view_after_setup")));
  const QPoint centre(image.width() / 2, image.height() / 2);
  EXPECT_NE(image.pixelColor(centre), image.pixelColor(2, 2)) << "the view is empty";
  const QImage frame = window.displayWidget->grabFramebuffer();
  EXPECT_NE(frame.pixelColor(frame.width() / 2, frame.height() / 2), frame.pixelColor(2, 2));

  ASSERT_FALSE(window.timeTraceWindow->tracesEnabled());
  const double ratio = window.displayWidget->devicePixelRatioF();
  QTest::mouseClick(window.displayWidget, Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(static_cast<int>(centre.x() / ratio), static_cast<int>(centre.y() / ratio)));
  EXPECT_EQ(window.selectedCell, 0);
  EXPECT_TRUE(window.timeTraceWindow->tracesEnabled());
}

// The slice selection window is shown from the start, behind the main window
// once the user works there: either slice menu choice brings it to the front.
// What lies on top is asked of the X server at a point both windows cover.
TEST(RunwrightOnScreen, TheSliceMenuBringsTheSliceWindowForward) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  DriverAllocationsIgnored ignored;
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  SliceWindow& slices = *window.getSliceWindow();
  window.setGeometry(300, 200, 600, 400);
  slices.setGeometry(300, 200, 600, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&slices));
  const QPoint bothCover(window.geometry().center());
  window.selectedCell = 0;
  for (QAction* action : {window.sliceGridAction, window.sliceAction}) {
    SCOPED_TRACE(action->text().toStdString());
    window.raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::topLevelAt(bothCover) == &window; }));
    action->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::topLevelAt(bothCover) == &slices; }));
  }
}

TEST(RunwrightOnScreen, ASliceThroughTheCellAfterTwoStepsShowsTheGradientOfA) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  DriverAllocationsIgnored ignored;
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  window.resize(1100, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  runFor(run, 2);
  ASSERT_EQ(window.stepCounter, 3);

  // The whole grid, cut in the XY plane through the cell's lower layer.
  window.sliceGridAction->trigger();
  SliceWindow& slices = *window.getSliceWindow();
  ASSERT_TRUE(slices.isEnabled());
  ASSERT_EQ(slices.allPoints.size(), 6u * 6u * 6u);
  slices.translationSlider->setValue(2 * 2 + 1);
  slices.viewModeBox->setCurrentText(QStringLiteral("Complexes"));
  const auto items = slices.speciesList->findItems(QStringLiteral("A"), Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  slices.speciesList->setCurrentItem(items.first());
  // A lives in the volume of the cell: its volume concentration.
  QTest::mouseClick(slices.volumeBox, Qt::LeftButton);
  QTest::mouseClick(slices.updateButton, Qt::LeftButton);
  QTest::mouseClick(slices.viewSliceButton, Qt::LeftButton);
  ASSERT_TRUE(slices.twoDSlice->isVisible());

  // Inside the cell A is at its concentration after two seconds, outside there is none.
  ASSERT_EQ(slices.slicePoints.size(), 36u);
  double inside = 0.0, outside = 0.0;
  int insideCount = 0;
  for (const Point* p : slices.slicePoints) {
    const bool inCell = std::find(slices.cellPoints.begin(), slices.cellPoints.end(), p) != slices.cellPoints.end() ||
                        (p->element != nullptr && p->element->isInRegionOfType("CellType1"));
    if (inCell) {
      inside = std::max(inside, p->rawValue);
      ++insideCount;
    } else {
      outside = std::max(outside, p->rawValue);
    }
  }
  EXPECT_EQ(insideCount, 4);
  EXPECT_GT(inside, 1e-7);
  EXPECT_LT(outside, 1e-3 * inside);

  QTest::qWait(200);
  ASSERT_TRUE(slices.twoDSlice->grab().save(shotPath(QStringLiteral("runwright_slice_two_d"))));
  ASSERT_TRUE(slices.grab().save(shotPath(QStringLiteral("runwright_slice_selection"))));

  // Fitted, all six columns and rows of the cut are inside the slice's frame.
  slices.twoDSlice->fitAction->trigger();
  const PixWidget& pix = *slices.getPixWidget();
  ASSERT_EQ(pix.points().size(), 36);
  QRect covered;
  for (const Point* p : pix.points())
    covered |= QRect(static_cast<int>(p->gridX - p->gridSizeX / 2.0), static_cast<int>(p->gridY - p->gridSizeY / 2.0),
                     p->gridSizeX, p->gridSizeY);
  EXPECT_TRUE(pix.rect().contains(covered)) << covered.width() << " x " << covered.height() << " in "
                                            << pix.width() << " x " << pix.height();
  // As large as whole pixels allow: each element takes the largest pixel
  // count for which six fit both ways (or one less where truncated).
  const int pixel = std::min(pix.width() / 6, pix.height() / 6);
  for (const Point* p : pix.points()) {
    EXPECT_GE(p->gridSizeX, pixel - 1);
    EXPECT_LE(p->gridSizeX, pixel);
  }
  QTest::qWait(200);
  ASSERT_TRUE(slices.twoDSlice->grab().save(shotPath(QStringLiteral("runwright_slice_fitted"))));
}

}  // namespace
}  // namespace Tessura
