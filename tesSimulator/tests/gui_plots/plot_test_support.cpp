/*
 * Changes the working folder or the buffer of std::cout for as long as an object lives, and saves
 * pictures of widgets. Both are shared by the whole process, so nested objects must end in the
 * reverse order of their making.
 */
#include "plot_test_support.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace tes::test {

WorkingFolder::WorkingFolder() : previous_(QDir::currentPath()) {
  EXPECT_TRUE(dir_.isValid());
  QDir::setCurrent(dir_.path());
}

// This body runs before dir_ is destroyed, so the process has left the temporary folder by the
// time it is removed.
WorkingFolder::~WorkingFolder() { QDir::setCurrent(previous_); }

StdoutCapture::StdoutCapture() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}

StdoutCapture::~StdoutCapture() { std::cout.rdbuf(previous_); }

std::string StdoutCapture::text() const { return captured_.str(); }

QString saveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(TES_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
  return path;
}

}  // namespace tes::test
