/*
 * Records each prompt, then answers it from the queue or handler for its kind.
 */
#include "common/testsupport/scripted_prompter.h"

#include <QDialog>

namespace tes::test {

int ScriptedPrompter::ask(const Message& message) {
  messages_ << message;
  if (messageObserver_) messageObserver_(message);
  // Checked after the observer ran, which may still queue this answer.
  if (!buttonAnswers_.isEmpty()) return buttonAnswers_.dequeue();
  return message.defaultButton != NoButton ? message.defaultButton : Ok;
}

QString ScriptedPrompter::nextFile(const FileRequest& request) {
  fileRequests_ << request;
  if (fileRequestObserver_) fileRequestObserver_(request);
  // Open, save and directory requests share this queue, so answers must be queued in call order.
  return fileAnswers_.isEmpty() ? QString() : fileAnswers_.dequeue();
}

int ScriptedPrompter::runDialog(QDialog& dialog) {
  // A dialog class without Q_OBJECT is recorded under its nearest base's name.
  dialogs_ << QString::fromLatin1(dialog.metaObject()->className());
  return dialogHandler_ ? dialogHandler_(dialog) : 0;
}

std::optional<int> ScriptedPrompter::askInt(const IntRequest& request) {
  intRequests_ << request;
  return intAnswers_.isEmpty() ? std::nullopt : intAnswers_.dequeue();
}

}  // namespace tes::test
