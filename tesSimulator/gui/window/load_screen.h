#pragma once
// The loading dialog of Runwright's start-up: a model database file and a
// geometry file, each picked in a file dialog or typed. "Accept" is enabled
// only when both name a file; until then a line under the buttons (and the
// button's tooltip) says what is missing.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class LoadScreen;
}

namespace Tessura {

class LoadScreen : public QDialog {
  Q_OBJECT

 public:
  LoadScreen();
  ~LoadScreen() override;

  QString modelFileName() const;
  QString geometryFileName() const;
  bool isModelChosen() const { return modelChosen; }
  bool isGeometryChosen() const { return geometryChosen; }
  // What is still missing before "Accept" closes the dialog; empty when nothing.
  QString missingText() const;

 public slots:
  void accept() override;
  void reject() override;
  void selectXMLFile();
  void selectDBFFile();

 private:
  // A typed path counts as chosen when a file is there, as a picked one would be.
  void modelTyped(const QString& path);
  void geometryTyped(const QString& path);
  void showWhatIsMissing();

  std::unique_ptr<Ui::LoadScreen> ui;
  bool geometryChosen = false;
  bool modelChosen = false;
};

}  // namespace Tessura
