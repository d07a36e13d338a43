#include "modeler/alias/cpa_info_dialog.h"

#include "modeler/app/tes.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QMessageBox>

CpaInfoDialog::CpaInfoDialog(const QString& cpaOrvixId, QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  if (cpaOrvixId.isEmpty()) return;
  const QHash<int, QString> row = Tes::dbModel ? Tes::dbModel->cpaHashInfo(cpaOrvixId) : QHash<int, QString>();
  ui.lineEdit_cpaOrvixId->setText(cpaOrvixId);
  ui.lineEdit_cpaName->setText(row.value(TesDbField::alias));
  ui.lineEdit_cpxOrvixId->setText(row.value(TesDbField::cpxOrvixId));
  ui.textBrowser_annotation->setPlainText(row.value(TesDbField::annotation));
}

void CpaInfoDialog::on_pushButton_yes_clicked() { done(QMessageBox::Yes); }
void CpaInfoDialog::on_pushButton_no_clicked() { done(QMessageBox::No); }
void CpaInfoDialog::on_pushButton_cancel_clicked() { done(QMessageBox::Cancel); }
