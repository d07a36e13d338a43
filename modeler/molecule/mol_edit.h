#pragma once

#include "modeler/browser/tes_edit_template.h"
#include "modeler/entities/kept_value.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class MolEditWidgetControl;
class QGraphicsItem;
class MolEditWidgetDetails;
class MolEditWidgetTree;
class Sdc;
class SdcMcp;
class SdcMol;
class TesGItem;
class TesGraphicsViewZoom;
class TesSceneMol;
class TesSideMli;
class TesSideMolList;

// The editor page of one molecule type: its components, binding sites,
// component states, colour and properties, drawn in a molecule scene and
// stored as the molecule's rows of the model database.
class MolEdit : public TesEditTemplate {
  Q_OBJECT

 public:
  explicit MolEdit(QWidget* parent = nullptr);
  ~MolEdit() override;

  bool saveData(bool silent) override;
  void createNew() override;
  void refresh() override;
  void clear() override;
  MolEdit* toMolEdit() override { return this; }
  void setReadOnly(bool readOnly);

 protected:
  bool hasUnsavedContent() override;
  UnsavedContentQuestion unsavedContentQuestion() const override;

 public:

  // For the tests and the page's owners.
  SdcMol* getSdcMol() const { return sdcMol.get(); }
  TesSceneMol* getSceneMol() const { return sceneMol; }
  TesGraphicsViewZoom* getViewMol() const { return viewMol; }
  MolEditWidgetControl* getWidgetControl() const { return widgetControl; }
  MolEditWidgetTree* getWidgetTree() const { return widgetTree; }
  MolEditWidgetDetails* getWidgetDetails() const { return widgetDetails; }
  TesSideMolList* getSideMolList() const { return sideMolList; }
  TesSideMli* getSideMli() const { return sideMli; }
  bool isMoveOnly() const { return moveOnly; }

 public slots:
  void addSdcMcp(SdcMcp* refSdcMcp);
  void addSdcBst(SdcMcp* sdcMcp);
  void slot_tesGItemClicked(TesGItem* item);
  void slot_tesGItemDoubleClicked(TesGItem* item);
  void removeSdc(Sdc* sdc);
  void responseToNoTesGItemClicked();
  void loadMol(QString molOrvixId);
  void removeMol(QString molOrvixId);
  void removeMol();
  void enableEditing();
  void addMli();
  void slot_cancel();
  void slot_saveAndBack();
  void slot_save();
  void slot_changeColor();
  void slot_showDetails(Sdc* sdc);
  void slot_highlightSdc(Sdc* sdc);
  void slot_changed();
  void slot_createCopy();

 private:
  void highlightSdc(Sdc* sdc, bool extendable);
  bool checkUnsavedContent();
  void updateMoveOnly();
  void setMoveOnly(bool value);
  bool confirmRelatedItems(const QString& molOrvixId);
  // The writes of a save, all in one transaction; false when any failed.
  bool writeMolecule(bool freshPartIds);
  // Whether the molecule or one of its parts has no id (none could be handed out).
  bool hasPartWithoutId() const;
  // Names, once per load, the stored sites the page cannot show.
  void tellUnshownSites();
  void setPageContentChanged(bool changed);

  // Cleared and refilled, never replaced: the scene, the tree and the panels hold it.
  std::unique_ptr<SdcMol> sdcMol;
  TesGraphicsViewZoom* viewMol = nullptr;
  TesSceneMol* sceneMol = nullptr;
  MolEditWidgetControl* widgetControl = nullptr;
  MolEditWidgetTree* widgetTree = nullptr;
  MolEditWidgetDetails* widgetDetails = nullptr;
  TesSideMolList* sideMolList = nullptr;
  TesSideMli* sideMli = nullptr;
  bool readOnly = false;
  bool moveOnly = false;
  // Where the page drew a loaded molecule against where its stored drawing
  // places it: the page centres it, the save writes the stored place back.
  QPointF drawingShift;
  // The loaded molecule's drawing as stored: written again while the page's
  // drawing is the one it laid out at load (its numbers in full, its
  // attributes in their order).
  tes::KeptDrawing storedDrawing;
  // Parts removed from the molecule and their items taken out of the scene.
  // The remaining components' link lists may still point at them, so they
  // live until the page is cleared.
  std::vector<std::unique_ptr<Sdc>> removedSdcs;
  std::vector<std::unique_ptr<QGraphicsItem>> removedItems;
};
