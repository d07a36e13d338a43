#include "stub_assistant.h"

#include "tesSimulator/gui/plots/help_launcher.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace tes::test {

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

StubAssistant::StubAssistant(const QString& program) : log_(dir_.filePath(QStringLiteral("viewer.log"))) {
  // Set before any start through this fixture, because a child process gets its environment when
  // it is started.
  qputenv("TES_ASSISTANT_STUB_LOG", QFile::encodeName(log_));
  assistantLauncher().setProgram(program);
}

StubAssistant::~StubAssistant() {
  // Must come first: the viewer is still using the log in the temporary folder, which goes away
  // with the members.
  finishViewer();
  assistantLauncher().setProgram(AssistantLauncher::defaultProgram());
  qunsetenv("TES_ASSISTANT_STUB_LOG");
}

void StubAssistant::finishViewer() {
  QProcess* process = assistantLauncher().process();
  if (!process || process->state() == QProcess::NotRunning) return;
  // The viewer sees the end of its input, which lets it finish by itself.
  process->closeWriteChannel();
  EXPECT_TRUE(process->waitForFinished(30000));
}

QStringList StubAssistant::starts() const {
  return QString::fromUtf8(readBytes(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray StubAssistant::received() const { return readBytes(log_ + QStringLiteral(".in")); }

QStringList StubAssistant::shownPages() {
  finishViewer();
  // The command for an empty page is the prefix and one closing byte; dropping that byte leaves
  // the prefix.
  const QByteArray prefix = AssistantLauncher::pageCommand(QString()).chopped(1);
  QStringList pages;
  for (const QByteArray& command : received().split('\0')) {
    // Splitting leaves an empty piece after the last command's closing zero byte.
    if (command.isEmpty()) continue;
    EXPECT_TRUE(command.startsWith(prefix)) << command.toStdString();
    pages << QString::fromLocal8Bit(command.mid(prefix.size()));
  }
  return pages;
}

}  // namespace tes::test
