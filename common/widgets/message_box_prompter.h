#pragma once

#include "common/prompter.h"

namespace tes {

// The prompter of the programs: real message boxes and file dialogs.
class MessageBoxPrompter final : public Prompter {
 public:
  int ask(const Message& message) override;
  QString openFileName(const FileRequest& request) override;
  QString saveFileName(const FileRequest& request) override;
  QString existingDirectory(const FileRequest& request) override;
  int runDialog(QDialog& dialog) override;
  std::optional<int> askInt(const IntRequest& request) override;
};

}  // namespace tes
