#pragma once

#include "stub_assistant.h"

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

}  // namespace tes::test
