#include "common/widgets/message_box_prompter.h"

#include "common/widgets/screen_fit.h"
#include "common/widgets/typed_numbers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tes {
namespace {

QMessageBox::Icon toQtIcon(Prompter::Icon icon) {
  switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Critical: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

int MessageBoxPrompter::ask(const Message& message) {
  QMessageBox box(toQtIcon(message.icon), message.title, message.text,
                  QMessageBox::StandardButtons(message.buttons), message.parent);
  if (message.defaultButton != NoButton) box.setDefaultButton(QMessageBox::StandardButton(message.defaultButton));
  if (!message.informativeText.isEmpty()) box.setInformativeText(message.informativeText);
  if (!message.detailedText.isEmpty()) box.setDetailedText(message.detailedText);
  if (message.plainText) box.setTextFormat(Qt::PlainText);
  return box.exec();
}

int MessageBoxPrompter::runDialog(QDialog& dialog) {
  keepInsideScreen(&dialog);
  return dialog.exec();
}

// Laid out as Qt's input dialog, with the programs' whole-number box: Qt's
// own box drops a typed point and reads a comma as a group separator, so
// "1.5" or "1,5" seconds would run 15.
std::optional<int> MessageBoxPrompter::askInt(const IntRequest& request) {
  QDialog dialog(request.parent);
  dialog.setWindowTitle(request.title);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(request.label, &dialog));
  auto* box = new WholeNumberSpinBox(&dialog);
  box->setRange(request.minimum, request.maximum);
  box->setSingleStep(request.step);
  box->setValue(request.value);
  box->selectAll();
  layout->addWidget(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  // A refused text ("1,5") is not taken: OK waits for a number in the form
  // the hint shows, instead of running the value the box gives back.
  // The box's own signal comes with a new value only, not with every key.
  QObject::connect(box->findChild<QLineEdit*>(), &QLineEdit::textChanged, ok,
                   [box, ok] { ok->setEnabled(box->hasAcceptableInput()); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.adjustSize();  // its own size, before the screen check fixes one
  if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
  return box->value();
}

QString MessageBoxPrompter::openFileName(const FileRequest& request) {
  return QFileDialog::getOpenFileName(request.parent, request.caption, request.directory, request.filter);
}

QString MessageBoxPrompter::saveFileName(const FileRequest& request) {
  const QFileDialog::Options options =
      request.confirmOverwrite ? QFileDialog::Options() : QFileDialog::Options(QFileDialog::DontConfirmOverwrite);
  return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter, nullptr,
                                      options);
}

QString MessageBoxPrompter::existingDirectory(const FileRequest& request) {
  return QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory);
}

}  // namespace tes
