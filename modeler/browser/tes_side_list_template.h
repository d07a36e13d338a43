#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QStandardItemModel;
class QTableView;
class TesSceneSideWindow;
namespace Ui {
class TesSideListTemplateClass;
}

// The side panel that lists the model's entities of one kind beside an
// editor page: New, Edit and Remove, a "List By" choice of the one column
// shown, the table with an icon per row, and a preview of the clicked
// entity. Clicks become signals carrying the row's orvix id (column 0);
// subclasses decide what the list holds.
class TesSideListTemplate : public QWidget {
  Q_OBJECT

 public:
  TesSideListTemplate(bool buttonsVisible, QWidget* parent);
  ~TesSideListTemplate() override;

  void hideEditButtons(bool hide);
  QStandardItemModel* itemModel() const { return model_.get(); }
  TesSceneSideWindow* previewScene() const { return scene_.get(); }
  QTableView* tableView() const;

 public slots:
  virtual void showPreview(const QString& orvixId);
  // Fills the list and the "List By" choice; this version only applies the
  // icon settings, and subclasses call it first.
  virtual void loadList(int listBy);
  // Icon settings, then loadList with the current "List By" choice.
  virtual void reload();

  void on_comboBox_currentIndexChanged(int index);
  void on_pushButton_new_clicked();
  void on_pushButton_remove_clicked();
  void on_pushButton_edit_clicked();
  void on_tableView_doubleClicked(QModelIndex index);
  void on_tableView_clicked(QModelIndex index);

 signals:
  void newItem();
  void editItem(QString orvixId);
  void removeItem(QString orvixId);
  void itemDoubleClicked(QString orvixId);

 protected:
  void applyIconSettings();
  // The column-0 text of the index's row; empty for an invalid index.
  QString idOf(const QModelIndex& index) const;
  QModelIndex firstSelected() const;
  // Makes the combo offer the model's first `columns` headers, listBy current.
  void fillListBy(int columns, int listBy);

  std::unique_ptr<Ui::TesSideListTemplateClass> ui;
  std::unique_ptr<QStandardItemModel> model_;
  std::unique_ptr<TesSceneSideWindow> scene_;
};

// The model's molecules, with their icons and a preview of the clicked one.
class TesSideMolList : public TesSideListTemplate {
 public:
  TesSideMolList();
  void loadList(int listBy) override;
  void showPreview(const QString& orvixId) override;
};

// The model's complex species (no icons, no preview).
class TesSideCpx : public TesSideListTemplate {
 public:
  TesSideCpx();
  void loadCpxList();
};

// The transformations that start from an alias of one complex species
// ("All": of every species). Remove deletes at once; Edit reloads.
class TesSideCpxTrnList : public TesSideListTemplate {
  Q_OBJECT

 public:
  explicit TesSideCpxTrnList(const QString& cpxOrvixId);
  // An empty argument keeps the stored species; nothing happens when both
  // are empty.
  void loadTrnList(const QString& cpxOrvixId);

 public slots:
  void removeTrn(QString trnOrvixId);
  void editTrn(QString trnOrvixId);

 private:
  QString cpxOrvixId_;
};
