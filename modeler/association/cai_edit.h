#pragma once

#include "modeler/browser/tes_widget.h"
#include "modeler/entities/kept_value.h"
#include "modeler/rules/complex_side_panel.h"

#include "ui_cai_edit.h"

#include <QHash>
#include <QModelIndex>
#include <QString>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text

class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class Sdc;
class SdcBst;
class SdcBstBstCxi;
class SdcCpx;
class TesDetailsCpx;
class TesGItem;
class TesLineItemBstBstCxi;
class TesSceneCpx;
class TesSceneCxi;
class TesSideCpxTree;
class TesSideMolList;

// The editor page of one association rule: complex 1 and complex 2 bind at
// one pair of binding sites, drawn by the user between them, and form the
// result complex, found by the finger print of the join. Each of the three
// complexes shows a component-state pattern and the stored alias of it.
class CaiEdit : public TesWidget {
  Q_OBJECT

 public:
  explicit CaiEdit(QWidget* parent = nullptr);
  ~CaiEdit() override;

  // Entry operations of the other pages (invokable by name as well).
  Q_INVOKABLE void loadCai(const QString& caiOrvixId);
  Q_INVOKABLE void newFromCpx(const QString& cpxOrvixId);
  Q_INVOKABLE void newFromCpa(const QString& cpaOrvixId);
  // The result complex defined in the complex editor.
  Q_INVOKABLE void setResultCpx(const QString& cpxOrvixId);
  Q_INVOKABLE void refreshSideCpxTree();
  // Asks and deletes; true when the association was deleted.
  static bool removeCai(const QString& caiOrvixId);

  bool saveData(bool silent) override;
  void refresh() override;
  void clear() override;
  CaiEdit* toCaiEdit() override { return this; }
  bool containsCpx(const QString& orvixId) override;
  bool containsCpa(const QString& orvixId) override;

  // For the tests and the page's owners.
  SdcCpx* getSdcCpx1() const { return sdcCpx1; }
  SdcCpx* getSdcCpx2() const { return sdcCpx2; }
  SdcCpx* getSdcCpxResult() const { return sdcCpxResult; }
  SdcBstBstCxi* getSbbc() const { return sbbc; }
  TesSceneCxi* getSceneCxi() const { return sceneCxi; }
  TesSideMolList* getSideMolList() const { return sideMolList; }
  TesSideCpxTree* getSideCpxTree() const { return sideCpxTree; }
  QStandardItemModel* getModel(int which) const;

 public slots:
  void on_pushButton_alias1Save_clicked();
  void on_pushButton_alias1Select_clicked();
  void on_pushButton_alias2Save_clicked();
  void on_pushButton_alias2Select_clicked();
  void on_pushButton_saveCpx2_clicked();
  void on_pushButton_cancelCpx2_clicked();
  void on_pushButton_cpx2Reset_clicked();
  void on_pushButton_aliasResultSave_clicked();
  void on_pushButton_aliasResultSelect_clicked();
  void on_lineEdit_assocName_textEdited(const QString& text);
  void on_lineEdit_assocRate_textEdited(const QString& text);
  void on_radioButton_rateUnit2D_toggled(bool checked);
  void on_radioButton_rateUnit3D_toggled(bool checked);
  void on_radioButton_rateIntraCpx_toggled(bool checked);
  void on_textEdit_annotation_textChanged();
  void on_pushButton_delete_clicked();
  void on_radioButton_noOrientation_clicked(bool checked);
  void on_radioButton_transOrientation_clicked(bool checked);
  void on_radioButton_cisOrientation_clicked(bool checked);
  void slot_add2ndCpx(const QString& cpxOrvixId);
  void slot_add2ndCpa(const QString& cpaOrvixId);
  void slot_add2ndCpxFromMol(const QString& molOrvixId);
  void slot_modelCpxResult_itemChanged(QStandardItem* item);
  void slot_modelCpx1_itemChanged(QStandardItem* item);
  void slot_modelCpx2_itemChanged(QStandardItem* item);
  void slot_noTesGItem_clicked();
  void slot_tesGItem_clicked(TesGItem* item);
  void slot_tesGItem_doubleClicked(TesGItem* item);
  void slot_bstConnectionCreated(TesLineItemBstBstCxi* line);
  void on_pushButton_save_clicked();
  void on_pushButton_back_clicked();
  void on_treeView_cpxResult_clicked(const QModelIndex& index);
  void on_treeView_cpx1_clicked(const QModelIndex& index);
  void on_treeView_cpx2_clicked(const QModelIndex& index);
  void on_pushButton_defineResultCpx_clicked();
  void on_comboBox_aliasResultStates_activated(const QString& text);
  void on_lineEdit_aliasResultName_textEdited(const QString& text);
  void on_comboBox_alias1States_activated(const QString& text);
  void on_lineEdit_alias1Name_textEdited(const QString& text);
  void on_comboBox_alias2States_activated(const QString& text);
  void on_lineEdit_alias2Name_textEdited(const QString& text);
  void on_pushButton_rotatePlus90_clicked();
  void on_pushButton_rotateMinus90_clicked();
  void on_pushButton_flip_clicked();
  void on_pushButton_remove_clicked();
  void on_pushButton_removeResultCpx_clicked();
  void on_pushButton_warningContentChange_clicked();
  void on_checkBox_molMap_clicked(bool checked = false);
  void slot_changed();
  void on_lineEdit_assocID_textChanged(const QString& text);
  void on_pushButton_cad_clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool showsNothing() override;

 private:
  // The widgets and tree of one of the three complexes.
  struct Panel : ComplexSidePanel::Parts {
    QLineEdit* cpxId;
    QLineEdit* cpxName;
    QString nameInUseText;  // "Complex 1 name '"
    ComplexSidePanel side() const { return ComplexSidePanel(*this); }
  };
  enum Which { One = 0, Two = 1, Result = 2 };
  Panel panel(Which which);

  bool loadSdcCpx(Which which, const QString& cpxOrvixId);
  void loadCpa(Which which, const QString& cpaOrvixId, bool cpxLoaded);
  void setCpx(Which which, const QString& cpxOrvixId);
  // The two complexes as the rule's drawing holds them.
  void loadCpxesFromCai(const QString& graphicsInfo);
  // The rule's fields from its row.
  void loadCaiFields(const QHash<int, QString>& row);
  void fillCpxTree(Which which);
  void applyStateItem(Which which, QStandardItem* item);
  void showAlias(Which which, const QString& cpaOrvixId);
  void findAlias(Which which);
  void selectAlias(Which which);
  void aliasNameEdited(Which which, const QString& text);
  void setRootText(Which which);
  bool saveAlias(Which which, bool silent);
  void clearPanel(Which which);
  void clearCpx1();
  void clearCpx2();
  void clearResult();
  void clearCaiFields();

  void addBstBstCxiItem(TesLineItemBstBstCxi* line);
  void loadResultCpx();
  void removeSbbc();
  void clearHighlights();
  void clearTreeSelections();
  void selectSdc(Sdc* sdc, bool clearFirst);
  void clearMolMapping();
  void updateIntraCpxEnabled();
  void updateCadButton();
  void updateContentChanged(bool changed);
  void setTransformButtonsEnabled(bool enabled);
  void rateUnitToggled(bool checked, int page, const QString& type);
  void orientationClicked(bool checked, const QString& orientation);
  void treeClicked(Which which, const QModelIndex& index);
  void moveSbbcLine();
  // Brings the drawn complexes into the middle of both views.
  void centreViews();

  Ui_CaiEditClass ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
  SdcCpx* sdcCpx1 = nullptr;
  SdcCpx* sdcCpx2 = nullptr;
  SdcCpx* sdcCpxResult = nullptr;
  SdcBstBstCxi* sbbc = nullptr;
  TesSceneCxi* sceneCxi = nullptr;
  TesSceneCpx* sceneResult = nullptr;
  QStandardItemModel* modelCpx1 = nullptr;
  QStandardItemModel* modelCpx2 = nullptr;
  QStandardItemModel* modelCpxResult = nullptr;
  QHash<QStandardItem*, Sdc*> itemSdc1;
  QHash<QStandardItem*, Sdc*> itemSdc2;
  QHash<QStandardItem*, Sdc*> itemSdcResult;
  QTabWidget* sideTabs = nullptr;
  TesSideCpxTree* sideCpxTree = nullptr;
  TesSideMolList* sideMolList = nullptr;
  TesDetailsCpx* detailsCpx2 = nullptr;
  double cpxGap = 40.0;
  SdcBst* sdcBst1 = nullptr;
  SdcBst* sdcBst2 = nullptr;
  // The stored association shown and its drawing as the page laid it out:
  // while the pair, the complexes and the aliases of both sides are as
  // loaded, what they give (the drawing, the mapping codes, the result
  // alias) is written back as stored.
  QHash<int, QString> storedRow_;
  tes::KeptDrawing storedDrawing_;
  // Whether loading an association says what of its row cannot be read:
  // once when the page opens it, not again when its own Save shows it anew.
  bool tellsStoredValues_ = true;
};
