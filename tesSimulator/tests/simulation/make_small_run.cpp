// Writes the files of the tests' small run into a folder:
//   make_small_run <project>/tesSimulator/tests/small_run
#include "tesSimulator/tests/simulation/driver_examples.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the database driver is a plugin
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  QString error;
  if (!Tessura::test::writeSmallRunFiles(QString::fromLocal8Bit(argv[1]), &error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
