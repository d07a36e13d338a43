#pragma once

#include "ui_trn_select_equivalent_cpx_alias.h"

#include <QDialog>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QStringList>

#include <memory>

class TesGraphicsViewSideWindow;
class TesItemIconDelegate;
class TesSceneSideWindow;

// Lets the user pick, among equivalent complex species, the one for the other
// side of a new transformation: one row per candidate (check box with icon,
// id, short name) and a preview of the row last clicked. exec() answers 10 +
// the chosen row, or 0 when the dialog is closed without a choice.
class TrnSelectEquivalentCpxAlias : public QDialog {
  Q_OBJECT

 public:
  explicit TrnSelectEquivalentCpxAlias(QWidget* parent);
  ~TrnSelectEquivalentCpxAlias() override;

  // One row per complex species id, in list order; called once.
  void loadCpxList(const QStringList& cpxOrvixIds);

  // The candidate a result of exec() names: only 10 + a row of the list is a
  // choice; any other result (0, or a code that names no row) is none, -1.
  static int chosenRow(int result, int candidateCount);
  // Offers the candidates (only when there are two or more) and answers the
  // one chosen; without a choice, the given complex itself.
  static QString chooseAmong(const QStringList& candidates, const QString& given);

 public slots:
  void on_tableView_clicked(const QModelIndex& index);
  void on_pushButton_ok_clicked();

 private:
  void applyIconSize();

  Ui_TrnSelectEquivalentCpxAliasClass ui;
  QStandardItemModel model;
  TesGraphicsViewSideWindow* preview = nullptr;  // a child of the dialog
  TesItemIconDelegate* iconDelegate = nullptr;   // a child of the table
  std::unique_ptr<TesSceneSideWindow> previewScene;
  QStringList cpxOrvixIds;
};
