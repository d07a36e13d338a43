#pragma once

#include "modeler/rules/rule_confirmation.h"

#include "ui_cad_save_confirmation_dialog.h"

#include <QDialog>
#include <QString>

class Sdc;

// Asks how to save a dissociation whose definition clashes with a stored one
// (modes of SaveConfirmationMode). "OK" (result 1) writes the id, names and
// values to use into the rule; "Cancel" (0) leaves it untouched. The stored
// rule the user gave up is not deleted here: idToRemove() names it, and the
// editor removes it in the transaction of its own write.
class CadSaveConfirmationDialog : public QDialog {
  Q_OBJECT

 public:
  CadSaveConfirmationDialog(Sdc* item, const QString& savedId, int mode, QWidget* parent);
  ~CadSaveConfirmationDialog() override;

  QString idToRemove() const { return confirmation.idToRemove(); }

 public slots:
  void on_pushButton_ok_clicked();
  void on_radioButton_1_clicked(bool checked);
  void on_radioButton_2_clicked(bool checked);

 private:
  Ui_CadSaveConfirmationDialogClass ui;
  tes::rules::RuleConfirmation confirmation;
};
