// Writes the example geometries and descriptions into a folder:
//   make_example_runs <project>/examples
// (the models they name are made by make_example_models).
#include "tesSimulator/tests/simulation/driver_examples.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  QString error;
  if (!Tessura::test::writeExampleRunFiles(QString::fromLocal8Bit(argv[1]), &error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
