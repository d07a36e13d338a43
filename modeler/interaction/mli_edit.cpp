/*
 * Lets the user build, open, change, save and delete one interaction: two molecules joined by a
 * line between a binding site of each. A single SdcMli, emptied by clear() rather than replaced,
 * is shared by the scene, the button panel, the content tree and the details panel. A line drawn
 * by the user or by drawStoredPair comes back through addTesLineItemBstBstMli, which enters it in
 * the interaction and the panels. saveData checks that the picture is complete before writing to
 * Tes::dbModel. Parts taken out stay in removedItems, removedSdcs and pairs until freeRemoved,
 * because panels may still refer to them.
 */
#include "modeler/browser/tes_plain_message.h"
#include "modeler/interaction/mli_edit.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/tes_hint_line.h"
#include "modeler/browser/tes_mli_show_mol_related.h"
#include "modeler/browser/tes_related_item_check.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/typed_name.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/interaction/mli_edit_widget_content.h"
#include "modeler/interaction/mli_edit_widget_control.h"
#include "modeler/interaction/mli_edit_widget_details.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/scenes/tgs_group_turn.h"
#include "modeler/shell/tes_main_window.h"

#include "ui_tes_edit_template.h"

#include <QDomDocument>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace {

// Serves both as the table the drawing is fetched from and as the kind of entity the drawing is
// read as.
const QString kMolTable = QStringLiteral("mol");
// Shown when a stored rate is read, and written by saveData when a new interaction has no rate.
const QString kNoRate = QStringLiteral("-1");
// The room left between the two molecules when they are placed.
constexpr qreal kMolGap = 50;
// The room kept around the molecules the view scrolls to.
constexpr int kFollowMargin = 20;

using tes::plain::ask;

// The molecule's own stored drawing; its problem says why it cannot be drawn.
TesShareXml::EntityDrawing moleculeDrawing(const QString& molId) {
  // Tes::dbModel is used without a check, so callers must have tested it first, as addMol and
  // loadMli do.
  return TesShareXml::readEntityDrawing(Tes::dbModel->getGraphicsInfo(kMolTable, molId), kMolTable, molId);
}

}  // namespace

// The interaction is created in the initializer list because the scene and the panels are given
// its raw pointer in the body. That pointer has to stay valid for as long as they exist.
MliEdit::MliEdit(QWidget* parent) : TesEditTemplate(parent), sdcMli(std::make_unique<SdcMli>()) {
  setWindowTitle(QStringLiteral("Molecule Interaction"));
  ui->groupBox->setTitle(QStringLiteral("Molecule Interaction"));

  viewMli = new TesGraphicsViewZoom(this);
  sceneMli = new TesSceneMli(this);
  viewMli->setScene(sceneMli);
  layoutUpLeft->addWidget(viewMli, 0, 0);
  hintLine = new TesHintLine(this);
  layoutUpLeft->addWidget(hintLine, 1, 0);
  sceneMli->setSdc(sdcMli.get());

  widgetControl = new MliEditWidgetControl();
  widgetControl->setSdcMli(sdcMli.get());
  layoutUpRight->addWidget(widgetControl);
  widgetContent = new MliEditWidgetContent(this);
  widgetContent->setSdcMli(sdcMli.get());
  layoutBottomLeft->addWidget(widgetContent);
  widgetDetails = new MliEditWidgetDetails(this);
  widgetDetails->highlight(sdcMli.get());
  layoutBottomRight->addWidget(widgetDetails);
  ui->widget_right->hide();
  // The drawing needs more room than the button column.
  ui->splitter_2->setSizes({600, 300});

  auto* leftTabs = new QTabWidget(this);
  sideMolList = new TesSideMolList();
  sideMolList->hideEditButtons(true);
  leftTabs->addTab(sideMolList, QStringLiteral("Molecules"));
  layoutLeft->addWidget(leftTabs);
  sideMolList->loadList(1);
  tes::setSplitterFirstSize(ui->splitter_5, 250);

  connect(sceneMli, &TesScene::tesGItemClicked, this, &MliEdit::slot_clickedTesGItem);
  connect(sceneMli, &TesScene::tesGItemDoubleClicked, this, &MliEdit::slot_doubleClickedTesGItem);
  connect(sceneMli, &TesScene::noGItemClicked, this, &MliEdit::slot_clickedNoTesGItem);
  // Every new line arrives through this connection, whether the user drew it or drawStoredPair
  // did; the drawingStoredPair flag tells the two apart.
  connect(sceneMli, &TesSceneMli::bstConnectionCreated, this, &MliEdit::addTesLineItemBstBstMli);
  connect(sceneMli, &TesScene::signal_showMolRelatedMli, this, &MliEdit::slot_showMolRelatedMli);
  connect(sceneMli, &TesSceneMli::signal_showMolRelatedCpx, this, &MliEdit::slot_showMolRelatedCpx);
  connect(widgetContent, &MliEditWidgetContent::requestToHighlightSdc, this, &MliEdit::highlightSdc);
  connect(widgetContent, &MliEditWidgetContent::requestToShowDetails, this, &MliEdit::slot_showDetails);
  connect(widgetContent, &MliEditWidgetContent::requestToRemoveSdc, this, &MliEdit::removeSdc);
  connect(widgetContent, &MliEditWidgetContent::requestToRemoveBstBstbyRowIndex, this,
          &MliEdit::removeSdcBstBstMliByIndex);
  // saveMli has two overloads, so qOverload<> names the one without arguments, which saves with
  // messages.
  connect(widgetControl, &MliEditWidgetControl::requestToSaveMli, this, qOverload<>(&MliEdit::saveMli));
  connect(widgetControl, &MliEditWidgetControl::requestToRemoveBstBstMli, this, &MliEdit::removeSdcBstBst);
  connect(widgetControl, &MliEditWidgetControl::requestToCancel, this, &MliEdit::cancelMli);
  connect(widgetControl, &MliEditWidgetControl::requestToSaveAndBack, this, &MliEdit::saveAndBack);
  connect(widgetControl, &MliEditWidgetControl::requestToRemoveMli, this, &MliEdit::slot_removeMli);
  connect(widgetControl, &MliEditWidgetControl::requestToRotate, this, &MliEdit::slot_rotate);
  connect(widgetControl, &MliEditWidgetControl::requestToFlip, this, &MliEdit::slot_flip);
  connect(widgetControl, &MliEditWidgetControl::requestToSetSceneMode, sceneMli, &TesScene::slot_setSceneMode);
  connect(sideMolList, &TesSideListTemplate::itemDoubleClicked, this, &MliEdit::slot_addMol);
  // A change signalled while a page is being filled also lands in slot_changed, which is why the
  // loading code resets the changed state at its end.
  connect(sdcMli.get(), &Sdc::signal_changed, this, &MliEdit::slot_changed);
  connect(sceneMli, &TesScene::signal_moved, this, &MliEdit::slot_moved);
  loadedFromModel = false;
}

MliEdit::~MliEdit() {
  // The items, the tree and the panels refer to the interaction, which goes with the members.
  disconnect(sdcMli.get(), nullptr, this, nullptr);
  // The scene is emptied while the interaction still exists, since its items refer to it.
  sceneMli->clear();
  // As a child widget it would otherwise be deleted by the base class destructor, which runs after
  // the members, sdcMli among them, are gone.
  delete widgetContent;
  widgetContent = nullptr;
  freeRemoved();
}

// Lets go of the parts taken out earlier, graphics items before the molecules and pairs they were
// drawn for. Call it only when the scene and the panels no longer refer to them.
void MliEdit::freeRemoved() {
  removedItems.clear();
  removedSdcs.clear();
  pairs.clear();
}

// Gives null when there is no such child or it is not a molecule. addMol relies on this: with an
// empty interaction molAt(0) is null, which means there is no first molecule to stand beside.
SdcMol* MliEdit::molAt(int index) const {
  Sdc* child = sdcMli->getChildSdcAt(index);
  return child ? child->toSdcMol() : nullptr;
}

// The button panel and the page keep separate changed states; going through here keeps the two in
// step.
void MliEdit::setPageContentChanged(bool changed) {
  widgetControl->setContentChanged(changed);
  setContentChanged(changed);
}

bool MliEdit::showsNothing() { return sdcMli->getListChildSdc().isEmpty(); }

bool MliEdit::containsMol(const QString& molOrvixId) {
  // An empty id is turned away first, or it would match a child that has no id.
  if (molOrvixId.isEmpty()) return false;
  for (Sdc* child : sdcMli->getListChildSdc())
    if (child && child->getOrvixId() == molOrvixId) return true;
  return false;
}

// ---- starting and loading

void MliEdit::newFromMol(const QString& molId) {
  // When startOver returns false the call ends here, before this method changes anything.
  if (!startOver()) return;
  if (molId.isEmpty()) return;
  // With this false, addTesLineItemBstBstMli tells the user when the line drawn matches an
  // interaction already stored.
  loadedFromModel = false;
  addMol(molId);
  highlightSdc(sdcMli.get());
  widgetControl->setLoadedFromModel(false);
  widgetContent->setLoadedFromModel(false);
}

// Places a molecule from its own stored drawing, left of the origin or to the right of the one
// already there. Returns null, with the interaction unchanged, when there are two molecules
// already, the id is empty, no model is open or the drawing cannot be read.
SdcMol* MliEdit::addMol(const QString& molId) {
  if (sdcMli->getListChildSdc().size() > 1) {
    ask(tes::Prompter::Icon::Warning, QStringLiteral("There are already 2 molecules added."));
    return nullptr;
  }
  if (molId.isEmpty() || !Tes::dbModel) return nullptr;
  // A molecule that cannot be drawn would stand blank in the interaction.
  const TesShareXml::EntityDrawing drawing = moleculeDrawing(molId);
  if (!drawing.problem.isEmpty()) {
    TesDrawingProblems::tellCannotDraw(tesSdcType::mol, molId, {drawing.problem, drawing.stored}, Tes::dbModel, this,
                                       QStringLiteral("added to the interaction"));
    return nullptr;
  }
  const QDomElement molElt = drawing.element;
  const QDomElement rect = molElt.firstChildElement(QStringLiteral("boundingRect"));
  const qreal w = TesShareXml::readCoordinate(rect, QStringLiteral("w"));
  const qreal h = TesShareXml::readCoordinate(rect, QStringLiteral("h"));
  // The first molecule ends half a gap left of the origin, the second
  // starts a gap right of the first.
  qreal x = -kMolGap / 2 - w;
  // For widths of 100, the first molecule has x = -25 - 100 = -125 and ends at -25; the second
  // starts at -25 + 50 = 25, so the gap is centred on the origin. The first one's current scene
  // rectangle is used, so the second also lands beside it after it has been moved.
  if (SdcMol* first = molAt(0)) x = first->getSceneBoundingRect().right() + kMolGap;
  // Half the height above zero puts the middle of the molecule on the horizontal axis: a height of
  // 60 gives y = -30, so both molecules line up whatever their heights.
  const QPointF refPos(x, -h / 2);

  auto* mol = new SdcMol();
  // The details show a molecule's or part's annotation when it is clicked.
  mol->loadDom(molId, molElt, sceneMli, refPos, true, Tes::dbModel, EntityTexts::AnnotationWhenAsked);
  sdcMli->addChildSdc(mol, true);
  // Counted after the child was added: one child gives index 0, two give index 1.
  const int index = sdcMli->getListChildSdc().size() > 1 ? 1 : 0;
  widgetControl->setSdcMol(mol, index);
  setContentChanged(false);
  widgetControl->updateControls();
  // The second molecule goes to the right of the first: the view follows
  // it there, keeping the first in sight when both fit.
  if (SdcMol* first = index == 1 ? molAt(0) : nullptr)
    viewMli->ensureVisible(first->getSceneBoundingRect() | mol->getSceneBoundingRect(), kFollowMargin, kFollowMargin);
  // Runs after the combined rectangle was shown, so when both molecules do not fit, the one just
  // added decides where the view ends up.
  viewMli->ensureVisible(mol->getSceneBoundingRect(), kFollowMargin, kFollowMargin);
  updateHint();
  return mol;
}

// The hint shows only while exactly one molecule is present. addMol, removeSdc and clear call this
// after changing the children, because the text depends on their number.
void MliEdit::updateHint() {
  if (sdcMli->getListChildSdc().size() == 1)
    hintLine->showHint(QStringLiteral("Double-click a molecule in the \"Molecules\" list on the left to add it as "
                                      "the second molecule of the interaction."));
  else
    hintLine->clearHint();
}

// Opens a stored interaction for the molecule the user came from, which must be one of its two
// molecules. The picture comes from the interaction's own drawing or, if it has none, from the
// drawings of the two molecules. When something cannot be drawn, the page is emptied and the
// reason is told.
void MliEdit::loadMli(const QString& mliId, const QString& molId) {
  if (!startOver()) return;
  if (mliId.isEmpty() || !Tes::dbModel) return;
  // Set before any line is drawn: it keeps addTesLineItemBstBstMli from announcing a predefined
  // interaction when the user later redraws the pair.
  loadedFromModel = true;
  const QHash<int, QString> record = Tes::dbModel->mliHashInfo(mliId);
  QString mol1 = record.value(TesDbField::mol1OrvixId);
  QString bst1 = record.value(TesDbField::bst1OrvixId);
  QString mol2 = record.value(TesDbField::mol2OrvixId);
  QString bst2 = record.value(TesDbField::bst2OrvixId);
  // An interaction naming a molecule that is not there cannot be drawn: it
  // is said, never shown as an empty page.
  if (const QString missing = missingMoleculeOf(mliId); !missing.isEmpty()) {
    clear();
    setPageContentChanged(false);
    TesDrawingProblems::tellCannotOpen(tesSdcType::mli, mliId, missing, Tes::dbModel, this);
    return;
  }
  if (molId.isEmpty() || (molId != mol1 && molId != mol2)) return;

  // The id is set as a plain property, the other fields as read values. saveData later asks
  // isAsRead, to tell a field left as stored from one the user emptied.
  sdcMli->setProperty(SdcKey::orvixId, mliId);
  sdcMli->setReadProperty(SdcKey::shortName, record.value(TesDbField::shortName));
  sdcMli->setReadProperty(SdcKey::fullName, record.value(TesDbField::fullName));
  // The rates are hidden and shown as "-1": stored ones are written back as read.
  sdcMli->setReadProperty(SdcKey::assocRate, record.value(TesDbField::assocRate), kNoRate);
  sdcMli->setReadProperty(SdcKey::dissocRate, record.value(TesDbField::dissocRate), kNoRate);
  sdcMli->setReadProperty(SdcKey::orientation, record.value(TesDbField::orientation));
  sdcMli->setReadProperty(SdcKey::annotation, record.value(TesDbField::annotation));

  // An interaction whose picture would be blank, or lack a molecule, is not
  // opened: the user is told which drawing cannot be read and why.
  const auto cannotOpen = [&](const TesDrawingProblems::Undrawable& undrawable) {
    // Emptying the page comes first, so neither a half-built picture nor the properties set above
    // remain behind the message.
    clear();
    setPageContentChanged(false);  // nothing of it is shown, so nothing is unsaved
    TesDrawingProblems::tellCannotDraw(tesSdcType::mli, mliId, undrawable, Tes::dbModel, this);
    noteNotShown(TesDrawingProblems::notShownOnPage(tesSdcType::mli, mliId, Tes::dbModel));
  };
  // Wraps a molecule's problem into one about the interaction, so the message names both.
  const auto moleculeProblem = [](const QString& id, const QString& problem, bool stored) {
    return TesDrawingProblems::Undrawable{
        QStringLiteral("its %1 cannot be drawn: %2")
            .arg(TesDrawingProblems::describe(tesSdcType::mol, id, Tes::dbModel), problem),
        stored};
  };
  const QString graphicsInfo = record.value(TesDbField::graphicsInfo);
  // An empty drawing is a normal case, not a failure: the picture is then put together from the
  // two molecules.
  if (graphicsInfo.isEmpty()) {
    // Both molecules are tested before either is placed. Otherwise addMol could place the first,
    // refuse the second with a message of its own and leave half an interaction on the page.
    for (const QString& id : {mol1, mol2}) {
      const TesShareXml::EntityDrawing drawing = moleculeDrawing(id);
      if (!drawing.problem.isEmpty()) return cannotOpen(moleculeProblem(id, drawing.problem, drawing.stored));
    }
    // Never drawn: the molecule the user came from goes on the left.
    if (mol1 != molId) {
      // Molecule and site have to be swapped together. With A/a and B/b stored and the user coming
      // from B, the result is B/b on the left and A/a on the right; swapping only the molecules
      // would look for site a in B.
      std::swap(mol1, mol2);
      std::swap(bst1, bst2);
    }
    SdcMol* first = addMol(mol1);
    SdcMol* second = addMol(mol2);
    drawStoredPair(first, bst1, second, bst2);
  } else {
    const TesShareXml::EntityDrawing drawing =
        TesShareXml::readEntityDrawing(graphicsInfo, QStringLiteral("mli"), mliId);
    if (!drawing.problem.isEmpty()) return cannotOpen({drawing.problem, true});
    sdcMli->loadFromDb(mliId, drawing.element, sceneMli);
    Sdc* first = sdcMli->getChildSdcByOrvixId(mol1, 1);
    // For an interaction of a molecule with itself both ids are equal, so the second occurrence is
    // asked for. Asking for the first again would give the same child twice and a line from the
    // molecule to itself.
    Sdc* second = sdcMli->getChildSdcByOrvixId(mol2, mol2 == mol1 ? 2 : 1);
    SdcMol* firstMol = first ? first->toSdcMol() : nullptr;
    SdcMol* secondMol = second ? second->toSdcMol() : nullptr;
    // Finding no child, or one that is not a molecule, both end as null here and stop the opening.
    for (const auto& [id, drawn] : {std::pair{mol1, firstMol}, std::pair{mol2, secondMol}}) {
      if (!drawn)
        return cannotOpen(moleculeProblem(
            id, QStringLiteral("the stored drawing of the interaction holds no drawing of it"), true));
    }
    // If either site is not found in its molecule, no line is drawn here. The page then has no
    // pair to save, and saveData refuses with the text about sites that cannot be shown as a pair.
    if (firstMol && secondMol && firstMol->getSdcBstByOrvixId(bst1) && secondMol->getSdcBstByOrvixId(bst2)) {
      widgetControl->setSdcMol(firstMol, 0);
      widgetControl->setSdcMol(secondMol, 1);
      drawStoredPair(firstMol, bst1, secondMol, bst2);
    }
  }
  widgetControl->updateControls();
  highlightSdc(sdcMli.get());
  widgetControl->setLoadedFromModel(true);
  widgetContent->setLoadedFromModel(true);
  // An interaction never drawn gets its drawing when the user changes it.
  storedDrawing = tes::KeptDrawing(graphicsInfo, sdcMli->getGraphicsInfo());
  // Reset after the properties, molecules and line are in place, since filling the page can signal
  // changes; an interaction just opened must not count as edited.
  setPageContentChanged(false);
  // The page shows no rates: those it cannot read are written back as read.
  const QString storedValues =
      tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofInteraction, mliId,
                                 QStringLiteral("interaction"), record.value(TesDbField::shortName),
                                 tes::StoredValueNotice::Rates::savedAsRead)
          .onOpening();
  // Asked last, so the interaction is already complete on the page behind the message.
  if (!storedValues.isEmpty()) ask(tes::Prompter::Icon::Information, storedValues);
}

// Returns the reason of the first fault in which one of the two molecule columns names a row that
// does not exist, or an empty string if there is none. Faults in other columns do not keep the
// interaction from opening. The model must be open, as it is dereferenced at once.
QString MliEdit::missingMoleculeOf(const QString& mliId) {
  tes::db::StoredValueCheck check(*Tes::dbModel);
  for (const tes::db::StoredValueFault& fault : check.ofInteraction(mliId))
    if (fault.namesNoRow && (fault.column == QLatin1String("mol1OrvixId") || fault.column == QLatin1String("mol2OrvixId")))
      return fault.reason();
  return QString();
}

// Draws the line between two stored sites. A null molecule or an unknown site gives false and
// draws nothing, so callers may pass on what addMol returned unchecked.
bool MliEdit::drawStoredPair(SdcMol* mol1, const QString& bst1, SdcMol* mol2, const QString& bst2) {
  SdcBst* site1 = mol1 ? mol1->getSdcBstByOrvixId(bst1) : nullptr;
  SdcBst* site2 = mol2 ? mol2->getSdcBstByOrvixId(bst2) : nullptr;
  if (!site1 || !site2) return false;
  // The scene hands the line straight back through bstConnectionCreated.
  const QScopedValueRollback<bool> stored(drawingStoredPair, true);
  // addTesLineItemBstBstMli runs inside this call and sees the flag set, so it skips the lookup
  // that would take the stored fields again over those loadMli has just read. The flag falls back
  // when the method returns, and lines the user draws later are looked up.
  sceneMli->addBstConnection(site1->getTesEllipseItemBst(), site2->getTesEllipseItemBst());
  return true;
}

// ---- the site pair

void MliEdit::addTesLineItemBstBstMli(TesLineItemBstBstMli* line) {
  // Enters a line from the scene into the interaction and the panels. A line without a usable pair
  // only refreshes the buttons; one the interaction refuses is taken out of the scene again.
  if (!line) return;
  SdcBstBst* drawn = line->getSdcBstBst();
  SdcBstBstMli* pair = drawn ? drawn->toSdcBstBstMli() : nullptr;
  if (!pair) {
    widgetControl->updateControls();
    return;
  }
  // Kept before the interaction can refuse the pair, so the pair is held until freeRemoved in both
  // cases.
  pairs.emplace_back(pair);
  if (!sdcMli->addSdcBstBstMli(pair)) {
    // QGraphicsScene::removeItem hands the item over to the caller. The line is kept rather than
    // deleted here, since the scene is still in the middle of the signal that delivered it.
    sceneMli->removeItem(line);
    removedItems.emplace_back(line);
    widgetControl->updateControls();
    return;
  }
  widgetControl->addBstBst(pair);
  widgetContent->addSdcBstBstMli(pair);
  // A pair drawn by the user may be one defined before: its stored fields are
  // taken, and the user told.
  const bool found = !drawingStoredPair && sdcMli->loadInfoOfBstPair();
  if (found && !loadedFromModel)
    ask(tes::Prompter::Icon::Information,
        QStringLiteral("This interaction has been defined before. Predefined information is loaded for editing."));
  // Comes after the lookup, so the panels show the fields that were just loaded.
  highlightSdc(sdcMli.get());
  widgetControl->updateControls();
}

// Takes a pair out of the scene, the content table and the interaction. The pair object itself
// stays in the pairs list until freeRemoved.
void MliEdit::removeSdcBstBstMli(SdcBstBstMli* pair) {
  if (!pair) return;
  if (TesLineItemBstBst* line = pair->getTesLineItemBstBst()) {
    // A line no longer in a scene has been taken out already; the test keeps it from being put
    // into removedItems twice.
    if (line->scene()) {
      sceneMli->removeItem(line);
      removedItems.emplace_back(line);
    }
  }
  // The row has to be looked up while the interaction still lists the pair; afterwards its index
  // could not be found and the table row would stay.
  const int row = sdcMli->getSdcBstBstMliIndex(pair);
  if (row >= 0) widgetContent->removeTableRow(row);
  sdcMli->removeSdcBstBstMli(pair);
}

void MliEdit::removeSdcBstBstMliByIndex(int index) { removeSdcBstBstMli(sdcMli->getSdcBstBstMliAt(index)); }

void MliEdit::removeSdcBstBst() {
  removeSdcBstBstMliByIndex(0);
  // The fields belong to the pair just removed and must not pass to the next line the user draws.
  sdcMli->clearProperties();
  highlightSdc(sdcMli.get());
  widgetControl->updateControls();
}

// ---- highlighting and clicks

void MliEdit::highlightSdc(Sdc* sdc) {
  if (!sdc) return;
  // All highlights are cleared first, so only one part stands out afterwards. For the interaction
  // itself nothing more is lit, which makes passing sdcMli the way to clear a selection.
  sdcMli->setHighlight(false, true);
  if (sdc->isSdcBstBst())
    sdc->setHighlight(true, false);
  else if (sdc != sdcMli.get())
    sdcMli->highlightSdc(sdc);
  // Only a whole molecule can be turned, the same condition slot_rotate and slot_flip test before
  // acting.
  widgetControl->setRotateFlipEnabled(sdc->isSdcMol());
  widgetContent->highlight(sdc);
  widgetDetails->highlight(sdc);
}

void MliEdit::highlightTesGItem(TesGItem* item) {
  if (Sdc* sdc = item ? item->getSdc() : nullptr) highlightSdc(sdc);
}

// A single click selects the component or site under the mouse; a double click goes up to its
// molecule. Items of other kinds leave the selection as it is.
void MliEdit::slot_clickedTesGItem(TesGItem* item) {
  if (!item) return;
  if (TesEllipseItemMcp* mcpItem = item->toTesEllipseItemMcp())
    highlightSdc(mcpItem->getSdcMcp());
  else if (TesEllipseItemBst* bstItem = item->toTesEllipseItemBst())
    highlightSdc(bstItem->getSdcBst());
}

void MliEdit::slot_doubleClickedTesGItem(TesGItem* item) {
  if (!item) return;
  Sdc* part = nullptr;
  if (TesEllipseItemMcp* mcpItem = item->toTesEllipseItemMcp())
    part = mcpItem->getSdcMcp();
  else if (TesEllipseItemBst* bstItem = item->toTesEllipseItemBst())
    part = bstItem->getSdcBst();
  // A null part, or one without a molecule, leaves the current selection alone.
  if (SdcMol* mol = part ? part->getSdcMol() : nullptr) highlightSdc(mol);
}

void MliEdit::slot_clickedNoTesGItem() { highlightSdc(sdcMli.get()); }

// Changes only the details panel and leaves the highlight in place; null stands for the
// interaction.
void MliEdit::slot_showDetails(Sdc* sdc) { widgetDetails->highlight(sdc ? sdc : sdcMli.get()); }

void MliEdit::setSceneStatus(bool editInteraction) { sceneMli->setBstConnectionEnabled(editInteraction); }

// ---- molecules

void MliEdit::slot_addMol(QString molOrvixId) { addMol(molOrvixId); }

// Removes a molecule with everything that hangs on it: first the pairs on its sites, then its
// ellipses, then the molecule. For any other part nothing is removed and only the panels are
// refreshed.
void MliEdit::removeSdc(Sdc* sdc) {
  if (SdcMol* mol = sdc ? sdc->toSdcMol() : nullptr) {
    const QList<SdcBst*> sites = mol->getListSdcBst();
    // The pairs go while the molecule is still a child, because they refer to its sites; left
    // behind, they would keep a line to a molecule no longer in the interaction.
    for (SdcBstBstMli* pair : sdcMli->getListSdcBstBstMliWithBst(sites)) removeSdcBstBstMli(pair);
    for (SdcMcp* mcp : mol->getListSdcMcp()) {
      TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
      if (ellipse && ellipse->scene()) {
        sceneMli->removeItem(ellipse);
        removedItems.emplace_back(ellipse);
      }
    }
    // Once detached it no longer counts as a child, so addMol accepts another molecule in its
    // place. The object is kept in removedSdcs, as the content tree may still be handling the
    // request that named it.
    mol->detachFromParent();
    removedSdcs.emplace_back(mol);
    sdcMli->clearProperties();
  }
  widgetControl->updateControls();
  highlightSdc(sdcMli.get());
  updateHint();
}

// ---- clear, save, delete

void MliEdit::clear() {
  // Pairs and molecules go through the normal removal, which moves their items from the scene to
  // removedItems before the scene is cleared. QGraphicsScene::clear deletes the items it still
  // holds, so an item must not be in both places.
  for (SdcBstBstMli* pair : sdcMli->getListSdcBstBstMli()) removeSdcBstBstMli(pair);
  for (Sdc* child : sdcMli->getListChildSdc()) removeSdc(child);
  sceneMli->clear();
  sdcMli->clear();
  // Without this the next interaction could be saved with the drawing kept for this one.
  storedDrawing = tes::KeptDrawing();
  widgetContent->clear();
  widgetControl->clear();
  widgetDetails->highlight(sdcMli.get());
  sideMolList->loadList(1);
  // Left until the interaction and the panels have been emptied, so none of them refers to a part
  // when it goes.
  freeRemoved();
  // Stands after the removals, which can signal changes themselves.
  setContentChanged(false);
  updateHint();
}

// Returns true only when the interaction was written. The refusals come before the id is given out
// and the model is touched, so a refused save leaves the picture as the user drew it.
bool MliEdit::saveData(bool silent) {
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (!Tes::dbModel) return false;
  if (const QString refusal = notShownRefusal(); !refusal.isEmpty()) return tes::page_save::refuse(refusal, silent);
  const QList<SdcBstBstMli*> pairList = sdcMli->getListSdcBstBstMli();
  // A stored interaction whose sites cannot be found (a site without its
  // molecule or position) is not saved, and says why.
  const QString unpaired = QStringLiteral(
      "The binding sites of the interaction cannot be shown as a pair: a site, its molecule or its position is "
      "missing. Can't save.");
  // Exactly two molecules and one pair are needed. An empty id means the interaction was never
  // stored, so the user is told what is still to be drawn; with an id, the stored sites are what
  // is missing.
  if (sdcMli->getListChildSdc().size() != 2 || pairList.size() != 1) {
    // A drawing the user has not finished is not saved (its Save button is
    // off; leaving the page with Save says why).
    if (sdcMli->getProperty(SdcKey::orvixId).isEmpty())
      return tes::page_save::refuse(QStringLiteral("The interaction is not complete: it needs two molecules and a "
                                                   "line between a binding site of each. Can't save."),
                                    silent);
    return tes::page_save::refuse(unpaired, silent);
  }

  QString id = sdcMli->getProperty(SdcKey::orvixId);
  QList<SdcBst*> sites = pairList.first()->getListSdcBst();
  SdcMol* mol1 = molAt(0);
  SdcMol* mol2 = molAt(1);
  if (sites.size() != 2 || !sites.at(0) || !sites.at(1) || !mol1 || !mol2) return tes::page_save::refuse(unpaired, silent);
  // The sites may be listed in the order the line was drawn. If it ran from site b of B to site a
  // of A while A is the first child, b and a are swapped so each site is stored beside its own
  // molecule. Comparing objects rather than ids also works when both are the same molecule.
  if (sites.at(0)->getSdcMol() != mol1) sites.swapItemsAt(0, 1);
  const QString bst1 = sites.at(0)->getOrvixId();
  const QString bst2 = sites.at(1)->getOrvixId();

  // Two interactions of one site pair would make the network ambiguous.
  const QString stored = Tes::dbModel->mliGetOrvixIdOfBstPair(bst1, bst2);
  // Finding the pair under this interaction's own id is an ordinary save of an existing one and
  // passes.
  if (!stored.isEmpty() && stored != id) {
    const QString reason = QStringLiteral("The same molecule interaction has been defined before, can't save.");
    tes::page_save::noteRefusal(reason);
    ask(tes::Prompter::Icon::Warning, reason);
    return false;
  }
  // A name the user gave that the model file cannot hold as a name; one
  // stored so is kept as read until the user types another.
  if (const QString reason = tes::typedShortNameRefusal(QStringLiteral("Molecule interaction short name"), *sdcMli);
      !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  if (id.isEmpty()) {
    // A new id is drawn only after the checks above have passed. It stays set if the write then
    // fails, so another try uses the same one.
    id = TesShare::getNewSdcOrvixId(tesSdcType::mli);
    if (id.isEmpty()) return tes::page_save::refuseWithoutNewId(QStringLiteral("molecule interaction"), silent);
    sdcMli->setProperty(SdcKey::orvixId, id);
    widgetDetails->highlight(sdcMli.get());
  }
  // A stored interaction keeps a value stored empty or missing while the
  // user leaves it so; a new one gets the defaults.
  QString shortName = sdcMli->valueToStore(SdcKey::shortName);
  // A new interaction without names gets its id as short name, and that as full name; with only
  // "AB" typed as short name, the full name becomes "AB". The short name is therefore settled
  // first.
  if (shortName.isEmpty() && !sdcMli->isAsRead(SdcKey::shortName)) {
    shortName = id;
    sdcMli->setProperty(SdcKey::shortName, shortName);
  }
  QString fullName = sdcMli->valueToStore(SdcKey::fullName);
  if (fullName.isEmpty() && !sdcMli->isAsRead(SdcKey::fullName)) {
    fullName = shortName;
    sdcMli->setProperty(SdcKey::fullName, fullName);
  }
  // Gives the fallback only for an empty value that was not read that way: a new interaction
  // without a rate stores "-1", while one stored with an empty rate stays empty.
  const auto orDefault = [this](int key, const QString& fallback) {
    const QString value = sdcMli->valueToStore(key);
    return value.isEmpty() && !sdcMli->isAsRead(key) ? fallback : value;
  };
  const QString orientation = orDefault(SdcKey::orientation, QStringLiteral("no"));

  tes::page_save::beginWrite(silent);
  const bool written = Tes::dbModel->mliInsert(id, shortName, fullName, mol1->getOrvixId(), bst1, mol2->getOrvixId(),
                                               bst2, orientation, orDefault(SdcKey::assocRate, kNoRate),
                                               orDefault(SdcKey::dissocRate, kNoRate),
                                               sdcMli->valueToStore(SdcKey::annotation),
                                               storedDrawing.toStore(sdcMli->getGraphicsInfo()));
  // Runs whether or not the write succeeded, so each beginWrite is matched.
  tes::page_save::endWrite(silent);
  widgetControl->updateControls();
  highlightSdc(sdcMli.get());
  slot_showDetails(sdcMli.get());
  if (written) {
    // The base class is told only after a successful write; a failed one leaves the page marked as
    // changed.
    TesWidget::saveData(silent);
    setPageContentChanged(false);
  } else {
    tes::page_save::tellNotWritten(QStringLiteral("molecule interaction"), silent);
  }
  return written;
}

bool MliEdit::saveMli(bool silent) { return saveData(silent); }

bool MliEdit::saveMli() { return saveMli(false); }

void MliEdit::saveAndBack() {
  // A refused or failed save keeps the page open, because cancelMli would throw the drawing away.
  if (!saveMli(false)) return;
  cancelMli();
}

void MliEdit::cancelMli() {
  // Drops the content without asking and resets the changed state before the page is left.
  clear();
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

void MliEdit::slot_removeMli() {
  const QString id = sdcMli->getProperty(SdcKey::orvixId);
  // Without an id the interaction was never stored, so there is nothing to delete.
  if (id.isEmpty() || !Tes::dbModel) return;
  if (Tes::dbModel->mliIsUsed(id)) {
    // The check lists what bonds on the pair and, on "Yes", deletes it all.
    MliRelatedItemCheck check(id, nullptr);
    if (tes::Prompter::current().runDialog(check) != QDialog::Accepted) return;
  } else {
    const QString shortName = Tes::dbModel->mliHashInfo(id).value(TesDbField::shortName);
    if (ask(tes::Prompter::Icon::Question, QStringLiteral("*** Deletion Confirmation ***"),
            QStringLiteral("Do you want to delete molecule interaction '%1' ?").arg(shortName),
            tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No) != tes::Prompter::Yes)
      return;
  }
  Tes::dbModel->mliDelete(id);
  cancelMli();
}

// ---- rotate and flip

void MliEdit::finishTurn(SdcMol* mol, const std::function<void()>& undo, const QString& message) {
  if (tgs::collidingWithOtherEllipse(mol->getListSdcMcp())) {
    undo();
    ask(tes::Prompter::Icon::Information, message);
    return;
  }
  // The lines do not follow the turned sites on their own; without this they would end where the
  // sites were before.
  for (SdcBstBstMli* pair : sdcMli->getListSdcBstBstMli()) pair->updateBstPos();
  setPageContentChanged(true);
}

void MliEdit::slot_rotate(qreal angle) {
  Sdc* selected = widgetContent->getSelectedSdc();
  SdcMol* mol = selected ? selected->toSdcMol() : nullptr;
  if (!mol) return;
  const QList<SdcMcp*> components = mol->getListSdcMcp();
  tgs::rotateListSdcMcp(components, angle, true);
  // The undo turns the same components by the opposite angle: a rejected 90 is followed by -90.
  // The lambda refers to local variables, which is fine because finishTurn calls it before this
  // method returns.
  finishTurn(
      mol, [&] { tgs::rotateListSdcMcp(components, -angle, true); },
      QStringLiteral("Collision has been detected. Can't do rotation. Try to move the molecule away from the other "
                     "and do rotation again."));
}

void MliEdit::slot_flip() {
  Sdc* selected = widgetContent->getSelectedSdc();
  SdcMol* mol = selected ? selected->toSdcMol() : nullptr;
  if (!mol) return;
  const QList<SdcMcp*> components = mol->getListSdcMcp();
  tgs::flipListSdcMcp(components, true);
  // A flip is its own reverse, so doing it a second time restores the positions.
  finishTurn(
      mol, [&] { tgs::flipListSdcMcp(components, true); },
      QStringLiteral("Collision has been detected. Can't do flip. Try to move the molecule away from the other and "
                     "do rotation again."));
}

// ---- related lists and changes

void MliEdit::slot_showMolRelatedMli(QString molOrvixId) {
  MliShowMolRelatedMli dialog(molOrvixId, nullptr);
  tes::Prompter::current().runDialog(dialog);
}

void MliEdit::slot_showMolRelatedCpx(QString molOrvixId) {
  MliShowMolRelatedCpx dialog(molOrvixId, nullptr);
  tes::Prompter::current().runDialog(dialog);
}

void MliEdit::slot_changed() { setPageContentChanged(true); }

// Positions are part of the drawing that saveData stores, so moving an item alone makes the page
// unsaved.
void MliEdit::slot_moved() { setPageContentChanged(true); }
