#include "tesSimulator/gui/plots/help_launcher.h"

#include "common/process_threads.h"
#include "common/prompter.h"
#include "common/thread_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>

#include <system_error>

bool helpMode = false;

namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kFinishTimeoutMs = 3000;
// The threads the viewer starts before its window (its main thread, Qt's
// event reader and bus thread and two more), measured under a process
// limit: with fewer it aborts or waits for ever for its bus thread, never
// showing a window.
constexpr long kViewerThreads = 5;
// What Qt writes where one of its threads could not start: a viewer that
// wrote it may be the one waiting for ever for its bus thread.
constexpr char kQtThreadNotStarted[] = "QThread::start: Thread creation error";

bool roomForViewer() {
  const tes::ProcessLimit limit = tes::processLimit();
  return !limit.enforced || limit.room() - tes::ownThreadCount() >= kViewerThreads;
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
  if (viewerUsable()) return true;
  // A viewer that ended, never started or may never show its window leaves
  // nothing for the next try.
  endProcess();
  if (!roomForViewer()) {
    tes::tellThreadStartFailure(QCoreApplication::translate("AssistantLauncher", "Warning"),
                                QCoreApplication::translate("AssistantLauncher", "The help viewer"),
                                std::make_error_code(std::errc::resource_unavailable_try_again));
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

bool AssistantLauncher::viewerUsable() {
  if (!process_ || process_->state() != QProcess::Running) return false;
  // A viewer whose thread could not start is replaced: one that waits for
  // it would take every later request without ever showing a page.
  return !process_->readAllStandardError().contains(kQtThreadNotStarted);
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
