#include "common/fatal.h"

#include "common/memory_reserve.h"
#include "common/prompter.h"
#include "common/thread_start.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tes {
namespace {

FatalReporter& reporter() {
  static FatalReporter instance;
  return instance;
}

void showFatalBox(const QString& title, const QString& message) {
  Prompter::Message box;
  box.icon = Prompter::Icon::Critical;
  box.title = title;
  box.text = message;
  // Messages quote paths and names from files: never read as markup.
  box.plainText = true;
  Prompter::current().ask(box);
}

// A thread that could not be started: std::thread's error, or the text of
// a pool that reports pthread_create's failure itself.
bool isThreadStartFailure(const std::exception& failure) {
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
    return system->code() == std::errc::resource_unavailable_try_again;
  return std::string(failure.what()).find("pthread_create") != std::string::npos;
}

}  // namespace

void setFatalReporter(FatalReporter newReporter) { reporter() = std::move(newReporter); }

void fatalExit(const QString& message, int exitCode) { fatalExit(QString(), message, exitCode); }

void fatalExit(const QString& title, const QString& message, int exitCode) {
  // The program ends here: what was put aside lets the message be made when
  // memory is what ran out.
  releaseMemoryReserve();
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
  if (reporter()) reporter()(title, message);
  std::fflush(nullptr);
  // Static destructors and library finalizers are skipped: a library whose
  // threads wait for memory that will not come (the BLAS thread pool under a
  // data limit) would hold the exit for ever, and nothing of a program that
  // cannot go on needs tearing down. at_quick_exit handlers still run.
  std::quick_exit(exitCode);
}

QString uncaughtFailureText(const QString& program, const std::exception& failure) {
  QString text = program + QStringLiteral(" cannot go on: ") + QString::fromLocal8Bit(failure.what());
  if (isThreadStartFailure(failure)) text += QStringLiteral(" (") + threadStartNote() + QLatin1Char(')');
  return text + QLatin1Char('.');
}

QString uncaughtFailureText(const QString& program) {
  return program + QStringLiteral(" cannot go on: a failure of an unknown kind.");
}

int execOrFatalExit(const QString& program) {
  try {
    return QCoreApplication::exec();
  } catch (const std::exception& failure) {
    fatalExit(uncaughtFailureText(program, failure), 1);
  } catch (...) {
    // Thrown by a library as no std::exception: std::terminate would end
    // the program with a signal and no word.
    fatalExit(uncaughtFailureText(program), 1);
  }
}

void reportFatalExitsInBoxes(const QString& defaultTitle) {
  setFatalReporter([defaultTitle](const QString& title, const QString& message) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    const QString shownTitle = title.isEmpty() ? defaultTitle : title;
    // Widgets live in the application's thread only.
    if (QThread::currentThread() == application->thread()) {
      showFatalBox(shownTitle, message);
      return;
    }
    QMetaObject::invokeMethod(
        application, [&shownTitle, &message] { showFatalBox(shownTitle, message); }, Qt::BlockingQueuedConnection);
  });
}

}  // namespace tes
