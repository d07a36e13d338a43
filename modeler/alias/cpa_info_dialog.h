#pragma once

#include "ui_cpa_info_dialog.h"

#include <QDialog>
#include <QString>

// Shown while a new alias is saved whose pattern another alias already
// has: it shows that stored alias and asks whether its stored name and
// annotation are to be used. exec() answers QMessageBox::Yes, No or Cancel,
// and 0 when the dialog is closed otherwise.
class CpaInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CpaInfoDialog(const QString& cpaOrvixId, QWidget* parent = nullptr);

 public slots:
  void on_pushButton_yes_clicked();
  void on_pushButton_no_clicked();
  void on_pushButton_cancel_clicked();

 private:
  Ui::CpaInfoDialogClass ui;
};
