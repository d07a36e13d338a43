/*
 * Gives the set-up dialog tests their input files and their hands on the screen. The two loaders
 * throw when a file cannot be read, so a test stops there instead of going on with an empty model
 * or geometry. The other helpers answer instead: false for a choice not made, an empty path for a
 * picture not written.
 */
#include "tesSimulator/tests/gui_setup/setup_test_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace Tessura::test {

namespace {
QString examplePath(const QString& name) { return QStringLiteral(TES_SMALL_RUN_DIR "/") + name; }
}  // namespace

ExampleModel::ExampleModel() {
  if (model_.loadFromFile(examplePath(QStringLiteral("abc_model.dbf"))) != 1)
    throw std::runtime_error("cannot load the example model");
}

std::unique_ptr<tes::Compartment> loadExampleGeometry(const QString& name) {
  auto compartment = std::make_unique<tes::Compartment>();
  if (!compartment->load(examplePath(name).toStdString())) throw std::runtime_error("cannot load a geometry");
  return compartment;
}

bool chooseItem(QComboBox* selector, const QString& text) {
  const int target = selector->findText(text);
  if (target < 0) return false;
  // Home goes to the first item, so the target can only lie below: a target of 2 takes two Down
  // presses.
  QTest::keyClick(selector, Qt::Key_Home);
  while (selector->currentIndex() < target) QTest::keyClick(selector, Qt::Key_Down);
  // Down skips disabled items and can land past the target.
  return selector->currentIndex() == target;
}

QString saveScreenshot(QWidget* widget, const QString& name) {
  // A shown window takes a new size through the platform's events.
  QCoreApplication::processEvents();
  QDir().mkpath(QStringLiteral(TES_SCREENSHOT_DIR));
  const QString path = QStringLiteral(TES_SCREENSHOT_DIR "/") + name;
  return widget->grab().save(path) ? path : QString();
}

int PrintingPrompter::ask(const Message& message) {
  std::fprintf(stderr, "box [%s] %s\n", message.title.toUtf8().constData(), message.text.toUtf8().constData());
  std::fflush(stderr);
  // A box without a default button is answered with Ok.
  return message.defaultButton != NoButton ? message.defaultButton : Ok;
}

}  // namespace Tessura::test
