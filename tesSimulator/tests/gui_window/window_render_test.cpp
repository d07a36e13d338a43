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
#include "tesSimulator/tests/gui_window/window_session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

// Mesa keeps a few allocations of each context it makes.
struct DriverAllocationsIgnored {
  DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
};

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

TEST(RunwrightOnScreen, ASliceOfTheCellAfterTwoStepsShowsTheGradientOfA) {
  if (!hasDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
  DriverAllocationsIgnored ignored;
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  window.resize(1100, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  runFor(run, 2);

  // Shift + click on the cell in the middle of the view selects it.
  QTest::mouseClick(window.displayWidget, Qt::LeftButton, Qt::ShiftModifier, window.displayWidget->rect().center());
  ASSERT_EQ(window.selectedCell, 0);
  window.sliceAction->trigger();
  SliceWindow& slices = *window.getSliceWindow();
  ASSERT_TRUE(slices.isEnabled());
  slices.viewModeBox->setCurrentText(QStringLiteral("Complexes"));
  const auto items = slices.speciesList->findItems(QStringLiteral("A"), Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  slices.speciesList->setCurrentItem(items.first());
  // A lives in the volume: its volume concentration.
  QTest::mouseClick(slices.volumeBox, Qt::LeftButton);
  QTest::mouseClick(slices.updateButton, Qt::LeftButton);
  QTest::mouseClick(slices.viewSliceButton, Qt::LeftButton);
  ASSERT_TRUE(slices.twoDSlice->isVisible());

  // A was put into one labelled region of the cell and spreads from there.
  double low = 1e300, high = -1e300;
  for (const Point* p : slices.slicePoints) {
    low = std::min(low, p->rawValue);
    high = std::max(high, p->rawValue);
  }
  ASSERT_FALSE(slices.slicePoints.empty());
  EXPECT_GT(high, 0.0);
  EXPECT_GT(high, 1.5 * low) << "no gradient across the cut";

  QTest::qWait(200);
  ASSERT_TRUE(slices.twoDSlice->grab().save(shotPath(QStringLiteral("runwright_slice_two_d"))));
  ASSERT_TRUE(slices.grab().save(shotPath(QStringLiteral("runwright_slice_selection"))));
}

}  // namespace
}  // namespace Tessura
