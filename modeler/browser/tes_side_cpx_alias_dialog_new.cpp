/*
 * Sets up the form for the given type and maps the checked radio button to the number exec()
 * returns. setupUi() connects the toggled slots by name, so a user's click and a setChecked() from
 * checkDefault() or preselect() both end up in resultCode_. The create button passes that value to
 * done(). Whether dissociation is offered has to be set before it is preselected.
 */
#include "modeler/browser/tes_side_cpx_alias_dialog_new.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/app/tes.h"

#include "ui_tes_side_cpx_alias_dialog_new.h"

namespace {

constexpr int kComplexSpecies = 4;
constexpr int kComplexAlias = 13;

}  // namespace

TesSideCpxAliasDialogNew::TesSideCpxAliasDialogNew(int sdcType, const QString& orvixId, QWidget* parent)
    : QDialog(parent), ui(new Ui::TesSideCpxAliasDialogNewClass), sdcType_(sdcType) {
  ui->setupUi(this);
  if (sdcType == kComplexSpecies) {
    for (QWidget* w : {static_cast<QWidget*>(ui->label_cpaId), static_cast<QWidget*>(ui->lineEdit_cpaId),
                       static_cast<QWidget*>(ui->label_cpaName), static_cast<QWidget*>(ui->lineEdit_cpaName)})
      w->hide();
    ui->lineEdit_cpxId->setText(orvixId);
    if (Tes::dbModel)
      ui->lineEdit_cpxShortName->setText(Tes::dbModel->cpxHashInfo(orvixId).value(TesDbField::shortName));
    tes::setLineEditReadOnly(ui->lineEdit_cpxId, true);
    tes::setLineEditReadOnly(ui->lineEdit_cpxShortName, true);
  } else if (sdcType == kComplexAlias) {
    for (QWidget* w : {static_cast<QWidget*>(ui->label_cpxId), static_cast<QWidget*>(ui->lineEdit_cpxId),
                       static_cast<QWidget*>(ui->label_cpxShortName), static_cast<QWidget*>(ui->lineEdit_cpxShortName),
                       static_cast<QWidget*>(ui->radioButton_newCpa)})
      w->hide();
    ui->lineEdit_cpaId->setText(orvixId);
    if (Tes::dbModel) ui->lineEdit_cpaName->setText(Tes::dbModel->cpaHashInfo(orvixId).value(TesDbField::alias));
    tes::setLineEditReadOnly(ui->lineEdit_cpaId, true);
    tes::setLineEditReadOnly(ui->lineEdit_cpaName, true);
  } else {
    // No default is checked for other types, so resultCode_ stays 0 until a radio button is
    // toggled on.
    return;
  }
  checkDefault();
}

TesSideCpxAliasDialogNew::~TesSideCpxAliasDialogNew() = default;

void TesSideCpxAliasDialogNew::checkDefault() {
  QRadioButton* choice = sdcType_ == kComplexSpecies ? ui->radioButton_newCpa : ui->radioButton_newTrnFrom;
  choice->setChecked(true);
  // Set by hand as well, because setChecked() on a button already checked sends no toggled signal.
  resultCode_ = sdcType_ == kComplexSpecies ? 2 : 3;
}

void TesSideCpxAliasDialogNew::setDissociationEnabled(bool enabled) { ui->radioButton_newCad->setEnabled(enabled); }

void TesSideCpxAliasDialogNew::preselect(int code) {
  // These codes are not the result codes: preselect(6) checks the transformation button, whose
  // slot stores 3, and preselect(14) leads to 6. With dissociation disabled, 14 falls through to
  // the default.
  if (code == 14 && ui->radioButton_newCad->isEnabled())
    ui->radioButton_newCad->setChecked(true);
  else if (code == 15)
    ui->radioButton_newCai->setChecked(true);
  else if (code == 6)
    ui->radioButton_newTrnFrom->setChecked(true);
  else
    checkDefault();
}

// toggled also comes with false from the button losing its check; skipping that keeps the new
// choice whichever signal comes first.
void TesSideCpxAliasDialogNew::on_radioButton_newCpa_toggled(bool checked) {
  if (checked) resultCode_ = 2;
}
void TesSideCpxAliasDialogNew::on_radioButton_newTrnFrom_toggled(bool checked) {
  if (checked) resultCode_ = 3;
}
void TesSideCpxAliasDialogNew::on_radioButton_newTrnTo_toggled(bool checked) {
  if (checked) resultCode_ = 4;
}
void TesSideCpxAliasDialogNew::on_radioButton_newCai_toggled(bool checked) {
  if (checked) resultCode_ = 5;
}
void TesSideCpxAliasDialogNew::on_radioButton_newCad_toggled(bool checked) {
  if (checked) resultCode_ = 6;
}

// The codes 2 to 6 stay clear of QDialog's own Rejected (0) and Accepted (1).
void TesSideCpxAliasDialogNew::on_pushButton_create_clicked() { done(resultCode_); }

void TesSideCpxAliasDialogNew::on_pushButton_cancel_clicked() { reject(); }
