#include "common/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tes {
namespace {
std::function<void(const QString&)>& reporter() {
  static std::function<void(const QString&)> instance;
  return instance;
}
}  // namespace

void setFatalReporter(std::function<void(const QString&)> newReporter) { reporter() = std::move(newReporter); }

void fatalExit(const QString& message, int exitCode) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
  if (reporter()) reporter()(message);
  std::exit(exitCode);
}

}  // namespace tes
