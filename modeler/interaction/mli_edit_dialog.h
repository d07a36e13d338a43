#pragma once

#include <QDialog>

#include <memory>

class SdcBstBst;
namespace Ui {
class MliEditDialogClass;
}

// Asks whether a new site pair drawn in another editor becomes a molecule
// interaction of the model; "Yes" stores one (rates "-1") and accepts,
// "No" or closing stores nothing.
class MliEditDialog : public QDialog {
  Q_OBJECT

 public:
  MliEditDialog(SdcBstBst* pair, QWidget* parent = nullptr);
  ~MliEditDialog() override;

  Ui::MliEditDialogClass* form() const { return ui.get(); }

 public slots:
  void on_pushButton_ok_clicked();

 private:
  std::unique_ptr<Ui::MliEditDialogClass> ui;
};
