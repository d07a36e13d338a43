#include "plot_test_support.h"

#include "tesSimulator/gui/plots/help_launcher.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace tes::test {

WorkingFolder::WorkingFolder() : previous_(QDir::currentPath()) {
  EXPECT_TRUE(dir_.isValid());
  QDir::setCurrent(dir_.path());
}

WorkingFolder::~WorkingFolder() { QDir::setCurrent(previous_); }

StdoutCapture::StdoutCapture() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}

StdoutCapture::~StdoutCapture() { std::cout.rdbuf(previous_); }

std::string StdoutCapture::text() const { return captured_.str(); }

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString saveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(TES_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
  return path;
}

StubAssistant::StubAssistant(const QString& program) : log_(dir_.filePath(QStringLiteral("viewer.log"))) {
  qputenv("TES_ASSISTANT_STUB_LOG", QFile::encodeName(log_));
  assistantLauncher().setProgram(program);
}

StubAssistant::~StubAssistant() {
  finishViewer();
  assistantLauncher().setProgram(AssistantLauncher::defaultProgram());
  qunsetenv("TES_ASSISTANT_STUB_LOG");
}

void StubAssistant::finishViewer() {
  QProcess* process = assistantLauncher().process();
  if (!process || process->state() == QProcess::NotRunning) return;
  process->closeWriteChannel();
  EXPECT_TRUE(process->waitForFinished(30000));
}

QStringList StubAssistant::starts() const {
  return QString::fromUtf8(readBytes(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray StubAssistant::received() const { return readBytes(log_ + QStringLiteral(".in")); }

}  // namespace tes::test
