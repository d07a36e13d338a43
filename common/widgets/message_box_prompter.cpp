#include "common/widgets/message_box_prompter.h"

#include "common/widgets/screen_fit.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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
  if (message.plainText) box.setTextFormat(Qt::PlainText);
  return box.exec();
}

int MessageBoxPrompter::runDialog(QDialog& dialog) {
  keepInsideScreen(&dialog);
  return dialog.exec();
}

std::optional<int> MessageBoxPrompter::askInt(const IntRequest& request) {
  bool ok = false;
  const int value = QInputDialog::getInt(request.parent, request.title, request.label, request.value, request.minimum,
                                         request.maximum, request.step, &ok);
  if (!ok) return std::nullopt;
  return value;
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
