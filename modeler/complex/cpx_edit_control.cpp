/*
 * Turns button clicks into signals and keeps the buttons in line with the move-only state, the
 * save mode and the unsaved mark. The complex is borrowed and only asked for its id: an empty id
 * means not stored yet, which rules out both the mark and a delete request.
 */
#include "modeler/complex/cpx_edit_control.h"

#include "modeler/entities/sdc_cpx.h"

#include "ui_cpx_edit_control.h"

namespace {
const QString kSave = QStringLiteral("Save");
const QString kSaveMarked = QStringLiteral("Save*");
}  // namespace

CpxEditControl::CpxEditControl(QWidget* parent) : QWidget(parent), ui(new Ui::CpxEditControlClass) {
  ui->setupUi(this);
  ui->radioButton_mayChangeLayout->setChecked(true);
  setReadOnly(false);
  ui->pushButton_warningContentChange->hide();
}

// Defined here because the header only forward-declares the form class, which unique_ptr needs
// complete to delete it.
CpxEditControl::~CpxEditControl() = default;

// The caption goes back to plain "Save", so a mark shown before must be set again with
// setContentChanged(). setEditMode() passes through here too.
void CpxEditControl::setReadOnly(bool value) {
  readOnly = value;
  ui->radioButton_moveOnly->setEnabled(true);
  ui->radioButton_mayChangeLayout->setEnabled(true);
  ui->pushButton_saveAndClear->setEnabled(true);
  ui->pushButton_save->setText(kSave);
}

void CpxEditControl::setMoveOnly(bool value) {
  moveOnly = value;
  // Rotate and flip go off for either value; after move-only ends they wait for a new
  // setRotateEnabled(true).
  setRotateEnabled(false);
  ui->groupBox_editOptions->setEnabled(!moveOnly);
}

void CpxEditControl::setEditMode(int mode) {
  editMode = mode;
  setReadOnly(readOnly);
}

void CpxEditControl::reset() {
  // This can uncheck the other radio button, whose slot then emits requestToSetMoveOnly(false)
  // during the reset.
  ui->radioButton_mayChangeLayout->setChecked(true);
  moveOnly = false;
  ui->groupBox_editOptions->setEnabled(true);
  ui->pushButton_delete->setEnabled(false);
  setContentChanged(false);
}

void CpxEditControl::setRotateEnabled(bool enabled) {
  // Move-only wins over the caller, and the refused request is not remembered.
  const bool on = enabled && !moveOnly;
  ui->pushButton_rotatePlus90->setEnabled(on);
  ui->pushButton_rotateMinus90->setEnabled(on);
  ui->pushButton_flipY->setEnabled(on);
}

// Only captions and visibility change: "Save and Back" still emits signal_saveAndClear() and
// "Back" signal_clear(), so the receiver must know the mode. Other values change nothing.
void CpxEditControl::setSaveAndBackMode(int mode) {
  if (mode == 1) {
    ui->pushButton_saveAndClear->setText(QStringLiteral("Save and Back"));
    ui->pushButton_clear->setText(QStringLiteral("Back"));
    ui->pushButton_save->hide();
  } else if (mode == 0) {
    ui->pushButton_saveAndClear->setText(QStringLiteral("Save and Clear"));
    ui->pushButton_clear->setText(QStringLiteral("Clear"));
    ui->pushButton_clear->show();
    ui->pushButton_save->show();
  }
}

// The id is read at the time of the call, so a complex stored later shows the mark only after
// another call.
void CpxEditControl::setContentChanged(bool changed) {
  // Only a stored complex carries the mark: a new one is all unsaved.
  if (changed && sdcCpx && !sdcCpx->getOrvixId().isEmpty()) {
    ui->pushButton_save->setText(kSaveMarked);
    ui->pushButton_save->setToolTip(QStringLiteral("There is unsaved content in this window"));
  } else {
    ui->pushButton_save->setText(kSave);
    ui->pushButton_save->setToolTip(QString());
  }
}

void CpxEditControl::setDeleteEnabled(bool enabled) { ui->pushButton_delete->setEnabled(enabled); }

void CpxEditControl::setCopyEnabled(bool enabled) { ui->pushButton_createCopy->setEnabled(enabled); }

void CpxEditControl::on_pushButton_save_clicked() {
  const QString text = ui->pushButton_save->text();
  // Any other caption would make the button do nothing, so a new one has to be added here.
  if (text == kSave || text == kSaveMarked) emit signal_save();
}

// toggled also fires when code changes the button, not just on a user's click.
void CpxEditControl::on_radioButton_moveOnly_toggled(bool checked) { emit requestToSetMoveOnly(checked); }

void CpxEditControl::on_pushButton_clear_clicked() { emit signal_clear(); }

void CpxEditControl::on_pushButton_saveAndClear_clicked() { emit signal_saveAndClear(); }

void CpxEditControl::on_pushButton_rotatePlus90_clicked() { emit requestToRotate(90.0); }

void CpxEditControl::on_pushButton_rotateMinus90_clicked() { emit requestToRotate(-90.0); }

void CpxEditControl::on_pushButton_flipY_clicked() { emit requestToFlipY(); }

void CpxEditControl::on_pushButton_delete_clicked() {
  // Without a stored complex there is no id to send, and the click has no effect.
  if (sdcCpx && !sdcCpx->getOrvixId().isEmpty()) emit signal_removeCpx(sdcCpx->getOrvixId());
}

void CpxEditControl::on_pushButton_createCopy_clicked() { emit signal_createCopy(); }
