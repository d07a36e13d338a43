#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>

#include <memory>

class QStandardItemModel;
class Sdc;
namespace Ui {
class CpxStatesDialogClass;
}

// The list of complex-level states of one complex species (the states its
// aliases may take). Additions and removals go at once into the species'
// state text (key 8, names joined by ";", kept sorted); nothing is stored
// in the model database here.
class CpxStatesDialog : public QDialog {
  Q_OBJECT

 public:
  CpxStatesDialog(Sdc* cpx, QWidget* parent);
  ~CpxStatesDialog() override;

  // Rules already use the species: states may not be removed. A species
  // that was never stored is never locked.
  void setRelatedItems(bool hasRelatedItems);

  Ui::CpxStatesDialogClass* form() const { return ui.get(); }
  QStandardItemModel* stateModel() const { return model; }

 public slots:
  void on_pushButton_addNewState_clicked();
  void on_pushButton_remove_clicked();
  void on_lineEdit_newState_textEdited(QString text);
  void on_tableView_clicked(QModelIndex index);
  void on_pushButton_ok_clicked();

 private:
  void loadStates();
  void clearNewState();
  QStringList stateParts() const;
  void writeStates(const QStringList& parts);

  std::unique_ptr<Ui::CpxStatesDialogClass> ui;
  Sdc* cpx = nullptr;
  QStandardItemModel* model = nullptr;
  bool hasRelatedItems = false;
};
