#pragma once

#include <QModelIndex>
#include <QWidget>

#include <memory>

class QStandardItemModel;
class Sdc;
class SdcMcp;
class SdcMol;
namespace Ui {
class MolEditWidgetTreeClass;
}

// The composition tree of the molecule editor (molecule, components,
// binding sites) with the buttons that add and remove parts.
class MolEditWidgetTree : public QWidget {
  Q_OBJECT

 public:
  MolEditWidgetTree(SdcMol* sdcMol, QWidget* parent = nullptr);
  ~MolEditWidgetTree() override;

  void clear();
  void selectSdc(Sdc* sdc);
  void setReadOnly(bool readOnly);
  void setMoveOnly(bool moveOnly);
  void updatePushButtons(int state);
  void updateForSdc(Sdc* sdc);
  Sdc* getSelectedSdc();

  Ui::MolEditWidgetTreeClass* form() const { return ui.get(); }

 signals:
  void requestToAddMcpTo(SdcMcp* refSdcMcp);
  void requestToAddBstTo(SdcMcp* sdcMcp);
  void sdcSelected(Sdc* sdc);
  void requestToRemoveSdc(Sdc* sdc);
  void requestToShowDetails(Sdc* sdc);

 public slots:
  void on_pushButton_addMcp_clicked();
  void on_treeView_clicked(QModelIndex index);
  void on_treeView_doubleClicked(QModelIndex index);
  void on_pushButton_addBst_clicked();
  void on_pushButton_remove_clicked();
  void on_pushButton_details_clicked();
  void treeSdcAdded(Sdc* sdc);

 private:
  Sdc* sdcAt(const QModelIndex& index) const;

  std::unique_ptr<Ui::MolEditWidgetTreeClass> ui;
  SdcMol* sdcMol = nullptr;
  // The molecule's row is its own entity; the model does not own it.
  QStandardItemModel* treeModel = nullptr;
  bool readOnly = false;
  bool moveOnly = false;
};
