#include "modeler/details/tes_details_bst_bst_cpx.h"

#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/entities/sdc.h"

#include "ui_tes_details_bst_bst_cpx.h"

TesDetailsBstBstCpx::TesDetailsBstBstCpx(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsBstBstCpxClass) {
  ui->setupUi(this);
  tes::setLineEditReadOnly(ui->lineEdit_bstbstcpxOrvixId, true);
}

TesDetailsBstBstCpx::~TesDetailsBstBstCpx() = default;

void TesDetailsBstBstCpx::showSdc() {
  if (!sdc) return;
  ui->lineEdit_bstbstcpxOrvixId->setText(sdc->getProperty(SdcKey::orvixId));
  ui->lineEdit_bstbstcpxShortName->setText(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_bstbstcpxFullName->setText(sdc->getProperty(SdcKey::fullName));
  ui->textEdit_cpxAnnotation->setPlainText(sdc->getProperty(SdcKey::annotation));
}

void TesDetailsBstBstCpx::on_lineEdit_bstbstcpxShortName_textEdited(QString text) {
  writeProperty(SdcKey::shortName, text);
}

void TesDetailsBstBstCpx::on_lineEdit_bstbstcpxFullName_textEdited(QString text) {
  writeProperty(SdcKey::fullName, text);
}

void TesDetailsBstBstCpx::on_textEdit_cpxAnnotation_textChanged() {
  writeProperty(SdcKey::annotation, ui->textEdit_cpxAnnotation->toPlainText());
}
