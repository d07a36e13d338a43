#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/screen_grab_window.h"

#include "common/testsupport/scripted_prompter.h"
#include "plot_test_support.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The screenshot's data is PNG whatever its name, and shows the widget.
void expectPngOf(const QString& path, const QWidget& widget) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), QByteArray("png")) << path.toStdString();
  const QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << path.toStdString();
  EXPECT_EQ(image.size(), widget.size() * widget.devicePixelRatioF());
}

QAction* menuBarAction(QMainWindow& window, const QString& text) {
  for (QAction* action : window.menuBar()->actions())
    if (action->text() == text) return action;
  return nullptr;
}

TEST(ScreenGrabWindow, FileNameHasAtLeastFourDigits) {
  struct Case {
    int counter;
    const char* name;
    const char* file;
  };
  const Case cases[] = {{0, "_x", "0000_x"},     {9, "_x", "0009_x"},       {10, "_x", "0010_x"},
                        {99, "", "0099"},        {999, ".png", "0999.png"}, {1000, "_x", "1000_x"},
                        {12345, "_x", "12345_x"}};
  for (const Case& c : cases)
    EXPECT_EQ(ScreenGrabWindow::screenShotFileName(c.counter, QString::fromLatin1(c.name)),
              QString::fromLatin1(c.file));
}

TEST(ScreenGrabWindow, ScreenShotsAreNumberedPngFilesInTheWorkingFolder) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  auto* label = new QLabel(QStringLiteral("grab me"));
  ScreenGrabWindow window(label, QStringLiteral("_x"));
  EXPECT_EQ(window.grabbedWidget(), label);
  window.resize(240, 160);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QAction* shot = menuBarAction(window, QStringLiteral("Take Screen Shot"));
  ASSERT_NE(shot, nullptr);
  for (int i = 0; i < 3; ++i) shot->trigger();
  EXPECT_EQ(window.screenShotCounter, 3);
  for (const char* name : {"0000_x", "0001_x", "0002_x"}) expectPngOf(folder.file(QString::fromLatin1(name)), *label);

  window.screenShotCounter = 42;
  window.setScreenShotName(QStringLiteral("_y.png"));
  shot->trigger();
  expectPngOf(folder.file(QStringLiteral("0042_y.png")), *label);
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(ScreenGrabWindow, MenuBarHoldsFileMenuThenScreenShotEntry) {
  ScreenGrabWindow window(0, 0);
  const QList<QAction*> actions = window.menuBar()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("File"));
  ASSERT_NE(actions[0]->menu(), nullptr);
  EXPECT_TRUE(actions[0]->menu()->actions().isEmpty());
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Take Screen Shot"));
  EXPECT_EQ(window.grabbedWidget(), nullptr);
  EXPECT_EQ(window.screenShotCounter, 0);

  window.addWritePlotAction();
  ASSERT_EQ(actions[0]->menu()->actions().size(), 1);
  EXPECT_EQ(actions[0]->menu()->actions()[0]->text(), QStringLiteral("Write Plot To File"));
}

TEST(ScreenGrabWindow, FailedWriteIsReportedAndTheCounterStillAdvances) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  struct Case {
    bool withWidget;
    const char* name;
    const char* file;
  };
  // No widget to grab; a folder that does not exist.
  const Case cases[] = {{false, "_x", "0000_x"}, {true, "/missing/_x", "0000/missing/_x"}};
  for (const Case& c : cases) {
    ScreenGrabWindow window(0, 0);
    if (c.withWidget) window.setCentralWidget(new QLabel(QStringLiteral("x")));
    window.setScreenShotName(QString::fromLatin1(c.name));
    window.screenShot();
    EXPECT_EQ(window.screenShotCounter, 1);
    ASSERT_FALSE(prompter.messages().isEmpty());
    const auto& message = prompter.messages().last();
    EXPECT_EQ(message.icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(message.title, QStringLiteral("Warning"));
    EXPECT_EQ(message.text, QStringLiteral("The screen shot could not be written to %1.").arg(QLatin1String(c.file)));
    EXPECT_FALSE(QFile::exists(folder.file(QString::fromLatin1(c.file))));
  }
  EXPECT_EQ(prompter.messages().size(), 2);
}

TEST(ScreenGrabWindow, WritePlotToFileExportsTheHostedPlot) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  prompter.answerFiles({folder.file(QStringLiteral("line_"))});
  ScreenGrabWindow window(0, 0);
  auto* plot = new QwtPlotter(QString());
  plot->addCurve({0, 1}, {2, 3}, QStringLiteral("profile"));
  window.setCentralWidget(plot);
  window.addWritePlotAction();
  window.menuBar()->actions()[0]->menu()->actions()[0]->trigger();
  EXPECT_EQ(tes::test::readBytes(folder.file(QStringLiteral("line_profile"))),
            QByteArray("#Simulation file = \n#View Mode = \nthe x axis\tthe y axis\n0\t2\n1\t3\n"));
}

}  // namespace
