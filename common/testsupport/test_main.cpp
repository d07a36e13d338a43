// Entry point of every test program: a temporary folder of the process's own,
// a QApplication on the offscreen platform (so widget tests run headless),
// then GoogleTest.
#include "common/c_numbers.h"
#include "common/file_size_limit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

// Qt's platform plugins keep a few objects until the process ends, and VTK
// 9.1's surface extraction drops a one-byte helper per unstructured grid it
// draws; they are not ours, so LeakSanitizer is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt5Gui\nleak:libQt5Core\nleak:libQt5Widgets\nleak:libfontconfig\nleak:libdbus\n"
         "leak:vtkGeometryFilterHelper::CharacterizeUnstructuredGrid\n";
}

#if defined(__SANITIZE_ADDRESS__)
// Libraries stay loaded until the process ends. The GL driver that Qt's X11
// platform loads is unloaded when the application object goes, and the
// objects its globals still held would then be reported as leaked, with no
// name to tell them by; loaded, they are reachable, as they are in a user's
// program at exit.
extern "C" int dlclose(void*) { return 0; }
#endif

namespace {

// Every test process works in an empty temporary folder of its own, removed
// when it ends: whatever order ctest runs the tests in, and whatever earlier
// runs left in the machine's temporary folder, no test meets another's files.
// Programs a test starts inherit it through TMPDIR.
class PrivateTemporaryFolder {
 public:
  PrivateTemporaryFolder() : folder_(QDir::tempPath() + QStringLiteral("/tes-test-XXXXXX")) {
    if (folder_.isValid()) qputenv("TMPDIR", QFile::encodeName(folder_.path()));
  }
  PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
  PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;
  ~PrivateTemporaryFolder() {
    // A test may leave a folder it made unreadable or unwritable; make the
    // tree removable again first.
    if (folder_.isValid()) allowRemoval(folder_.path());
  }

  bool isValid() const { return folder_.isValid(); }
  QString errorString() const { return folder_.errorString(); }
  QString path() const { return folder_.path(); }

 private:
  static void allowRemoval(const QString& path) {
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(path, QFile::permissions(path) | owner);
    const QDir::Filters entries = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks;
    for (const QString& name : QDir(path).entryList(entries)) allowRemoval(path + QLatin1Char('/') + name);
  }

  QTemporaryDir folder_;
};

}  // namespace

int main(int argc, char** argv) {
  // As every program starts: the code under test meets a file-size limit as
  // it does in them. Programs started from a test get the signal's default
  // back (see the program tests), so each must make this call itself.
  tes::failWritesPastFileSizeLimit();
  PrivateTemporaryFolder temporaryFolder;
  if (!temporaryFolder.isValid()) {
    std::fprintf(stderr, "Cannot make the test's temporary folder in %s: %s\n", qPrintable(QDir::tempPath()),
                 qPrintable(temporaryFolder.errorString()));
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(__SANITIZE_ADDRESS__)
  // A program a test starts with a library of the tests' own preloaded
  // (one that refuses thread starts) loads it before the sanitizer's runtime,
  // so that its pthread_create comes before the runtime's: the runtime is
  // told not to insist on coming first.
  const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
  qputenv("ASAN_OPTIONS", sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
#endif
  // Qt wants a private runtime folder and warns without one.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString runtime = temporaryFolder.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  }
  // Death tests fork; "threadsafe" re-runs the test in a fresh process, which
  // is the safe style once Qt has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // As every program does right after its application object.
  tes::useCNumbers();
  return RUN_ALL_TESTS();
}
