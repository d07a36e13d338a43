// Makes the example models through Netwright's editor pages, off screen:
//   make_example_models <project>/examples
#include "modeler/tests/example_models.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
  // Nothing is shown: the pages are driven without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QString error;
  if (!tes::test::makeAbcModel(folder.filePath(QStringLiteral("abc_model.dbf")), &error) ||
      !tes::test::makeReceptorLigandModel(folder.filePath(QStringLiteral("receptor_ligand.dbf")), &error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
