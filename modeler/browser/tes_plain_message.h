#pragma once

#include "common/prompter.h"

#include <QString>

class QWidget;

namespace tes::plain {

// A message box of the editor pages through the prompter. Its texts splice in
// names the user typed or the model file holds, so they are shown as typed,
// never read as markup. Answers the button pressed.
inline int ask(Prompter::Icon icon, const QString& text, const QString& informativeText = QString(),
               int buttons = Prompter::Ok, int defaultButton = Prompter::NoButton, QWidget* parent = nullptr) {
  Prompter::Message message;
  message.icon = icon;
  message.text = text;
  message.informativeText = informativeText;
  message.buttons = buttons;
  message.defaultButton = defaultButton;
  message.parent = parent;
  message.plainText = true;
  return Prompter::current().ask(message);
}

}  // namespace tes::plain
