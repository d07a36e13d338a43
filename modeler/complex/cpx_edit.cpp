/*
 * Lets the user build a complex species from stored molecules, bond their binding sites and store
 * the result. One SdcCpx lives as long as the page and is shared by the scene and the panels.
 * Signals from these change it and mark the page changed; saveData then checks it, gives it an id
 * and names, and has writeComplex store it. Entities and items taken off the drawing are parked in
 * removedSdcs and removedItems until the page is cleared or destroyed. In edit mode 1 the page
 * instead composes the result of an association from copies of two complexes.
 */
#include "modeler/browser/tes_plain_message.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/dissociation/cad_edit.h"

#include "modeler/alias/cpa_edit.h"
#include "modeler/interaction/mli_edit_dialog.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/tes_hint_line.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/browser/tes_related_item_check.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/typed_name.h"
#include "modeler/complex/cpx_edit_content.h"
#include "modeler/complex/cpx_edit_control.h"
#include "modeler/complex/cpx_edit_details.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_g_item.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tgs_group_turn.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"

#include "ui_tes_edit_template.h"

#include <QDomDocument>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace {

const QString kCpxTable = QStringLiteral("cpx");
const QString kMolTable = QStringLiteral("mol");
const QString kMembraneAssociated = QStringLiteral("Membrane Associated");
const QString kComplexesTab = QStringLiteral("Complexes");
const QString kMoleculesTab = QStringLiteral("Molecules");
// The room kept around a molecule the view scrolls to.
constexpr int kFollowMargin = 20;

// What the page says of the stored complex's molecule and bond rows whose
// positions it cannot read: they refuse its Save.
tes::StoredValueNotice storedValueNotice(SdcCpx& complex) {
  // Built anew at each call from the id and short name the complex has at that moment, so that
  // opening and saving ask about the complex now on the page.
  return tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofComplex, complex.getOrvixId(),
                                    QStringLiteral("complex"), complex.getProperty(SdcKey::shortName),
                                    tes::StoredValueNotice::Rates::typedAnew);
}

using tes::plain::ask;

// The "cpx" (or "mol") element of a stored drawing and its bounding rectangle.
QDomElement entityElement(const QString& graphicsInfo, const QString& tag, QDomDocument& doc) {
  // The caller supplies the document because a QDomElement only refers into its tree: doc must
  // live as long as the returned element is read.
  doc = TesShareXml::parseGraphicsInfo(graphicsInfo);
  return doc.documentElement().firstChildElement(tag);
}

}  // namespace

// The complex is made in the initialiser list, before any panel, because the panels are handed its
// plain pointer below. They keep that pointer for good, so the object may be emptied with clear()
// but not replaced by another without telling each of them.
CpxEdit::CpxEdit(QWidget* parent) : TesEditTemplate(parent), sdcCpx(std::make_unique<SdcCpx>()) {
  setWindowTitle(QStringLiteral("Complex Species"));
  ui->groupBox->setTitle(QStringLiteral("Complex Species"));

  view = new TesGraphicsViewZoom(this);
  scene = new TesSceneCpx(this);
  scene->setSdcCpx(sdcCpx.get());
  view->setScene(scene);
  layoutUpLeft->addWidget(view, 0, 0);
  hintLine = new TesHintLine(this);
  layoutUpLeft->addWidget(hintLine, 1, 0);

  control = new CpxEditControl(this);
  layoutUpRight->addWidget(control);
  control->setSdcCpx(sdcCpx.get());
  content = new CpxEditContent(this);
  content->setSdcCpx(sdcCpx.get());
  layoutBottomLeft->addWidget(content);
  details = new CpxEditDetails(this);
  details->highlight(sdcCpx.get());
  layoutBottomRight->addWidget(details);
  // The drawing needs more room than the button column.
  ui->splitter_2->setSizes({700, 300});

  sideTabs = new QTabWidget(this);
  layoutLeft->addWidget(sideTabs);
  sideCpxTree = new TesSideCpxTree(sideTabs);
  sideTabs->addTab(sideCpxTree, kComplexesTab);
  sideCpxTree->loadTree(1);
  // The molecule list starts outside the tabs, hidden and owned by the page. Only
  // showMoleculeTab(true) puts it in, once there is a complex that molecules may be added to.
  sideMolList = new TesSideMolList();
  sideMolList->setParent(this);
  sideMolList->hide();
  sideMolList->hideEditButtons(true);
  tes::setSplitterFirstSize(ui->splitter_5, 250);

  sideCpxAlias = new TesSideCpxAlias(tesSdcType::cpx, sdcCpx.get(), nullptr);
  layoutRight->addWidget(sideCpxAlias);

  // Editing stays off until a new complex is started, a stored one is loaded or an association
  // hands over its sites.
  setEditAreaEnabled(false);

  connect(scene, &TesScene::tesGItemClicked, this, &CpxEdit::slot_tesGItemClicked);
  connect(scene, &TesScene::tesGItemDoubleClicked, this, &CpxEdit::slot_tesGItemDoubleClicked);
  connect(scene, &TesScene::sdcBstBstCpxAdded, this, &CpxEdit::addSdcBstBstCpx);
  // Connected after addSdcBstBstCpx and so called after it: the hint goes away once a bond was
  // drawn, even if the user then rejected that bond.
  connect(scene, &TesScene::sdcBstBstCpxAdded, hintLine, &TesHintLine::clearHint);
  connect(scene, &TesSceneCpx::siteDragEndedWithoutBond, this, [this] {
    hintLine->showHint(QStringLiteral("No bond was made. To bond two binding sites, drag one molecule by a component "
                                      "until its binding site touches a free binding site of the other molecule."));
  });
  connect(scene, &TesScene::noGItemClicked, this, &CpxEdit::slot_noGItemClicked);
  connect(scene, &TesScene::signal_changed, this, &CpxEdit::slot_changed);
  connect(content, &CpxEditContent::requestToHighlightSdc, this, &CpxEdit::highlight);
  connect(content, &CpxEditContent::requestToShowDetails, this, &CpxEdit::slot_showDetails);
  connect(content, &CpxEditContent::requestToRemoveBstBstbyRowIndex, this, &CpxEdit::removeSdcBstBstCpxByIndex);
  connect(content, &CpxEditContent::requestToRemoveSdc, this, &CpxEdit::removeSdc);
  connect(content, &CpxEditContent::selectedTreeSdcChanged, this, &CpxEdit::updateTurnEnabled);
  connect(sideCpxTree, &TesSideCpxTree::newItem, this, &CpxEdit::createNew);
  connect(sideCpxTree, &TesSideCpxTree::editItem, this, &CpxEdit::editCpx);
  connect(sideCpxTree, &TesSideCpxTree::removeItem, this, &CpxEdit::removeCpx);
  connect(sideCpxTree, &TesSideCpxTree::editAliasItem, this, &CpxEdit::slot_editAlias);
  connect(sideCpxTree, &TesSideCpxTree::removeAliasItem, this, &CpxEdit::slot_removeAlias);
  connect(control, &CpxEditControl::requestToSetMoveOnly, scene, &TesSceneCpx::setMoveOnly);
  connect(control, &CpxEditControl::signal_save, this, &CpxEdit::slot_save);
  connect(control, &CpxEditControl::signal_clear, this, &CpxEdit::slot_clear);
  connect(control, &CpxEditControl::signal_saveAndClear, this, &CpxEdit::slot_saveAndClear);
  connect(control, &CpxEditControl::requestToRotate, this, &CpxEdit::slot_rotate);
  connect(control, &CpxEditControl::requestToFlipY, this, &CpxEdit::slot_flipY);
  connect(control, &CpxEditControl::signal_removeCpx, this, &CpxEdit::removeCpx);
  connect(control, &CpxEditControl::signal_createCopy, this, &CpxEdit::slot_createCopy);
  connect(sideMolList, &TesSideListTemplate::itemDoubleClicked, this, &CpxEdit::slot_addMol);
  connect(sideCpxAlias, &TesSideCpxAlias::signal_removeCpa, this, &CpxEdit::slot_removeAlias);
  connect(sideCpxAlias, &TesSideCpxAlias::signal_newCpa, this, &CpxEdit::slot_newCpa);
  connect(sideCpxAlias, &TesSideCpxAlias::signal_newTrn, this, &CpxEdit::slot_newTrn);
  connect(sideCpxAlias, &TesSideCpxAlias::signal_newCai, this, &CpxEdit::slot_newCai);
  connect(sideCpxAlias, &TesSideCpxAlias::signal_newCad, this, &CpxEdit::slot_newCad);
  // Covers the edits that the complex itself reports. Bonds need a connection of their own, which
  // showBond makes for each.
  connect(sdcCpx.get(), &Sdc::signal_changed, this, &CpxEdit::slot_changed);

  editMode = 0;
  moveOnly = false;
  // Leaves only the first page of the stack. removeWidget takes a widget out without deleting it,
  // so the delete is needed, and the count drops by one in each round.
  while (ui->stackedWidget->count() > 1) {
    QWidget* extra = ui->stackedWidget->widget(ui->stackedWidget->count() - 1);
    ui->stackedWidget->removeWidget(extra);
    delete extra;
  }
}

CpxEdit::~CpxEdit() {
  // The panels and the scene refer to the complex, which goes with the members.
  disconnect(sdcCpx.get(), nullptr, this, nullptr);
  // Cutting the signals first matters, because emptying the scene below could otherwise call slots
  // that use panels already deleted.
  disconnect(scene, nullptr, this, nullptr);
  // Left to Qt, the panels would be deleted as children of the page, which happens after the
  // members, the complex included, are gone. They are therefore deleted here by hand, while the
  // complex still exists.
  delete sideCpxAlias;
  sideCpxAlias = nullptr;
  delete content;
  content = nullptr;
  delete details;
  details = nullptr;
  // The bonds are not in the complex's entity tree, so they are put with the removed entities to
  // go with them. The order that follows is the scene, then the items already taken off it, then
  // the entities those items point at, and the complex last.
  for (SdcBstBstCpx* pair : sdcCpx->getListSdcBstBstCpx()) removedSdcs.emplace_back(pair);
  scene->clear();
  removedItems.clear();
  removedSdcs.clear();
  sdcCpx->clear();
}

// ---- page protocol

void CpxEdit::setSaveAndBackMode(int mode) { control->setSaveAndBackMode(mode); }

// Sets the page's own flag and the one of the buttons together. Calling setContentChanged alone
// would leave the control showing the earlier state.
void CpxEdit::setPageContentChanged(bool changed) {
  setContentChanged(changed);
  control->setContentChanged(changed);
}

// An empty id is turned away first, since it would otherwise match a molecule that has no id.
bool CpxEdit::containsMol(const QString& molOrvixId) {
  if (molOrvixId.isEmpty()) return false;
  for (SdcMol* mol : sdcCpx->getListSdcMol())
    if (mol->getOrvixId() == molOrvixId) return true;
  return false;
}

// Reloads the lists from the database and the details from the complex, but does not load the
// drawing again, so unsaved molecules and bonds survive. It is called after a save, a deletion and
// a copy for this reason.
void CpxEdit::refresh() {
  details->setRootSdc(sdcCpx.get());
  details->refresh();
  sideCpxTree->loadTree(1);
  sideMolList->loadList(1);
  sideCpxAlias->loadCpx(sdcCpx->getOrvixId(), 1);
  if (!sdcCpx->isEmpty()) {
    sdcCpx->loadMcpStatesFromDb();
    // Deleting and copying need a stored complex, and the id tells: a new drawing or a copy, whose
    // id was removed, gets both buttons disabled.
    const bool stored = !sdcCpx->getOrvixId().isEmpty();
    control->setDeleteEnabled(stored);
    control->setCopyEnabled(stored);
  } else {
    clear();
    setEditAreaEnabled(false);
  }
  updateMoveOnly();
}

// Empties the page without asking about unsaved changes; callers that must ask do so beforehand.
// Bonds go before the molecules whose sites they join, then the scene and the complex, then what
// the panels show of them.
void CpxEdit::clear() {
  sideMolList->loadList(1);
  sideCpxTree->loadTree(1);
  for (SdcBstBstCpx* pair : sdcCpx->getListSdcBstBstCpx()) removeSdcBstBstCpx(pair);
  for (Sdc* child : sdcCpx->getListChildSdc()) removeSdc(child);
  scene->clear();
  scene->setReadOnly(false);
  sdcCpx->clear();
  details->highlight(sdcCpx.get());
  control->reset();
  content->reset();
  sideCpxAlias->clear();
  setEditMode(0);
  fromCaiEdit = nullptr;
  // These point at sites of the molecules just removed. Kept, they would refer to entities that
  // removedSdcs.clear() lets go further down, and highlight and addSdcBstBstCpx would still
  // compare with them.
  assocSiteA = nullptr;
  assocSiteB = nullptr;
  showMoleculeTab(false);
  moveOnly = false;
  // The kept drawing belongs to the complex that was loaded; the next complex must not be written
  // with it.
  storedDrawing = tes::KeptDrawing();
  setContentChanged(false);
  // Emptied near the end because the removals above fill both lists. Items go before entities, as
  // they point at them.
  removedItems.clear();
  removedSdcs.clear();
  hintLine->clearHint();
}

// ---- modes

void CpxEdit::setEditMode(int mode) {
  // Mode 0 is the page on its own, with both side areas visible. Mode 1 is set by loadSdcBstBstCxi
  // and hides them, so that no other complex can be picked from the lists while an association
  // waits for its result.
  editMode = mode;
  content->setEditMode(mode);
  control->setEditMode(mode);
  ui->widget_left->setVisible(mode == 0);
  ui->widget_right->setVisible(mode == 0);
}

// Switching the restriction on also takes the molecule tab away, but switching it off does not
// bring the tab back: startNewCpx and slot_createCopy show it themselves.
void CpxEdit::setMoveOnly(bool value) {
  moveOnly = value;
  content->setMoveOnly(value);
  control->setMoveOnly(value);
  details->setMoveOnly(value);
  if (value) showMoleculeTab(false);
  // The read-only complex scene ignores drags, so no bond can be drawn either.
  scene->setReadOnly(value);
}

// A stored complex that cpxHasCpa reports as having an alias may be rearranged but not composed
// anew. Without an id the flag is left as it is, so slot_createCopy has to switch it off itself.
void CpxEdit::updateMoveOnly() {
  const QString id = sdcCpx->getOrvixId();
  if (!id.isEmpty() && Tes::dbModel) setMoveOnly(Tes::dbModel->cpxHasCpa(id));
}

// Can be called in any state: hiding a tab that is not there does nothing, and showing one that is
// there only reloads it and brings it to the front.
void CpxEdit::showMoleculeTab(bool show) {
  const int index = sideTabs->indexOf(sideMolList);
  if (!show) {
    if (index < 0) return;
    // QTabWidget::removeTab does not delete the widget, so the same list can be added again later.
    sideTabs->removeTab(index);
    // Out of the tab widget's stack, kept by the page until shown again.
    sideMolList->setParent(this);
    sideMolList->hide();
    return;
  }
  if (index < 0) sideTabs->addTab(sideMolList, kMoleculesTab);
  sideMolList->loadList(1);
  sideTabs->setCurrentWidget(sideMolList);
}

// ---- new and load

bool CpxEdit::hasUnsavedContent() { return !sdcCpx->isEmpty() && isContentChanged(); }

TesWidget::UnsavedContentQuestion CpxEdit::unsavedContentQuestion() const {
  return {QStringLiteral("There is a complex under editing."),
          QStringLiteral("Do you want to save first before creating a new complex?")};
}

// Returns false when startOver does, which leaves the page as it was; loadCpx then gives up too.
// The read-only states are lifted because the complex shown before may have been restricted to
// moving, which leaves the scene read-only.
bool CpxEdit::startNewCpx() {
  if (!startOver()) return false;
  setEditAreaEnabled(true);
  content->setReadOnly(false);
  control->setReadOnly(false);
  details->setReadOnly(false);
  scene->setReadOnly(false);
  showMoleculeTab(true);
  return true;
}

void CpxEdit::createNew() { startNewCpx(); }

void CpxEdit::editCpx(QString orvixId) { loadCpx(orvixId); }

// The stored drawing is read before the page is emptied, so that a complex that cannot be drawn
// costs the user nothing of what is open. Messages wait until the complex is fully shown. An empty
// id just starts a new complex.
void CpxEdit::loadCpx(const QString& orvixId) {
  TesShareXml::EntityDrawing drawing;
  QString storedText;
  if (!orvixId.isEmpty() && Tes::dbModel) {
    storedText = Tes::dbModel->getGraphicsInfo(kCpxTable, orvixId);
    drawing = TesShareXml::readEntityDrawing(storedText, kCpxTable, orvixId);
    // A stored species that cannot be drawn would open without molecules:
    // the user is told why, and the page keeps what it shows. (Asked only
    // then, and without the annotation, which the page reads once below.)
    const bool stored = !drawing.problem.isEmpty() &&
                        !tes::entity_texts::cpxRecord(*Tes::dbModel, orvixId, EntityTexts::NoAnnotation)
                             .value(TesDbField::orvixId)
                             .isEmpty();
    if (stored) {
      TesDrawingProblems::tellCannotDraw(tesSdcType::cpx, orvixId, {drawing.problem, drawing.stored}, Tes::dbModel,
                                         this);
      return;
    }
  }
  // The order of the conditions matters: startNewCpx runs first, so the page is made ready for a
  // new complex even when there is no id to load.
  if (!startNewCpx() || orvixId.isEmpty() || !Tes::dbModel) return;
  const QDomElement cpxElt = drawing.element;
  const QRectF bounds = tgs::getBoundingRectFromElt(cpxElt.firstChildElement(QStringLiteral("boundingRect")));
  {
    // Loading draws bond lines too, and addSdcBstBstCpx returns at once while this flag is set.
    // Without it a stored bond could be treated as one the user drew, with its questions. The flag
    // falls back at the end of the block, even on an early exit.
    const QScopedValueRollback<bool> guard(loading, true);
    // The details show a molecule's or part's annotation when it is clicked.
    sdcCpx->loadFromDb(orvixId, cpxElt, scene, QPointF(-bounds.width() / 2, -bounds.height() / 2), true,
                       Tes::dbModel, EntityTexts::AnnotationWhenAsked);
    sdcCpx->updateBstBstCpx(scene, Tes::dbModel);
  }
  // Since addSdcBstBstCpx stood aside during the load, the bonds are entered in the content panel
  // and connected here.
  for (SdcBstBstCpx* pair : sdcCpx->getListSdcBstBstCpx()) showBond(pair);
  // Pairs the text as stored with the drawing as the page writes it, taken before the user can
  // move anything. Taken later, it would count the user's changes as part of what was read.
  storedDrawing = tes::KeptDrawing(storedText, sdcCpx->getGraphicsInfo());
  // Names stored empty or missing stay so while the user leaves them.
  for (int key : {SdcKey::shortName, SdcKey::fullName}) sdcCpx->setReadProperty(key, sdcCpx->getProperty(key));
  refresh();
  highlight(sdcCpx.get());
  // Comes after the load, refresh and highlight, because a change signalled during those steps
  // marks the page through slot_changed although the user has edited nothing.
  setPageContentChanged(false);
  // These messages only inform, so the complex stays open for viewing. The conditions behind the
  // first two are tested again in saveData, where they refuse the save; unshown bonds do not.
  const QString storedValues = storedValueNotice(*sdcCpx).onOpening();
  if (!storedValues.isEmpty()) ask(tes::Prompter::Icon::Information, storedValues);
  if (rowsDifferFromDrawing()) ask(tes::Prompter::Icon::Information, unshownMoleculesText());
  const QStringList bonds = sdcCpx->unshownBonds();
  if (!bonds.isEmpty())
    ask(tes::Prompter::Icon::Information,
        QStringLiteral("The bond row(s) %1 of complex '%2' cannot be shown: a site is gone, or the drawing puts the "
                       "sites apart. They are kept in the model as stored, and saving the complex leaves them "
                       "unchanged.")
            .arg(bonds.join(QStringLiteral(", ")), sdcCpx->getProperty(SdcKey::shortName)));
}

// A mismatch counts in either direction: a molecule row that the drawing has no place for, or a
// drawn molecule that has no row. A complex without an id has no stored rows to differ from.
bool CpxEdit::rowsDifferFromDrawing() const {
  return !sdcCpx->getOrvixId().isEmpty() &&
         !(sdcCpx->unshownMoleculeRows().isEmpty() && sdcCpx->moleculesWithoutRow().isEmpty());
}

QString CpxEdit::unshownMoleculesText() const {
  const QString name = sdcCpx->getProperty(SdcKey::shortName);
  const QStringList rows = sdcCpx->unshownMoleculeRows();
  const QStringList drawn = sdcCpx->moleculesWithoutRow();
  QStringList sentences;
  if (!rows.isEmpty())
    sentences << QStringLiteral("The molecule row(s) %1 of complex '%2' cannot be shown: its drawing gives them no "
                                "place.")
                     .arg(rows.join(QStringLiteral(", ")), name);
  if (!drawn.isEmpty())
    sentences << QStringLiteral("The molecule(s) %1 drawn in complex '%2' have no molecule row.")
                     .arg(drawn.join(QStringLiteral(", ")), name);
  // The subject depends on what came before. With unshown rows "They" refers to the rows just
  // listed; with only drawn molecules listed it would refer to those, so the rows are named
  // instead.
  sentences << (rows.isEmpty() ? QStringLiteral("The rows are kept in the model as stored,")
                               : QStringLiteral("They are kept in the model as stored,")) +
                   QStringLiteral(" and the complex cannot be saved from this page.");
  return sentences.join(QLatin1Char(' '));
}

// Works only while composing is allowed; a double click in the list is ignored when the page is
// restricted to moving.
void CpxEdit::slot_addMol(QString molOrvixId) {
  if (!isEditAreaEnabled() || moveOnly || molOrvixId.isEmpty() || !Tes::dbModel) return;
  QDomDocument doc;
  const QDomElement molElt = entityElement(Tes::dbModel->getGraphicsInfo(kMolTable, molOrvixId), kMolTable, doc);
  const QDomElement rect = molElt.firstChildElement(QStringLiteral("boundingRect"));
  const double w = TesShareXml::readCoordinate(rect, QStringLiteral("w"));
  const double h = TesShareXml::readCoordinate(rect, QStringLiteral("h"));
  // The first molecule is centred on the origin: 120 by 80 gives (-60, -40). A later one keeps
  // that y but starts 50 to the right of what is there, so with a right edge at 150 it is placed
  // at (200, -40).
  QPointF pos(-w / 2, -h / 2);
  if (!sdcCpx->getListSdcMol().isEmpty()) pos.setX(sdcCpx->getBoundingRect(false).right() + 50);
  auto* mol = new SdcMol();
  mol->loadDom(molOrvixId, molElt, scene, pos, true, Tes::dbModel);
  // Added only after the position was worked out from the complex's bounding rectangle, so that
  // the new molecule does not count towards its own place.
  sdcCpx->addChildSdc(mol, true);
  // It goes to the right of the others: the view follows it there.
  view->ensureVisible(mol->getSceneBoundingRect(), kFollowMargin, kFollowMargin);
  highlight(mol);
  setPageContentChanged(true);
}

// ---- bonds

void CpxEdit::discardPair(SdcBstBstCpx* sbbc) {
  // The bond must already be out of the complex, or never have been in it, since the destructor
  // parks the complex's bonds as well. Nothing is deleted here: the call may come from the scene's
  // own signal, and the pair has to outlive the slot.
  if (!sbbc) return;
  if (TesLineItemBstBst* line = sbbc->getTesLineItemBstBst()) {
    if (line->scene()) line->scene()->removeItem(line);
    // QGraphicsScene::removeItem gives the item back to the caller, so the page has to take it
    // over or it would leak.
    removedItems.emplace_back(line);
  }
  removedSdcs.emplace_back(sbbc);
}

// Asks only when there is a real contradiction: both molecules are membrane associated and both
// components have a location, but not the same one. "inside" with "outside" asks; "inside" with an
// empty location passes. Both sites must exist, which the caller checks by the list's size.
bool CpxEdit::confirmMembraneSides(SdcBstBstCpx* sbbc) {
  SdcBst* site1 = sbbc->getSdcBst1();
  SdcBst* site2 = sbbc->getSdcBst2();
  SdcMol* mol1 = site1->getSdcMol();
  SdcMol* mol2 = site2->getSdcMol();
  if (!mol1 || !mol2) return true;
  const QString status = mol1->getProperty(SdcKey::memAssocStatus);
  // Comparing the second status with the first, already known to equal the constant, tests both
  // molecules at once.
  if (status != kMembraneAssociated || status != mol2->getProperty(SdcKey::memAssocStatus)) return true;
  SdcMcp* mcp1 = site1->getSdcMcp();
  SdcMcp* mcp2 = site2->getSdcMcp();
  const QString location1 = mcp1 ? mcp1->getProperty(SdcKey::location) : QString();
  const QString location2 = mcp2 ? mcp2->getProperty(SdcKey::location) : QString();
  if (location1.isEmpty() || location2.isEmpty() || location1 == location2) return true;
  return ask(tes::Prompter::Icon::Question,
             QStringLiteral("Two binding sites are located in different membrane locations \"inside\" and \"outside\""),
             QStringLiteral("Do you want to continue to configure this binding relationship?"),
             tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No) == tes::Prompter::Yes;
}

// Takes charge of a bond the scene has drawn: it ends up either in the complex or in discardPair,
// so that no line stays visible without a bond behind it.
void CpxEdit::addSdcBstBstCpx(SdcBstBstCpx* sbbc) {
  if (!sbbc || loading) return;
  if (sbbc->getListSdcBst().size() == 2) {
    if (!confirmMembraneSides(sbbc)) {
      discardPair(sbbc);
      return;
    }
    if (!sbbc->isMliDefined()) {
      // The bond needs a stored interaction of its two sites; rejected, the
      // drawn line is taken back.
      MliEditDialog dialog(sbbc);
      if (tes::Prompter::current().runDialog(dialog) != QDialog::Accepted) {
        discardPair(sbbc);
        return;
      }
    }
  }
  // In mode 1 the only bond that may be drawn is the one between the two sites of the association.
  // If either site was not found in its copy, no bond is accepted there.
  const bool allowed =
      editMode == 0 || (assocSiteA && assocSiteB && sbbc->containsSdcBst(assocSiteA) && sbbc->containsSdcBst(assocSiteB));
  if (!allowed || sdcCpx->hasSdcBstBstCpx(sbbc)) {
    discardPair(sbbc);
    return;
  }
  sdcCpx->addSdcBstBstCpx(sbbc);
  showBond(sbbc);
  setPageContentChanged(true);
  updateTurnEnabled();
}

void CpxEdit::showBond(SdcBstBstCpx* sbbc) {
  content->addSdcBstBstCpx(sbbc);
  // A bond is no part of the complex's entity tree: its own edits (its
  // names and annotation in the details) mark the page through its signal.
  connect(sbbc, &Sdc::signal_changed, this, &CpxEdit::slot_changed, Qt::UniqueConnection);
}

// Does not mark the page changed, because clear uses it as well; callers acting for the user do
// that themselves.
void CpxEdit::removeSdcBstBstCpx(SdcBstBstCpx* sbbc) {
  if (!sbbc) return;
  // The index is looked up while the complex still holds the bond, because the content panel drops
  // its row by number. With bonds A, B and C, removing B passes 1; after removal from the complex
  // B could no longer be found.
  const int index = sdcCpx->getSdcBstBstCpxIndex(sbbc);
  sbbc->setHighlight(false, true);
  content->removeSdcBstBstCpx(index);
  sdcCpx->removeSdcBstBstCpx(sbbc);
  discardPair(sbbc);
  updateTurnEnabled();
}

void CpxEdit::removeSdcBstBstCpxByIndex(int index) {
  // An index without a bond gives null, and then the page is not marked as changed.
  if (SdcBstBstCpx* pair = sdcCpx->getSdcBstBstCpxAt(index)) {
    removeSdcBstBstCpx(pair);
    setPageContentChanged(true);
  }
}

// Handles molecules and bonds; for other kinds only the selection changes. The selection goes back
// to the whole complex first, so that no panel keeps showing an entity that is about to leave.
void CpxEdit::removeSdc(Sdc* sdc) {
  if (!sdc) return;
  highlight(sdcCpx.get());
  if (SdcMol* mol = sdc->toSdcMol()) {
    // Bonds hang on sites and sites on components, so the sites of all components are gathered
    // first: components with two sites and one site give three. Each bond touching one of them
    // must go while its sites are still in place.
    QList<SdcBst*> sites;
    for (SdcMcp* mcp : mol->getListSdcMcp()) sites += mcp->getListSdcBst();
    for (SdcBstBstCpx* pair : sdcCpx->getListSdcBstBstCpxWithBst(sites)) removeSdcBstBstCpx(pair);
    for (SdcMcp* mcp : mol->getListSdcMcp()) {
      TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
      scene->removeSdcMcp(mcp);
      // Only an ellipse that has really left the scene is parked. One still in a scene is owned by
      // that scene and would otherwise be deleted twice.
      if (ellipse && !ellipse->scene()) removedItems.emplace_back(ellipse);
    }
    // Its components go with it, after the items that point at them.
    mol->detachFromParent();
    removedSdcs.emplace_back(mol);
    setPageContentChanged(true);
  } else if (SdcBstBstCpx* pair = sdc->toSdcBstBstCpx()) {
    removeSdcBstBstCpx(pair);
    setPageContentChanged(true);
  }
}

// ---- selection

void CpxEdit::highlight(Sdc* sdc) {
  // Clears all highlights, then sets one. A bond is lit directly because it is not in the
  // complex's tree; for the complex itself nothing is lit in the drawing, and only the panels
  // follow.
  if (!sdc) return;
  sdcCpx->setHighlight(false, true);
  if (sdc->isSdcBstBst())
    sdc->setHighlight(true, false);
  else if (sdc != sdcCpx.get())
    sdcCpx->highlightSdc(sdc);
  content->highlight(sdc);
  details->highlight(sdc);
  // In mode 1 a bond that does not touch the association's first site came with one of the copied
  // complexes. Removing it would alter a partner of the association, so the button is disabled.
  if (editMode == 1 && sdc->isSdcBstBstCpx() && !sdc->toSdcBstBstCpx()->containsSdcBst(assocSiteA))
    content->setRemoveBstBstCpxEnabled(false);
  updateTurnEnabled();
}

// Gives the molecule selected in the content tree, but only if none of its sites is bound: turning
// a bound molecule would pull its site away from the partner. Null means there is nothing to turn.
SdcMol* CpxEdit::turnableMolecule() const {
  Sdc* target = content->getSelectedTreeSdc();
  SdcMol* mol = target ? target->toSdcMol() : nullptr;
  return mol && !sdcCpx->hasBoundSdcBst(mol) ? mol : nullptr;
}

// The answer depends on the selection and on the bonds, so this has to be called after a change to
// either.
void CpxEdit::updateTurnEnabled() { control->setRotateEnabled(turnableMolecule() != nullptr); }

void CpxEdit::slot_tesGItemClicked(TesGItem* tesGItem) {
  if (tesGItem) highlight(tesGItem->getSdc());
}

void CpxEdit::slot_tesGItemDoubleClicked(TesGItem* tesGItem) {
  Sdc* sdc = tesGItem ? tesGItem->getSdc() : nullptr;
  // A double click selects the whole molecule instead of the part that was hit. If there is no
  // molecule, highlight ignores the null.
  if (sdc) highlight(sdc->getSdcMol());
}

void CpxEdit::slot_noGItemClicked() { highlight(sdcCpx.get()); }

void CpxEdit::slot_showDetails(Sdc* sdc) { details->highlight(sdc ? sdc : sdcCpx.get()); }

void CpxEdit::slot_changed() { setPageContentChanged(true); }

// ---- rotate and flip

void CpxEdit::slot_rotate(qreal angle) {
  // Asked again here instead of relying on the button's state. The slot turns the molecule first
  // and tests afterwards, since a collision shows only at the new place.
  SdcMol* mol = turnableMolecule();
  if (!mol) return;
  const QList<SdcMcp*> components = mol->getListSdcMcp();
  tgs::rotateListSdcMcp(components, angle, true);
  if (tgs::collidingWithOtherEllipse(components)) {
    // Turning by the opposite angle restores the old place: 30 is undone by -30.
    tgs::rotateListSdcMcp(components, -angle, true);
    ask(tes::Prompter::Icon::Information,
        QStringLiteral("Collision has been detected. Can't do rotation. Try to move the molecule away from the other "
                       "and do rotation again."));
  }
}

void CpxEdit::slot_flipY() {
  SdcMol* mol = turnableMolecule();
  if (!mol) return;
  const QList<SdcMcp*> components = mol->getListSdcMcp();
  tgs::flipListSdcMcp(components, true);
  if (tgs::collidingWithOtherEllipse(components)) {
    // A flip is its own inverse, so flipping a second time puts the molecule back.
    tgs::flipListSdcMcp(components, true);
    ask(tes::Prompter::Icon::Information,
        QStringLiteral("Collision has been detected. Can't flip. Try to move the molecule away from the other and flip "
                       "again."));
  }
}

// ---- save

bool CpxEdit::saveData(bool silent) {
  // Every check comes before the write, so a refusal leaves the stored model as it was. Refusals
  // are noted even when silent, so that a caller that shows no message can still learn the reason.
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (!Tes::dbModel) return false;
  TesDbSqliteModel& db = *Tes::dbModel;
  if (const QString refusal = storedValueNotice(*sdcCpx).saveRefusal(); !refusal.isEmpty()) {
    tes::page_save::noteRefusal(refusal);
    if (!silent) ask(tes::Prompter::Icon::Warning, refusal);
    return false;
  }
  // Rows the page does not show stay as stored: the complex it shows is not the stored one.
  if (rowsDifferFromDrawing()) {
    const QString reason = unshownMoleculesText() + QStringLiteral(" Can't save.");
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Warning, reason);
    return false;
  }
  if (!sdcCpx->isAllConnected()) {
    const QString reason = QStringLiteral("Complex component are not all connected. Can't save. ");
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::None, reason);
    return false;
  }
  // A name the user gave that the model file cannot hold as a name; one
  // stored so is kept as read until the user types another.
  if (const QString reason = tes::typedShortNameRefusal(QStringLiteral("Complex species short name"), *sdcCpx);
      !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  // Sorted before the fingerprint is taken, so that it and the rows written later come from one
  // order of molecules.
  sdcCpx->sortListMol(false);
  QString id = sdcCpx->getOrvixId();
  const QString fingerPrint = sdcCpx->getFingerPrint();
  if (fingerPrint.isEmpty())
    return tes::page_save::refuse(
        QStringLiteral("A binding site of the complex is in two bonds, and a site binds one partner. Can't save."),
        silent);
  // The fingerprint finds a complex with the same molecules and bonds. If it belongs to this id,
  // the complex is only being saved again and goes on; if it belongs to another, or this one has
  // no id yet, the save is refused.
  if (db.cpxFingerPrintExists(fingerPrint)) {
    const QString storedId = db.getCpxOrvixIdFromFingerPrint(fingerPrint);
    if (storedId.isEmpty())
      return tes::page_save::refuse(QStringLiteral("More than one stored complex species has the molecules and "
                                                   "bonds of this complex. Can't save."),
                                    silent);
    if (storedId != id) {
      const QString reason = QStringLiteral("The same complex has already been defined with ID '") + storedId +
                             QStringLiteral("' and name '") + db.cpxHashInfo(storedId).value(TesDbField::shortName) +
                             QStringLiteral("', can't save");
      tes::page_save::noteRefusal(reason);
      if (!silent) ask(tes::Prompter::Icon::Warning, reason);
      return false;
    }
  }
  // Only a complex without an id gets a new one, and not before the checks above have passed. It
  // is needed from here on, as it takes part in the test for a unique name and serves as the
  // default name.
  if (id.isEmpty()) {
    id = TesShare::getNewSdcOrvixId(tesSdcType::cpx);
    if (id.isEmpty()) return tes::page_save::refuseWithoutNewId(QStringLiteral("complex species"), silent);
    sdcCpx->setProperty(SdcKey::orvixId, id);
  }
  QString shortName = sdcCpx->getProperty(SdcKey::shortName);
  const bool keepsNoName = shortName.isEmpty() && sdcCpx->isAsRead(SdcKey::shortName);
  if (keepsNoName) {
    // A stored complex without a name keeps none.
  } else if (shortName.isEmpty()) {
    // An unnamed complex is called by its id, unless it consists of one molecule with a name of
    // its own that is still free. A lone molecule "ABC" gives "ABC"; a molecule named only by its
    // id, or two molecules, give the complex's id.
    shortName = id;
    const QList<SdcMol*> molecules = sdcCpx->getListSdcMol();
    if (molecules.size() == 1) {
      const QString molName = molecules.first()->getProperty(SdcKey::shortName);
      if (!molName.isEmpty() && molName != molecules.first()->getOrvixId() &&
          Tes::isUniqueShortName(tesSdcType::cpx, molName, id))
        shortName = molName;
    }
    sdcCpx->setProperty(SdcKey::shortName, shortName);
  } else if (!Tes::isUniqueShortName(tesSdcType::cpx, shortName, id)) {
    const QString reason = QStringLiteral("Complex species short name '") + shortName +
                           QStringLiteral("' has already been used, please define a new one and save again.");
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  QString fullName = sdcCpx->getProperty(SdcKey::fullName);
  // Follows the short name, which is settled by now, so an empty full name never takes a name that
  // was refused. A full name read as empty stays empty.
  if (fullName.isEmpty() && !sdcCpx->isAsRead(SdcKey::fullName)) {
    fullName = shortName;
    sdcCpx->setProperty(SdcKey::fullName, fullName);
  }

  tes::page_save::beginWrite(silent);
  // The result is held back so that endWrite and refresh run after a failed write as well;
  // beginWrite must not stay open, and the lists should show what is really stored.
  const bool saved = writeComplex(id, shortName, fullName, fingerPrint);
  tes::page_save::endWrite(silent);
  refresh();
  highlight(sdcCpx.get());
  if (!saved) {
    tes::page_save::tellNotWritten(QStringLiteral("complex"), silent);
    return false;
  }
  // Only after the commit: had the write been rolled back, the accession would count as written
  // although it is not stored.
  sdcCpx->accession().keepWritten();
  // Placed after refresh and highlight, so that nothing they signal marks the freshly saved
  // complex as changed.
  setPageContentChanged(false);
  TesWidget::saveData(false);
  Tes::getIconPixmap(id, tesSdcType::cpx, true, QSize());
  for (int i = 0; i < sideTabs->count(); ++i)
    if (sideTabs->tabText(i) == kComplexesTab) sideTabs->setCurrentIndex(i);
  return true;
}

// Expects the id, names and fingerprint to be settled by saveData. Each early return leaves the
// transaction uncommitted, so a failed accession takes the complex row back with it.
bool CpxEdit::writeComplex(const QString& id, const QString& shortName, const QString& fullName,
                           const QString& fingerPrint) {
  TesDbSqliteModel& db = *Tes::dbModel;
  // The stored bond rows are replaced by this list. It therefore has to include the bonds that
  // could not be shown, which loadCpx tells the user will stay unchanged.
  const QList<QStringList> bonds = sdcCpx->bondRowsToStore();
  // The complex row, its molecule and bond rows (the old ones replaced) and
  // its accession take effect together or not at all.
  tes::db::Transaction transaction(db.connection());
  if (!transaction.isActive()) return false;
  if (!db.cpxSave(id, shortName, fullName, sdcCpx->getProperty(SdcKey::states),
                  sdcCpx->getProperty(SdcKey::annotation), fingerPrint,
                  storedDrawing.toStore(sdcCpx->getGraphicsInfo()),
                  sdcCpx->getMolCode(), QStringLiteral("0"), sdcCpx->moleculeIdsToStore(), bonds,
                  sdcCpx->moleculePositionsToStore()))
    return false;
  if (!sdcCpx->accession().write(db, kCpxTable, id, sdcCpx->getProperty(SdcKey::reference))) return false;
  return transaction.commit();
}

// ---- buttons

void CpxEdit::slot_save() { saveData(false); }

// A refused save leaves everything open for correction.
void CpxEdit::slot_saveAndClear() {
  if (!saveData(false)) return;
  sideCpxTree->loadTree(1);
  sideTabs->setCurrentWidget(sideCpxTree);
  // The association page gets the new id before slot_clear runs, because clearing forgets both the
  // id and the page that asked for it.
  if (editMode == 1 && fromCaiEdit) {
    const QString id = sdcCpx->getOrvixId();
    TesWidget* caiEdit = fromCaiEdit;
    tes::callPage(caiEdit, tes::pageCalls::caiSetResultCpx, Q_ARG(QString, id));
    tes::callPage(caiEdit, tes::pageCalls::caiRefreshSideCpxTree);
  }
  slot_clear();
}

void CpxEdit::slot_clear() {
  // Remembered first, because clear sets the mode back to 0 and the mode decides which page to
  // return to.
  const int mode = editMode;
  if (!startOver()) return;
  setEditAreaEnabled(false);
  if (!Tes::mainWindow) return;
  if (mode == 1)
    Tes::mainWindow->showCaiEdit(false);
  else
    Tes::mainWindow->showCpxEdit();
}

void CpxEdit::slot_createCopy() {
  // A change typed before the copy belongs to the complex it was typed on:
  // it is saved there or dropped first, so the copy starts from what is
  // stored and marking the copy unchanged loses nothing.
  const QString id = sdcCpx->getOrvixId();
  if (!settleUnsavedContent()) return;
  if (sdcCpx->getOrvixId() != id) loadCpx(id);  // the change was dropped with the page's content
  // Without an id the page holds a new complex, and the next save gives it an id and names. Its
  // fingerprint is still that of the original, so the copy can be saved only after its molecules
  // or bonds were changed.
  sdcCpx->removeProperty(SdcKey::orvixId);
  sdcCpx->removeProperty(SdcKey::shortName);
  sdcCpx->removeProperty(SdcKey::fullName);
  // A copy has no aliases yet, so it may be composed freely even when the original may not.
  setMoveOnly(false);
  showMoleculeTab(true);
  refresh();
  setPageContentChanged(false);
}

// ---- deletion

void CpxEdit::removeCpx(QString orvixId) {
  if (orvixId.isEmpty() || !Tes::dbModel) return;
  TesDbSqliteModel& db = *Tes::dbModel;
  if (db.cpxHasCpa(orvixId)) {
    // The check lists the aliases and rules and, on "Yes", deletes them all.
    CpxRelatedItemCheck check(orvixId, this);
    if (tes::Prompter::current().runDialog(check) != QDialog::Accepted) return;
  } else {
    const QString shortName = db.cpxHashInfo(orvixId).value(TesDbField::shortName);
    if (ask(tes::Prompter::Icon::Question, QStringLiteral("*** Deletion Confirmation ***"),
            QStringLiteral("Do you want to delete complex species '") + shortName + QStringLiteral("' ?"),
            tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No) != tes::Prompter::Yes)
      return;
  }
  // If the page shows this very complex it is emptied without asking about changes; otherwise a
  // later save would write the deleted complex back.
  if (sdcCpx->getOrvixId() == orvixId) {
    clear();
    setEditAreaEnabled(false);
  }
  db.cpxDelete(orvixId);
  db.iciDelete(orvixId, kCpxTable);  // the icon tag of complex species
  if (TesMainWindow* window = Tes::mainWindow) {
    // Pages ahead in the window's sequence may still hold the deleted complex. They are dropped so
    // that the user cannot go forward to an alias or rule built on it.
    TesWidget* next = window->getNextPage();
    if (next && next->containsCpx(orvixId) &&
        (next->toCpaEdit() || next->toTrnEdit() || next->toCaiEdit() || next->toCadEdit()))
      window->clearNextPages();
  }
  Tes::removeIconCache(orvixId);
  refresh();
}

// ---- aliases and new rules

void CpxEdit::slot_editAlias(QString aliasOrvixId) {
  if (aliasOrvixId.isEmpty() || !Tes::mainWindow) return;
  if (CpaEdit* page = Tes::mainWindow->showCpaEdit()) page->loadCpa(aliasOrvixId);
}

// Unlike for a complex, cpaDelete runs after the dialog as well as after the plain question. The
// final refresh asks cpxHasCpa again, so a complex that has lost its last alias is no longer
// restricted to moving.
void CpxEdit::slot_removeAlias(QString aliasOrvixId) {
  if (aliasOrvixId.isEmpty() || !Tes::dbModel) return;
  TesDbSqliteModel& db = *Tes::dbModel;
  if (db.cpaIsUsed(aliasOrvixId)) {
    CpaRelatedItemCheck check(this);
    check.loadData(aliasOrvixId);
    if (tes::Prompter::current().runDialog(check) != QDialog::Accepted) return;
  } else {
    const QString alias = db.cpaHashInfo(aliasOrvixId).value(TesDbField::alias);
    if (ask(tes::Prompter::Icon::Question, QStringLiteral("*** Deletion Confirmation ***"),
            QStringLiteral("Do you want to delete complex '") + alias + QStringLiteral("' ?"),
            tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No) != tes::Prompter::Yes)
      return;
  }
  db.cpaDelete(aliasOrvixId);
  if (TesMainWindow* window = Tes::mainWindow) {
    TesWidget* next = window->getNextPage();
    if (next && next->containsCpa(aliasOrvixId) && (next->toTrnEdit() || next->toCaiEdit() || next->toCadEdit()))
      window->clearNextPages();
  }
  Tes::removeIconCache(aliasOrvixId);
  refresh();
}

// A new alias or rule refers to the complex by its id, so the complex has to be stored first. The
// main window is tested here as well, which lets the slots below use it without a test of their
// own.
bool CpxEdit::saveBeforeNewRule() { return saveData(true) && Tes::mainWindow; }

// When this page is still the current one, the switch did not take place and there is no other
// page to call.
void CpxEdit::callCurrentPage(const TesPageCall& call, const QString& argument) {
  TesWidget* page = Tes::mainWindow ? Tes::mainWindow->getCurrentPage() : nullptr;
  if (page != this) tes::callPage(page, call, Q_ARG(QString, argument));
}

void CpxEdit::slot_newCpa() {
  if (!saveBeforeNewRule()) return;
  if (CpaEdit* cpaEdit = Tes::mainWindow->showCpaEdit()) cpaEdit->newCpa(sdcCpx->getOrvixId());
}

void CpxEdit::slot_newTrn(int relationType) {
  if (!saveBeforeNewRule()) return;
  // Copied before the page switch, so that the value does not depend on what happens to this page
  // when it is left.
  const QString id = sdcCpx->getOrvixId();
  // The transformation page is asked about its own changes before it is emptied.
  TesWidget* page = Tes::mainWindow->showPage(TrnEditPage);
  if (!page || (page != this && !page->startOver())) return;
  // Type 3 puts the complex on the starting side of the transformation and type 4 on the resulting
  // side. Any other value only opens the page, emptied.
  if (relationType == 3)
    callCurrentPage(tes::pageCalls::trnNewFromCpx, id);
  else if (relationType == 4)
    callCurrentPage(tes::pageCalls::trnNewToCpx, id);
}

void CpxEdit::slot_newCai() {
  if (!saveBeforeNewRule()) return;
  const QString id = sdcCpx->getOrvixId();
  TesWidget* page = Tes::mainWindow->showPage(CaiEditPage);
  if (!page) return;
  // Brings the association page up to date with the complex just saved before the id is handed to
  // it.
  if (page != this) page->refresh();
  callCurrentPage(tes::pageCalls::caiNewFromCpx, id);
}

void CpxEdit::slot_newCad() {
  if (!saveBeforeNewRule()) return;
  const QString id = sdcCpx->getOrvixId();
  if (CadEdit* page = Tes::mainWindow->showCadEdit()) page->newFromCpx(id);
}

// ---- the result complex of an association

std::unique_ptr<SdcCpx> CpxEdit::loadCopy(SdcCpx* source, const QPointF& pos) {
  // Copies by way of the drawing as it stands on the source, unsaved moves included, into this
  // page's scene; the source itself is not changed. The caller must have set loading, since the
  // bond lines are drawn here too.
  auto copy = std::make_unique<SdcCpx>();
  QDomDocument doc;
  const QDomElement cpxElt = entityElement(source->getGraphicsInfo(), kCpxTable, doc);
  copy->loadFromDb(source->getOrvixId(), cpxElt, scene, pos, true, Tes::dbModel);
  copy->updateBstBstCpx(scene, Tes::dbModel);
  return copy;
}

// Shows the two partners of an association side by side, so that the user can draw the bond
// between them. Nothing is cleared here: the copies are appended to whatever the complex holds, so
// the page should come in empty.
void CpxEdit::loadSdcBstBstCxi(SdcBstBstCxi* sbbc, TesWidget* caiEdit) {
  setEditAreaEnabled(true);
  const QList<SdcBst*> sites = sbbc ? sbbc->getListSdcBst() : QList<SdcBst*>();
  SdcCpx* cpxA = sites.size() == 2 ? sites.at(0)->getParentSdcCpx() : nullptr;
  SdcCpx* cpxB = sites.size() == 2 ? sites.at(1)->getParentSdcCpx() : nullptr;
  if (!cpxA || !cpxB || !Tes::dbModel) {
    tes::diag::line(QStringLiteral(
        "Error found at void CpxEdit::loadSdcBstBstCxi(SdcBstBstCxi * sbbc, CaiEdit * fromCaiEdit) "));
    return;
  }
  SdcBst* siteA = sites.at(0);
  SdcBst* siteB = sites.at(1);
  QRectF rectA = cpxA->getBoundingRect(true);
  QRectF rectB = cpxB->getBoundingRect(true);
  // Makes A the left partner. Site, complex and rectangle are swapped together so that they keep
  // belonging to each other; afterwards A need not be the first site of the list.
  if (rectB.center().x() < rectA.center().x()) {
    std::swap(siteA, siteB);
    std::swap(cpxA, cpxB);
    std::swap(rectA, rectB);
  }
  const QRectF united = rectA.united(rectB);
  // Centres the pair on the origin and keeps the partners' relative places. With A at (0, 0) sized
  // 100 by 100 and B at (150, 20) sized 80 by 60, the union is 230 by 100, so A goes to (-115,
  // -50) and B to (35, -30).
  const QPointF offset(-united.width() / 2, -united.height() / 2);

  std::unique_ptr<SdcCpx> copyA;
  std::unique_ptr<SdcCpx> copyB;
  {
    const QScopedValueRollback<bool> guard(loading, true);
    copyA = loadCopy(cpxA, rectA.topLeft() - united.topLeft() + offset);
    // The site passed in belongs to the source complex. The page needs its counterpart in the
    // copy, because that is what the user's bond will touch.
    assocSiteA = copyA->getCorrespondingSdcBst(siteA);
    QPointF posB = rectB.topLeft() - united.topLeft() + offset;
    const QRectF placedA = copyA->getBoundingRect(true);
    const QSizeF sizeB = rectB.size();
    // Moves B right in steps of 2 while its top left or bottom right corner lies in A, then 20
    // more for a gap. If A ends at x 10 and B starts at 5, it goes through 7 and 9 to 11, and is
    // placed at 31.
    while (placedA.contains(posB) || placedA.contains(posB + QPointF(sizeB.width(), sizeB.height())))
      posB.rx() += 2;
    posB.rx() += 20;
    copyB = loadCopy(cpxB, posB);
    assocSiteB = copyB->getCorrespondingSdcBst(siteB);
  }
  sdcCpx->appendSdcCpx(copyA.get());
  sdcCpx->appendSdcCpx(copyB.get());
  // As after a load, the bonds that came with the copies have to be shown by hand, because loading
  // kept addSdcBstBstCpx from doing it.
  for (SdcBstBstCpx* pair : sdcCpx->getListSdcBstBstCpx()) showBond(pair);
  // The copies gave their molecules and bonds away; only their shells go.
  fromCaiEdit = caiEdit;
  setEditMode(1);
  // The pinned highlight marks the two sites that are to be joined. Either can be null if its copy
  // has no counterpart.
  if (assocSiteA) assocSiteA->setPinnedHighlight(true);
  if (assocSiteB) assocSiteB->setPinnedHighlight(true);
  content->expandTree();
}
