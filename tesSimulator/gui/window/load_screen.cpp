/*
 * Runs the loading dialog on two text fields and a flag for each that says whether its path counts
 * as chosen. Picking or typing sets the flag, then showWhatIsMissing turns flags and fields into
 * the hint and the button's state. The flag and field must be up to date before that call, which
 * reads both.
 */
#include "tesSimulator/gui/window/load_screen.h"

#include "common/prompter.h"
#include "ui_load_screen.h"

#include <QFileInfo>
#include <QStringList>

namespace Tessura {

namespace {

// What the user still has to give for one of the two files; empty when it is chosen.
QString missingFile(bool chosen, const QString& typed, const QString& kind, const QString& suffix) {
  // The flag decides first; the typed text only selects between asking for a file and reporting
  // that none is there.
  if (chosen) return QString();
  if (typed.isEmpty()) return QStringLiteral("Choose a %1 file (%2).").arg(kind, suffix);
  return QStringLiteral("There is no %1 file at %2.").arg(kind, typed);
}

}  // namespace

LoadScreen::LoadScreen() : QDialog(nullptr), ui(std::make_unique<Ui::LoadScreen>()) {
  ui->setupUi(this);
  // The form sets the dialog's title from its class name; the dialog has none of its own.
  setWindowTitle(QString());
  // Return in a field accepts once both files are given, as a click would;
  // while "Accept" is disabled it does nothing.
  ui->acceptButton->setDefault(true);
  connect(ui->acceptButton, &QPushButton::pressed, this, &LoadScreen::accept);
  connect(ui->cancelButton, &QPushButton::pressed, this, &LoadScreen::reject);
  connect(ui->geometryButton, &QPushButton::pressed, this, &LoadScreen::selectXMLFile);
  connect(ui->modelButton, &QPushButton::pressed, this, &LoadScreen::selectDBFFile);
  // textEdited follows the user's typing but not setText, so filling a field from a picked file
  // does not run the typed handlers.
  connect(ui->modelField, &QLineEdit::textEdited, this, &LoadScreen::modelTyped);
  connect(ui->geometryField, &QLineEdit::textEdited, this, &LoadScreen::geometryTyped);
  // Both flags start false, so this disables "Accept" and shows the first hint.
  showWhatIsMissing();
}

// Defined here, where Ui::LoadScreen is complete, as the unique_ptr needs to delete it.
LoadScreen::~LoadScreen() = default;

QString LoadScreen::modelFileName() const { return ui->modelField->text(); }
QString LoadScreen::geometryFileName() const { return ui->geometryField->text(); }

QString LoadScreen::missingText() const {
  if (!modelChosen && !geometryChosen && modelFileName().isEmpty() && geometryFileName().isEmpty())
    return QStringLiteral("Choose a model file (.dbf) and a geometry file (.geo).");
  QStringList missing{missingFile(modelChosen, modelFileName(), QStringLiteral("model"), QStringLiteral(".dbf")),
                      missingFile(geometryChosen, geometryFileName(), QStringLiteral("geometry"),
                                  QStringLiteral(".geo"))};
  // A chosen file leaves an empty entry, which would put a stray line break in the joined text.
  missing.removeAll(QString());
  return missing.join(QLatin1Char('\n'));
}

void LoadScreen::accept() {
  // The slot can be called without the button, so the flags are tested again; otherwise the dialog
  // stays open.
  if (modelChosen && geometryChosen) QDialog::accept();
}

void LoadScreen::reject() { QDialog::reject(); }

void LoadScreen::selectXMLFile() {
  tes::Prompter::FileRequest request;
  request.filter = tr("geo Files: (*.geo)");
  request.parent = this;
  const QString chosen = tes::Prompter::current().openFileName(request);
  // An empty answer counts as no choice and also empties the field, dropping an earlier path.
  geometryChosen = !chosen.isEmpty();
  ui->geometryField->setText(chosen);
  showWhatIsMissing();
}

void LoadScreen::selectDBFFile() {
  tes::Prompter::FileRequest request;
  request.filter = tr("dbf Files: (*.dbf)");
  request.parent = this;
  const QString chosen = tes::Prompter::current().openFileName(request);
  modelChosen = !chosen.isEmpty();
  ui->modelField->setText(chosen);
  showWhatIsMissing();
}

void LoadScreen::modelTyped(const QString& path) {
  // Tested at each edit, so the flag can flip as the path grows. A folder does not count, and the
  // suffix is not looked at.
  modelChosen = QFileInfo(path).isFile();
  showWhatIsMissing();
}

void LoadScreen::geometryTyped(const QString& path) {
  geometryChosen = QFileInfo(path).isFile();
  showWhatIsMissing();
}

void LoadScreen::showWhatIsMissing() {
  const QString missing = missingText();
  // The text is empty exactly when both flags are set, the same condition accept tests.
  ui->acceptButton->setEnabled(missing.isEmpty());
  ui->acceptButton->setToolTip(missing);
  ui->hintLabel->setText(missing);
  ui->hintLabel->setVisible(!missing.isEmpty());
}

}  // namespace Tessura
