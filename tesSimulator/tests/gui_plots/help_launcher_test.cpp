#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/help_pages.h"

#include "common/testsupport/scripted_prompter.h"
#include "plot_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <signal.h>
#include <sstream>

namespace {

// The collection beside the test program, as beside Runwright.
QString stubArguments() {
  // One recorded start is a single string with its parts joined by '|': the word start, the
  // option, the collection's path and the remote-control option. Split at '|' it gives four parts
  // with the path at index 2, which the test of the collection path relies on.
  return QStringLiteral("start|-collectionFile|") + QCoreApplication::applicationDirPath() +
         QStringLiteral("/Help_Files/tesHelpCompressed.qhc|-enableRemoteControl");
}

using tes::test::StdoutCapture;

TEST(HelpLauncher, PageCommandIsSetSourceWithTheHelpAddressAndAZeroByte) {
  // The length is given because a QByteArray made from a plain C string would stop before the zero
  // byte. "SetSource " has 10 characters and the address 38, so 48 and the zero byte make 49.
  const QByteArray expected("SetSource qthelp://tes.namespace/doc/node16.html\0", 49);
  EXPECT_EQ(AssistantLauncher::pageCommand(QStringLiteral("node16.html")), expected);
  EXPECT_EQ(AssistantLauncher::pageCommand(QStringLiteral("node16.html")).back(), '\0');
}

TEST(HelpLauncher, TwoRequestsStartTheViewerOnceAndSendOneCommandEach) {
  tes::test::StubAssistant viewer;
  StdoutCapture out;
  showHelpPage(QStringLiteral("node41.html"));
  // The process id is the evidence that the second request reuses the viewer: a restart would give
  // the process another id.
  const qint64 firstPid = assistantLauncher().process()->processId();
  showHelpPage(QStringLiteral("node45.html"));
  EXPECT_EQ(assistantLauncher().process()->processId(), firstPid);
  viewer.finishViewer();

  EXPECT_EQ(viewer.starts(), QStringList{stubArguments()});
  // Both commands arrive on one input stream, so the expected bytes are the two commands joined in
  // the order of the requests.
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node41.html")) +
                                   AssistantLauncher::pageCommand(QStringLiteral("node45.html")));
  EXPECT_EQ(out.text(), "") << "nothing on standard output";
}

TEST(HelpLauncher, ViewerClosedByTheUserIsStartedAgain) {
  tes::test::StubAssistant viewer;
  StdoutCapture out;
  showHelpPage(QStringLiteral("node3.html"));
  viewer.finishViewer();  // the user closes the viewer
  showHelpPage(QStringLiteral("node4.html"));
  viewer.finishViewer();
  // Both starts have the same arguments, because the page is not among them: it reaches the viewer
  // as a command after the start.
  EXPECT_EQ(viewer.starts(), (QStringList{stubArguments(), stubArguments()}));
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node3.html")) +
                                   AssistantLauncher::pageCommand(QStringLiteral("node4.html")));
}

TEST(HelpLauncher, ProgramPathIsPassedWithoutAShell) {
  // A path that a shell would split or run as two commands.
  QTemporaryDir dir;
  // Handed to a shell, this path would break at the blank, run "touch pwned" after the semicolon
  // and expand "$(id)". Started directly, it is just a file name.
  const QString folder = dir.filePath(QStringLiteral("help viewer; touch pwned"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + QStringLiteral("/assistant $(id)");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_ASSISTANT_STUB), program));
  // The copy must be executable by its owner, or the start would fail for a reason that has
  // nothing to do with the odd path.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);

  // A shell's "touch pwned" would create the file in the working folder, so that folder is a fresh
  // one before the viewer starts, and the last check looks for the file there.
  tes::test::WorkingFolder working;
  tes::test::StubAssistant viewer(program);
  StdoutCapture out;
  showHelpPage(QStringLiteral("node48.html"));
  viewer.finishViewer();
  EXPECT_EQ(viewer.starts(), QStringList{stubArguments()});
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node48.html")));
  EXPECT_FALSE(QFile::exists(working.file(QStringLiteral("pwned"))));
}

TEST(HelpLauncher, ViewerThatCannotStartIsReportedAndTriedAgainNextTime) {
  tes::test::ScriptedPrompter prompter;
  const QString missing = QStringLiteral("/nonexistent/bin/assistant");
  tes::test::StubAssistant viewer(missing);
  StdoutCapture out;
  showHelpPage(QStringLiteral("node46.html"));
  showHelpPage(QStringLiteral("node46.html"));
  // Two requests give two boxes, so a failed start is neither remembered as running nor silenced
  // the second time. The size is asserted because a loop over an empty list would check nothing.
  ASSERT_EQ(prompter.messages().size(), 2);
  for (const auto& message : prompter.messages()) {
    EXPECT_EQ(message.icon, tes::Prompter::Icon::Critical);
    EXPECT_EQ(message.title, QStringLiteral("Warning"));
    EXPECT_EQ(message.text, QStringLiteral("Unable to launch Qt Assistant (/nonexistent/bin/assistant)"));
    EXPECT_EQ(message.buttons, int(tes::Prompter::Ok));
    EXPECT_EQ(message.parent, nullptr);
  }
  EXPECT_EQ(out.text(), "");
}

TEST(HelpLauncher, EndingTheLauncherEndsARunningViewer) {
  tes::test::StubAssistant viewer;
  qint64 pid = 0;
  {
    // A launcher of the test's own, not the shared assistantLauncher(), so that its destructor
    // runs at the end of this block and the process can be looked for afterwards.
    AssistantLauncher launcher(QStringLiteral(TES_ASSISTANT_STUB));
    ASSERT_TRUE(launcher.launch());
    ASSERT_TRUE(launcher.launch());  // already running: no second start
    pid = launcher.process()->processId();
    // The id must be positive for the check below to mean anything: kill() with 0 addresses the
    // caller's own process group and would succeed.
    ASSERT_GT(pid, 0);
  }
  // Signal 0 delivers nothing and just asks whether the process exists. An ended child that nobody
  // has waited for still counts as existing, so -1 shows that the launcher waited for it too.
  EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);  // gone and reaped
}

TEST(HelpLauncher, DefaultProgramIsTheViewerOfTheQtInstallation) {
  const QFileInfo program(AssistantLauncher::defaultProgram());
  EXPECT_EQ(program.fileName(), QStringLiteral("assistant"));
  EXPECT_TRUE(program.isExecutable()) << program.filePath().toStdString();
}

// Started from another folder (as "./dev run" starts Runwright in the
// checkout), the viewer is given the collection beside the program, and the
// pages are in it.
TEST(HelpCollectionPath, IsFoundBesideTheProgramWhenItStartsInAnotherFolder) {
  QTemporaryDir elsewhere;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  tes::test::StubAssistant viewer;
  StdoutCapture out;
  showHelpPage(QStringLiteral("node12.html"));
  viewer.finishViewer();
  // The folder is put back before the assertions, since a failing one returns at once and would
  // leave later tests in a temporary folder that has been deleted.
  QDir::setCurrent(before);

  ASSERT_EQ(viewer.starts().size(), 1);
  // Undoes the joining described at stubArguments(): index 2 is the path that follows
  // -collectionFile.
  const QStringList arguments = viewer.starts()[0].split(QLatin1Char('|'));
  ASSERT_EQ(arguments.size(), 4);
  const QFileInfo collection(arguments[2]);
  // A relative path would be looked up in whatever folder the program was started from, which is
  // what this test changes.
  EXPECT_TRUE(collection.isAbsolute()) << arguments[2].toStdString();
  ASSERT_TRUE(collection.isFile()) << arguments[2].toStdString();

  // The engine may write to the collection, so it reads a copy.
  QTemporaryDir copy;
  // The .qhc file refers to the .qch file, which holds the pages, so both must lie together in the
  // copy.
  for (const char* name : {"tesHelpCompressed.qhc", "tesHelp.qch"}) {
    const QString file = QString::fromLatin1(name);
    ASSERT_TRUE(QFile::copy(collection.dir().filePath(file), copy.filePath(file))) << name;
  }
  QHelpEngineCore engine(copy.filePath(QStringLiteral("tesHelpCompressed.qhc")));
  ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
  EXPECT_TRUE(engine.fileData(QUrl(QStringLiteral("qthelp://tes.namespace/doc/node12.html"))).contains("<h1>"));
}

// The built help collection, opened from a copy because the engine may write to it.
class HelpCollection : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use engine_ without
  // checking it for null.
  void SetUp() override {
    const QString source = QStringLiteral(TES_HELP_COLLECTION_DIR);
    for (const char* name : {"tesHelpCompressed.qhc", "tesHelp.qch"})
      ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir_.filePath(QString::fromLatin1(name)))) << name;
    engine_ = std::make_unique<QHelpEngineCore>(dir_.filePath(QStringLiteral("tesHelpCompressed.qhc")));
    ASSERT_TRUE(engine_->setupData()) << engine_->error().toStdString();
  }

  // The page as the viewer gets it: the address of the launcher's command.
  QString page(const QString& name) const {
    const QUrl url(QString::fromLocal8Bit(AssistantLauncher::pageCommand(name).mid(10).chopped(1)));
    return QString::fromUtf8(engine_->fileData(url));
  }

  // The raw bytes of a file in the collection, for images and for plain searches. Unlike page() it
  // builds the address itself and does not go through the launcher's command.
  QByteArray file(const QString& name) const {
    return engine_->fileData(QUrl(QStringLiteral("qthelp://tes.namespace/doc/") + name));
  }

  // Declared before engine_, so that it is destroyed after it: the engine lets go of its files
  // before their folder is removed.
  QTemporaryDir dir_;
  std::unique_ptr<QHelpEngineCore> engine_;
};

// The words a reader sees: the body without tags.
int wordCount(QString html) {
  // The head usually spans several lines, and without this option the dot would stop at a line
  // break and leave the title to be counted.
  html.remove(QRegularExpression(QStringLiteral("<head>.*</head>"), QRegularExpression::DotMatchesEverythingOption));
  // A tag becomes a blank, not nothing, so that "<td>one</td><td>two</td>" stays two words.
  html.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
  int words = 0;
  // A piece counts if it holds at least one letter or digit: "<p>Run 2 - stop</p>" gives 3, since
  // the lone dash is skipped.
  for (const QString& token : html.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    if (token.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]")))) ++words;
  return words;
}

// The values of one attribute in page order, repeats included. It matches text and does not parse
// HTML, so a value must stand in double quotes directly after the equals sign.
QStringList attributeValues(const QString& html, const QString& attribute) {
  QStringList values;
  const QRegularExpression pattern(attribute + QStringLiteral("=\"([^\"]*)\""));
  for (auto it = pattern.globalMatch(html); it.hasNext();) values << it.next().captured(1);
  return values;
}

// Pages that explain a whole window or topic; every other page a window opens
// is about one control and may be short.
const QStringList kChapterPages = {
    QStringLiteral("index.html"),  QStringLiteral("walkthrough.html"), QStringLiteral("node3.html"),   // run control
    QStringLiteral("node7.html"),                                                                      // integrator panel
    QStringLiteral("node10.html"), QStringLiteral("node12.html"),                                      // colours, 3-D view
    QStringLiteral("node13.html"), QStringLiteral("node15.html"),                                      // slices, image saving
    QStringLiteral("node34.html"), QStringLiteral("node35.html"),  QStringLiteral("node36.html"),      // slice image, scale, profiles
    QStringLiteral("node37.html"), QStringLiteral("node39.html"),                                      // threshold, slice images
    QStringLiteral("node41.html"), QStringLiteral("node44.html")};                                     // time traces, plot files
// Both bounds are checked with "greater than": a chapter of exactly 150 words fails, one of 151
// passes.
constexpr int kChapterWords = 150;
constexpr int kControlWords = 60;

TEST_F(HelpCollection, HoldsEveryPageTheWindowsOpenWithAHeadingAndEnoughToRead) {
  EXPECT_EQ(engine_->registeredDocumentations(), QStringList{"tes.namespace"});
  for (const QLatin1String& name : HelpPage::kOpenedByWindows) {
    const QString text = page(name);
    ASSERT_TRUE(text.contains(QStringLiteral("<h1>"))) << name.data();
    const int least = kChapterPages.contains(name) ? kChapterWords : kControlWords;
    EXPECT_GT(wordCount(text), least) << name.data();
  }
  // Measured again from the chapter list itself, so that a chapter page is held to the bound even
  // if it is not among those the windows open.
  for (const QString& name : kChapterPages) EXPECT_GT(wordCount(page(name)), kChapterWords) << name.toStdString();
}

// Following every link from the contents reaches every page of the
// collection; every link and every image a page names is in it.
TEST_F(HelpCollection, LinksAndImagesOfEveryPageAreInTheCollection) {
  QStringList pending{QStringLiteral("index.html")};
  // Pages may link back to one another. A name already in this set is skipped when it leaves the
  // queue, which is what makes the walk end.
  QSet<QString> reached;
  int images = 0;
  while (!pending.isEmpty()) {
    const QString name = pending.takeFirst();
    if (reached.contains(name)) continue;
    reached.insert(name);
    const QString text = page(name);
    ASSERT_FALSE(text.isEmpty()) << "linked page missing: " << name.toStdString();
    for (const QString& target : attributeValues(text, QStringLiteral("href"))) {
      // A colon marks an address with a scheme, such as one on the web; links within the
      // collection are plain file names.
      EXPECT_FALSE(target.contains(QLatin1Char(':'))) << name.toStdString() << " links outside: " << target.toStdString();
      // Cuts off the place within the page: "node3.html#start" is queued as "node3.html".
      pending << target.section(QLatin1Char('#'), 0, 0);
    }
    for (const QString& source : attributeValues(text, QStringLiteral("src"))) {
      // These are the first bytes of the PNG signature. An image that is not in the collection
      // comes back empty and fails here too.
      EXPECT_TRUE(file(source).startsWith("\x89PNG\r\n")) << name.toStdString() << " shows " << source.toStdString();
      ++images;
    }
  }
  for (const QLatin1String& name : HelpPage::kOpenedByWindows) EXPECT_TRUE(reached.contains(name)) << name.data();
  const QList<QUrl> pages = engine_->files(QStringLiteral("tes.namespace"), QString(), QStringLiteral("html"));
  // Keeps the loop below from passing over an empty or nearly empty list of pages.
  EXPECT_GT(pages.size(), int(HelpPage::kOpenedByWindows.size()));
  for (const QUrl& url : pages)
    EXPECT_TRUE(reached.contains(url.fileName())) << "not reached from the contents: " << url.toString().toStdString();
  // Without this, a pattern that finds no image at all would let the image check pass unseen.
  EXPECT_GT(images, 0);
}

// The page on the cell-shape weights is in the collection, in the contents
// and under its keywords, and says what each redistribution mode of the
// set-up dialog does.
TEST_F(HelpCollection, HoldsThePageOnCellShapes) {
  // This local address hides the fixture's page() for the rest of the test.
  const QUrl page(QStringLiteral("qthelp://tes.namespace/doc/cell_shapes.html"));
  const QByteArray text = engine_->fileData(page);
  EXPECT_TRUE(text.contains("<h1>Cell shapes</h1>"));
  for (const char* mode : {"Changing Membranes", "Next Neighbors", "Reconstitute", "Reconst. keep Nb."})
    EXPECT_TRUE(text.contains(QByteArray("<li>\"") + mode + "\"")) << mode;
  EXPECT_TRUE(text.contains("do not keep the amounts on the membrane"));
  EXPECT_TRUE(file(QStringLiteral("index.html")).contains("cell_shapes.html"));
  for (const char* keyword : {"Cell shapes", "Potts", "Membrane molecule redistribution mode"}) {
    const QList<QHelpLink> links = engine_->documentsForKeyword(QString::fromLatin1(keyword));
    // Exactly one target: with several, the first could be the right page while the reader still
    // had to choose.
    ASSERT_EQ(links.size(), 1) << keyword;
    EXPECT_EQ(links.first().url, page) << keyword;
  }
}

}  // namespace
