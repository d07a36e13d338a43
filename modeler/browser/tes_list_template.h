#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QTableView;
namespace Ui {
class TesListTemplateClass;
}

// A list page with New, Edit, Remove and Cancel over a table whose column 0
// holds the entities' ids. Subclasses fill the table in initList() and act
// on ids in editItem() and removeItem().
class TesListTemplate : public QWidget {
  Q_OBJECT

 public:
  explicit TesListTemplate(QWidget* parent = nullptr);
  ~TesListTemplate() override;

  void setListTitle(const QString& title);

  virtual void initList() {}
  virtual void newItem() {}
  virtual void editCurrent();
  virtual void removeCurrent();
  // Shows the main window's list page.
  virtual void cancel();
  virtual void editAt(const QModelIndex& index);
  virtual void removeAt(const QModelIndex& index);
  virtual void editItem(const QString& /*id*/) {}
  virtual bool removeItem(const QString& /*id*/) { return false; }
  virtual QModelIndex currentIndex();
  // The text of column 0 in the index's row; empty for an invalid row.
  virtual QString idAt(const QModelIndex& index);

 public slots:
  void on_pushButtonNew_clicked();
  void on_pushButtonEdit_clicked();
  void on_pushButtonRemove_clicked();
  void on_pushButtonCancel_clicked();
  void on_tableView_doubleClicked(QModelIndex index);

 protected:
  // The table that subclasses fill.
  QTableView* tableView() const;

  std::unique_ptr<Ui::TesListTemplateClass> ui;
};
