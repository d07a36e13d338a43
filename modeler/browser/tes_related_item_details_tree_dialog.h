#pragma once

#include "modeler/browser/tes_related_items.h"

#include <QDialog>
#include <QHash>
#include <QModelIndex>
#include <QString>

#include <memory>

class QStandardItem;
class QStandardItemModel;
namespace Ui {
class RelatedItemDetailsTreeDialogClass;
}

// The entities that depend on one molecule, interaction, complex species or
// complex alias, as a tree: a category row per dependent kind with its
// count, the entities under it. Double-clicking an entity ends the dialog
// with 100 + the entity's type code and appends its id to the caller's
// string, so that the caller can open its page; "Back" and closing answer 0.
class RelatedItemDetailsTreeDialog : public QDialog {
  Q_OBJECT

 public:
  RelatedItemDetailsTreeDialog(const QString& itemId, int itemKind, QString* selectedId, QWidget* parent = nullptr);
  ~RelatedItemDetailsTreeDialog() override;

  void loadData();
  QStandardItemModel* treeModel() const { return treeModel_.get(); }

 public slots:
  void on_pushButton_showAll_clicked();
  void on_pushButton_showSummary_clicked();
  void on_treeView_doubleClicked(QModelIndex index);

 private:
  void loadRelatedItems(const QString& title, const QString& name);
  QStandardItem*& categoryRoot(tes::related::Kind kind);

  std::unique_ptr<Ui::RelatedItemDetailsTreeDialogClass> ui;
  QString itemId;
  int itemKind;
  QString* selectedId;
  QHash<QString, QStandardItem*> itemById;
  std::unique_ptr<QStandardItemModel> treeModel_;
  // Category rows, null until the item's kind has them; owned by treeModel_.
  QStandardItem* mliRoot = nullptr;
  QStandardItem* cpxRoot = nullptr;
  QStandardItem* cpaRoot = nullptr;
  QStandardItem* trnRoot = nullptr;
  QStandardItem* caiRoot = nullptr;
  QStandardItem* cadRoot = nullptr;
};
