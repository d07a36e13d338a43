#pragma once

#include "modeler/browser/tes_edit_template.h"
#include "modeler/entities/kept_value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MliEditWidgetContent;
class MliEditWidgetControl;
class MliEditWidgetDetails;
class QGraphicsItem;
class Sdc;
class SdcBstBst;
class SdcBstBstMli;
class SdcMli;
class SdcMol;
class TesGItem;
class TesGraphicsViewZoom;
class TesHintLine;
class TesLineItemBstBstMli;
class TesSceneMli;
class TesSideMolList;

// The editor page of one molecule interaction: two molecules side by side,
// the one site pair drawn between them, the interaction's names and
// annotation; stored as one row of the model's interaction table.
class MliEdit : public TesEditTemplate {
  Q_OBJECT

 public:
  explicit MliEdit(QWidget* parent = nullptr);
  ~MliEdit() override;

  bool saveData(bool silent) override;
  void clear() override;
  MliEdit* toMliEdit() override { return this; }
  bool containsMol(const QString& molOrvixId) override;

  void loadMli(const QString& mliId, const QString& molId);
  void newFromMol(const QString& molId);
  SdcMol* addMol(const QString& molId);

  // For the tests and the page's owners.
  SdcMli* getSdcMli() const { return sdcMli.get(); }
  TesSceneMli* getSceneMli() const { return sceneMli; }
  TesGraphicsViewZoom* getViewMli() const { return viewMli; }
  TesHintLine* getHintLine() const { return hintLine; }
  MliEditWidgetControl* getWidgetControl() const { return widgetControl; }
  MliEditWidgetContent* getWidgetContent() const { return widgetContent; }
  MliEditWidgetDetails* getWidgetDetails() const { return widgetDetails; }
  TesSideMolList* getSideMolList() const { return sideMolList; }
  bool isLoadedFromModel() const { return loadedFromModel; }

 public slots:
  void setSceneStatus(bool editInteraction);
  void addTesLineItemBstBstMli(TesLineItemBstBstMli* tesLineItemBstBstMli);
  void highlightTesGItem(TesGItem* tesGItem);
  void highlightSdc(Sdc* sdc);
  void removeSdc(Sdc* sdc);
  void removeSdcBstBstMli(SdcBstBstMli* pair);
  void removeSdcBstBstMliByIndex(int index);
  void removeSdcBstBst();
  bool saveMli(bool silent);
  bool saveMli();
  void saveAndBack();
  void cancelMli();
  void slot_showDetails(Sdc* sdc);
  void slot_addMol(QString molOrvixId);
  void slot_removeMli();
  void slot_rotate(qreal angle);
  void slot_flip();
  void slot_clickedTesGItem(TesGItem* tesGItem);
  void slot_doubleClickedTesGItem(TesGItem* tesGItem);
  void slot_clickedNoTesGItem();
  void slot_showMolRelatedMli(QString molOrvixId);
  void slot_showMolRelatedCpx(QString molOrvixId);
  void slot_changed();
  void slot_moved();

 protected:
  bool showsNothing() override;

 private:
  SdcMol* molAt(int index) const;
  // Marks (or unmarks) the Save button and sets the page's flag alike.
  void setPageContentChanged(bool changed);
  // Draws the pair of two stored sites; false when a site is missing.
  bool drawStoredPair(SdcMol* mol1, const QString& bst1, SdcMol* mol2, const QString& bst2);
  // Why the stored interaction cannot be drawn for a molecule its row names
  // that is not there (the check's words); empty when both are there.
  static QString missingMoleculeOf(const QString& mliId);
  // A turned molecule that still overlaps another is turned back (undo)
  // and the user told; otherwise the pair's line follows and the page is changed.
  void finishTurn(SdcMol* mol, const std::function<void()>& undo, const QString& message);
  void freeRemoved();
  // With one molecule drawn, the line under the drawing says how the
  // second one is added.
  void updateHint();

  // Cleared and refilled, never replaced: the scene and the panels hold it.
  std::unique_ptr<SdcMli> sdcMli;
  TesGraphicsViewZoom* viewMli = nullptr;
  TesHintLine* hintLine = nullptr;
  TesSceneMli* sceneMli = nullptr;
  MliEditWidgetControl* widgetControl = nullptr;
  MliEditWidgetContent* widgetContent = nullptr;
  MliEditWidgetDetails* widgetDetails = nullptr;
  TesSideMolList* sideMolList = nullptr;
  bool loadedFromModel = false;
  // The loaded interaction's drawing as stored: written again while the
  // page's drawing is the one it laid out at load.
  tes::KeptDrawing storedDrawing;
  // While the pair of the interaction being loaded is drawn: the page holds
  // the interaction's row already, with its texts of any length.
  bool drawingStoredPair = false;
  // Molecules and pairs taken out of the interaction, and their items taken
  // out of the scene; nobody else owns them, and they live until the next clear.
  std::vector<std::unique_ptr<QGraphicsItem>> removedItems;
  std::vector<std::unique_ptr<Sdc>> removedSdcs;
  // Every pair a line brought in: the lines never own theirs.
  std::vector<std::unique_ptr<SdcBstBst>> pairs;
};
