#pragma once

#include "modeler/browser/tes_widget.h"
#include "modeler/rules/complex_side_panel.h"

#include "ui_trn_edit.h"

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text

class QStandardItem;
class QStandardItemModel;
class Sdc;
class SdcCpx;
class SdcTrn;
class TesGraphicsViewTrn;
class TesSceneTrn;

// The editor page of transformations: a rule that turns one complex alias
// (the "From" side) into another (the "To" side) at a first-order rate. The
// two sides are either aliases of one complex species (only component states
// change) or of two equivalent species that differ in ring bonds; then a
// molecule mapping says which molecule becomes which, and the user may pick
// a binding orientation.
class TRN_Edit : public TesWidget {
  Q_OBJECT

 public:
  explicit TRN_Edit(QWidget* parent = nullptr);
  ~TRN_Edit() override;

  // ---- page protocol
  bool saveData(bool silent) override;
  void refresh() override {}
  void clear() override;
  TRN_Edit* toTrnEdit() override { return this; }
  bool containsCpx(const QString& orvixId) override;
  bool containsCpa(const QString& orvixId) override;

  // Asks, then deletes the stored transformation; true when deleted.
  static bool removeTrn(const QString& trnOrvixId);
  // "Save*" only for a transformation that has been stored before.
  void markContentChanged(bool changed);
  // Stores a chosen orientation and marks the page when it differs.
  void chooseOrientation(bool checked, const QString& orientation);

  // ---- entry points (the caller has made the page current and cleared it)
  Q_INVOKABLE void newTrnFromCpx(const QString& cpxOrvixId);
  Q_INVOKABLE void newTrnToCpx(const QString& cpxOrvixId);
  Q_INVOKABLE void newTrnFromCpa(const QString& cpaOrvixId);
  Q_INVOKABLE void newTrnToCpa(const QString& cpaOrvixId);
  Q_INVOKABLE void editTrn(const QString& trnOrvixId);
  // Shows a stored transformation with both sides locked.
  Q_INVOKABLE void loadTrn(const QString& trnOrvixId);
  void loadOrientation(const QString& isSameCpxSpecies, const QString& orientation);

  // ---- sides
  void loadFromCpx(const QString& cpxOrvixId);
  void loadToCpx(const QString& cpxOrvixId);
  void setFromCpx(const QString& cpxOrvixId);
  void setToCpx(const QString& cpxOrvixId);
  void setFromCpa(const QString& cpaOrvixId);
  void setToCpa(const QString& cpaOrvixId);
  void setFromAliasId(const QString& cpaOrvixId);
  void setToAliasId(const QString& cpaOrvixId);
  void refreshFromAlias();
  void refreshToAlias();
  void updateFromSelectButton();
  void updateToSelectButton();
  void clearFrom();
  void clearTo();
  void setFromLocked(bool locked);
  void setToLocked(bool locked);
  QString chooseEquivalentCpx(const QString& cpxOrvixId);
  bool saveFromAlias(bool silent);
  bool saveToAlias(bool silent);

  // ---- trees and mapping
  void initStateModel(QStandardItemModel* model);
  void buildFromStateTree();
  void buildToStateTree();
  void buildStateTrees();
  void handleMapping(const QString& defaultCode);
  void updateMappingButtons();
  void showMapping(bool show, bool fromIndex);
  void refreshMappingDisplay();
  void clearHighlight();

  // For the tests and the page's owners.
  Ui_TRN_EditClass& form() { return ui; }
  SdcTrn* getSdcTrn() const { return sdcTrn.get(); }
  SdcCpx* getFromSdcCpx() const { return fromSide.cpx; }
  SdcCpx* getToSdcCpx() const { return toSide.cpx; }
  TesGraphicsViewTrn* getFromView() const { return fromSide.view; }
  TesGraphicsViewTrn* getToView() const { return toSide.view; }
  QStandardItemModel* getFromTreeModel() const { return fromSide.model; }
  QStandardItemModel* getToTreeModel() const { return toSide.model; }
  QStringList getMappingList() const { return mappingList; }
  int getMappingIndex() const { return mappingIndex; }
  bool isFromLocked() const { return fromSide.locked; }
  bool isToLocked() const { return toSide.locked; }

 public slots:
  void on_lineEdit_shortName_textEdited(const QString& text);
  void on_lineEdit_fullName_textEdited(const QString& text);
  void on_lineEdit_trnRate_textEdited(const QString& text);
  void on_textEdit_trnAnnotation_textChanged();
  void on_comboBox_fromCpxState_activated(const QString& text);
  void on_comboBox_toCpxState_activated(const QString& text);
  void slot_fromTreeDataChanged(QStandardItem* item);
  void slot_toTreeDataChanged(QStandardItem* item);
  void on_pushButton_fromSaveAlias_clicked();
  void on_pushButton_toSaveAlias_clicked();
  void on_pushButton_fromSelectCpa_clicked();
  void on_pushButton_toSelectCpa_clicked();
  void on_pushButton_save_clicked();
  void on_pushButton_back_clicked();
  void on_pushButton_delete_clicked();
  void on_treeView_fromMcpStates_clicked(const QModelIndex& index);
  void on_treeView_toMcpStates_clicked(const QModelIndex& index);
  void on_checkBox_molMapping_clicked(bool checked);
  void on_pushButton_changeMappingPrev_clicked();
  void on_pushButton_changeMappingNext_clicked();
  void on_comboBox_cpxIndex_activated(int index);
  void on_radioButton_noOrientation_clicked(bool checked);
  void on_radioButton_transOrientation_clicked(bool checked);
  void on_radioButton_cisOrientation_clicked(bool checked);
  void on_lineEdit_fromAliasName_textEdited(const QString& text);
  void on_lineEdit_toAliasName_textEdited(const QString& text);
  void on_pushButton_warningContentChange_clicked();
  void slot_changed();
  void slot_noItemClicked();
  void on_pushButton_createCopy_clicked();

 protected:
  void showEvent(QShowEvent* event) override;
  bool showsNothing() override;

 private:
  // One side of the rule: its complex, drawing, tree and fields. Every side
  // operation works on one of the two.
  struct Side {
    SdcCpx* cpx = nullptr;
    TesSceneTrn* scene = nullptr;
    TesGraphicsViewTrn* view = nullptr;
    QStandardItemModel* model = nullptr;
    // Molecules, components and (after a locked load) the root of the tree.
    QHash<QStandardItem*, Sdc*> items;
    bool locked = false;
    QLineEdit* aliasId = nullptr;
    QLineEdit* aliasName = nullptr;
    QLineEdit* cpxId = nullptr;
    QLineEdit* cpxName = nullptr;
    QPushButton* selectCpa = nullptr;
    QPushButton* saveAlias = nullptr;
    QTreeView* tree = nullptr;
    QString label;  // "From" or "To", as the messages name the side
    // An unnamed alias leaves the tree's root at "Complex: ".
    ComplexSidePanel panel() {
      return ComplexSidePanel({cpx, model, &items, tree, aliasId, aliasName, saveAlias, selectCpa}, QString());
    }
  };

  void drawCpx(Side& side, const QString& cpxOrvixId);
  void centreDrawing(Side& side);
  void setCpx(Side& side, const QString& cpxOrvixId);
  void setCpa(Side& side, const QString& cpaOrvixId);
  void setAliasId(Side& side, const QString& cpaOrvixId);
  void refreshAlias(Side& side);
  void clearSide(Side& side);
  void clearDrawing(Side& side);
  void setLocked(Side& side, bool locked);
  bool saveAlias(Side& side, bool silent);
  // Why the side's typed alias name cannot be stored; empty when it can.
  QString sideAliasNameRefusal(const Side& side) const;
  void selectCpa(Side& side);
  void buildStateTree(Side& side, bool lockedVariant);
  void treeDataChanged(Side& side, QStandardItem* item);
  void treeClicked(Side& side, const QModelIndex& index);
  void aliasNameEdited(Side& side, const QString& text);
  void fillMappingList();
  void showTrnProperties();
  void startNew(const QString& fromCpx, const QString& fromCpa, const QString& toCpx, const QString& toCpa);
  bool identifyAndStore(bool silent);

  Ui_TRN_EditClass ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
  std::unique_ptr<SdcTrn> sdcTrn;
  std::unique_ptr<SdcCpx> fromCpx;
  std::unique_ptr<SdcCpx> toCpx;
  Side fromSide;
  Side toSide;
  int mappingIndex = 0;
  QStringList mappingList;
  // The stored transformation shown: while its sides and the mapping chosen
  // are the ones loaded, what they give (the mapping code, whether one
  // species) is written back as stored, a missing value too.
  struct StoredSides {
    QString fromAlias, toAlias, mapping;  // the mapping as the page chose it
    QString mapCode, sameSpecies;         // as read
  };
  std::optional<StoredSides> storedSides_;
  void keepStoredSides(const QHash<int, QString>& row);
  // Whether loading a transformation says what of its row cannot be read:
  // once when the page opens it, not again when its own Save shows it anew.
  bool tellsStoredValues_ = true;
};
