/*
 * Holds the prompter in use and supplies the fallback answers for when none is installed. The four
 * shorthands fill a Message through askWith and hand it to the virtual ask, so an installed
 * prompter answers them like any full request.
 */
#include "common/prompter.h"

namespace tes {
namespace {

class SilentPrompter final : public Prompter {
 public:
  int ask(const Message& message) override {
    // Ok stands in where no default is named, as in information, warning and critical, which pass
    // NoButton.
    return message.defaultButton != NoButton ? message.defaultButton : Ok;
  }
  QString openFileName(const FileRequest&) override { return {}; }
  QString saveFileName(const FileRequest&) override { return {}; }
  QString existingDirectory(const FileRequest&) override { return {}; }
};

Prompter*& installed() {
  static Prompter* instance = nullptr;
  return instance;
}

// The informative text, the details and plainText keep their defaults here; a caller that needs
// them fills a Message and calls ask itself.
int askWith(Prompter& prompter, Prompter::Icon icon, const QString& title, const QString& text, int buttons,
            int defaultButton, QWidget* parent) {
  Prompter::Message message;
  message.icon = icon;
  message.title = title;
  message.text = text;
  message.buttons = buttons;
  message.defaultButton = defaultButton;
  message.parent = parent;
  return prompter.ask(message);
}

}  // namespace

int Prompter::information(const QString& title, const QString& text, QWidget* parent) {
  return askWith(*this, Icon::Information, title, text, Ok, NoButton, parent);
}

int Prompter::warning(const QString& title, const QString& text, QWidget* parent) {
  return askWith(*this, Icon::Warning, title, text, Ok, NoButton, parent);
}

int Prompter::critical(const QString& title, const QString& text, QWidget* parent) {
  return askWith(*this, Icon::Critical, title, text, Ok, NoButton, parent);
}

int Prompter::question(const QString& title, const QString& text, int buttons, int defaultButton, QWidget* parent) {
  return askWith(*this, Icon::Question, title, text, buttons, defaultButton, parent);
}

int Prompter::runDialog(QDialog& /*dialog*/) { return 0; }

std::optional<int> Prompter::askInt(const IntRequest& /*request*/) { return std::nullopt; }

Prompter& Prompter::current() {
  static SilentPrompter silent;
  // The silent prompter is static, so the reference stays valid whatever is installed later. An
  // installed one is not owned here and must outlive its use.
  return installed() ? *installed() : silent;
}

void Prompter::install(Prompter* prompter) { installed() = prompter; }

}  // namespace tes
