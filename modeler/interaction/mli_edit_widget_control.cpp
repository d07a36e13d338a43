/*
 * Shows the names from a molecule interaction and its site pair, and sends button clicks on as
 * signals. The panel borrows the interaction through a plain pointer; setSdcMol and addBstBst fill
 * the name fields, while updateControls reads the interaction and sets the buttons to match, so it
 * belongs after a change of molecules or pairs. updateControls also writes to the interaction, as
 * do the rate and orientation slots. The loadedFromModel flag decides whether the pair may be
 * reset.
 */
#include "modeler/interaction/mli_edit_widget_control.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_related_item_details_tree_dialog.h"
#include "modeler/browser/tes_related_item_opener.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/shell/tes_main_window.h"

#include "ui_mli_edit_widget_control.h"

namespace {

const QString kNoRate = QStringLiteral("-1");

}  // namespace

MliEditWidgetControl::MliEditWidgetControl(QWidget* parent)
    : QWidget(parent), ui(new Ui::MliEditWidgetControlClass) {
  ui->setupUi(this);
  ui->pushButton_relatedItems->hide();
  ui->pushButton_resetInteraction->setEnabled(false);
  setRotateFlipEnabled(false);
  // The page edits neither rates nor orientation: their widgets stay hidden.
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           ui->pushButton_warningContentChange, ui->radioButton_noOrientation, ui->radioButton_transOrientation,
           ui->radioButton_cisOrientation, ui->label_assocRate, ui->lineEdit_assocRate, ui->label_assocRateUnit,
           ui->label_dissocRate, ui->lineEdit_dissocRate, ui->label_dissocRateUnit})
    hidden->hide();
  for (QLineEdit* edit : {ui->lineEdit_mol1, ui->lineEdit_bst1, ui->lineEdit_mol2, ui->lineEdit_bst2})
    tes::setLineEditReadOnly(edit, true);
}

MliEditWidgetControl::~MliEditWidgetControl() = default;

QString MliEditWidgetControl::mliOrvixId() const {
  return sdcMli ? sdcMli->getProperty(SdcKey::orvixId) : QString();
}

void MliEditWidgetControl::clear() {
  for (QLineEdit* edit : {ui->lineEdit_mol1, ui->lineEdit_mol2, ui->lineEdit_bst1, ui->lineEdit_bst2}) edit->clear();
  ui->lineEdit_assocRate->setText(kNoRate);
  ui->lineEdit_dissocRate->setText(kNoRate);
  setRotateFlipEnabled(false);
  // The flag is set directly, as setLoadedFromModel(false) would turn Reset on; after a clear it
  // stays off until there is a pair to reset.
  loadedFromModel = false;
  ui->pushButton_resetInteraction->setEnabled(false);
}

// Index 0 fills the first molecule's field, any other index the second's. The Save marker goes
// back to plain "Save" as well, so a caller that wants it on has to set it afterwards.
void MliEditWidgetControl::setSdcMol(SdcMol* mol, int index) {
  if (!mol) return;
  (index == 0 ? ui->lineEdit_mol1 : ui->lineEdit_mol2)->setText(mol->getProperty(SdcKey::shortName));
  setContentChanged(false);
}

void MliEditWidgetControl::addBstBst(SdcBstBstMli* pair) {
  QList<SdcBst*> sites = pair ? pair->getListSdcBst() : QList<SdcBst*>();
  if (sites.size() != 2 || !sites.at(0) || !sites.at(1)) {
    tes::diag::line(QStringLiteral("Error found at void MliEditWidgetControl::addBstBst(SdcBstBstMli * sbbm)"));
    return;
  }
  // Site 1 is the one on the molecule drawn on the left.
  Sdc* first = sdcMli ? sdcMli->getChildSdcAt(0) : nullptr;
  // If the list starts with the site on molecule 2, its molecule differs from child 0 and the two
  // are swapped. Only this copy changes, not the pair's own list.
  if (first && sites.at(0)->getSdcMol() != first) sites.swapItemsAt(0, 1);
  ui->lineEdit_bst1->setText(sites.at(0)->getProperty(SdcKey::shortName));
  ui->lineEdit_bst2->setText(sites.at(1)->getProperty(SdcKey::shortName));
  if (!loadedFromModel) ui->pushButton_resetInteraction->setEnabled(true);
}

void MliEditWidgetControl::updateControls() {
  ui->pushButton_relatedItems->hide();
  if (!sdcMli) return;
  // Reset needs exactly one pair and an interaction that was not loaded from the model: no pair
  // gives false, one pair of a new interaction gives true.
  const bool onePair = sdcMli->getListSdcBstBstMli().size() == 1;
  ui->pushButton_resetInteraction->setEnabled(onePair && !loadedFromModel);
  // Each refresh puts both rates back to "-1", here in the interaction and further down in the
  // hidden fields.
  sdcMli->setProperty(SdcKey::assocRate, kNoRate);
  sdcMli->setProperty(SdcKey::dissocRate, kNoRate);
  if (!onePair) {
    ui->lineEdit_bst1->clear();
    ui->lineEdit_bst2->clear();
  }
  // setText does not emit textEdited, so refilling the fields does not call the rate slots, which
  // themselves call this method.
  ui->lineEdit_assocRate->setText(kNoRate);
  ui->lineEdit_dissocRate->setText(kNoRate);
  const bool complete = sdcMli->isComplete();
  ui->pushButton_save->setEnabled(complete);
  if (!complete) ui->pushButton_warningContentChange->hide();
  const QString id = mliOrvixId();
  setDeleteEnabled(!id.isEmpty());
  if (sdcMli->getListChildSdc().size() == 1) ui->lineEdit_mol2->clear();
  const QString orientation = sdcMli->getProperty(SdcKey::orientation);
  // Checking a button that was off runs its toggled slot, which writes the orientation again; "no"
  // thereby becomes an empty text, and both select the same button here. A value outside these
  // cases leaves the buttons as they are.
  if (orientation.isEmpty() || orientation == QLatin1String("no"))
    ui->radioButton_noOrientation->setChecked(true);
  else if (orientation == QLatin1String("trans"))
    ui->radioButton_transOrientation->setChecked(true);
  else if (orientation == QLatin1String("cis"))
    ui->radioButton_cisOrientation->setChecked(true);
  ui->pushButton_relatedItems->setVisible(!id.isEmpty() && Tes::dbModel && Tes::dbModel->mliIsUsed(id));
}

void MliEditWidgetControl::setDeleteEnabled(bool enabled) { ui->pushButton_delete->setEnabled(enabled); }

void MliEditWidgetControl::setRotateFlipEnabled(bool enabled) {
  ui->pushButton_rotatePlus90->setEnabled(enabled);
  ui->pushButton_rotateMinus90->setEnabled(enabled);
  ui->pushButton_flip->setEnabled(enabled);
}

// Only the flag counts here; the number of pairs is checked by updateControls, which sets the same
// button again.
void MliEditWidgetControl::setLoadedFromModel(bool value) {
  loadedFromModel = value;
  ui->pushButton_resetInteraction->setEnabled(!value);
}

// The star needs an id as well: an interaction without one shows plain "Save" even when changed is
// true.
void MliEditWidgetControl::setContentChanged(bool changed) {
  if (changed && !mliOrvixId().isEmpty()) {
    ui->pushButton_save->setText(QStringLiteral("Save*"));
    ui->pushButton_save->setToolTip(QStringLiteral("There is unsaved content in this window"));
  } else {
    ui->pushButton_save->setText(QStringLiteral("Save"));
    ui->pushButton_save->setToolTip(QString());
  }
}

// ---- slots

void MliEditWidgetControl::on_pushButton_save_clicked() { emit requestToSaveMli(); }

void MliEditWidgetControl::on_pushButton_resetInteraction_clicked() {
  // A stored interaction keeps its pair: other items may bond on it.
  if (loadedFromModel) {
    ui->pushButton_resetInteraction->setEnabled(false);
    return;
  }
  emit requestToRemoveBstBstMli();
}

void MliEditWidgetControl::on_pushButton_back_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->prevPage(false);
}

void MliEditWidgetControl::on_lineEdit_assocRate_textEdited(QString text) {
  if (!sdcMli) return;
  sdcMli->setEditedProperty(SdcKey::assocRate, text);
  updateControls();
}

void MliEditWidgetControl::on_lineEdit_dissocRate_textEdited(QString text) {
  if (!sdcMli) return;
  sdcMli->setEditedProperty(SdcKey::dissocRate, text);
  updateControls();
}

void MliEditWidgetControl::on_pushButton_delete_clicked() { emit requestToRemoveMli(); }
void MliEditWidgetControl::on_pushButton_rotatePlus90_clicked() { emit requestToRotate(90); }
void MliEditWidgetControl::on_pushButton_rotateMinus90_clicked() { emit requestToRotate(-90); }
void MliEditWidgetControl::on_pushButton_flip_clicked() { emit requestToFlip(); }

// toggled also fires for the button that goes off; ignoring false means only the newly chosen
// button writes its value, whichever signal comes first.
void MliEditWidgetControl::setOrientation(bool checked, const QString& value) {
  if (checked && sdcMli) sdcMli->setProperty(SdcKey::orientation, value);
}

void MliEditWidgetControl::on_radioButton_noOrientation_toggled(bool checked) { setOrientation(checked, QString()); }
void MliEditWidgetControl::on_radioButton_transOrientation_toggled(bool checked) {
  setOrientation(checked, QStringLiteral("trans"));
}
void MliEditWidgetControl::on_radioButton_cisOrientation_toggled(bool checked) {
  setOrientation(checked, QStringLiteral("cis"));
}

void MliEditWidgetControl::on_radioButton_editInteraction_toggled(bool checked) {
  if (checked) emit requestToSetSceneMode(2);
}

void MliEditWidgetControl::on_radioButton_changeLayout_toggled(bool checked) {
  if (checked) emit requestToSetSceneMode(4);
}

void MliEditWidgetControl::on_pushButton_warningContentChange_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->showContentChangedWarningMsg();
}

void MliEditWidgetControl::on_pushButton_relatedItems_clicked() {
  const QString id = mliOrvixId();
  if (id.isEmpty()) {
    ui->pushButton_relatedItems->hide();
    return;
  }
  QString chosenId;
  // The dialog gets the address of chosenId, so that text is declared first and outlives it; the
  // opener then receives it along with the dialog's result.
  RelatedItemDetailsTreeDialog dialog(id, tesSdcType::mli, &chosenId, nullptr);
  openRelatedItem(tesSdcType::mli, tes::Prompter::current().runDialog(dialog), chosenId);
}
