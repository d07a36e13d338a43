#pragma once
// The loading dialog of Runwright's start-up: a model database file and a
// geometry file, each picked in a file dialog. "Accept" closes it only when
// both have been picked.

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

 public slots:
  void accept() override;
  void reject() override;
  void selectXMLFile();
  void selectDBFFile();

 private:
  std::unique_ptr<Ui::LoadScreen> ui;
  bool geometryChosen = false;
  bool modelChosen = false;
};

}  // namespace Tessura
