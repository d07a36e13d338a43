#include "tesSimulator/gui/plots/help_launcher.h"

#include "common/process_threads.h"
#include "common/prompter.h"
#include "common/thread_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>

bool helpMode = false;

namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kFinishTimeoutMs = 3000;
// The viewer's threads at start (its main thread, Qt's event reader and bus
// thread, two of its help engine), measured under a process limit: with
// fewer it aborts or waits for ever for its bus thread, never showing a
// window, and a running viewer that never shows one took every later
// request.
constexpr long kViewerThreads = 5;

// Why the viewer cannot start where the user's process limit leaves it no
// room for its threads; empty where it may.
QString noRoomForViewer() {
  const tes::ProcessLimit limit = tes::processLimit();
  if (!limit.enforced) return QString();
  const long room = limit.room() - tes::ownThreadCount();
  if (room >= kViewerThreads) return QString();
  return QCoreApplication::translate("AssistantLauncher",
                                     "The help viewer could not start: it needs %1 threads, and %2.")
      .arg(kViewerThreads)
      .arg(tes::threadStartNote());
}

void tellViewerNotStarted(const QString& text) {
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Critical;
  message.title = QCoreApplication::translate("AssistantLauncher", "Warning");
  message.text = text;
  message.buttons = tes::Prompter::Ok;
  tes::Prompter::current().ask(message);
}
}  // namespace

QString AssistantLauncher::defaultProgram() {
  return QLibraryInfo::location(QLibraryInfo::BinariesPath) + QDir::separator() + QStringLiteral("assistant");
}

QString AssistantLauncher::collectionFile() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Help_Files/tesHelpCompressed.qhc");
}

QStringList AssistantLauncher::arguments() {
  return {QStringLiteral("-collectionFile"), collectionFile(), QStringLiteral("-enableRemoteControl")};
}

QByteArray AssistantLauncher::pageCommand(const QString& page) {
  QByteArray command("SetSource qthelp://tes.namespace/doc/");
  command.append(page.toLocal8Bit());
  command.append('\0');
  return command;
}

AssistantLauncher::AssistantLauncher(QString program) : program_(std::move(program)) {}

AssistantLauncher::~AssistantLauncher() { endProcess(); }

void AssistantLauncher::endProcess() {
  if (process_ && process_->state() == QProcess::Running) {
    process_->terminate();
    process_->waitForFinished(kFinishTimeoutMs);
  }
  process_.reset();
}

bool AssistantLauncher::launch() {
  if (process_ && process_->state() == QProcess::Running) return true;
  // A viewer that ended, or never started, leaves nothing for the next try.
  endProcess();
  if (const QString noRoom = noRoomForViewer(); !noRoom.isEmpty()) {
    tellViewerNotStarted(noRoom);
    return false;
  }
  process_ = std::make_unique<QProcess>();
  // An argument list, never a shell command line.
  process_->start(program_, arguments(), QIODevice::ReadWrite);
  if (!process_->waitForStarted(kStartTimeoutMs)) {
    endProcess();
    tellViewerNotStarted(
        QCoreApplication::translate("AssistantLauncher", "Unable to launch Qt Assistant (%1)").arg(program_));
    return false;
  }
  return true;
}

void AssistantLauncher::showPage(const QString& page) {
  process_->write(pageCommand(page));
}

AssistantLauncher& assistantLauncher() {
  static AssistantLauncher launcher;
  return launcher;
}

void showHelpPage(const QString& page) {
  AssistantLauncher& launcher = assistantLauncher();
  if (launcher.launch()) launcher.showPage(page);
}
