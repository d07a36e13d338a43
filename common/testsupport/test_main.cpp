// Entry point of every test program: a QApplication on the offscreen platform
// (so widget tests run headless), then GoogleTest.
#include "common/file_size_limit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <unistd.h>

// Qt's platform plugins keep a few objects until the process ends, and VTK
// 9.1's surface extraction drops a one-byte helper per unstructured grid it
// draws; they are not ours, so LeakSanitizer is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt5Gui\nleak:libQt5Core\nleak:libQt5Widgets\nleak:libfontconfig\nleak:libdbus\n"
         "leak:vtkGeometryFilterHelper::CharacterizeUnstructuredGrid\n";
}

int main(int argc, char** argv) {
  // As every program starts: the code under test meets a file-size limit as
  // it does in them. Programs started from a test get the signal's default
  // back (see the program tests), so each must make this call itself.
  tes::failWritesPastFileSizeLimit();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt wants a private runtime folder and warns without one.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString runtime = QDir::tempPath() + QStringLiteral("/tes-test-runtime-") + QString::number(::getuid());
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  }
  // Death tests fork; "threadsafe" re-runs the test in a fresh process, which
  // is the safe style once Qt has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  QLocale::setDefault(QLocale::c());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
