/*
 * Fills the form from the lent entity and writes edits back under the matching property keys. The
 * two name fields listen to textEdited, which Qt emits only for the user's typing, so showSdc
 * writes nothing back through them. The annotation has only textChanged, which does not tell
 * typing from filling.
 */
#include "modeler/details/tes_details_bst.h"

#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/entities/sdc.h"

#include "ui_tes_details_bst.h"

TesDetailsBst::TesDetailsBst(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsBstClass) {
  ui->setupUi(this);
  nameField_ = new tes::long_text::NameField(ui->lineEdit_bstShortName);
  annotationField_ = new tes::long_text::AnnotationField(ui->textEdit_bstAnnotation);
  // Must follow the creation of both field helpers, because setReadOnly uses them.
  setReadOnly(!editable);
  // The id is locked once here; setReadOnly leaves it alone, so it stays locked in an editable
  // panel.
  tes::setLineEditReadOnly(ui->lineEdit_bstOrvixId, true);
}

TesDetailsBst::~TesDetailsBst() = default;

void TesDetailsBst::showSdc() {
  if (!sdc) return;
  ui->lineEdit_bstOrvixId->setText(sdc->getProperty(SdcKey::orvixId));
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_bstFullName->setText(sdc->getProperty(SdcKey::fullName));
  annotationField_->show(sdc->getProperty(SdcKey::annotation));
}

void TesDetailsBst::setReadOnly(bool readOnly) {
  TesDetails::setReadOnly(readOnly);
  nameField_->setReadOnly(readOnly);
  ui->lineEdit_bstFullName->setReadOnly(readOnly);
  annotationField_->setReadOnly(readOnly);
}

void TesDetailsBst::on_lineEdit_bstShortName_textEdited(QString text) { writeProperty(SdcKey::shortName, text); }

void TesDetailsBst::on_lineEdit_bstFullName_textEdited(QString text) { writeProperty(SdcKey::fullName, text); }

void TesDetailsBst::on_textEdit_bstAnnotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the site keeps its whole annotation
  writeProperty(SdcKey::annotation, annotationField_->text());
}
