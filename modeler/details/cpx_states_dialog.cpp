/*
 * Lets the user see, add and remove the names in a species' semicolon-joined state text. The
 * property text is the one source: each addition or removal changes it first, then loadStates
 * sorts it, writes it back and rebuilds the table from it. The remove button follows the clicked
 * row and the related-items flag, the add button the typed name.
 */
#include "modeler/details/cpx_states_dialog.h"

#include "common/prompter.h"
#include "modeler/entities/sdc.h"

#include "ui_cpx_states_dialog.h"

#include <QStandardItemModel>

#include <algorithm>

namespace {
const QChar kSeparator = QLatin1Char(';');
}

CpxStatesDialog::CpxStatesDialog(Sdc* species, QWidget* parent)
    : QDialog(parent), ui(new Ui::CpxStatesDialogClass), cpx(species) {
  // setupUi also connects the slots named after a widget and its signal, so a slot renamed alone
  // loses its signal without a compile error.
  ui->setupUi(this);
  clearNewState();
  model = new QStandardItemModel(this);
  ui->tableView->setModel(model);
  hasRelatedItems = false;
  // Needs the model made above. With a species it also stores the sorted text, so merely opening
  // the dialog can rewrite the property.
  loadStates();
  ui->label_relatedItemWarning->hide();
}

CpxStatesDialog::~CpxStatesDialog() = default;

void CpxStatesDialog::setRelatedItems(bool flag) {
  ui->label_relatedItemWarning->hide();
  // A species without an id leaves here before the flag is stored, so its states stay removable.
  if (!cpx || cpx->getProperty(SdcKey::orvixId).isEmpty()) return;
  hasRelatedItems = flag;
  if (flag) {
    ui->pushButton_remove->setEnabled(false);
    ui->label_relatedItemWarning->show();
  }
}

// Empty parts (from doubled separators) are kept: they are part of the
// stored text, only the table leaves them out.
QStringList CpxStatesDialog::stateParts() const {
  // An empty text splits into one empty part, which writeStates joins to an empty text again.
  return cpx ? cpx->getProperty(SdcKey::states).split(kSeparator) : QStringList();
}

void CpxStatesDialog::writeStates(const QStringList& parts) {
  if (cpx) cpx->setProperty(SdcKey::states, parts.join(kSeparator));
}

void CpxStatesDialog::loadStates() {
  const QString id = cpx ? cpx->getProperty(SdcKey::orvixId) : QString();
  QString name = cpx ? cpx->getProperty(SdcKey::shortName) : QString();
  if (name.isEmpty()) name = id;
  ui->widget_cpxName->show();
  if (name.isEmpty()) {
    ui->widget_cpxName->hide();
  } else {
    ui->lineEdit_cpxName->setText(name);
    ui->lineEdit_cpxId->setText(id);
  }

  QStringList parts = stateParts();
  // Sorted by character codes: upper-case names before lower-case ones.
  std::sort(parts.begin(), parts.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  // For example "b;;A" sorts to an empty part, A and b; it is stored as ";A;b" and shows the two
  // rows A and b.
  if (cpx) writeStates(parts);

  model->clear();
  for (const QString& part : parts) {
    const QString state = part.trimmed();
    if (!state.isEmpty()) model->appendRow(new QStandardItem(state));
  }
  ui->tableView->clearSelection();
  ui->pushButton_remove->setEnabled(false);
  clearNewState();
}

void CpxStatesDialog::clearNewState() {
  ui->lineEdit_newState->clear();
  // Switched off by hand because textEdited is not emitted when code clears the field.
  ui->pushButton_addNewState->setEnabled(false);
}

void CpxStatesDialog::on_lineEdit_newState_textEdited(QString text) {
  ui->pushButton_addNewState->setEnabled(false);
  const QString state = text.trimmed();
  if (state.isEmpty()) return;
  const QString states = cpx ? cpx->getProperty(SdcKey::states) : QString();
  if (!states.isEmpty() && states.split(kSeparator).contains(state, Qt::CaseSensitive)) return;
  ui->pushButton_addNewState->setEnabled(true);
}

void CpxStatesDialog::on_pushButton_addNewState_clicked() {
  const QString state = ui->lineEdit_newState->text().trimmed();
  if (!state.isEmpty() && cpx) {
    const QString states = cpx->getProperty(SdcKey::states);
    // Appended at the end and put in order by loadStates: "A;C" plus B becomes "A;C;B" and then
    // "A;B;C".
    cpx->setProperty(SdcKey::states, states.isEmpty() ? state : states + kSeparator + state);
  }
  loadStates();
  clearNewState();
}

void CpxStatesDialog::on_tableView_clicked(QModelIndex index) {
  ui->pushButton_remove->setEnabled(false);
  if (index.isValid() && !index.data().toString().isEmpty()) ui->pushButton_remove->setEnabled(!hasRelatedItems);
}

void CpxStatesDialog::on_pushButton_remove_clicked() {
  const QModelIndexList selected = ui->tableView->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    ui->pushButton_remove->setEnabled(false);
    return;
  }
  const QString state = selected.first().data().toString();
  if (state.isEmpty() || !cpx || cpx->getProperty(SdcKey::states).isEmpty()) {
    ui->pushButton_remove->setEnabled(false);
    return;
  }
  QStringList parts = stateParts();
  // Equal parts go together, so removing P from "P;P;Q" leaves "Q".
  parts.removeAll(state);
  writeStates(parts);
  loadStates();
}

void CpxStatesDialog::on_pushButton_ok_clicked() {
  // The add button is enabled only for a name not yet in the list, so a leftover duplicate is
  // dropped without a question.
  if (ui->pushButton_addNewState->isEnabled() && !ui->lineEdit_newState->text().trimmed().isEmpty()) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Question;
    message.text = QStringLiteral("There is unsaved new state.");
    message.informativeText = QStringLiteral("Do you want to discard it?");
    message.buttons = tes::Prompter::Yes | tes::Prompter::No;
    message.defaultButton = tes::Prompter::No;
    message.plainText = true;
    if (tes::Prompter::current().ask(message) != tes::Prompter::Yes) return;
  }
  accept();
}
