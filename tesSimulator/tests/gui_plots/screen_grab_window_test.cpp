/*
 * Drives a screen-grab window through its menu bar and checks the files it leaves and the message
 * boxes it raises. Shots go to relative names, so a test that takes one first moves the process to
 * a folder of its own, by a WorkingFolder or, for a storage that refuses writes, by InFolder. A
 * scripted prompter set up before the window records the messages and answers the file dialogs.
 * The last test covers the other menu action, which exports the hosted plot as text.
 */
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/screen_grab_window.h"

#include "common/testsupport/scripted_prompter.h"
#include "plot_test_support.h"
#include "refused_storage.h"
#include "common/testsupport/system_message.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace {

// The screenshot's data is PNG whatever its name, and shows the widget.
void expectPngOf(const QString& path, const QWidget& widget) {
  QImageReader reader(path);
  // Leaves the suffix out of the decision, so "0000_x", which has none, and "0042_y.png" are both
  // judged by their bytes.
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), QByteArray("png")) << path.toStdString();
  const QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << path.toStdString();
  // The shot is in device pixels: a widget of 240 x 160 at a ratio of 2 gives an image of 480 x
  // 320.
  EXPECT_EQ(image.size(), widget.size() * widget.devicePixelRatioF());
}

// A label showing noise, which no PNG encoder makes much smaller: its shot
// takes far more than a few kilobytes.
QLabel* noiseLabel() {
  // 256 x 256 pixels with 24 random bits each come to about 196 kB, far above the 4096 bytes that
  // the smallest refusals allow.
  QImage noise(256, 256, QImage::Format_RGB32);
  // The fixed seed gives the same picture, and so the same file size, on every run.
  std::mt19937 random(7);
  // Format_RGB32 wants 0xff in the top byte, so only the lower 24 bits are left random.
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, static_cast<QRgb>(random()) | 0xff000000u);
  auto* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(noise));
  return label;
}

// Makes a folder the working folder while it lives.
class InFolder {
 public:
  // The old path is read in the initializer, before the body changes the folder; the other way
  // round the destructor would restore nothing.
  explicit InFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
  ~InFolder() { QDir::setCurrent(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  QString previous_;
};

// Looks at the top-level entries only, for exactly this text, and gives null when none has it.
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
  // Four digits are a minimum, not a limit: 9 is padded to "0009" while 12345 keeps its five. The
  // name is appended as it stands, and an empty one adds nothing, not even a suffix.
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
  // The counter names the next shot and then advances, so three shots from 0 take the numbers 0, 1
  // and 2 and leave it at 3.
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

  // The new action goes into the File menu and not into the bar, so the list of bar actions
  // fetched earlier still serves below.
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
    QString reason;
  };
  // No widget to grab; a folder that does not exist.
  const Case cases[] = {{false, "_x", "0000_x", QStringLiteral("there is no picture to write")},
                        {true, "/missing/_x", "0000/missing/_x", tes::test::systemMessage(ENOENT)}};
  // A fresh window for each case starts its counter at 0. The second name therefore becomes the
  // relative path "0000/missing/_x", whose folders do not exist, hence ENOENT.
  for (const Case& c : cases) {
    ScreenGrabWindow window(0, 0);
    if (c.withWidget) window.setCentralWidget(new QLabel(QStringLiteral("x")));
    window.setScreenShotName(QString::fromLatin1(c.name));
    window.screenShot();
    EXPECT_EQ(window.screenShotCounter, 1);
    // Stops the test here if no box came, because last() must not be called on an empty list.
    ASSERT_FALSE(prompter.messages().isEmpty());
    const auto& message = prompter.messages().last();
    EXPECT_EQ(message.icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(message.title, QStringLiteral("Warning"));
    EXPECT_EQ(message.text, QStringLiteral("The screen shot could not be written to %1: %2.")
                                .arg(QLatin1String(c.file), c.reason));
    EXPECT_FALSE(QFile::exists(folder.file(QString::fromLatin1(c.file))));
  }
  EXPECT_EQ(prompter.messages().size(), 2);
}

// A shot the storage refuses is not left behind, neither cut off nor under
// a partial name, and an older shot of that name stays as it was; the box
// names the file and the system's reason.
TEST(ScreenGrabWindow, AShotTheStorageRefusesIsNotLeftAndTheBoxSaysWhy) {
  QStringList skipped;
  for (const tes::test::StorageRefusal& refusal : tes::test::kStorageRefusals) {
    SCOPED_TRACE(refusal.what);
    tes::test::WorkingFolder scratch;
    tes::test::RefusedStorage storage(refusal, scratch.path());
    if (!storage.isActive()) {
      skipped << QString::fromLatin1(refusal.what) + QStringLiteral(": ") + storage.why();
      continue;
    }
    // Declared after the storage and so destroyed before it: the process has left the folder by
    // the time the storage is taken down.
    const InFolder here(storage.folder());
    tes::test::ScriptedPrompter prompter;
    ScreenGrabWindow window(noiseLabel(), QStringLiteral("_shot.png"));
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Where there is room for it, an older shot of the name the next one takes.
    const bool older = !refusal.filled && refusal.diskBytes == 0;
    if (older) {
      // The file closes at the end of this block, so "older" is written out before the refusal
      // begins.
      QFile file(storage.file(QStringLiteral("0000_shot.png")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("older");
    }

    // The refusal holds only while the shot is taken. Showing the window comes before it and
    // reading the folder after it, with the storage back to normal.
    ASSERT_TRUE(storage.refuse());
    menuBarAction(window, QStringLiteral("Take Screen Shot"))->trigger();
    storage.allow();

    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].text,
              QStringLiteral("The screen shot could not be written to 0000_shot.png: %1.").arg(storage.reason()));
    EXPECT_EQ(prompter.messages()[0].parent, &window);
    EXPECT_EQ(storage.files(), older ? QStringList{QStringLiteral("0000_shot.png")} : QStringList());
    if (older) {
      EXPECT_EQ(tes::test::readBytes(storage.file(QStringLiteral("0000_shot.png"))), QByteArray("older"));
    }
  }
  // Skipping returns from the test, so it waits until every case that can run has been checked.
  if (!skipped.isEmpty()) GTEST_SKIP() << "not tried: " << skipped.join(QStringLiteral("; ")).toStdString();
}

TEST(ScreenGrabWindow, WritePlotToFileExportsTheHostedPlot) {
  tes::test::WorkingFolder folder;
  tes::test::ScriptedPrompter prompter;
  // The answer serves as a prefix: the curve's name is added to it, and "line_" with "profile"
  // gives "line_profile".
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
