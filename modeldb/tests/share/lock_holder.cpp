// Takes the model-file lock as an editor does and holds it until it is
// ended (the test ends it by a signal, as a crash or a kill ends an editor):
//
//   model_lock_holder <application name> <model file>
//
// It writes the result of TesShare::getLock on one line, then waits.
#include "modeldb/share/tes_share.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: model_lock_holder <application name> <model file>\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  // The lock list is named after the program: the test's own.
  QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
  std::printf("%d\n", TesShare::getLock(QString::fromLocal8Bit(argv[2])));
  std::fflush(stdout);
  for (;;) ::pause();
}
