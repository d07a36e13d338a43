#pragma once

#include "modeler/browser/tes_widget.h"
#include "modeler/summary/summary_lists.h"
#include "modeler/summary/summary_open_request.h"

#include <QHash>
#include <QModelIndex>
#include <QPair>
#include <QStandardItemModel>
#include <QString>

#include <functional>
#include <memory>

namespace tes::long_text {
class NameField;
}  // namespace tes::long_text

class ModelSummarySeparatedDisplay;
class QStandardItem;
class TesItemIconDelegate;
namespace Ui {
class ModelSummaryClass;
}

// The overview page of an open model: its name and annotation, edited in
// place, and a tree of every entity in six groups (molecules, interactions,
// complex species, transformations, associations, dissociations) with the
// entities each is made of. A double click opens the row's entity in its
// editor page; a filter narrows the tree to the entities related to one
// chosen entity. Which groups and entity rows the user expanded or
// collapsed survives every rebuild of the tree.
class ModelSummary : public TesWidget {
  Q_OBJECT

 public:
  using EditorLauncher = std::function<void(const SummaryOpenRequest&)>;

  explicit ModelSummary(QWidget* parent = nullptr);
  ~ModelSummary() override;

  // --- page protocol
  // Stores the name and annotation. A read-only model, or a write the
  // database refuses, stores nothing and (unless silent) says so.
  bool saveData(bool silent) override;
  void refresh() override;
  void clear() override;
  ModelSummary* toModelSummary() override { return this; }

  // Reads the lists again when reload is set, narrows them by an active
  // filter, rebuilds the tree and reloads the name and annotation.
  void updateSummary(bool reload);
  void buildTree();
  bool isFilterActive() const;

  // Replaces what a double click does with a row's request (tests); the
  // default shows the editor page through the main window.
  void setEditorLauncher(EditorLauncher launcher) { launcher_ = std::move(launcher); }
  QStandardItemModel* summaryModel() { return &summaryModel_; }
  ModelSummarySeparatedDisplay* separatedDisplay() const { return separatedDisplay_.get(); }

 public slots:
  void on_treeView_doubleClicked(QModelIndex index);
  void on_treeView_moveCursorIndex(QModelIndex index);
  void on_toolButton_showAll_clicked();
  void on_toolButton_showSummary_clicked();
  void on_pushButton_editControl_clicked();
  void on_pushButton_editCancel_clicked();
  void on_toolButton_clicked();
  // --- filter
  void on_toolButton_filterControl_clicked();
  void on_comboBox_filterType_currentIndexChanged(int index);
  void on_pushButton_applyFiltering_clicked();
  void on_toolButton_removeDisplayFilterCondition_clicked();

 protected:
  void showEvent(QShowEvent* event) override;
  // The name and annotation as stored, out of edit mode.
  void discardUnsavedContent() override;

 private slots:
  void slot_expanded(const QModelIndex& index);
  void slot_collapsed(const QModelIndex& index);

 private:
  QStandardItem* createItem(const QString& orvixId, const QString& name, const QString& kind, const QString& suffix);
  void appendGroup(const QString& title, const QString& groupKey, const QString& rowData, const QString& kind,
                   const QList<QStringList>& rows);
  void appendParts(QStandardItem* row, const QString& kind, const QStringList& listRow);
  void restoreExpansionState(std::unique_ptr<QStandardItemModel> newStates);
  // What the previous build recorded, by group key and orvix id (empty for
  // the group row): 1 last expanded, 2 last collapsed; absent when unknown.
  QHash<QPair<QString, QString>, int> previousStates() const;
  void setItemExpanded(QStandardItem* row, bool expand, bool recursive);
  void recordExpansion(QStandardItem* row, bool expanded);

  void updateEditMode();
  void loadModelInfo();

  void updateFilterControl();
  void updateApplyEnabled();
  bool isFilterApplicable() const;
  void showFilterCondition(bool shown);
  void updateDisplayedLists(bool reload);

  std::unique_ptr<Ui::ModelSummaryClass> ui;
  tes::long_text::NameField* modelName_ = nullptr;
  // The name and annotation as last read or stored: a save that changes
  // neither writes nothing (a missing row or value stays missing).
  QString storedName_;
  QString storedAnnotation_;
  std::unique_ptr<ModelSummarySeparatedDisplay> separatedDisplay_;
  QStandardItemModel summaryModel_;
  QList<QStandardItem*> groupRows_;
  SummaryLists fullLists_;
  SummaryLists displayedLists_;
  // The expansion record of the last build: one item per group (text: the
  // group key) with one child per entity row (text: its orvix id).
  std::unique_ptr<QStandardItemModel> stateModel_;
  // The record being built, until the build hands it to stateModel_.
  std::unique_ptr<QStandardItemModel> pendingStates_;
  QHash<QStandardItem*, QStandardItem*> stateMap_;
  TesItemIconDelegate* iconDelegate_ = nullptr;
  EditorLauncher launcher_;
  bool infoPanePlaced_ = false;
};
