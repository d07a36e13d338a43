/*
 * Puts a yes/no question through the shared prompter and turns the answer into a bool, so that
 * anything other than Yes counts as a refusal.
 */
#include "modeler/browser/tes_deletion_question.h"

#include "common/prompter.h"

namespace tes {

bool confirmDeletion(const QString& question) {
  Prompter::Message message;
  message.icon = Prompter::Icon::Question;
  message.text = QStringLiteral("*** Deletion Confirmation ***");
  message.informativeText = question;
  message.plainText = true;
  message.buttons = Prompter::Yes | Prompter::No;
  message.defaultButton = Prompter::No;
  return Prompter::current().ask(message) == Prompter::Yes;
}

}  // namespace tes
