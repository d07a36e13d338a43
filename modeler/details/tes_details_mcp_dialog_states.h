#pragma once

#include <QDialog>
#include <QHash>
#include <QModelIndex>

#include <memory>

class QStandardItem;
class QStandardItemModel;
class SdcMcp;
class TesEllipseItemMcp;
class TesGraphicsViewZoom;
class TesRectItemMcpSticky;
class TesScene;
namespace Ui {
class TesDetailsMcpDialogStatesClass;
}

// The dialog in which the states of one component are added, renamed,
// recoloured and removed. Every change goes at once to a preview copy of
// the component's ellipse and to the component's own state tags, so there
// is nothing to confirm on closing.
class TesDetailsMcpDialogStates : public QDialog {
  Q_OBJECT

 public:
  TesDetailsMcpDialogStates(SdcMcp* sdcMcp, QWidget* parent);
  ~TesDetailsMcpDialogStates() override;

  // The molecule has related items: states may not be removed.
  void setMoveOnly(bool moveOnly);

  // A state name may not hold the characters that separate or quote the
  // stored state codes, nor a line end or another control character, which
  // the model file holds in no name.
  static bool isAllowedStateName(const QString& name);

  Ui::TesDetailsMcpDialogStatesClass* form() const { return ui.get(); }
  TesEllipseItemMcp* getPreviewMcpItem() const { return previewMcpItem; }
  QStandardItemModel* getStateModel() const { return stateModel; }

 public slots:
  void on_pushButton_goBack_clicked();
  void on_pushButton_remove_clicked();
  void on_pushButton_changeColor_clicked();
  void on_pushButton_add_clicked();
  void on_lineEdit_stateName_textChanged(QString text);
  void on_listView_clicked(QModelIndex index);
  void slot_modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

 private:
  bool stateExists(const QString& name) const;
  bool hasDuplicateStates() const;
  void updateMcpStates();
  QStandardItem* getSelectedStateItem() const;
  void selectStateItem(QStandardItem* item);
  void clearStateSelection();
  void resetTagOutlines();
  void selectTagColor(TesRectItemMcpSticky* previewTag);
  // A tag of that name and colour on both ellipses, paired with a new row.
  void appendState(const QString& name, const QColor& color, TesRectItemMcpSticky* originalTag);

  std::unique_ptr<Ui::TesDetailsMcpDialogStatesClass> ui;
  SdcMcp* sdcMcp = nullptr;
  // The preview component belongs to no molecule; the scene owns its items.
  std::unique_ptr<SdcMcp> previewSdcMcp;
  std::unique_ptr<TesScene> previewScene;
  TesGraphicsViewZoom* previewView = nullptr;
  TesEllipseItemMcp* previewMcpItem = nullptr;
  QStandardItemModel* stateModel = nullptr;
  QHash<TesRectItemMcpSticky*, TesRectItemMcpSticky*> previewToOriginal;
  QHash<QStandardItem*, TesRectItemMcpSticky*> itemToPreview;
  bool moveOnly = false;
};
