// Runwright's windows and dialogs open inside the screen's free area on the
// smallest screen the program is made for, 1280 x 800: the start-up dialogs,
// the simulation window with the slice selection and time-trace windows, the
// slice view window, the element report, and the dialogs of the slice view
// and the main window, each run through the program's own prompter.
// Registered a second time to run on such a screen under Xvfb.
#include "common/testsupport/screen_check.h"
#include "common/widgets/message_box_prompter.h"
#include "tesSimulator/gui/setup/initial_condition_widget.h"
#include "tesSimulator/gui/setup/potts_term_widget.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/slice/two_d_slice.h"
#include "tesSimulator/gui/window/load_screen.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/tests/gui_window/window_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace Tessura {
namespace {

using tes::test::outsideOfScreen;

// Notes every shown top-level window that is not inside its screen.
void noteShownWindows(QStringList& misplaced, const char* when) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) continue;
    const QString outside = outsideOfScreen(*top);
    if (!outside.isEmpty()) misplaced << QString::fromLatin1(when) + QStringLiteral(": ") + outside;
  }
}

struct DialogsSeen {
  QStringList misplaced;
  QStringList titles;

  // Runs the dialog as the program does, through the real prompter, notes
  // where it opened and closes it.
  int run(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      if (QTest::qWaitForWindowExposed(&dialog)) {
        const QString outside = outsideOfScreen(dialog);
        if (!outside.isEmpty()) misplaced << outside;
        titles << QString::fromLatin1(dialog.metaObject()->className());
      }
      dialog.reject();
    });
    tes::MessageBoxPrompter().runDialog(dialog);
    return QDialog::Rejected;
  }
};

TEST(RunwrightWindowsOnScreen, EveryWindowAndDialogOpensInsideTheScreen) {
  if (!tes::test::smallestScreenHere()) GTEST_SKIP() << "needs a screen of at least 1280 x 800";
  test::DriverAllocationsIgnored ignored;
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  DialogsSeen dialogs;
  QStringList misplaced;

  // The start-up dialogs, as the start-up makes them.
  {
    LoadScreen load;
    dialogs.run(load);
    InitialConditionWidget conditions(&run.session.description);
    conditions.setModel(run.session.model.get());
    conditions.setCompartment(&run.session.compartment);
    dialogs.run(conditions);
    PottsTermWidget potts(&run.session.description, nullptr);
    potts.setModel(run.session.model.get());
    dialogs.run(potts);
  }
  run.prompter.setDialogHandler([&](QDialog& dialog) { return dialogs.run(dialog); });

  // The simulation window as the program shows it, with the slice selection
  // and time-trace windows the start-up showed.
  TesWindow& window = *run.session.window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  noteShownWindows(misplaced, "start");

  // The slice view window over a cut through the cell, and the report of one element.
  window.sliceGridAction->trigger();
  SliceWindow& slices = *window.getSliceWindow();
  slices.viewModeBox->setCurrentText(QStringLiteral("Complexes"));
  const auto items = slices.speciesList->findItems(QStringLiteral("A"), Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  slices.speciesList->setCurrentItem(items.first());
  QTest::mouseClick(slices.volumeBox, Qt::LeftButton);
  QTest::mouseClick(slices.updateButton, Qt::LeftButton);
  QTest::mouseClick(slices.viewSliceButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(slices.twoDSlice));
  noteShownWindows(misplaced, "slice view");
  // All three profile buttons of the slice view are on the screen.
  const QRect area = slices.twoDSlice->screen()->availableGeometry();
  int profileButtons = 0;
  for (QAbstractButton* button : slices.twoDSlice->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || !button->text().contains(QStringLiteral("Profile"))) continue;
    ++profileButtons;
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(area.contains(onScreen)) << button->text().toStdString();
  }
  EXPECT_GE(profileButtons, 3);
  ASSERT_FALSE(slices.slicePoints.empty());
  slices.displayCubeInfo(slices.slicePoints.front());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(slices.cubeInfoWindow));
  noteShownWindows(misplaced, "element report");

  // Dialogs of the slice view and of the main window.
  slices.getPixWidget()->setGradient();
  QMetaObject::invokeMethod(&window, "setTimeStep");

  EXPECT_EQ(dialogs.titles.join(QStringLiteral(", ")).toStdString(),
            "Tessura::LoadScreen, Tessura::InitialConditionWidget, Tessura::PottsTermWidget, "
            "Tessura::GradientWizard, QInputDialog");
  EXPECT_EQ(dialogs.misplaced.join(QLatin1Char('\n')).toStdString(), "");
  EXPECT_EQ(misplaced.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
}  // namespace Tessura
