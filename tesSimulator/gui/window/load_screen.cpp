#include "tesSimulator/gui/window/load_screen.h"

#include "common/prompter.h"
#include "ui_load_screen.h"

namespace Tessura {

LoadScreen::LoadScreen() : QDialog(nullptr), ui(std::make_unique<Ui::LoadScreen>()) {
  ui->setupUi(this);
  // The form sets the dialog's title from its class name; the dialog has none of its own.
  setWindowTitle(QString());
  connect(ui->acceptButton, &QPushButton::pressed, this, &LoadScreen::accept);
  connect(ui->cancelButton, &QPushButton::pressed, this, &LoadScreen::reject);
  connect(ui->geometryButton, &QPushButton::pressed, this, &LoadScreen::selectXMLFile);
  connect(ui->modelButton, &QPushButton::pressed, this, &LoadScreen::selectDBFFile);
}

LoadScreen::~LoadScreen() = default;

QString LoadScreen::modelFileName() const { return ui->modelField->text(); }
QString LoadScreen::geometryFileName() const { return ui->geometryField->text(); }

void LoadScreen::accept() {
  if (modelChosen && geometryChosen) QDialog::accept();
}

void LoadScreen::reject() { QDialog::reject(); }

void LoadScreen::selectXMLFile() {
  tes::Prompter::FileRequest request;
  request.filter = tr("geo Files: (*.geo)");
  request.parent = this;
  const QString chosen = tes::Prompter::current().openFileName(request);
  geometryChosen = !chosen.isEmpty();
  ui->geometryField->setText(chosen);
}

void LoadScreen::selectDBFFile() {
  tes::Prompter::FileRequest request;
  request.filter = tr("dbf Files: (*.dbf)");
  request.parent = this;
  const QString chosen = tes::Prompter::current().openFileName(request);
  modelChosen = !chosen.isEmpty();
  ui->modelField->setText(chosen);
}

}  // namespace Tessura
