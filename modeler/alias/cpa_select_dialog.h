#pragma once

#include "ui_cpa_select_dialog.h"

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QStandardItemModel;
class TesSceneSideWindow;

// Picks one alias out of a list of aliases of one species, with a preview
// of the alias last chosen. exec() answers 10 + the index of the confirmed
// alias in the list, or 0 when the user cancels or closes the dialog.
class CpaSelectDialog : public QDialog {
  Q_OBJECT

 public:
  CpaSelectDialog(const QString& cpxOrvixId, const QStringList& cpaOrvixIds, const QString& selectedCpaOrvixId,
                  QWidget* parent = nullptr);
  ~CpaSelectDialog() override;

  QStandardItemModel* getModel() const { return model; }
  TesSceneSideWindow* getScene() const { return scene; }

 public slots:
  void on_tableView_clicked(const QModelIndex& index);
  void on_pushButton_ok_clicked();
  void on_pushButton_cancel_clicked();

 private:
  void setTableHeaders();
  void loadCpx();
  void loadCpaList();
  void showCpa(int row);
  void selectCpa(const QString& cpaOrvixId);

  Ui::CpaSelectDialogClass ui;
  QString cpxOrvixId;
  QStringList cpaOrvixIds;
  QString selectedCpaOrvixId;
  QStandardItemModel* model = nullptr;
  TesSceneSideWindow* scene = nullptr;
};
