/*
 * Shows a complex and writes field changes straight into it. Its line edits listen to textChanged,
 * which also fires when code fills them, so showSdc and clear run the same slots as typing does.
 * The slots therefore guard themselves: against a missing entity, an empty id and a shortened text
 * that must not replace the whole one. The states are changed in a separate dialog that works on
 * the same complex.
 */
#include "modeler/details/tes_details_cpx.h"

#include "common/prompter.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/details/cpx_states_dialog.h"
#include "modeler/details/tes_short_name_rule.h"
#include "modeler/entities/sdc.h"
#include "modeler/entities/sdc_cpx.h"

#include "ui_tes_details_cpx.h"

TesDetailsCpx::TesDetailsCpx(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsCpxClass) {
  ui->setupUi(this);
  nameField_ = new tes::long_text::NameField(ui->lineEdit_cpxShortName);
  annotationField_ = new tes::long_text::AnnotationField(ui->textEdit_cpxAnnotation);
  tes::setLineEditReadOnly(ui->lineEdit_cpxOrvixId, true);
  // The states are edited where the complex's aliases are known; the row
  // only shows them.
  ui->lineEdit_cpxStates->setEnabled(false);
  ui->pushButton_addRemoveState->setEnabled(false);
}

TesDetailsCpx::~TesDetailsCpx() = default;

void TesDetailsCpx::setReadOnly(bool readOnly) {
  TesDetails::setReadOnly(readOnly);
  nameField_->setReadOnly(readOnly);
  ui->lineEdit_cpxFullName->setReadOnly(readOnly);
  annotationField_->setReadOnly(readOnly);
}

void TesDetailsCpx::showSdc() {
  if (!sdc) return;
  const QString id = sdc->getProperty(SdcKey::orvixId);
  if (id.isEmpty())
    ui->lineEdit_cpxOrvixId->clear();
  else
    ui->lineEdit_cpxOrvixId->setText(id);
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_cpxFullName->setText(sdc->getProperty(SdcKey::fullName));
  annotationField_->show(sdc->getProperty(SdcKey::annotation));
  ui->lineEdit_accession->setText(sdc->getProperty(SdcKey::reference));
}

void TesDetailsCpx::clear() {
  // Forgotten first, so that emptying the fields writes nothing back.
  sdc = nullptr;
  // Leaves the panel editable, whatever it was before or was constructed with.
  setReadOnly(false);
  ui->lineEdit_cpxOrvixId->clear();
  nameField_->show(QString());
  ui->lineEdit_cpxFullName->clear();
  ui->lineEdit_cpxStates->clear();
  ui->lineEdit_accession->clear();
  annotationField_->show(QString());
  // The lock belongs to the complex just forgotten; the owner has to set it again for the next
  // one.
  moveOnly = false;
}

void TesDetailsCpx::on_lineEdit_cpxOrvixId_textChanged(QString text) {
  // An empty id field is ignored, so showing a complex without an id writes no id.
  if (!text.isEmpty()) writeProperty(SdcKey::orvixId, text);
}

void TesDetailsCpx::on_lineEdit_cpxShortName_textChanged(QString text) {
  // The entity is tested here because the rule receives it directly, without the null check in
  // writeProperty.
  if (!sdc || nameField_->isShortened()) return;  // the complex keeps its whole name
  tes::applyShortNameRule(ui->lineEdit_cpxOrvixId, ui->lineEdit_cpxFullName, sdc, text);
}

void TesDetailsCpx::on_lineEdit_cpxFullName_textChanged(QString text) { writeProperty(SdcKey::fullName, text); }

void TesDetailsCpx::on_textEdit_cpxAnnotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the complex keeps its whole annotation
  writeProperty(SdcKey::annotation, annotationField_->text());
}

void TesDetailsCpx::on_lineEdit_accession_textChanged(QString text) {
  // An emptied field empties the accession: keeping the last typed letters
  // would store a reference the user deleted.
  writeProperty(SdcKey::reference, text);
}

void TesDetailsCpx::on_pushButton_addRemoveState_clicked() {
  if (!sdc || !sdc->isSdcCpx()) return;
  CpxStatesDialog dialog(sdc->toSdcCpx(), nullptr);
  // Comes after construction, since the dialog's constructor resets its flag and hides the
  // warning.
  dialog.setRelatedItems(moveOnly);
  tes::Prompter::current().runDialog(dialog);
  // The dialog writes into the complex as it goes, so the row is read again however the dialog was
  // closed.
  ui->lineEdit_cpxStates->setText(sdc->getProperty(SdcKey::states));
}
