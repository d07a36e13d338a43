#pragma once

#include "modeler/browser/tes_widget.h"
#include "modeler/dissociation/cad_split.h"
#include "modeler/rules/complex_side_panel.h"

#include "ui_cad_edit.h"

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
class SdcBst;
class SdcBstBstCpx;
class SdcCad;
class SdcCpx;
class TesDetailsCpx;
class TesGraphicsViewZoom;
class TesSceneCpx;

// The editor page of dissociations: a source complex alias that breaks at
// one bond into two result complex aliases. The page cuts the results from
// copies of the source, looks them up among the stored species (offering to
// define the unknown ones) and stores the aliases and the dissociation row.
class CadEdit : public TesWidget {
  Q_OBJECT

 public:
  explicit CadEdit(QWidget* parent = nullptr);
  ~CadEdit() override;

  void loadCad(const QString& cadOrvixId);
  void newFromCpx(const QString& cpxOrvixId);
  void newFromCpa(const QString& cpaOrvixId);
  // Starts the dissociation that reverses an association: the bond whose
  // split gives the two aliases' species (in either order); false when no
  // bond does.
  // Reached by name from the association page, which lives in a library of
  // its own.
  Q_INVOKABLE bool newFromCai(const QString& srcCpaOrvixId, const QString& cpa1OrvixId, const QString& cpa2OrvixId,
                           const QString& orientation, bool intraCpx);
  void loadCpx(SdcCpx* sdcCpx, const QString& cpxOrvixId, const QString& graphicsInfo, TesSceneCpx* scene);

  bool saveData(bool silent) override;
  bool saveSrcCpa(bool silent);
  bool saveR1Cpa(bool silent);
  bool saveR2Cpa(bool silent);
  // Asks and deletes; true only when the row was deleted.
  static bool removeCad(const QString& cadOrvixId);

  void clear() override;
  void refresh() override {}
  bool containsCpx(const QString& cpxOrvixId) override;
  bool containsCpa(const QString& cpaOrvixId) override;
  CadEdit* toCadEdit() override { return this; }

  // The split.
  void updateSplitControls();
  void splitSource(int index);
  void cutFragment(SdcCpx* result, int index, int siteIndex, QGraphicsScene* scene);
  bool identifyR1Cpx();
  bool identifyR2Cpx();

  // For the tests.
  SdcCpx* getSrcSdcCpx() const { return srcSdcCpx.get(); }
  SdcCpx* getR1SdcCpx() const { return r1SdcCpx.get(); }
  SdcCpx* getR2SdcCpx() const { return r2SdcCpx.get(); }
  SdcCad* getSdcCad() const { return sdcCad.get(); }
  SdcBstBstCpx* getSplitSbbc() const { return splitSbbc; }
  QStandardItemModel* getTreeModel(int panel) const;

 public slots:
  void on_treeView_srcAliasStates_clicked(const QModelIndex& index);
  void slot_treeModel_srcCpx_itemChanged(QStandardItem* item);
  void on_pushButton_srcCpxSaveAlias_clicked();
  void on_comboBox_srcCpxState_activated(const QString& text);
  void on_pushButton_srcCpaSelect_clicked();
  void on_comboBox_bstbst_activated(int index);
  void on_pushButton_selectBstBst_clicked();
  void on_pushButton_r1CpaSelect_clicked();
  void on_pushButton_r2CpaSelect_clicked();
  void on_treeView_r1AliasStates_clicked(const QModelIndex& index);
  void on_treeView_r2AliasStates_clicked(const QModelIndex& index);
  void on_pushButton_r1DefineCpx_clicked();
  void on_pushButton_r2DefineCpx_clicked();
  void on_comboBox_r1CpxAliasState_activated(const QString& text);
  void on_comboBox_r2CpxAliasState_activated(const QString& text);
  void on_pushButton_r1SaveCpxDetails_clicked();
  void on_pushButton_r2SaveCpxDetails_clicked();
  void on_pushButton_r1SaveAlias_clicked();
  void on_pushButton_r2SaveAlias_clicked();
  void on_lineEdit_shortName_textEdited(const QString& text);
  void on_lineEdit_fullName_textEdited(const QString& text);
  void on_lineEdit_dissocRate_textEdited(const QString& text);
  void on_textEdit_annotation_textChanged();
  void on_pushButton_delete_clicked();
  void on_radioButton_noOrientation_clicked(bool checked);
  void on_radioButton_transOrientation_clicked(bool checked);
  void on_radioButton_cisOrientation_clicked(bool checked);
  void on_pushButton_save_clicked();
  void on_pushButton_back_clicked();
  void on_lineEdit_srcCpxAliasName_textEdited(const QString& text);
  void on_lineEdit_r1CpxAliasName_textEdited(const QString& text);
  void on_lineEdit_r2CpxAliasName_textEdited(const QString& text);
  void slot_treeModel_r1Cpx_itemChanged(QStandardItem* item);
  void slot_treeModel_r2Cpx_itemChanged(QStandardItem* item);
  void on_pushButton_warningContentChange_clicked();
  void slot_changed();
  void on_checkBox_molMap_clicked(bool checked = false);
  void on_checkBox_intraCpx_clicked(bool checked);
  void on_lineEdit_cadOrvixId_textChanged(const QString& text);
  void on_pushButton_cai_clicked();

 protected:
  bool showsNothing() override;

 private:
  // The widgets and entities of one complex panel: the source (0) or a result.
  struct Panel : ComplexSidePanel::Parts {
    TesSceneCpx* scene = nullptr;
    QLineEdit* cpxId = nullptr;
    QLineEdit* cpxName = nullptr;
    QFrame* frame = nullptr;          // null for the source
    QStackedWidget* stack = nullptr;  // null for the source
    TesDetailsCpx* details = nullptr;
    CadDiscards* discards = nullptr;
    ComplexSidePanel side() const { return ComplexSidePanel(*this); }
  };
  Panel panel(int which);
  bool isSource(const Panel& p) const { return p.cpx == srcSdcCpx.get(); }

  void clearPanel(const Panel& p);
  void clearDissociationFields();
  void loadSpecies(const Panel& p, const QString& cpxOrvixId, bool withGraphics);
  void loadSourceSpecies(const QString& cpxOrvixId);
  void loadFromAlias(const Panel& p, const QString& cpaOrvixId);
  void startResultFromSpecies(const Panel& p, const QString& cpxOrvixId);
  void buildTree(const Panel& p, bool statesFromProperty);
  void stateCellChanged(const Panel& p, QStandardItem* item);
  void treeClicked(const Panel& p, const QModelIndex& index);
  void chooseAlias(const Panel& p);
  void aliasNameTyped(const Panel& p, const QString& text);
  bool identify(const Panel& p, QWidget* aliasPage, QWidget* definePage);
  void copySourceInto(const Panel& p);
  void findSplitPair();
  bool isSplit();
  bool saveResultCpa(const Panel& p, const QString& label, bool silent);
  // Refuses a side's new alias whose name another alias has ("label" ends
  // in the quote before the name); answers false.
  bool refuseAliasName(const QString& label, const QString& name, bool silent);
  void saveResultSpecies(const Panel& p, const Panel& other, const QString& diagnostic,
                         bool (CadEdit::*identifyOwn)(), bool (CadEdit::*identifyOther)());
  void setOrientationButtons(const QString& orientation);
  void markChanged(bool changed);

  Ui::CadEditClass ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
  TesGraphicsViewZoom* srcView = nullptr;
  TesGraphicsViewZoom* r1View = nullptr;
  TesGraphicsViewZoom* r2View = nullptr;
  TesSceneCpx* srcScene = nullptr;
  TesSceneCpx* r1Scene = nullptr;
  TesSceneCpx* r2Scene = nullptr;
  std::unique_ptr<SdcCpx> srcSdcCpx;
  std::unique_ptr<SdcCpx> r1SdcCpx;
  std::unique_ptr<SdcCpx> r2SdcCpx;
  std::unique_ptr<SdcCad> sdcCad;
  SdcBstBstCpx* splitSbbc = nullptr;
  // The site of the stored bond the row names (either end of it), which
  // the save names while that bond is the one to break.
  SdcBst* storedSite_ = nullptr;
  QStandardItemModel* treeModel_srcCpx = nullptr;
  QStandardItemModel* treeModel_r1Cpx = nullptr;
  QStandardItemModel* treeModel_r2Cpx = nullptr;
  QHash<QStandardItem*, Sdc*> srcTreeItemSdc;
  QHash<QStandardItem*, Sdc*> r1TreeItemSdc;
  QHash<QStandardItem*, Sdc*> r2TreeItemSdc;
  TesDetailsCpx* r1Details = nullptr;
  TesDetailsCpx* r2Details = nullptr;
  CadDiscards srcDiscards;
  CadDiscards r1Discards;
  CadDiscards r2Discards;
  // Whether loading a dissociation says what of its row cannot be read:
  // once when the page opens it, not again when its own Save shows it anew.
  bool tellsStoredValues_ = true;
};
