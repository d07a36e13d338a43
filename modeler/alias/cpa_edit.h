#pragma once

#include "modeler/browser/tes_widget.h"

#include "ui_cpa_edit.h"

#include <QHash>
#include <QModelIndex>
#include <QString>

#include <memory>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text

class QStandardItem;
class QStandardItemModel;
class Sdc;
class SdcCpx;
class TesSceneCpx;
class TesSideCpxAlias;

// The editor page of complex aliases: a named pattern over a stored complex
// species that fixes its complex state and, for each state of each
// component, whether it is active, inactive or left open. The page
// identifies an alias by its pattern: every change of the pattern shows the
// stored alias with that pattern, or a blank new one, so a stored pattern is
// never changed in place.
class CpaEdit : public TesWidget {
  Q_OBJECT

 public:
  explicit CpaEdit(QWidget* parent = nullptr);
  ~CpaEdit() override;

  // Shows the stored alias with that id.
  void loadCpa(const QString& cpaOrvixId);
  // Starts an alias of a stored species with every component state open.
  void newCpa(const QString& cpxOrvixId);

  bool saveData(bool silent) override;
  void refresh() override;
  void clear() override;
  CpaEdit* toCpaEdit() override { return this; }
  bool containsCpx(const QString& cpxOrvixId) override;

  // Deletes the alias after the related-item check or the confirmation;
  // true when it was deleted.
  static bool removeCpa(const QString& cpaOrvixId);

  // For the tests and the page's owners.
  SdcCpx* getSdcCpx() const { return sdcCpx.get(); }
  TesSceneCpx* getScene() const { return scene; }
  TesSideCpxAlias* getSideAlias() const { return sideAlias; }
  QStandardItemModel* getTreeModel() const { return treeModel; }

 public slots:
  void on_comboBox_cpxState_currentIndexChanged(const QString& text);
  void on_lineEdit_aliasName_textEdited(const QString& text);
  void on_textEdit_annotation_textChanged();
  void on_pushButton_save_clicked();
  void on_pushButton_saveAndBack_clicked();
  void on_pushButton_back_clicked();
  void on_pushButton_warningContentChange_clicked();
  void on_pushButton_delete_clicked();
  void on_treeView_clicked(const QModelIndex& index);
  void slot_treeModel_cpxResult_itemChanged(QStandardItem* item);
  void slot_newTrn(int relationType);
  void slot_newCai();
  void slot_newCad();
  void slot_changed();
  void slot_noGItemClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  bool showsNothing() override;

 private:
  void centreDrawing();
  // Builds the species and its bonds from the stored drawing into the scene;
  // false when the species has no readable drawing.
  void drawSpecies(const QString& cpxOrvixId);
  // Empties every component's state text: all its states open, as the
  // tree and the state code read it.
  void openStateTexts();
  void loadTree();
  void findAlias();
  void showAlias(const QString& cpaOrvixId);
  void updateContentChanged(bool changed);
  void loadSideAlias(const QString& cpaOrvixId);
  void setTreeHeaders();
  void clearTree();

  Ui::CpaEditClass ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
  std::unique_ptr<SdcCpx> sdcCpx;
  TesSceneCpx* scene = nullptr;
  TesSideCpxAlias* sideAlias = nullptr;
  QStandardItemModel* treeModel = nullptr;
  // The species, a molecule or a component for each item of the current tree.
  QHash<QStandardItem*, Sdc*> itemSdc;
  // The stored alias the page was opened on and its pattern as the page
  // holds it: while the pattern is unchanged the page shows that alias, also
  // where its codes do not find it alone (two aliases of one pattern).
  struct Pattern {
    QString aliasId, cpxState, stateCode;
  };
  Pattern opened_;
  // The name of the stored alias shown, as read: one stored without a name
  // keeps none.
  QString storedName_;
};
