/*
 * Builds a message without an icon and asks the current prompter to show it, ignoring the answer.
 */
#include "tesSimulator/gui/slice/slice_message.h"

#include "common/prompter.h"

namespace Tessura {

void showSliceMessage(QWidget* parent, const QString& text) {
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::None;
  message.text = text;
  message.parent = parent;
  tes::Prompter::current().ask(message);
}

}  // namespace Tessura
