#pragma once

#include "common/prompter.h"

#include <QList>
#include <QQueue>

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

  const QList<Message>& messages() const { return messages_; }
  const QList<FileRequest>& fileRequests() const { return fileRequests_; }

  int ask(const Message& message) override;
  QString openFileName(const FileRequest& request) override { return nextFile(request); }
  QString saveFileName(const FileRequest& request) override { return nextFile(request); }
  QString existingDirectory(const FileRequest& request) override { return nextFile(request); }

 private:
  QString nextFile(const FileRequest& request);

  QQueue<int> buttonAnswers_;
  QQueue<QString> fileAnswers_;
  QList<Message> messages_;
  QList<FileRequest> fileRequests_;
};

}  // namespace tes::test
