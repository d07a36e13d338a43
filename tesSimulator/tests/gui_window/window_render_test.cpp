// Runwright drawn for real under Xvfb: the example run stepped by the run
// control writes its snapshots and tracking records, and a slice of the cell
// shows how A spreads. Without a display these tests are skipped. The
// screenshots are kept in the build folder for a look by eye.
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/slice/point.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/slice/two_d_slice.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/gui_window/window_session.h"

#include <QAction>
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
    EXPECT_FALSE(image.isNull()) << name;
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
}

}  // namespace
}  // namespace Tessura
