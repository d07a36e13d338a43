#pragma once

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TesSceneSideWindow;
namespace Ui {
class TesSideCpxTreeClass;
}

// Every complex species of the model as a tree ("Species: ..."), its
// complex aliases below it ("Complex: ..."), with New, Edit and Remove, a
// "List By" choice of ids or names, expand/collapse choices and a preview
// of the clicked species or alias.
class TesSideCpxTree : public QWidget {
  Q_OBJECT

 public:
  explicit TesSideCpxTree(QWidget* parent = nullptr);
  ~TesSideCpxTree() override;

  // Rebuilds the tree from the model database; listBy 0 ids, 1 names.
  void loadTree(int listBy);
  void reload();
  void hideEditButtons(bool hide);

  QStandardItemModel* itemModel() const { return model_.get(); }
  QTreeView* treeView() const;
  TesSceneSideWindow* previewScene() const { return scene_.get(); }
  // The orvix id an item shows; empty for an item of no load.
  QString idOf(const QModelIndex& index) const;

 public slots:
  void on_comboBox_currentIndexChanged(int index);
  void on_pushButton_new_clicked();
  void on_pushButton_remove_clicked();
  void on_pushButton_edit_clicked();
  void on_treeView_clicked(QModelIndex index);
  void on_treeView_doubleClicked(QModelIndex index);
  void on_radioButton_complexSpeciesOnly_clicked(bool checked);
  void on_radioButton_showAll_clicked(bool checked);

 signals:
  void newItem();
  void editItem(QString orvixId);
  void editAliasItem(QString orvixId);
  void removeItem(QString orvixId);
  void removeAliasItem(QString orvixId);

 private:
  bool isAliasItem(const QStandardItem* item) const;
  QModelIndex firstSelected() const;
  void applyExpansion();

  std::unique_ptr<Ui::TesSideCpxTreeClass> ui;
  std::unique_ptr<QStandardItemModel> model_;
  std::unique_ptr<TesSceneSideWindow> scene_;
  QHash<const QStandardItem*, QString> itemIds_;
  bool comboReloads_ = false;
};
