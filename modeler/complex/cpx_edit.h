#pragma once

#include "modeler/browser/tes_edit_template.h"
#include "modeler/entities/kept_value.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class CpxEditContent;
class CpxEditControl;
class CpxEditDetails;
class QGraphicsItem;
class QTabWidget;
class Sdc;
class SdcBst;
class SdcBstBst;
class SdcBstBstCpx;
class SdcBstBstCxi;
class SdcCpx;
class SdcMol;
class TesGItem;
class TesGraphicsViewZoom;
class TesHintLine;
class TesSceneCpx;
class TesSideCpxAlias;
class TesSideCpxTree;
class TesSideMolList;
struct TesPageCall;

// The editor page of complex species: molecules taken from the side list
// are drawn in a complex scene and joined by bonds; the page checks that
// the complex is connected and not stored already, and writes its rows. A
// second instance defines the result complex of an association (mode 1):
// two complexes shown merged, of which only the association bond may be
// drawn, handed back to the association page on "Save and Back".
class CpxEdit : public TesEditTemplate {
  Q_OBJECT

 public:
  explicit CpxEdit(QWidget* parent = nullptr);
  ~CpxEdit() override;

  void loadCpx(const QString& orvixId);
  // fromCaiEdit: the association page that asks for the result; it gets the
  // new species id through its slots setResultCpx(QString) and
  // refreshSideCpxTree().
  void loadSdcBstBstCxi(SdcBstBstCxi* sbbc, TesWidget* fromCaiEdit);
  void setSaveAndBackMode(int mode);

  bool saveData(bool silent) override;
  void refresh() override;
  void clear() override;
  bool containsMol(const QString& molOrvixId) override;
  CpxEdit* toCpxEdit() override { return this; }

 protected:
  bool hasUnsavedContent() override;
  UnsavedContentQuestion unsavedContentQuestion() const override;

 public:

  // For the tests and the page's owners.
  SdcCpx* getSdcCpx() const { return sdcCpx.get(); }
  TesSceneCpx* getScene() const { return scene; }
  TesGraphicsViewZoom* getView() const { return view; }
  TesHintLine* getHintLine() const { return hintLine; }
  CpxEditControl* getControl() const { return control; }
  CpxEditContent* getContent() const { return content; }
  CpxEditDetails* getDetails() const { return details; }
  TesSideMolList* getSideMolList() const { return sideMolList; }
  TesSideCpxTree* getSideCpxTree() const { return sideCpxTree; }
  TesSideCpxAlias* getSideCpxAlias() const { return sideCpxAlias; }
  QTabWidget* getSideTabs() const { return sideTabs; }
  int getEditMode() const { return editMode; }
  bool isMoveOnly() const { return moveOnly; }
  SdcBst* getAssocSiteA() const { return assocSiteA; }
  SdcBst* getAssocSiteB() const { return assocSiteB; }

 public slots:
  void highlight(Sdc* sdc);
  void addSdcBstBstCpx(SdcBstBstCpx* sbbc);
  void removeSdcBstBstCpx(SdcBstBstCpx* sbbc);
  void removeSdcBstBstCpxByIndex(int index);
  void removeSdc(Sdc* sdc);
  void createNew() override;
  void removeCpx(QString orvixId);
  void editCpx(QString orvixId);
  void slot_clear();
  void slot_saveAndClear();
  void slot_save();
  void slot_editAlias(QString aliasOrvixId);
  void slot_removeAlias(QString aliasOrvixId);
  void slot_showDetails(Sdc* sdc);
  void slot_addMol(QString molOrvixId);
  void slot_noGItemClicked();
  void slot_tesGItemClicked(TesGItem* tesGItem);
  void slot_tesGItemDoubleClicked(TesGItem* tesGItem);
  void slot_rotate(qreal angle);
  void slot_flipY();
  void slot_newCpa();
  void slot_newTrn(int relationType);
  void slot_newCai();
  void slot_newCad();
  void slot_changed();
  void slot_createCopy();

 private:
  bool startNewCpx();
  // Lists the bond in the content panel; its edits mark the page.
  void showBond(SdcBstBstCpx* sbbc);
  void setEditMode(int mode);
  void setMoveOnly(bool value);
  void updateMoveOnly();
  void showMoleculeTab(bool show);
  // The molecule Rotate and Flip act on: the one selected in the
  // composition tree, when no bond holds it (turned, it would leave its
  // bond's sites apart). Null otherwise.
  SdcMol* turnableMolecule() const;
  // Rotate and Flip are enabled exactly when they have a molecule to turn.
  void updateTurnEnabled();
  void setPageContentChanged(bool changed);
  // Takes a drawn pair's line out of the scene; the pair is not kept.
  void discardPair(SdcBstBstCpx* sbbc);
  bool confirmMembraneSides(SdcBstBstCpx* sbbc);
  // A new rule starts from a stored complex only: the page saves silently first.
  bool saveBeforeNewRule();
  // Asks the page now current to run one of its operations with the id.
  void callCurrentPage(const TesPageCall& call, const QString& argument);
  // The rows of a save, one transaction; false when any failed.
  bool writeComplex(const QString& id, const QString& shortName, const QString& fullName,
                    const QString& fingerPrint);
  // Whether the stored complex's molecule rows and its drawing disagree
  // (rows without a place, molecules drawn without a row): the page shows
  // the drawing, keeps the rows and refuses to save.
  bool rowsDifferFromDrawing() const;
  // Why the rows are kept, naming the rows and molecules that disagree.
  QString unshownMoleculesText() const;
  // Loads a stored complex drawn from its graphics information at pos.
  std::unique_ptr<SdcCpx> loadCopy(SdcCpx* source, const QPointF& pos);

  std::unique_ptr<SdcCpx> sdcCpx;
  TesGraphicsViewZoom* view = nullptr;
  TesSceneCpx* scene = nullptr;
  TesHintLine* hintLine = nullptr;
  CpxEditControl* control = nullptr;
  CpxEditContent* content = nullptr;
  CpxEditDetails* details = nullptr;
  TesSideMolList* sideMolList = nullptr;
  TesSideCpxTree* sideCpxTree = nullptr;
  QTabWidget* sideTabs = nullptr;
  TesSideCpxAlias* sideCpxAlias = nullptr;
  int editMode = 0;
  SdcBst* assocSiteA = nullptr;
  SdcBst* assocSiteB = nullptr;
  TesWidget* fromCaiEdit = nullptr;
  bool moveOnly = false;
  // While the page draws a stored complex itself, the scene's reports of
  // the bonds it makes are not user input.
  bool loading = false;
  // The loaded complex's drawing as stored (its place too: the page centres
  // it): written again while the page's drawing is the one it laid out at
  // load; a changed drawing is stored centred.
  tes::KeptDrawing storedDrawing;
  // Parts taken out of the complex and their items taken out of the scene;
  // mouse handling may still point at them until the page is cleared.
  std::vector<std::unique_ptr<QGraphicsItem>> removedItems;
  std::vector<std::unique_ptr<Sdc>> removedSdcs;
};
