/*
 * Guards a page's unsaved changes: settleUnsavedContent asks only when hasUnsavedContent reports
 * some, and its result tells the caller whether to go on. startOver builds on it, emptying the
 * page and dropping the stored refusal only after a true result. Saving, discarding and the
 * question's text go through virtual methods, so a page can supply its own.
 */
#include "modeler/browser/tes_widget.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_plain_message.h"
#include "modeler/shell/tes_modeler_settings.h"

TesWidget::TesWidget(QWidget* parent) : QWidget(parent) {}

bool TesWidget::saveData(bool /*silent*/) {
  // With no model open, an empty path is recorded.
  const QString path = Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString();
  TesModelerSettings::setLastModel(path);
  return true;
}

bool TesWidget::settleUnsavedContent() {
  if (!hasUnsavedContent()) return true;
  const UnsavedContentQuestion question = unsavedContentQuestion();
  const int answer = tes::plain::ask(tes::Prompter::Icon::Question, question.text, question.informativeText,
                                     tes::Prompter::Save | tes::Prompter::Discard | tes::Prompter::Cancel,
                                     tes::Prompter::Save);
  if (answer == tes::Prompter::Save) return saveData(false);
  // Any answer besides Save and Discard counts as Cancel.
  if (answer != tes::Prompter::Discard) return false;
  discardUnsavedContent();
  return true;
}

bool TesWidget::startOver() {
  if (!settleUnsavedContent()) return false;
  clear();
  notShown_.clear();
  return true;
}

// The note is only hidden while the page shows something; startOver is what erases it.
QString TesWidget::notShownRefusal() { return showsNothing() ? notShown_ : QString(); }

TesWidget::UnsavedContentQuestion TesWidget::unsavedContentQuestion() const {
  // The pages without a question of their own use the main window's warning on unsaved data.
  return {QStringLiteral("The changed data at current window have not been saved yet."), QString()};
}

bool TesWidget::containsCpx(const QString& /*orvixId*/) { return false; }
bool TesWidget::containsCpa(const QString& /*orvixId*/) { return false; }
bool TesWidget::containsMol(const QString& /*orvixId*/) { return false; }
