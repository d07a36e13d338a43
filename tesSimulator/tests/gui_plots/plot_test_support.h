#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sstream>
#include <string>

class QWidget;

namespace tes::test {

// Makes a fresh temporary folder the working folder while it lives.
class WorkingFolder {
 public:
  WorkingFolder();
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QString previous_;
};

QByteArray readBytes(const QString& path);

// Collects what is written on std::cout while it lives.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  std::string text() const;

 private:
  std::ostringstream captured_;
  std::streambuf* previous_;
};

// Writes what the widget shows to <build>/.../screenshots/<name>.png for a
// person to look at; answers the path.
QString saveScreenshot(QWidget& widget, const QString& name);

// Points the process's help launcher at the stand-in viewer, which logs its
// starts and the bytes it receives. Ending the fixture closes the viewer's
// input, waits for it to finish and restores the real viewer.
class StubAssistant {
 public:
  explicit StubAssistant(const QString& program = QStringLiteral(TES_ASSISTANT_STUB));
  ~StubAssistant();
  StubAssistant(const StubAssistant&) = delete;
  StubAssistant& operator=(const StubAssistant&) = delete;

  // Closes the running viewer's input and waits until it has written everything.
  void finishViewer();
  // One entry per start: the arguments joined by '|'.
  QStringList starts() const;
  QByteArray received() const;

 private:
  QTemporaryDir dir_;
  QString log_;
};

}  // namespace tes::test
