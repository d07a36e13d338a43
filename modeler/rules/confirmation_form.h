#pragma once

#include "common/widgets/screen_fit.h"
#include "modeler/rules/save_confirmation_mode.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableView>
#include <QRadioButton>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

// Pieces shared by the save confirmations of associations, dissociations and
// transformations: their forms have the same widgets under the same names.
namespace tes::rules {

// Marks a value that is only settled when the user presses "OK".
inline const QString kToBeDetermined = QStringLiteral("<TBD>");

// The texts a mode shows above the comparison table; an empty note hides
// its label.
struct ModeTexts {
  QString note1;
  QString note2;
  QString option1;
  QString option2;
};

// Puts the mode's texts on the form. Widgets the mode does not use are
// deleted and their pointers cleared, so the dialog can tell which are left:
// the options go in the overwrite mode, and every note label without text.
template <class Form>
void applyModeTexts(Form& form, int mode, const ModeTexts& texts) {
  if (mode == SaveConfirmationMode::Overwrite) {
    delete form.radioButton_1;
    delete form.radioButton_2;
    form.radioButton_1 = nullptr;
    form.radioButton_2 = nullptr;
  } else {
    form.radioButton_1->setText(texts.option1);
    form.radioButton_2->setText(texts.option2);
  }
  const auto showNote = [](QLabel*& label, const QString& note) {
    if (note.isEmpty()) {
      delete label;
      label = nullptr;
    } else {
      label->setText(note);
    }
  };
  showNote(form.label_note1, texts.note1);
  showNote(form.label_note2, texts.note2);
  showNote(form.label_note3, QString());
}

// True when the form still has its second option and it is chosen.
template <class Form>
bool secondOptionChosen(const Form& form) {
  return form.radioButton_2 && form.radioButton_2->isChecked();
}

// The headers of the comparison table: the label column has none.
inline void setComparisonHeaders(QStandardItemModel& model, const QString& current, const QString& saved) {
  QList<QStandardItem*> items{new QStandardItem(QString()), new QStandardItem(current), new QStandardItem(saved)};
  for (int column = 0; column < items.size(); ++column) model.setHorizontalHeaderItem(column, items[column]);
}

// One row of the comparison table: a label, the rule's value, the stored one.
inline void appendComparisonRow(QStandardItemModel& model, const QString& label, const QString& current,
                                const QString& saved) {
  model.appendRow({new QStandardItem(label), new QStandardItem(current), new QStandardItem(saved)});
}

// The fitted label and current columns may leave the saved column too narrow
// for its header in the form's size: the dialog then grows to show it whole.
// Only the header counts, so a long annotation still does not widen anything.
inline void widenForSavedHeader(QDialog& dialog, QTableView& view) {
  const int tableNeeds = view.verticalHeader()->sizeHint().width() + view.columnWidth(0) + view.columnWidth(1) +
                         view.horizontalHeader()->sectionSizeHint(2) + 2 * view.frameWidth();
  const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
  const int dialogNeeds = tableNeeds + margins.left() + margins.right();
  if (dialogNeeds > dialog.width()) tes::resizeInsideScreen(&dialog, QSize(dialogNeeds, dialog.height()));
}

}  // namespace tes::rules
