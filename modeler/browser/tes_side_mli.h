#pragma once

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QStandardItem;
class QStandardItemModel;
namespace Ui {
class TesSideMliClass;
}

// The molecule page's list of the interactions its molecule takes part in,
// shown by id, short name or full name. New is the page's business; Edit
// opens the interaction editor and Remove deletes after a question.
class TesSideMli : public QWidget {
  Q_OBJECT

 public:
  explicit TesSideMli(QWidget* parent = nullptr);
  ~TesSideMli() override;

  void setMolId(const QString& molOrvixId);
  void loadMliList();
  void clear();
  QStandardItemModel* itemModel() const { return model_.get(); }

 signals:
  void newItem();

 public slots:
  void on_pushButton_new_clicked();
  void on_pushButton_remove_clicked();
  void on_pushButton_edit_clicked();
  void on_tableView_doubleClicked(QModelIndex index);
  void on_comboBox_currentIndexChanged(int index);

 private:
  QString idOf(const QModelIndex& index) const;
  QModelIndex firstSelected() const;
  void openMli(const QString& mliOrvixId);
  void removeMli(const QString& mliOrvixId);

  std::unique_ptr<Ui::TesSideMliClass> ui;
  QString molOrvixId_;
  std::unique_ptr<QStandardItemModel> model_;
  QHash<const QStandardItem*, QString> itemIds_;
};
