#include "tesSimulator/gui/plots/help_launcher.h"

#include "common/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>

bool helpMode = false;

namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kFinishTimeoutMs = 3000;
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
  if (!process_) process_ = std::make_unique<QProcess>();
  if (process_->state() == QProcess::Running) return true;
  // An argument list, never a shell command line.
  process_->start(program_, arguments(), QIODevice::ReadWrite);
  if (!process_->waitForStarted(kStartTimeoutMs)) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Critical;
    message.title = QCoreApplication::translate("AssistantLauncher", "Warning");
    message.text = QCoreApplication::translate("AssistantLauncher", "Unable to launch Qt Assistant (%1)").arg(program_);
    message.buttons = tes::Prompter::Ok;
    tes::Prompter::current().ask(message);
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
