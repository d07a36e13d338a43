/*
 * Copies the entity's id, names and annotation into the form and writes edits back through
 * writeProperty. Name edits arrive by textEdited, so filling the fields in showSdc does not come
 * back as an edit; the annotation slot first checks whether the field holds a shortened text.
 */
#include "modeler/details/tes_details_bst_bst_cpx.h"

#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/entities/sdc.h"

#include "ui_tes_details_bst_bst_cpx.h"

TesDetailsBstBstCpx::TesDetailsBstBstCpx(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsBstBstCpxClass) {
  ui->setupUi(this);
  nameField_ = new tes::long_text::NameField(ui->lineEdit_bstbstcpxShortName);
  annotationField_ = new tes::long_text::AnnotationField(ui->textEdit_cpxAnnotation);
  // The id is shown for reference; no slot writes it back.
  tes::setLineEditReadOnly(ui->lineEdit_bstbstcpxOrvixId, true);
}

// Defined here because unique_ptr needs the complete form type to delete it.
TesDetailsBstBstCpx::~TesDetailsBstBstCpx() = default;

void TesDetailsBstBstCpx::showSdc() {
  if (!sdc) return;
  ui->lineEdit_bstbstcpxOrvixId->setText(sdc->getProperty(SdcKey::orvixId));
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_bstbstcpxFullName->setText(sdc->getProperty(SdcKey::fullName));
  annotationField_->show(sdc->getProperty(SdcKey::annotation));
}

void TesDetailsBstBstCpx::on_lineEdit_bstbstcpxShortName_textEdited(QString text) {
  writeProperty(SdcKey::shortName, text);
}

void TesDetailsBstBstCpx::on_lineEdit_bstbstcpxFullName_textEdited(QString text) {
  writeProperty(SdcKey::fullName, text);
}

void TesDetailsBstBstCpx::on_textEdit_cpxAnnotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the pair keeps its whole annotation
  writeProperty(SdcKey::annotation, annotationField_->text());
}
