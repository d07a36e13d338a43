#include "modeler/details/tes_details_mli.h"

#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/details/tes_short_name_rule.h"
#include "modeler/entities/sdc.h"

#include "ui_tes_details_mli.h"

TesDetailsMli::TesDetailsMli(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsMliClass) {
  ui->setupUi(this);
  nameField_ = new tes::long_text::NameField(ui->lineEdit_mliShortName);
  tes::setLineEditReadOnly(ui->lineEdit_mliOrvixId, true);
  ui->label_mliAnnotationShortened->hide();
}

TesDetailsMli::~TesDetailsMli() = default;

void TesDetailsMli::showSdc() {
  if (!sdc) return;
  const QString id = sdc->getProperty(SdcKey::orvixId);
  if (id.isEmpty())
    ui->lineEdit_mliOrvixId->clear();
  else
    ui->lineEdit_mliOrvixId->setText(id);
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_mliFullName->setText(sdc->getProperty(SdcKey::fullName));
  showAnnotation(sdc->getProperty(SdcKey::annotation));
}

void TesDetailsMli::showAnnotation(const QString& annotation) {
  const tes::long_text::Excerpt excerpt = tes::long_text::plainExcerpt(annotation);
  // Set before the text: the text's change must not store the excerpt.
  annotationShortened_ = excerpt.shortened;
  ui->textEdit_mliAnnotation->setReadOnly(excerpt.shortened);
  tes::long_text::setWrapFor(ui->textEdit_mliAnnotation, excerpt.shown);
  ui->textEdit_mliAnnotation->setPlainText(excerpt.shown);
  ui->label_mliAnnotationShortened->setText(
      excerpt.shortened ? tes::long_text::shortenedNote(excerpt.shown.size(), excerpt.length) : QString());
  ui->label_mliAnnotationShortened->setVisible(excerpt.shortened);
}

void TesDetailsMli::on_lineEdit_mliOrvixId_textChanged(QString text) {
  if (!text.isEmpty()) writeProperty(SdcKey::orvixId, text);
}

void TesDetailsMli::on_lineEdit_mliShortName_textChanged(QString text) {
  if (nameField_->isShortened()) return;  // the interaction keeps its whole name
  tes::applyShortNameRule(ui->lineEdit_mliOrvixId, ui->lineEdit_mliFullName, sdc, text);
}

void TesDetailsMli::on_lineEdit_mliFullName_textChanged(QString text) { writeProperty(SdcKey::fullName, text); }

void TesDetailsMli::on_textEdit_mliAnnotation_textChanged() {
  if (annotationShortened_) return;  // the entity keeps its whole annotation
  writeProperty(SdcKey::annotation, ui->textEdit_mliAnnotation->toPlainText());
}
