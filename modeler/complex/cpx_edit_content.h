#pragma once

#include <QModelIndex>
#include <QWidget>

#include <memory>

class QStandardItemModel;
class Sdc;
class SdcBstBstCpx;
class SdcCpx;
namespace Ui {
class CpxEditContentClass;
}

// The composition panel of the complex page: a tree of the complex
// (molecules, components, sites) and a table of its bonds, with Remove
// buttons and the note shown while the complex may only be moved. It asks
// the page to act; it never changes the complex itself.
class CpxEditContent : public QWidget {
  Q_OBJECT

 public:
  explicit CpxEditContent(QWidget* parent = nullptr);
  ~CpxEditContent() override;

  void setSdcCpx(SdcCpx* cpx);
  void initBstBstTable();
  void highlight(Sdc* sdc);
  void addSdcBstBstCpx(SdcBstBstCpx* sbbc);
  void removeSdcBstBstCpx(int row);
  void reset();
  void setReadOnly(bool value);
  void setMoveOnly(bool value);
  void setEditMode(int mode);
  Sdc* getSelectedTreeSdc();
  void expandTree();
  void setRemoveBstBstCpxEnabled(bool enabled);

  Ui::CpxEditContentClass* form() const { return ui.get(); }
  QStandardItemModel* bondModel() const { return tableModel; }

 signals:
  void requestToHighlightSdc(Sdc* sdc);
  void requestToRemoveBstBstbyRowIndex(int row);
  void requestToRemoveSdc(Sdc* sdc);
  void requestToShowDetails(Sdc* sdc);
  // What getSelectedTreeSdc() answers may have changed: another tab or
  // another tree row (also by the keyboard) is current.
  void selectedTreeSdcChanged();

 public slots:
  void treeSdcAdded(Sdc* sdc);
  void on_treeView_clicked(QModelIndex index);
  void on_treeView_doubleClicked(QModelIndex index);
  void on_tableView_clicked(QModelIndex index);
  void on_tableView_doubleClicked(QModelIndex index);
  void on_pushButton_removeMol_clicked();
  void on_pushButton_removeBstBstCpx_clicked();

 private:
  Sdc* treeSdcAt(const QModelIndex& index) const;
  void detachComplexRow();

  std::unique_ptr<Ui::CpxEditContentClass> ui;
  SdcCpx* sdcCpx = nullptr;
  QStandardItemModel* treeModel = nullptr;
  QStandardItemModel* tableModel = nullptr;
  bool readOnly = false;
  bool moveOnly = false;
  int editMode = 0;
};
