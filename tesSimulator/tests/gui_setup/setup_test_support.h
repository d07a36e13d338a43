#pragma once
// Shared pieces of the set-up dialog tests: the example files, keyboard
// choice in a selector, screenshots and a locale switch.

#include "common/prompter.h"

#include "geometry/compartment.h"
#include "modeldb/model/tes_model.h"

#include <QLocale>
#include <QString>

#include <memory>

class QComboBox;
class QWidget;

namespace Tessura::test {

// The small run's model (A + B <-> C in the volume, R on the membrane); loading
// only reads the file.
class ExampleModel {
 public:
  ExampleModel();
  TesModel& model() { return model_; }

 private:
  TesModel model_;
};

std::unique_ptr<tes::Compartment> loadExampleGeometry(const QString& name);

// Chooses the item with the given text as a user does, with the keyboard,
// so that the selector reports it as activated. False when it has no such item.
bool chooseItem(QComboBox* selector, const QString& text);

// Writes the widget's picture to the screenshot folder; answers the path.
QString saveScreenshot(QWidget* widget, const QString& name);

// Makes a locale the default for the scope and restores the one before after.
class DefaultLocale {
 public:
  explicit DefaultLocale(QLocale::Language language, QLocale::Country country) {
    QLocale::setDefault(QLocale(language, country));
  }
  ~DefaultLocale() { QLocale::setDefault(previous_); }
  DefaultLocale(const DefaultLocale&) = delete;
  DefaultLocale& operator=(const DefaultLocale&) = delete;

 private:
  const QLocale previous_;
};

// A prompter for death tests: the box is written on the error output, where
// the test can read it after the process has ended.
class PrintingPrompter final : public tes::Prompter {
 public:
  PrintingPrompter() { Prompter::install(this); }
  ~PrintingPrompter() override { Prompter::install(nullptr); }
  int ask(const Message& message) override;
  QString openFileName(const FileRequest&) override { return {}; }
  QString saveFileName(const FileRequest&) override { return {}; }
  QString existingDirectory(const FileRequest&) override { return {}; }
};

}  // namespace Tessura::test
