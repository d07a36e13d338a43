/*
 * Runs the page on which one molecule is drawn, edited, stored and deleted. The scene, the tree
 * and the panels share a single SdcMol, which loadMol refills from the stored drawing and the
 * slots change together with the scene items. Changes arrive at setPageContentChanged, and
 * createNew and loadMol first go through checkUnsavedContent so that pending edits are not dropped
 * unasked. saveData runs its refusals first, then has writeMolecule replace the molecule's rows in
 * one transaction, and puts ids and names back if that fails. An empty orvixId marks the molecule
 * as new or a copy, which decides between fresh ids and replaced rows.
 */
#include "modeler/browser/tes_plain_message.h"
#include "modeler/molecule/mol_edit.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/stored_values_kept.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/rate_refusal.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/tes_related_item_check.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/tes_side_mli.h"
#include "modeler/browser/typed_name.h"
#include "modeler/details/tes_color_chooser.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit_mcp_configuration_dialog.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_line_item_mcp_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_mol.h"
#include "modeler/shell/tes_main_window.h"

#include "ui_tes_edit_template.h"

#include <QDomDocument>
#include <QGraphicsEllipseItem>
#include <QGridLayout>
#include <QTabWidget>

#include <algorithm>

namespace {

// Serves as the table name for the drawing and the accession, and also as the tag under which
// molecule icons are deleted.
const QString kMolTable = QStringLiteral("mol");
// Compared letter by letter with the memAssocStatus property in writeMolecule; on a match the
// components' locations are stored.
const QString kMembraneAssociated = QStringLiteral("Membrane Associated");

using tes::plain::ask;

// What the page says of the stored molecule's rows it cannot read: its
// components', states', sites' and neighbours' positions refuse its Save,
// a diffusion coefficient is typed anew.
tes::StoredValueNotice storedValueNotice(SdcMol& mol) {
  // Asked once after loading, for the opening message, and again at each save, for the refusal,
  // with the id the molecule has at that moment. A copy therefore asks with an empty id.
  return tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofMolecule, mol.getOrvixId(),
                                    QStringLiteral("molecule"), mol.getProperty(SdcKey::shortName),
                                    tes::StoredValueNotice::Rates::typedAnew);
}

// The names a save may assign, to be put back when the save does not take.
struct NameSnapshot {
  // Not owned. The entry is usable while the part lives, which holds in saveData because no part
  // is removed between the snapshot and the restore.
  Sdc* sdc;
  QString id;
  QString shortName;
  QString fullName;
};

// Walks the molecule, its components and their sites, the same parts whose ids and names
// writeMolecule may fill in. A kind of part added there has to be added here too, or a failed save
// would leave its new id behind.
QList<NameSnapshot> snapshotNames(SdcMol* mol) {
  QList<NameSnapshot> names;
  // The molecule itself heads the list, so its id is put back along with those of its parts.
  QList<Sdc*> all{mol};
  for (SdcMcp* mcp : mol->getListSdcMcp()) {
    all << mcp;
    for (SdcBst* site : mcp->getListSdcBst()) all << site;
  }
  for (Sdc* sdc : all)
    names.append({sdc, sdc->getProperty(SdcKey::orvixId), sdc->getProperty(SdcKey::shortName),
                  sdc->getProperty(SdcKey::fullName)});
  return names;
}

// Puts the id back as well as the names: an id left over from a failed write would make the next
// save treat the molecule as one that already has rows.
void restoreNames(const QList<NameSnapshot>& names) {
  for (const NameSnapshot& n : names) {
    n.sdc->setProperty(SdcKey::orvixId, n.id);
    n.sdc->setProperty(SdcKey::shortName, n.shortName);
    n.sdc->setProperty(SdcKey::fullName, n.fullName);
  }
}

// An empty id gets a new one of the type; empty names fall back to the id.
void completeIdAndNames(Sdc* sdc, int tesSdcType, bool freshId) {
  // The order of the three steps matters, because each falls back on the one before: the id must
  // exist before the short name can copy it, and the short name before the full name can.
  if (freshId || sdc->getProperty(SdcKey::orvixId).isEmpty())
    sdc->setProperty(SdcKey::orvixId, TesShare::getNewSdcOrvixId(tesSdcType));
  // A name stored empty or missing is kept so unless the user emptied it.
  if (sdc->getProperty(SdcKey::shortName).isEmpty() && !sdc->isAsRead(SdcKey::shortName))
    sdc->setProperty(SdcKey::shortName, sdc->getProperty(SdcKey::orvixId));
  // With id X and both names emptied by the user, the short name becomes X and then the full name
  // X. With short name "A" and an emptied full name, the full name becomes "A".
  if (sdc->getProperty(SdcKey::fullName).isEmpty() && !sdc->isAsRead(SdcKey::fullName))
    sdc->setProperty(SdcKey::fullName, sdc->getProperty(SdcKey::shortName));
}

}  // namespace

// The molecule is created in the initializer list because the control, tree and details widgets
// built below are handed its raw pointer and keep working on that one object.
MolEdit::MolEdit(QWidget* parent) : TesEditTemplate(parent), sdcMol(std::make_unique<SdcMol>()) {
  setWindowTitle(QStringLiteral("Molecule"));
  ui->groupBox->setTitle(QStringLiteral("Molecule"));

  viewMol = new TesGraphicsViewZoom(this);
  sceneMol = new TesSceneMol(this);
  // The scene gets the colour chooser as a function; slot_changeColor calls the same one, so both
  // ways of colouring open the same chooser.
  sceneMol->setColorChooser(tes::chooseColor);
  viewMol->setScene(sceneMol);
  layoutUpLeft->addWidget(viewMol);

  widgetControl = new MolEditWidgetControl(this);
  widgetControl->setSdcMol(sdcMol.get());
  layoutUpRight->addWidget(widgetControl);
  widgetTree = new MolEditWidgetTree(sdcMol.get(), this);
  layoutBottomLeft->addWidget(widgetTree);
  widgetDetails = new MolEditWidgetDetails(sdcMol.get(), this);
  layoutBottomRight->addWidget(widgetDetails);
  // The drawing needs more room than the button column, and the property
  // panels more than the tree, whose rows are short.
  ui->splitter_2->setSizes({600, 300});
  ui->splitter_3->setSizes({400, 600});

  auto* rightTabs = new QTabWidget(this);
  sideMli = new TesSideMli(rightTabs);
  rightTabs->addTab(sideMli, QStringLiteral("Molecule Interactions"));
  sideMli->setEnabled(false);
  layoutRight->addWidget(rightTabs);
  auto* leftTabs = new QTabWidget(this);
  // Created without a parent: addTab below gives it to the tab widget, which then deletes it.
  sideMolList = new TesSideMolList();
  leftTabs->addTab(sideMolList, QStringLiteral("Molecules"));
  layoutLeft->addWidget(leftTabs);
  sideMolList->loadList(1);
  // Nothing is under editing yet. The area is enabled by checkUnsavedContent, once createNew or
  // loadMol may go ahead.
  setEditAreaEnabled(false);

  connect(widgetTree, &MolEditWidgetTree::requestToAddMcpTo, this, &MolEdit::addSdcMcp);
  connect(widgetTree, &MolEditWidgetTree::requestToAddBstTo, this, &MolEdit::addSdcBst);
  connect(widgetTree, &MolEditWidgetTree::sdcSelected, this, &MolEdit::slot_highlightSdc);
  connect(widgetTree, &MolEditWidgetTree::requestToRemoveSdc, this, &MolEdit::removeSdc);
  connect(widgetTree, &MolEditWidgetTree::requestToShowDetails, this, &MolEdit::slot_showDetails);
  connect(sceneMol, &TesScene::tesGItemClicked, this, &MolEdit::slot_tesGItemClicked);
  connect(sceneMol, &TesScene::tesGItemDoubleClicked, this, &MolEdit::slot_tesGItemDoubleClicked);
  connect(sceneMol, &TesScene::noGItemClicked, this, &MolEdit::responseToNoTesGItemClicked);
  // Changes made in the scene and changes made to the molecule (the last connection below) both
  // end in slot_changed, which marks the page as changed. Code that loads or fills the molecule
  // must therefore reset the mark afterwards.
  connect(sceneMol, &TesScene::signal_changed, this, &MolEdit::slot_changed);
  connect(sideMolList, &TesSideListTemplate::newItem, this, &MolEdit::createNew);
  connect(sideMolList, &TesSideListTemplate::editItem, this, &MolEdit::loadMol);
  // removeMol is overloaded, so the connection has to pick one: the list sends the id of the row
  // to delete, while the control's button below sends none and means the molecule on the page.
  connect(sideMolList, &TesSideListTemplate::removeItem, this, qOverload<QString>(&MolEdit::removeMol));
  connect(sideMli, &TesSideMli::newItem, this, &MolEdit::addMli);
  connect(widgetControl, &MolEditWidgetControl::requestToEnableEdit, this, &MolEdit::enableEditing);
  connect(widgetControl, &MolEditWidgetControl::signal_save, this, &MolEdit::slot_save);
  connect(widgetControl, &MolEditWidgetControl::signal_saveAndBack, this, &MolEdit::slot_saveAndBack);
  connect(widgetControl, &MolEditWidgetControl::signal_cancel, this, &MolEdit::slot_cancel);
  connect(widgetControl, &MolEditWidgetControl::signal_changeColor, this, &MolEdit::slot_changeColor);
  connect(widgetControl, &MolEditWidgetControl::signal_removeMol, this, qOverload<>(&MolEdit::removeMol));
  connect(widgetControl, &MolEditWidgetControl::signal_createCopy, this, &MolEdit::slot_createCopy);
  connect(sdcMol.get(), &Sdc::signal_changed, this, &MolEdit::slot_changed);
}

// Tears down in a fixed order: signals first, so that no change reaches a half-destroyed page,
// then the items and the tree, and the molecule last, with the members.
MolEdit::~MolEdit() {
  // The items and the tree refer to the molecule, which goes with the members.
  disconnect(sdcMol.get(), nullptr, this, nullptr);
  // Deletes the items the scene still holds. Those taken out of it belong to no scene and are
  // freed through removedItems below.
  sceneMol->clear();
  delete widgetTree;
  widgetTree = nullptr;
  removedItems.clear();
  removedSdcs.clear();
}

// ---- page protocol

void MolEdit::setReadOnly(bool value) {
  // Passes the flag on to the scene and the panels. It does not guard the database: saveData asks
  // the main window by itself whether the model is read-only.
  readOnly = value;
  sceneMol->setReadOnly(value);
  widgetControl->setReadOnly(value);
  widgetDetails->setReadOnly(value);
  widgetTree->setReadOnly(value);
}

// Brings the panels and side lists up to date around the molecule held in memory. The molecule is
// not read from the database again, so unsaved edits stay as they are.
void MolEdit::refresh() {
  // With an empty molecule there is nothing to show, so the page goes back to its blank, disabled
  // state.
  if (sdcMol->isEmpty()) {
    clear();
    setEditAreaEnabled(false);
    return;
  }
  widgetDetails->showMol();
  sideMli->loadMliList();
  updateMoveOnly();
  sideMolList->loadList(1);
  updateMoveOnly();
  updateMoveOnly();
  widgetControl->updateButtons();
}

// Empties the page but keeps the SdcMol object, as the widgets hold pointers to it. The edit area
// is left as it is; callers that want it disabled do so themselves.
void MolEdit::clear() {
  setMoveOnly(false);
  sceneMol->clear();
  removedItems.clear();
  widgetTree->clear();
  widgetDetails->clear();
  widgetControl->clear();
  sideMli->clear();
  sideMolList->loadList(1);
  sdcMol->clear();
  // The shift and the kept drawing belong to the molecule just dropped. Left in place, they would
  // be applied to the drawing of the next new molecule when it is saved.
  drawingShift = QPointF();
  storedDrawing = tes::KeptDrawing();
  // The removed parts go after the scene and the molecule, whose link lists may still have pointed
  // at them.
  removedSdcs.clear();
  // Comes last, because emptying the molecule or the scene can raise a change signal that would
  // mark the blank page as changed.
  setContentChanged(false);
}

// Keeps the control panel and the page itself in step; setting just one of them would let the
// buttons and the unsaved-content question disagree.
void MolEdit::setPageContentChanged(bool changed) {
  widgetControl->setContentChanged(changed);
  setContentChanged(changed);
}

// ---- shared steps

void MolEdit::highlightSdc(Sdc* sdc, bool extendable) {
  // Callers pass a null part when there was no selection, as addSdcMcp does after finding no space
  // for a first component; the current highlight then stays.
  if (!sdc) return;
  // The old highlight is taken off the whole molecule before the new one is set, so that
  // selections do not pile up. Selecting the molecule itself ends with no part highlighted, as the
  // last line is for components and sites.
  sdcMol->setHighlight(false, true);
  widgetDetails->highlight(sdc);
  widgetTree->selectSdc(sdc);
  widgetControl->onSdcSelected(sdc);
  if (sdc->isSdcMcp() || sdc->isSdcBst()) sdc->setHighlight(true, extendable);
}

// All three must hold: a page whose area is disabled, whose molecule is empty or whose change mark
// is off leads to no question.
bool MolEdit::hasUnsavedContent() {
  return isEditAreaEnabled() && !sdcMol->isEmpty() && isContentChanged();
}

TesWidget::UnsavedContentQuestion MolEdit::unsavedContentQuestion() const {
  return {QStringLiteral("There is a molecule under editing."),
          QStringLiteral("Do you want to save first before creating a new molecule?")};
}

// False means the page must stay as it is, and callers return at once without touching the
// molecule. On true the edit area is enabled for what comes next.
bool MolEdit::checkUnsavedContent() {
  if (!startOver()) return false;
  setEditAreaEnabled(true);
  return true;
}

// A molecule that others use may be rearranged but not altered in its parts. Without an id or an
// open model the present mode is kept, so a new molecule relies on clear() having lifted it.
void MolEdit::updateMoveOnly() {
  const QString id = sdcMol->getOrvixId();
  if (id.isEmpty() || !Tes::dbModel) return;
  const bool used = Tes::dbModel->molIsUsed(id);
  setMoveOnly(used);
  widgetControl->setRelatedItemsVisible(used);
}

void MolEdit::setMoveOnly(bool value) {
  moveOnly = value;
  // The molecule scene has no move-only rule of its own: its drags never add or remove parts.
  widgetControl->setMoveOnly(value);
  widgetDetails->setMoveOnly(value);
  widgetTree->setMoveOnly(value);
}

// Returns true when the caller may go on, which includes the case that nothing uses the molecule.
// A caller must expect that accepting the dialog has already deleted the related items, and reload
// what shows them.
bool MolEdit::confirmRelatedItems(const QString& molOrvixId) {
  if (!Tes::dbModel || !Tes::dbModel->molIsUsed(molOrvixId)) return true;
  // The check lists what uses the molecule and, on "Yes", deletes it all.
  MolRelatedItemCheck check(molOrvixId, nullptr);
  return tes::Prompter::current().runDialog(check) == QDialog::Accepted;
}

// ---- slots

void MolEdit::createNew() {
  // Nothing may be changed before this: on refusal the molecule under editing has to remain whole.
  if (!checkUnsavedContent()) return;
  highlightSdc(sdcMol.get(), false);
  widgetDetails->prepareNewMol();
  // The new molecule's defaults are no change of the user's: leaving the
  // page untouched asks nothing.
  setPageContentChanged(false);
}

// Reads the stored drawing before anything on the page is touched, so that a molecule that cannot
// be drawn is reported while the present one, with its unsaved edits, stays open.
void MolEdit::loadMol(QString molOrvixId) {
  TesShareXml::EntityDrawing drawing;
  QString storedText;
  if (!molOrvixId.isEmpty() && Tes::dbModel) {
    storedText = Tes::dbModel->getGraphicsInfo(kMolTable, molOrvixId);
    drawing = TesShareXml::readEntityDrawing(storedText, kMolTable, molOrvixId);
    // A stored molecule that cannot be drawn would open as a blank new
    // one: the user is told why, and the page keeps what it shows.
    // (Asked only then: the row may hold megabytes of name and annotation.)
    const bool stored = !drawing.problem.isEmpty() &&
                        !Tes::dbModel->molHashInfo(molOrvixId).value(TesDbField::orvixId).isEmpty();
    // A problem with the drawing counts here if the molecule has a row. If the lookup finds no id,
    // loading goes on with the element as read.
    if (stored) {
      TesDrawingProblems::tellCannotDraw(tesSdcType::mol, molOrvixId, {drawing.problem, drawing.stored}, Tes::dbModel,
                                         this);
      return;
    }
  }
  if (!checkUnsavedContent() || molOrvixId.isEmpty() || !Tes::dbModel) return;
  const QDomElement molElt = drawing.element;
  const QRectF bounds = tgs::getBoundingRectFromElt(molElt.firstChildElement(QStringLiteral("boundingRect")));
  // The point is minus half the stored size, which puts the middle of the drawing at the scene's
  // origin: a drawing 200 wide and 100 high is given (-100, -50).
  sdcMol->loadDom(molOrvixId, molElt, sceneMol, QPointF(-bounds.width() / 2, -bounds.height() / 2), true,
                  Tes::dbModel);
  // How far the page moved the drawing. With the stored top left at (30, 40) and the one on the
  // page at (-100, -50), the shift is (-130, -90), and writeMolecule uses it to write the stored
  // place again.
  drawingShift = sdcMol->getSceneTopLeft() - bounds.topLeft();
  // Needs the shift set above and must run before the user can edit: it pairs the stored text with
  // the page's own drawing of it. writeMolecule produces its drawing with the same shift, so an
  // untouched molecule compares equal.
  storedDrawing = tes::KeptDrawing(storedText, sdcMol->getGraphicsInfoFrom(drawingShift));
  highlightSdc(sdcMol.get(), false);
  updateMoveOnly();
  // The side list has to know the molecule before it is loaded, or it would list the interactions
  // for the id it had before.
  sideMli->setMolId(molOrvixId);
  sideMli->loadMliList();
  // Filling the molecule can raise change signals; resetting the mark here keeps a freshly opened
  // page from asking to be saved.
  setPageContentChanged(false);
  widgetControl->updateButtons();
  tellUnshownSites();  // over the page as loaded
  const QString storedValues = storedValueNotice(*sdcMol).onOpening();
  if (!storedValues.isEmpty()) ask(tes::Prompter::Icon::Information, storedValues);
}

void MolEdit::tellUnshownSites() {
  const QStringList sites = sdcMol->unshownSiteIds();
  if (sites.isEmpty()) return;
  ask(tes::Prompter::Icon::Information,
      QStringLiteral("The binding site(s) %1 of molecule '%2' cannot be shown: the molecule has no component at "
                     "their position, or its drawing gives them no place. They are kept in the model as stored, "
                     "and saving the molecule leaves them unchanged.")
          .arg(sites.join(QStringLiteral(", ")), sdcMol->getProperty(SdcKey::shortName)));
}

// Lets the user shape a component in a dialog, then has the scene find room for it beside the
// reference, if there is one. The molecule is changed after both have succeeded, so cancelling
// leaves it as it was.
void MolEdit::addSdcMcp(SdcMcp* refSdcMcp) {
  sdcMol->setHighlight(false, true);
  QString colorName = sdcMol->getProperty(SdcKey::molColor);
  if (colorName.isEmpty()) colorName = sdcMol->getMcpColor().name();
  // A template owned by this function: the dialog edits it and the scene takes it as the model for
  // the item it returns. It is declared before the dialog so that it outlives it.
  auto shape = std::make_unique<QGraphicsEllipseItem>();
  MolEditMcpConfigurationDialog dialog{QColor(colorName), this};
  dialog.setMcpItem(shape.get());
  if (tes::Prompter::current().runDialog(dialog) != QDialog::Accepted) return;
  TesEllipseItemMcp* reference = refSdcMcp ? refSdcMcp->getTesEllipseItemMcp() : nullptr;
  TesEllipseItemMcp* ellipse = sceneMol->addSdcMcp(shape.get(), reference);
  if (!ellipse) {
    ask(tes::Prompter::Icon::Information,
        QStringLiteral("No space for a new molecule component as a neighbor of the selected molecule component"),
        QStringLiteral("You have options:\n 1. Try to add a molecule component with smaller size. \n 2. Remove current "
                       "selected molecule component and add a new one with larger size."));
    highlightSdc(refSdcMcp, false);
    return;
  }
  // The molecule takes the component over in addSdcMcp; removeSdc later takes it back with
  // detachFromParent.
  auto* mcp = new SdcMcp();
  mcp->setTesEllipseItemMcp(ellipse);
  sdcMol->addSdcMcp(mcp);
  highlightSdc(mcp, false);
  sdcMol->updateDisplay();
  setPageContentChanged(true);
  // The counterpart of removeSdc, which disables Save when the last component goes.
  widgetControl->setSaveEnabled(true);
}

// Works like addSdcMcp without a dialog: the scene picks a free place on the component, or returns
// null when there is none, and then no site is created.
void MolEdit::addSdcBst(SdcMcp* sdcMcp) {
  if (!sdcMcp) return;
  TesEllipseItemBst* ellipse = sceneMol->addSdcBst(sdcMcp->getTesEllipseItemMcp());
  if (!ellipse) {
    ask(tes::Prompter::Icon::Information, QStringLiteral("No space for a new binding site of the selected molecule component"),
        QStringLiteral("You may try to remove current selected molecule component and add a new one with larger size."));
    highlightSdc(sdcMcp, false);
    return;
  }
  auto* site = new SdcBst();
  site->setTesEllipseItemBst(ellipse);
  sdcMcp->addSdcBst(site);
  sdcMol->updateDisplay();
  setPageContentChanged(true);
}

// An item is at most one of the two kinds tested; a click on another kind changes nothing. Clicks
// beside the items arrive in responseToNoTesGItemClicked.
void MolEdit::slot_tesGItemClicked(TesGItem* item) {
  if (!item) return;
  if (TesEllipseItemMcp* mcpItem = item->toTesEllipseItemMcp())
    highlightSdc(mcpItem->getSdcMcp(), false);
  else if (TesEllipseItemBst* bstItem = item->toTesEllipseItemBst())
    highlightSdc(bstItem->getSdcBst(), false);
}

// Unlike a single click, it asks for the extended highlight, and on a site it selects the
// component the site sits on.
void MolEdit::slot_tesGItemDoubleClicked(TesGItem* item) {
  if (!item) return;
  if (TesEllipseItemMcp* mcpItem = item->toTesEllipseItemMcp())
    highlightSdc(mcpItem->getSdcMcp(), true);
  else if (TesEllipseItemBst* bstItem = item->toTesEllipseItemBst())
    highlightSdc(bstItem->getSdcBst() ? bstItem->getSdcBst()->getSdcMcp() : nullptr, true);
}

// Takes a site or a component off the scene and the molecule but deletes neither: both are parked
// in removedItems and removedSdcs until the page is cleared, as remaining link lists may still
// point at them. Passing the molecule itself does nothing.
void MolEdit::removeSdc(Sdc* sdc) {
  if (!sdc) return;
  if (SdcBst* site = sdc->toSdcBst()) {
    sceneMol->removeSdcBst(site);
    // An item with a scene or a parent item is deleted by that owner. Adopting it here as well
    // would delete it twice, so just an item that has neither is taken.
    if (TesEllipseItemBst* ellipse = site->getTesEllipseItemBst())
      if (!ellipse->scene() && !ellipse->parentItem()) removedItems.emplace_back(ellipse);
    // Detached first, so that the molecule no longer counts the part as its own when removedSdcs
    // becomes the owner.
    site->detachFromParent();
    removedSdcs.emplace_back(site);
  } else if (SdcMcp* mcp = sdc->toSdcMcp()) {
    TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
    // Both halves of each link leave the scene without a parent item.
    QList<QGraphicsItem*> halves;
    // Collected before the scene takes the component apart, while its link list is still complete.
    // Each link has one half here and a partner on the neighbouring component, and either may be
    // null.
    if (ellipse)
      for (TesLineItemMcpMcp* half : ellipse->getListTesLineItemMcpMcp()) {
        if (half) halves << half;
        if (half && half->getPartner()) halves << half->getPartner();
      }
    sceneMol->removeSdcMcp(mcp);
    if (ellipse && !ellipse->scene()) removedItems.emplace_back(ellipse);
    for (QGraphicsItem* half : halves)
      if (!half->scene() && !half->parentItem()) removedItems.emplace_back(half);
    mcp->detachFromParent();
    removedSdcs.emplace_back(mcp);
  } else {
    return;
  }
  // Marks the change here rather than relying on a signal from the molecule or the scene.
  setPageContentChanged(true);
  sdcMol->updateDisplay();
  if (sdcMol->getListSdcMcp().isEmpty()) widgetControl->setSaveEnabled(false);
}

void MolEdit::responseToNoTesGItemClicked() { highlightSdc(sdcMol.get(), false); }

void MolEdit::removeMol() { removeMol(QString()); }

// An empty id stands for the molecule on the page. The id is copied first, because clear() below
// empties the molecule while the id is still needed for the pages to come.
void MolEdit::removeMol(QString molOrvixId) {
  const QString id = molOrvixId.isEmpty() ? sdcMol->getOrvixId() : molOrvixId;
  if (id.isEmpty() || !Tes::dbModel) return;
  // The user is asked one question, not two: a used molecule goes through the related-items
  // dialog, an unused one through a plain confirmation with No as its default.
  if (Tes::dbModel->molIsUsed(id)) {
    if (!confirmRelatedItems(id)) return;
  } else {
    const QString shortName = Tes::dbModel->molHashInfo(id).value(TesDbField::shortName);
    if (ask(tes::Prompter::Icon::Question, QStringLiteral("*** Deletion Confirmation ***"),
            QStringLiteral("Do you want to delete molecule '%1' ?").arg(shortName),
            tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No) != tes::Prompter::Yes)
      return;
  }
  Tes::dbModel->molDelete(id);
  Tes::removeIconCache(id);
  Tes::dbModel->iciDelete(id, kMolTable);  // the icon tag of molecules
  sideMolList->loadList(1);
  // Deleting another molecule from the list leaves the one under editing alone.
  if (sdcMol->getOrvixId() == id) clear();
  // A complex or interaction page waiting in the forward history would bring back the deleted
  // molecule, so that history is dropped when its next page contains it.
  if (TesMainWindow* window = Tes::mainWindow) {
    TesWidget* next = window->getNextPage();
    if (next && next->containsMol(id) && (next->toCpxEdit() || next->toMliEdit())) window->clearNextPages();
  }
}

// Once the user has agreed to delete what uses the molecule, updateMoveOnly finds it unused and
// lifts the move-only mode. The interactions are listed again because they may be among the
// deleted items.
void MolEdit::enableEditing() {
  if (!confirmRelatedItems(sdcMol->getOrvixId())) return;
  sideMli->loadMliList();
  updateMoveOnly();
}

// An interaction refers to the molecule by its id, so the molecule must already have one and is
// saved silently before the interaction page opens. A refused save stops here without a message of
// its own.
void MolEdit::addMli() {
  if (sdcMol->getOrvixId().isEmpty() || !saveData(true) || !Tes::mainWindow) return;
  if (MliEdit* page = Tes::mainWindow->showMliEdit()) page->newFromMol(sdcMol->getOrvixId());
}

void MolEdit::slot_cancel() {
  if (!startOver()) return;
  setEditAreaEnabled(false);
}

void MolEdit::slot_saveAndBack() {
  if (!isEditAreaEnabled() || !saveData(false)) return;
  // Copied before clear() empties the molecule, so that the preview can still show what was just
  // saved.
  const QString id = sdcMol->getOrvixId();
  sideMolList->loadList(1);
  clear();
  setEditAreaEnabled(false);
  sideMolList->showPreview(id);
}

void MolEdit::slot_save() { saveData(false); }

void MolEdit::slot_changeColor() {
  if (sdcMol->getListSdcMcp().isEmpty()) return;
  const QColor initial = sdcMol->getMolColor();
  QColor chosen = tes::chooseColor(initial, this, QStringLiteral("Select Color"));
  // An invalid colour stands for no choice and is replaced by the present one, so the molecule is
  // not given an invalid colour name.
  if (!chosen.isValid()) chosen = initial;
  sdcMol->setMolColor(chosen.name());
}

void MolEdit::slot_showDetails(Sdc* sdc) { widgetDetails->highlight(sdc ? sdc : sdcMol.get()); }

void MolEdit::slot_highlightSdc(Sdc* sdc) { highlightSdc(sdc, false); }

void MolEdit::slot_changed() { setPageContentChanged(true); }

// Turns the page's molecule into a new one by dropping its id and names. With the id empty,
// saveData asks for fresh part ids and writeMolecule deletes no rows, so the original stays stored
// beside the copy.
void MolEdit::slot_createCopy() {
  sdcMol->removeProperty(SdcKey::orvixId);
  sdcMol->removeProperty(SdcKey::shortName);
  sdcMol->removeProperty(SdcKey::fullName);
  highlightSdc(sdcMol.get(), false);
}

// ---- save

bool MolEdit::saveData(bool silent) {
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (!Tes::dbModel) return false;
  if (const QString refusal = storedValueNotice(*sdcMol).saveRefusal(); !refusal.isEmpty()) {
    tes::page_save::noteRefusal(refusal);
    if (!silent) ask(tes::Prompter::Icon::Warning, refusal);
    return false;
  }
  // Sites the page cannot show stay stored with the molecule (not with a copy).
  const bool keepsUnshownSites = !sdcMol->getOrvixId().isEmpty() && !sdcMol->unshownSiteIds().isEmpty();
  if (sdcMol->getListSdcBst().isEmpty() && !keepsUnshownSites) {
    const QString reason =
        QStringLiteral("No binding site defined. One molecule should have at least one binding site. Can't save.");
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Warning, reason);
    return false;
  }
  // A name the user gave that the model file cannot hold as a name; one
  // stored so is kept as read until the user types another.
  const auto refusesTypedName = [&](Sdc* part, const QString& what) {
    const QString reason = tes::typedShortNameRefusal(what, *part);
    if (reason.isEmpty()) return false;
    tes::page_save::noteRefusal(reason);
    if (!silent) {
      ask(tes::Prompter::Icon::Information, reason);
      highlightSdc(part, false);
    }
    return true;
  };
  if (refusesTypedName(sdcMol.get(), QStringLiteral("Molecule short name"))) return false;
  for (SdcMcp* mcp : sdcMol->getListSdcMcp())
    if (refusesTypedName(mcp, QStringLiteral("Molecule component short name"))) return false;
  for (SdcBst* bst : sdcMol->getListSdcBst())
    if (refusesTypedName(bst, QStringLiteral("Binding site short name"))) return false;
  const QString shortName = sdcMol->getProperty(SdcKey::shortName);
  // An empty name is not tested: completeIdAndNames either fills it from the id or keeps it as it
  // was read.
  if (!shortName.isEmpty() && !Tes::isUniqueShortName(tesSdcType::mol, shortName, sdcMol->getOrvixId())) {
    const QString reason =
        QStringLiteral("Molecule short name '%1' has already been used, please define a new one and save again.")
            .arg(shortName);
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  if (const QString reason = tes::rateRefusal(QStringLiteral("Diff_Coeff"), sdcMol->getProperty(SdcKey::diffCoeff));
      !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) {
      ask(tes::Prompter::Icon::Information, reason);
      highlightSdc(sdcMol.get(), false);
    }
    return false;
  }
  // A state name a component holds twice (as a file of another program may)
  // cannot be stored: each is stored once per component, and aliases name
  // states by it.
  for (SdcMcp* mcp : sdcMol->getListSdcMcp()) {
    // Started anew for each component, so two components may share a state name. Tags "P", "U",
    // "P" on one component add the first two names and refuse at the third.
    QStringList names;
    for (TesRectItemMcpSticky* tag : mcp->getListTesRectItemMcpSticky()) {
      const QString name = tag->getStateName();
      if (!names.contains(name)) {
        names << name;
        continue;
      }
      const QString reason = QStringLiteral("Component '%1' has the state '%2' more than once, please remove one and "
                                            "save again.")
                                 .arg(mcp->getProperty(SdcKey::shortName), name);
      tes::page_save::noteRefusal(reason);
      if (!silent) {
        ask(tes::Prompter::Icon::Information, reason);
        highlightSdc(mcp, false);
      }
      return false;
    }
  }

  // A molecule without id (new, or a copy) gives its parts new ids too, so
  // that a copy never takes over the rows of the molecule it came from.
  const bool freshPartIds = sdcMol->getOrvixId().isEmpty();
  // Taken before the write because writeMolecule puts ids and names into the molecule in memory,
  // which a rolled-back transaction does not undo.
  const QList<NameSnapshot> names = snapshotNames(sdcMol.get());
  tes::page_save::beginWrite(silent);
  const bool saved = writeMolecule(freshPartIds);
  tes::page_save::endWrite(silent);
  // Has to be asked before the names are restored: restoring gives a new molecule its empty id
  // back, and any failure would then look like one of handing out ids.
  const bool withoutId = !saved && hasPartWithoutId();
  if (!saved) restoreNames(names);

  // Read after the restore, so it is empty when a new molecule was not written, and the side list
  // then shows no interactions for an id that has no row.
  const QString id = sdcMol->getOrvixId();
  sideMli->setMolId(id);
  sideMli->loadMliList();
  sideMolList->loadList(1);
  highlightSdc(sdcMol.get(), false);

  if (!saved) {
    if (withoutId) return tes::page_save::refuseWithoutNewId(QStringLiteral("molecule or one of its parts"), silent);
    tes::page_save::tellNotWritten(QStringLiteral("molecule"), silent);
    return false;
  }
  // From here on the write is committed, so the kept values and the change mark may take the saved
  // state as their starting point.
  sdcMol->accession().keepWritten();
  setPageContentChanged(false);
  widgetControl->updateButtons();
  TesWidget::saveData(silent);
  Tes::getIconPixmap(id, tesSdcType::mol, true, QSize());
  sideMolList->loadList(1);
  updateMoveOnly();
  // Complexes and complex aliases that use the molecule have icons of their own, which are asked
  // for again now that the molecule may look different.
  for (const QString& cpxId : Tes::dbModel->molGetCpxOrvixIds(id)) Tes::getIconPixmap(cpxId, tesSdcType::cpx, true, QSize());
  for (const QString& cpaId : Tes::dbModel->molGetCpaOrvixIds(id))
    Tes::getIconPixmap(cpaId, tesSdcType::cpxAlias, true, QSize());
  return true;
}

// Asked by writeMolecule, to stop before the inserts, and by saveData, to tell this failure from
// other ones. It covers the molecule, its components and their sites.
bool MolEdit::hasPartWithoutId() const {
  if (sdcMol->getOrvixId().isEmpty()) return true;
  for (SdcMcp* mcp : sdcMol->getListSdcMcp()) {
    if (mcp->getOrvixId().isEmpty()) return true;
    for (SdcBst* site : mcp->getListSdcBst())
      if (site->getOrvixId().isEmpty()) return true;
  }
  return false;
}

// Replaces the molecule's rows: keep the stored values, delete, complete the ids, insert, restore.
// Each failing step returns before commit(), so the deletes do not take effect without the
// inserts. Ids set in memory by then are put back by saveData.
bool MolEdit::writeMolecule(bool freshPartIds) {
  TesDbSqliteModel& db = *Tes::dbModel;
  tes::db::Transaction transaction(db.connection());
  if (!transaction.isActive()) return false;

  QString id = sdcMol->getOrvixId();
  // The parts' rows are written anew: what the user left keeps its stored
  // form (a value stored missing and written back empty, a name's bytes)
  // and every column this program does not declare keeps its value.
  const QString parts = QStringLiteral("molOrvixId = ?");
  // Must be built before the deletes below, while the old rows are still there; restore() at the
  // end works from it.
  tes::db::StoredValuesKept kept(
      db, {{QStringLiteral("mcp"), parts, {id}, {QStringLiteral("orvixId")}},
           {QStringLiteral("bst"), parts, {id}, {QStringLiteral("orvixId")}},
           {QStringLiteral("mcpState"), QStringLiteral("mcpOrvixId in (select orvixId from mcp where molOrvixId = ?)"),
            {id}, {QStringLiteral("mcpOrvixId"), QStringLiteral("state")}},
           {QStringLiteral("mcpMcp"), parts, {id}, {}}});
  if (id.isEmpty()) {
    id = TesShare::getNewSdcOrvixId(tesSdcType::mol);
    if (id.isEmpty()) return false;
    sdcMol->setProperty(SdcKey::orvixId, id);
  } else {
    // States go before components because an mcpState row knows its molecule just through its
    // component's row. Sites the page cannot show are left out of the delete, as nothing below
    // would insert them again. The mol row is not deleted here; insertMol writes it.
    if (!db.molDeleteMcpStates(id) || !db.molDeleteBstsExcept(id, sdcMol->unshownSiteIds()) ||
        !db.molDeleteMcpMcps(id) || !db.molDeleteMcps(id))
      return false;
  }
  // The id is set by now, for a new molecule just above, so no fresh one is asked for and just the
  // names may be filled in.
  completeIdAndNames(sdcMol.get(), tesSdcType::mol, false);
  // The drawing names every part: taken before the parts have their ids, a
  // new molecule's drawing would name none and a copy's those of the
  // original, and the next save would write it anew.
  const QList<SdcMcp*> components = sdcMol->getListSdcMcp();
  // Fresh ids are forced for a new molecule or a copy; otherwise a part keeps its id and one added
  // since the last save, which has none, gets a new one.
  for (SdcMcp* mcp : components) {
    completeIdAndNames(mcp, tesSdcType::mcp, freshPartIds);
    for (SdcBst* site : mcp->getListSdcBst()) completeIdAndNames(site, tesSdcType::bst, freshPartIds);
  }
  // A part without an id would be stored under none.
  if (hasPartWithoutId()) return false;

  auto p = [this](int key) { return sdcMol->valueToStore(key); };
  if (!db.insertMol(id, p(SdcKey::shortName), p(SdcKey::fullName), p(SdcKey::category), p(SdcKey::diffCoeff),
                    p(SdcKey::molType), p(SdcKey::memAssocStatus), p(SdcKey::annotation), p(SdcKey::molColor),
                    storedDrawing.toStore(sdcMol->getGraphicsInfoFrom(drawingShift)))) {
    tes::diag::line(QStringLiteral("MolEdit::saveMol(): saving molecule returns false"));
    return false;
  }
  if (!sdcMol->accession().write(db, kMolTable, id, sdcMol->getProperty(SdcKey::reference))) return false;

  // Positions are written as read (see Sdc::setReadPosition): a file of
  // another version keeps "1.0" and positions two parts share.
  const bool membrane = sdcMol->getProperty(SdcKey::memAssocStatus) == kMembraneAssociated;
  // The list was taken once above, so the index counts the same components in the same order here
  // as when their ids were set.
  for (int i = 0; i < components.size(); ++i) {
    SdcMcp* mcp = components.at(i);
    const QString mcpId = mcp->getOrvixId();
    const QString position = mcp->positionToStore(i);
    // For a molecule that is not membrane associated an empty location is passed, even if the
    // component still holds one from before the status changed.
    const QString location = membrane ? mcp->valueToStore(SdcKey::location) : QString();
    if (!db.mcpInsert(mcpId, id, position, mcp->valueToStore(SdcKey::shortName), mcp->valueToStore(SdcKey::fullName),
                      location, mcp->valueToStore(SdcKey::annotation)))
      return false;
    const QList<TesRectItemMcpSticky*> tags = mcp->getListTesRectItemMcpSticky();
    // States carry no id of their own: a row is told by component and state name, which is why
    // saveData refuses a name held twice.
    for (int j = 0; j < tags.size(); ++j) {
      const QString state = tags.at(j)->getStateName();
      if (!db.mcpStateInsert(mcpId, state, mcp->statePositionToStore(state, j),
                             mcp->stateColorToStore(state, tags.at(j)->getColor().name())))
        return false;
    }
    const QList<SdcBst*> sites = mcp->getListSdcBst();
    for (int k = 0; k < sites.size(); ++k) {
      SdcBst* site = sites.at(k);
      // The site is given the position string its component was just stored with, so that the two
      // rows go on matching when that position is not the plain index.
      if (!db.bstInsert(site->getOrvixId(), id, site->componentPositionToStore(position), site->positionToStore(k),
                        site->valueToStore(SdcKey::shortName), site->valueToStore(SdcKey::fullName),
                        site->valueToStore(SdcKey::annotation)))
        return false;
    }
  }
  // Clears the neighbour rows under this id right before they are written, so that what is stored
  // afterwards is the list below and nothing besides.
  if (!db.molDeleteMcpMcps(id)) return false;
  for (const QStringList& pair : sdcMol->neighbourRowsToStore())
    if (!db.mcpMcpInsert(id, pair.value(0), pair.value(1))) return false;
  // Comes after all inserts, since it puts kept values back into the rows just written, and before
  // the commit, so that a failure here undoes the whole save.
  if (!kept.restore()) return false;
  return transaction.commit();
}
