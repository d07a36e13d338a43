#pragma once

#include "common/prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace tes::test {

// A prompter for tests: records every message and file request and answers
// from queues given in advance; when a queue is empty it answers like the
// silent prompter (default button or Ok; empty file name).
class ScriptedPrompter final : public Prompter {
 public:
  ScriptedPrompter() { Prompter::install(this); }
  ~ScriptedPrompter() override { Prompter::install(nullptr); }

  void answerButtons(std::initializer_list<int> buttons) {
    for (int b : buttons) buttonAnswers_.enqueue(b);
  }
  void answerFiles(std::initializer_list<QString> files) {
    for (const QString& f : files) fileAnswers_.enqueue(f);
  }

  // Answers of the number dialogs in order; std::nullopt stands for Cancel.
  // When the queue is empty the dialog is cancelled.
  void answerInts(std::initializer_list<std::optional<int>> answers) {
    for (const std::optional<int>& a : answers) intAnswers_.enqueue(a);
  }
  const QList<IntRequest>& intRequests() const { return intRequests_; }

  // Runs at every message box before it is answered: the test looks at the
  // state the box is shown in.
  void setMessageObserver(std::function<void(const Message&)> observer) { messageObserver_ = std::move(observer); }
  // Runs at every file request before it is answered, as a user takes
  // their time in the dialog.
  void setFileRequestObserver(std::function<void(const FileRequest&)> observer) {
    fileRequestObserver_ = std::move(observer);
  }

  // Modal dialogs are handed to the handler (which may inspect them, press
  // their buttons and answer a result code); without one they answer 0.
  void setDialogHandler(std::function<int(QDialog&)> handler) { dialogHandler_ = std::move(handler); }
  // The class names of the dialogs run so far.
  const QStringList& dialogs() const { return dialogs_; }

  const QList<Message>& messages() const { return messages_; }
  const QList<FileRequest>& fileRequests() const { return fileRequests_; }

  int ask(const Message& message) override;
  QString openFileName(const FileRequest& request) override { return nextFile(request); }
  QString saveFileName(const FileRequest& request) override { return nextFile(request); }
  QString existingDirectory(const FileRequest& request) override { return nextFile(request); }
  int runDialog(QDialog& dialog) override;
  std::optional<int> askInt(const IntRequest& request) override;

 private:
  QString nextFile(const FileRequest& request);

  QQueue<int> buttonAnswers_;
  QQueue<QString> fileAnswers_;
  QList<Message> messages_;
  QList<FileRequest> fileRequests_;
  QQueue<std::optional<int>> intAnswers_;
  QList<IntRequest> intRequests_;
  std::function<int(QDialog&)> dialogHandler_;
  std::function<void(const Message&)> messageObserver_;
  std::function<void(const FileRequest&)> fileRequestObserver_;
  QStringList dialogs_;
};

}  // namespace tes::test
