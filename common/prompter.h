#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace tes {

// Every message box and file dialog of the programs goes through a Prompter,
// so that tests can answer them. The real one (MessageBoxPrompter) shows the
// box exactly as asked; tests install a ScriptedPrompter.
class Prompter {
 public:
  // Same values as QMessageBox::StandardButton, so that the libraries need no
  // widget headers.
  enum Button : int {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Save = 0x00000800,
    SaveAll = 0x00001000,
    Open = 0x00002000,
    Yes = 0x00004000,
    YesToAll = 0x00008000,
    No = 0x00010000,
    NoToAll = 0x00020000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Close = 0x00200000,
    Cancel = 0x00400000,
    Discard = 0x00800000,
    Help = 0x01000000,
    Apply = 0x02000000,
    Reset = 0x04000000,
    RestoreDefaults = 0x08000000,
  };
  enum class Icon { None, Information, Warning, Critical, Question };

  struct Message {
    Icon icon = Icon::Information;
    QString title;
    QString text;
    // Shown under the text when not empty.
    QString informativeText;
    // Shown behind the box's "Show Details..." button when not empty: a
    // list too long for the box itself.
    QString detailedText;
    // Texts that splice in names from a model file are shown as typed, never
    // read as markup.
    bool plainText = false;
    int buttons = Ok;            // an OR of Button values
    int defaultButton = NoButton;
    QWidget* parent = nullptr;
  };

  struct FileRequest {
    QString caption;
    QString directory;
    QString filter;
    QWidget* parent = nullptr;
    // Save dialogs: false when the caller completes the name (an extension)
    // and asks about replacing the completed name itself.
    bool confirmOverwrite = true;
  };

  // A whole number asked for in a small input dialog.
  struct IntRequest {
    QString title;
    QString label;
    int value = 0;
    int minimum = -2147483647;
    int maximum = 2147483647;
    int step = 1;
    QWidget* parent = nullptr;
  };

  virtual ~Prompter() = default;

  // Shows the message and answers the button that closed it.
  virtual int ask(const Message& message) = 0;
  // Answer an empty text when the dialog is cancelled.
  virtual QString openFileName(const FileRequest& request) = 0;
  virtual QString saveFileName(const FileRequest& request) = 0;
  virtual QString existingDirectory(const FileRequest& request) = 0;
  // Runs a modal dialog and answers its result code. The base shows nothing
  // and answers 0 (rejected); the real prompter runs exec().
  virtual int runDialog(QDialog& dialog);
  // Answers the number chosen, or nothing when the dialog is cancelled. The
  // base shows nothing and answers as cancelled.
  virtual std::optional<int> askInt(const IntRequest& request);

  // Shorthands for the common boxes.
  int information(const QString& title, const QString& text, QWidget* parent = nullptr);
  int warning(const QString& title, const QString& text, QWidget* parent = nullptr);
  int critical(const QString& title, const QString& text, QWidget* parent = nullptr);
  int question(const QString& title, const QString& text, int buttons = Yes | No, int defaultButton = NoButton,
               QWidget* parent = nullptr);

  // The prompter in use. Until one is installed it is a silent prompter that
  // answers every box with its default button (or Ok) and every file dialog
  // with an empty text; programs install the real one at start.
  static Prompter& current();
  // Installs a prompter that the caller keeps alive; nullptr restores the silent one.
  static void install(Prompter* prompter);
};

}  // namespace tes
