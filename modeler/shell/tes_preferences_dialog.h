#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TesPreferencesDialogClass;
}

// The user's start options, window title, icon size and line space, and
// molecule tooltips: shows the settings store, writes it on Apply or OK and
// removes the chosen keys on Default so that their defaults apply again.
class TesPreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TesPreferencesDialog(QWidget* parent = nullptr);
  ~TesPreferencesDialog() override;

  // Writes the controls' values to the store; false (with the first two
  // values written) when the title choice has no button checked.
  bool applyCurrentChange();
  void loadPreferences();
  void loadScreenSize();
  void loadStartPage();
  void loadApplicationTitle();
  void loadIconSize();
  void loadMolTooltipsType();
  void restoreDefaults();

 public slots:
  void on_pushButton_apply_clicked();
  void on_pushButton_ok_clicked();
  void on_pushButton_reset_clicked();
  void on_checkBox_applicationTitle_clicked(bool checked);
  void on_radioButton_iconSizeCustomize_clicked(bool checked);
  void on_radioButton_iconSizeSmall_clicked(bool checked);
  void on_radioButton_iconSizeMed_clicked(bool checked);
  void on_radioButton_iconSizeLarge_clicked(bool checked);
  void on_checkBox_molTooltipsDisplay_clicked(bool checked);

 private:
  std::unique_ptr<Ui::TesPreferencesDialogClass> ui;
};
