#include "tesSimulator/gui/plots/help_launcher.h"

#include "common/testsupport/scripted_prompter.h"
#include "plot_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>
#include <signal.h>
#include <sstream>

namespace {

// The collection beside the test program, as beside Runwright.
QString stubArguments() {
  return QStringLiteral("start|-collectionFile|") + QCoreApplication::applicationDirPath() +
         QStringLiteral("/Help_Files/tesHelpCompressed.qhc|-enableRemoteControl");
}

using tes::test::StdoutCapture;

TEST(HelpLauncher, PageCommandIsSetSourceWithTheHelpAddressAndAZeroByte) {
  const QByteArray expected("SetSource qthelp://tes.namespace/doc/node16.html\0", 49);
  EXPECT_EQ(AssistantLauncher::pageCommand(QStringLiteral("node16.html")), expected);
  EXPECT_EQ(AssistantLauncher::pageCommand(QStringLiteral("node16.html")).back(), '\0');
}

TEST(HelpLauncher, TwoRequestsStartTheViewerOnceAndSendOneCommandEach) {
  tes::test::StubAssistant viewer;
  StdoutCapture out;
  showHelpPage(QStringLiteral("node41.html"));
  const qint64 firstPid = assistantLauncher().process()->processId();
  showHelpPage(QStringLiteral("node45.html"));
  EXPECT_EQ(assistantLauncher().process()->processId(), firstPid);
  viewer.finishViewer();

  EXPECT_EQ(viewer.starts(), QStringList{stubArguments()});
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node41.html")) +
                                   AssistantLauncher::pageCommand(QStringLiteral("node45.html")));
  EXPECT_EQ(out.text(), "showing\nshowing\n");
}

TEST(HelpLauncher, ViewerClosedByTheUserIsStartedAgain) {
  tes::test::StubAssistant viewer;
  StdoutCapture out;
  showHelpPage(QStringLiteral("node3.html"));
  viewer.finishViewer();  // the user closes the viewer
  showHelpPage(QStringLiteral("node4.html"));
  viewer.finishViewer();
  EXPECT_EQ(viewer.starts(), (QStringList{stubArguments(), stubArguments()}));
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node3.html")) +
                                   AssistantLauncher::pageCommand(QStringLiteral("node4.html")));
}

TEST(HelpLauncher, ProgramPathIsPassedWithoutAShell) {
  // A path that a shell would split or run as two commands.
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("help viewer; touch pwned"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + QStringLiteral("/assistant $(id)");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_ASSISTANT_STUB), program));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);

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
    AssistantLauncher launcher(QStringLiteral(TES_ASSISTANT_STUB));
    ASSERT_TRUE(launcher.launch());
    ASSERT_TRUE(launcher.launch());  // already running: no second start
    pid = launcher.process()->processId();
    ASSERT_GT(pid, 0);
  }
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
TEST(HelpCollection, IsFoundBesideTheProgramWhenItStartsInAnotherFolder) {
  QTemporaryDir elsewhere;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  tes::test::StubAssistant viewer;
  StdoutCapture out;
  showHelpPage(QStringLiteral("node12.html"));
  viewer.finishViewer();
  QDir::setCurrent(before);

  ASSERT_EQ(viewer.starts().size(), 1);
  const QStringList arguments = viewer.starts()[0].split(QLatin1Char('|'));
  ASSERT_EQ(arguments.size(), 4);
  const QFileInfo collection(arguments[2]);
  EXPECT_TRUE(collection.isAbsolute()) << arguments[2].toStdString();
  ASSERT_TRUE(collection.isFile()) << arguments[2].toStdString();

  // The engine may write to the collection, so it reads a copy.
  QTemporaryDir copy;
  for (const char* name : {"tesHelpCompressed.qhc", "tesHelp.qch"}) {
    const QString file = QString::fromLatin1(name);
    ASSERT_TRUE(QFile::copy(collection.dir().filePath(file), copy.filePath(file))) << name;
  }
  QHelpEngineCore engine(copy.filePath(QStringLiteral("tesHelpCompressed.qhc")));
  ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
  EXPECT_TRUE(engine.fileData(QUrl(QStringLiteral("qthelp://tes.namespace/doc/node12.html"))).contains("<h1>"));
}

// Every page that a window asks for is in the built collection, under the
// namespace and folder of the page addresses.
TEST(HelpCollection, HoldsEveryPageTheWindowsAskFor) {
  QStringList pages;
  const auto addRange = [&pages](int first, int last) {
    for (int n = first; n <= last; ++n) pages << QStringLiteral("node%1.html").arg(n);
  };
  addRange(3, 16);
  addRange(18, 32);
  addRange(34, 39);
  addRange(41, 46);
  addRange(48, 48);

  // The engine may write to the collection, so it reads a copy.
  QTemporaryDir dir;
  const QString source = QStringLiteral(TES_HELP_COLLECTION_DIR);
  for (const char* name : {"tesHelpCompressed.qhc", "tesHelp.qch"})
    ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir.filePath(QString::fromLatin1(name)))) << name;
  QHelpEngineCore engine(dir.filePath(QStringLiteral("tesHelpCompressed.qhc")));
  ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
  EXPECT_EQ(engine.registeredDocumentations(), QStringList{"tes.namespace"});
  for (const QString& page : pages) {
    const QUrl url(AssistantLauncher::pageCommand(page).mid(10).chopped(1));
    EXPECT_EQ(url.toString(), QStringLiteral("qthelp://tes.namespace/doc/") + page);
    EXPECT_TRUE(engine.fileData(url).contains("<h1>")) << page.toStdString();
  }
}

}  // namespace
