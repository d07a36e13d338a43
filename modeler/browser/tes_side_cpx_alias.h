#pragma once

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class SdcCpx;
namespace Ui {
class TesSideCpxAliasClass;
}

// The "Relations" panel of the complex editors: for the complex species
// (type 4) or complex alias (type 13) shown, its aliases and the
// transformations, associations and dissociations that use it, grouped by
// role. Entries open in their editors; dissociations are deleted here, the
// other rules by their editors' removers; new aliases and rules are asked
// of the hosting page by signals.
class TesSideCpxAlias : public QWidget {
  Q_OBJECT

 public:
  TesSideCpxAlias(int sdcType, SdcCpx* sdcCpx, QWidget* parent = nullptr);
  ~TesSideCpxAlias() override;

  // An empty id changes nothing.
  void loadCpx(const QString& orvixId, int listBy);
  void clear();

  QStandardItemModel* treeModel() const { return model_.get(); }
  QTreeView* treeView() const;
  bool isDissociable() const { return dissociable_; }
  // The group item of that text (first found, depth first); null if none.
  QStandardItem* group(const QString& text) const;

 signals:
  void signal_removeCpa(QString orvixId);
  void signal_newCpa();
  void signal_newTrn(int relationType);
  void signal_newCai();
  void signal_newCad();

 public slots:
  void on_pushButton_new_clicked();
  void on_pushButton_edit_clicked();
  void on_pushButton_remove_clicked();
  void on_treeView_clicked(QModelIndex index);
  void on_treeView_doubleClicked(QModelIndex index);
  void on_comboBox_activated(int index);

 private:
  void buildGroups();
  void loadTree(int listBy);
  void fill(QStandardItem* group, const QList<QStringList>& rows, int listBy, bool skipListed);
  // The aliases of the species, by names read as far as a row shows them.
  void fillAliases(QStandardItem* group, int listBy);
  void updateButtons(const QModelIndex& index);
  void editItem(const QModelIndex& index);
  void removeItem(const QModelIndex& index);
  bool removeCad(const QString& cadOrvixId);
  QModelIndex firstSelected() const;
  QString parentText(const QStandardItem* item) const;

  std::unique_ptr<Ui::TesSideCpxAliasClass> ui;
  int sdcType_;
  SdcCpx* sdcCpx_;
  QString orvixId_;
  std::unique_ptr<QStandardItemModel> model_;
  QHash<const QStandardItem*, QString> itemOrvixIds_;
  QHash<int, QString> cpaInfo_;
  bool dissociable_ = true;
};
