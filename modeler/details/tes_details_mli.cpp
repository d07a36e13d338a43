/*
 * Shows a molecule interaction's id, names and annotation and writes changed text back into the
 * entity. The slots listen to textChanged, so text put in by showSdc runs through them as well as
 * typed text.
 */
#include "modeler/details/tes_details_mli.h"

#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/details/tes_short_name_rule.h"
#include "modeler/entities/sdc.h"

#include "ui_tes_details_mli.h"

TesDetailsMli::TesDetailsMli(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsMliClass) {
  ui->setupUi(this);
  // The helpers wrap widgets of the form, which exist only after setupUi.
  nameField_ = new tes::long_text::NameField(ui->lineEdit_mliShortName);
  tes::setLineEditReadOnly(ui->lineEdit_mliOrvixId, true);
  annotationField_ = new tes::long_text::AnnotationField(ui->textEdit_mliAnnotation, ui->label_mliAnnotationShortened);
}

TesDetailsMli::~TesDetailsMli() = default;

void TesDetailsMli::showSdc() {
  // Without an entity the fields keep what they show.
  if (!sdc) return;
  const QString id = sdc->getProperty(SdcKey::orvixId);
  if (id.isEmpty())
    ui->lineEdit_mliOrvixId->clear();
  else
    ui->lineEdit_mliOrvixId->setText(id);
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_mliFullName->setText(sdc->getProperty(SdcKey::fullName));
  annotationField_->show(sdc->getProperty(SdcKey::annotation));
}

void TesDetailsMli::on_lineEdit_mliOrvixId_textChanged(QString text) {
  // An emptied id field, as showSdc leaves it for an entity without an id, does not overwrite the
  // stored id.
  if (!text.isEmpty()) writeProperty(SdcKey::orvixId, text);
}

void TesDetailsMli::on_lineEdit_mliShortName_textChanged(QString text) {
  if (nameField_->isShortened()) return;  // the interaction keeps its whole name
  tes::applyShortNameRule(ui->lineEdit_mliOrvixId, ui->lineEdit_mliFullName, sdc, text);
}

// An emptied full name is written too, unlike an emptied id.
void TesDetailsMli::on_lineEdit_mliFullName_textChanged(QString text) { writeProperty(SdcKey::fullName, text); }

void TesDetailsMli::on_textEdit_mliAnnotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the entity keeps its whole annotation
  writeProperty(SdcKey::annotation, annotationField_->text());
}
