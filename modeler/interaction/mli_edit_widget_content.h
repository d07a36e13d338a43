#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QStandardItemModel;
class Sdc;
class SdcBstBstMli;
class SdcMli;
namespace Ui {
class MliEditWidgetContentClass;
}

// The composition tree of the interaction editor (interaction, molecules,
// components, sites), its Remove button for the second molecule and the
// yellow note of a stored interaction. The site-pair table is kept in a tab
// that is never shown.
class MliEditWidgetContent : public QWidget {
  Q_OBJECT

 public:
  explicit MliEditWidgetContent(QWidget* parent = nullptr);
  ~MliEditWidgetContent() override;

  void setSdcMli(SdcMli* mli);
  void highlight(Sdc* sdc);
  void clear();
  void setLoadedFromModel(bool value);
  void setWarningNote(const QString& text);
  Sdc* getSelectedSdc() const;
  void removeTableRow(int row);

  Ui::MliEditWidgetContentClass* form() const { return ui.get(); }
  QStandardItemModel* getTableModel() const { return tableModel; }

 signals:
  void requestToHighlightSdc(Sdc* sdc);
  void requestToRemoveSdc(Sdc* sdc);
  void requestToRemoveBstBstbyRowIndex(int row);
  void requestToShowDetails(Sdc* sdc);

 public slots:
  void on_treeView_clicked(QModelIndex index);
  void on_treeView_doubleClicked(QModelIndex index);
  void on_tableView_clicked(QModelIndex index);
  void treeSdcAdded(Sdc* sdc);
  void addSdcBstBstMli(SdcBstBstMli* sdcBstBstMli);
  void on_pushButton_removeMol_clicked();
  void on_pushButton_removeBstBst_clicked();
  void on_pushButton_details_clicked();

 private:
  Sdc* sdcAt(const QModelIndex& index) const;
  void setTableHeaders();

  std::unique_ptr<Ui::MliEditWidgetContentClass> ui;
  SdcMli* sdcMli = nullptr;
  QStandardItemModel* treeModel = nullptr;
  QStandardItemModel* tableModel = nullptr;
  bool loadedFromModel = false;
};
