// The transformation page's two sides, its loading operations, the
// component-state trees and the molecule mapping.
#include "modeler/browser/long_text.h"
#include "modeler/transformation/trn_edit.h"

#include "modeler/alias/cpa_select_dialog.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/transformation/tes_graphics_view_trn.h"
#include "modeler/transformation/tes_scene_trn.h"
#include "modeler/transformation/trn_edit_messages.h"
#include "modeler/transformation/trn_select_equivalent_cpx_alias.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_row_helpers.h"
#include "modeldb/share/tes_widget_helpers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStandardItemModel>

namespace {

// An entry of SdcKey::states ends in one of these two suffixes or in neither. buildStateTree
// strips the suffix and takes the mode from it, so "x(-)" becomes the state "x" in mode 1.
const QString kInactiveSuffix = QStringLiteral("(-)");
const QString kDontCareSuffix = QStringLiteral("(0)");

constexpr auto fixedItem = &ComplexSidePanel::fixedItem;

// The page shows no alias's annotation.
QHash<int, QString> aliasRecord(TesDbSqliteModel& db, const QString& cpaOrvixId) {
  return tes::entity_texts::cpaRecord(db, cpaOrvixId, EntityTexts::NoAnnotation);
}

// The numbers 0 to n-1: the mapping of a complex onto itself.
QString identityCode(int n) {
  // Three molecules give "0;1;2". A count of zero gives an empty string.
  QStringList parts;
  for (int i = 0; i < n; ++i) parts << QString::number(i);
  return parts.join(QLatin1Char(';'));
}

}  // namespace

// ---- drawing and filling a side

void TRN_Edit::loadFromCpx(const QString& cpxOrvixId) { drawCpx(fromSide, cpxOrvixId); }
void TRN_Edit::loadToCpx(const QString& cpxOrvixId) { drawCpx(toSide, cpxOrvixId); }

// The first step of setCpx, setCpa and loadTrn: it draws the complex and fills in its id and name,
// but sets no alias and no component states. Without a model, an id or a record it returns early
// and the side keeps what it showed. It does not clear the old drawing itself, which is why
// selectCpa calls clearSide before it.
void TRN_Edit::drawCpx(Side& side, const QString& cpxOrvixId) {
  if (!Tes::dbModel || cpxOrvixId.isEmpty()) return;
  const QHash<int, QString> row =
      tes::entity_texts::cpxRecord(*Tes::dbModel, cpxOrvixId, EntityTexts::NoAnnotation);
  if (row.isEmpty()) return;
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(row.value(TesDbField::graphicsInfo));
  const QDomElement cpxElt = doc.documentElement().firstChildElement(QStringLiteral("cpx"));
  // Only the size of this rectangle is used, as an offset of half of it to the left and up. A
  // width of 200 and a height of 100 give the offset (-100, -50).
  const QRectF rect = tgs::getBoundingRectFromElt(cpxElt.firstChildElement(QStringLiteral("boundingRect")));
  // The stored layout is centred on the scene origin.
  // The page shows no annotation of the complex or its parts.
  side.cpx->loadFromDb(cpxOrvixId, cpxElt, side.scene, QPointF(-rect.width() / 2, -rect.height() / 2), true,
                       Tes::dbModel, EntityTexts::AnnotationWhenAsked);
  side.cpx->updateBstBstCpx(side.scene, Tes::dbModel);
  centreDrawing(side);
  side.cpxId->setText(cpxOrvixId);
  // Puts the cursor at the start, so that a text longer than the field shows its beginning and not
  // its end.
  side.cpxId->setCursorPosition(0);
  side.cpxName->setText(row.value(TesDbField::shortName));
  side.cpxName->setCursorPosition(0);
}

void TRN_Edit::centreDrawing(Side& side) {
  // A complex without molecules has no drawing to centre on, so the view is left where it is.
  if (!side.cpx->getListSdcMol().isEmpty()) side.view->centerOn(side.cpx->getSceneBoundingRect().center());
}

bool TRN_Edit::showsNothing() { return fromSide.cpx->isEmpty() && toSide.cpx->isEmpty(); }

void TRN_Edit::showEvent(QShowEvent* event) {
  TesWidget::showEvent(event);
  // A page filled while hidden had no view size to centre in.
  centreDrawing(fromSide);
  centreDrawing(toSide);
}

void TRN_Edit::setFromCpx(const QString& cpxOrvixId) { setCpx(fromSide, cpxOrvixId); }
void TRN_Edit::setToCpx(const QString& cpxOrvixId) { setCpx(toSide, cpxOrvixId); }

// Fills a side from a complex when no alias was picked. The complex state is emptied and the
// components go to mode 2, which buildStateTree labels "Don't Care". The alias id is read back
// from the complex only after reloadAliasInfo, so the side shows whatever alias that reload left
// there, or none.
void TRN_Edit::setCpx(Side& side, const QString& cpxOrvixId) {
  drawCpx(side, cpxOrvixId);
  side.cpx->setProperty(SdcKey::cpxState, QString());
  side.cpx->setAllMcpStateMode(2);
  buildStateTree(side, false);
  if (Tes::dbModel) side.cpx->reloadAliasInfo(true);
  setAliasId(side, side.cpx->getProperty(SdcKey::cpxAliasOrvixId));
  side.panel().updateSelectButton();
}

void TRN_Edit::setFromCpa(const QString& cpaOrvixId) { setCpa(fromSide, cpaOrvixId); }
void TRN_Edit::setToCpa(const QString& cpaOrvixId) { setCpa(toSide, cpaOrvixId); }

// Fills a side from a stored alias, which also names the complex to draw. When there is no model
// or no such alias, the side stays as it was.
void TRN_Edit::setCpa(Side& side, const QString& cpaOrvixId) {
  if (!Tes::dbModel) return;
  const QHash<int, QString> alias = aliasRecord(*Tes::dbModel, cpaOrvixId);
  if (alias.isEmpty()) return;
  drawCpx(side, alias.value(TesDbField::cpxOrvixId));
  setAliasId(side, cpaOrvixId);
  side.cpx->setProperty(SdcKey::cpxState, alias.value(TesDbField::cpxState));
  // Mode 2 is the starting point for the components and the alias's own code is loaded over it. In
  // the opposite order this call would overwrite the states just loaded. The tree comes after both
  // because it is built from the components' states.
  side.cpx->setAllMcpStateMode(2);
  side.cpx->loadAliasMcpStateCode(alias.value(TesDbField::mcpStateCode));
  buildStateTree(side, false);
  side.panel().updateSelectButton();
}

void TRN_Edit::setFromAliasId(const QString& cpaOrvixId) { setAliasId(fromSide, cpaOrvixId); }
void TRN_Edit::setToAliasId(const QString& cpaOrvixId) { setAliasId(toSide, cpaOrvixId); }

void TRN_Edit::setAliasId(Side& side, const QString& cpaOrvixId) { side.panel().showAlias(cpaOrvixId); }

void TRN_Edit::refreshFromAlias() { refreshAlias(fromSide); }
void TRN_Edit::refreshToAlias() { refreshAlias(toSide); }

// Brings the side's alias fields in line with the complex after its states have changed. The id
// may come back empty, meaning that no stored alias goes with the new states: the id field is then
// emptied and the alias is marked as not stored.
void TRN_Edit::refreshAlias(Side& side) {
  if (Tes::dbModel) side.cpx->reloadAliasInfo(true);
  const QString id = side.cpx->getProperty(SdcKey::cpxAliasOrvixId);
  tes::setTextAtStart(side.aliasId, id);
  // A name typed for a new alias survives a state change.
  if (!id.isEmpty()) tes::setTextAtStart(side.aliasName, side.cpx->getProperty(SdcKey::cpxAliasName));
  const ComplexSidePanel panel = side.panel();
  panel.setTitle(side.cpx->getProperty(SdcKey::cpxAliasName));
  panel.setAliasStored(!id.isEmpty());
  panel.updateSelectButton();
}

void TRN_Edit::updateFromSelectButton() { fromSide.panel().updateSelectButton(); }
void TRN_Edit::updateToSelectButton() { toSide.panel().updateSelectButton(); }

void TRN_Edit::clearFrom() { clearSide(fromSide); }
void TRN_Edit::clearTo() { clearSide(toSide); }

// Empties the fields, the tree and the drawing of one side. It also makes the alias name editable
// again, undoing that part of setLocked, but leaves side.locked and the tree's edit triggers
// alone.
void TRN_Edit::clearSide(Side& side) {
  for (QLineEdit* edit : {side.aliasId, side.aliasName, side.cpxId, side.cpxName}) edit->clear();
  tes::setLineEditReadOnly(side.aliasName, false);
  side.saveAlias->setEnabled(false);
  // Clearing the model deletes its items, and side.items is keyed by pointers to them, so the two
  // must be emptied together. QStandardItemModel::clear() drops the header labels as well, hence
  // the initStateModel call that follows.
  side.model->clear();
  side.items.clear();
  initStateModel(side.model);
  clearDrawing(side);
}

// QGraphicsScene::clear() deletes the graphics items but not other QObject children of the scene.
// The bonds are such children, so they are looked up and deleted separately; otherwise they would
// pile up with each complex drawn.
void TRN_Edit::clearDrawing(Side& side) {
  side.cpx->clear();
  side.scene->clear();
  // The bonds of the last complex belong to the scene.
  qDeleteAll(side.scene->findChildren<SdcBstBst*>(QString(), Qt::FindDirectChildrenOnly));
}

void TRN_Edit::setFromLocked(bool locked) { setLocked(fromSide, locked); }
void TRN_Edit::setToLocked(bool locked) { setLocked(toSide, locked); }

// A locked side accepts no typed alias name and no edits in its state tree. The flag is kept for
// on_checkBox_molMapping_clicked, which withholds the buttons that change the mapping when both
// sides are locked.
void TRN_Edit::setLocked(Side& side, bool locked) {
  tes::setLineEditReadOnly(side.aliasName, locked);
  side.tree->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  side.locked = locked;
}

// ---- choosing aliases and complexes

void TRN_Edit::on_pushButton_fromSelectCpa_clicked() { selectCpa(fromSide); }
void TRN_Edit::on_pushButton_toSelectCpa_clicked() { selectCpa(toSide); }

// Lets the user swap the alias of a side for another one of the same complex. Nothing is cleared
// until a valid choice is in hand, so cancelling leaves the side untouched.
void TRN_Edit::selectCpa(Side& side) {
  if (!Tes::dbModel) return;
  const QString cpx = side.cpx->getProperty(SdcKey::orvixId);
  if (cpx.isEmpty()) return;
  const QStringList aliases = Tes::dbModel->cpxGetCpaOrvixIds(cpx);
  if (aliases.isEmpty()) {
    side.selectCpa->setEnabled(false);
    return;
  }
  CpaSelectDialog dialog(cpx, aliases, side.cpx->getProperty(SdcKey::cpxAliasOrvixId), nullptr);
  // The dialog's result is the row plus 10, which keeps rows apart from the ordinary dialog codes.
  // A result of 12 is row 2, while a rejected dialog returns 0, becomes -10 and is turned away by
  // the check below.
  const int row = tes::Prompter::current().runDialog(dialog) - 10;
  // Only a row of the offered list is a choice.
  if (row < 0 || row >= aliases.size()) return;
  const QString chosen = aliases.at(row);
  clearSide(side);
  setCpa(side, chosen);
  // The alias belongs to the same complex, so mappingList is kept as it is. The molecules were
  // drawn afresh, though, and need their mapping labels again if these are switched on.
  refreshMappingDisplay();
  markContentChanged(true);
}

// Picks the complex for the opposite side of a new transformation. The user is asked only when
// there are at least two candidates; with fewer, or when no row is chosen, the given complex
// itself is returned, so both sides start from the same one.
QString TRN_Edit::chooseEquivalentCpx(const QString& cpxOrvixId) {
  const QStringList candidates = SdcCpx::getEquivalentCpxOrvixIds(cpxOrvixId, true);
  if (candidates.size() < 2) return cpxOrvixId;
  TrnSelectEquivalentCpxAlias dialog(nullptr);
  dialog.loadCpxList(candidates);
  const int row = TrnSelectEquivalentCpxAlias::chosenRow(tes::Prompter::current().runDialog(dialog), candidates.size());
  return row >= 0 ? candidates.at(row) : cpxOrvixId;
}

// ---- starting and loading

void TRN_Edit::newTrnFromCpx(const QString& cpxOrvixId) {
  // When startOver returns false the page must be left alone, so nothing is loaded after it.
  if (!startOver()) return;
  const QString other = chooseEquivalentCpx(cpxOrvixId);
  startNew(cpxOrvixId, QString(), other, QString());
}

void TRN_Edit::newTrnToCpx(const QString& cpxOrvixId) {
  if (!startOver()) return;
  const QString other = chooseEquivalentCpx(cpxOrvixId);
  startNew(other, QString(), cpxOrvixId, QString());
}

void TRN_Edit::newTrnFromCpa(const QString& cpaOrvixId) {
  // The order matters: startOver runs even without an open model, and its refusal ends the method
  // before the model is looked at.
  if (!startOver() || !Tes::dbModel) return;
  const QString other = chooseEquivalentCpx(aliasRecord(*Tes::dbModel, cpaOrvixId).value(TesDbField::cpxOrvixId));
  startNew(QString(), cpaOrvixId, other, QString());
}

void TRN_Edit::newTrnToCpa(const QString& cpaOrvixId) {
  if (!startOver() || !Tes::dbModel) return;
  const QString other = chooseEquivalentCpx(aliasRecord(*Tes::dbModel, cpaOrvixId).value(TesDbField::cpxOrvixId));
  startNew(other, QString(), QString(), cpaOrvixId);
}

// Fills both sides of a new transformation. At most one side comes from an alias, and an alias for
// the "to" side takes precedence: fromCpa and toCpxId are then ignored. An empty fromCpa means
// that the "from" side is taken from fromCpxId.
void TRN_Edit::startNew(const QString& fromCpxId, const QString& fromCpa, const QString& toCpxId,
                        const QString& toCpa) {
  if (!toCpa.isEmpty()) {
    setToCpa(toCpa);
    setFromCpx(fromCpxId);
  } else {
    if (fromCpa.isEmpty()) setFromCpx(fromCpxId);
    else setFromCpa(fromCpa);
    setToCpx(toCpxId);
  }
  updateFromSelectButton();
  updateToSelectButton();
  // Both complexes must be in place by now, since the mappings are worked out between them and the
  // empty species flag makes loadOrientation compare their fingerprints. The empty code selects
  // the first mapping.
  handleMapping(QString());
  loadOrientation(QString(), QString());
}

// Opens a stored transformation for editing. Its sides are filled through setCpa and stay
// unlocked, unlike in loadTrn.
void TRN_Edit::editTrn(const QString& trnOrvixId) {
  if (!startOver() || !Tes::dbModel) return;
  // A transformation that may not be shown leaves the page empty of it: the page is marked
  // unchanged, the reason is noted and sdcTrn is not given the id.
  if (!TesDrawingProblems::mayShowOnPage(tesSdcType::trn, trnOrvixId, Tes::dbModel, this)) {
    markContentChanged(false);
    noteNotShown(TesDrawingProblems::notShownOnPage(tesSdcType::trn, trnOrvixId, Tes::dbModel));
    return;
  }
  const QHash<int, QString> row = Tes::dbModel->trnHashInfo(trnOrvixId);
  sdcTrn->setProperty(SdcKey::orvixId, trnOrvixId);
  // Read values, so that a save writes back what the user did not change
  // (names another program left missing stay missing).
  sdcTrn->setReadProperty(SdcKey::shortName, row.value(TesDbField::shortName));
  sdcTrn->setReadProperty(SdcKey::fullName, row.value(TesDbField::fullName));
  sdcTrn->setReadProperty(SdcKey::transformationRate, row.value(TesDbField::transformationRate));
  sdcTrn->setReadProperty(SdcKey::annotation, row.value(TesDbField::annotation));
  sdcTrn->setReadProperty(SdcKey::orientation, row.value(TesDbField::orientation));
  sdcTrn->setProperty(SdcKey::isSameCpxSpecies, row.value(TesDbField::isSameCpxSpecies));
  showTrnProperties();
  setFromCpa(row.value(TesDbField::fromCpxAliasOrvixId));
  setToCpa(row.value(TesDbField::toCpxAliasOrvixId));
  handleMapping(row.value(TesDbField::toCpxMolMapCode));
  // Must follow handleMapping, because it records the mapping that mappingIndex points to at this
  // moment.
  keepStoredSides(row);
  // Filling the fields is not an edit by the user, so the changed mark is reset once everything is
  // loaded.
  markContentChanged(false);
  if (tellsStoredValues_) trn::tellStoredValues(row);
}

// Remembers the sides, mapping and species flag as they were loaded. The mapping is kept twice, as
// spelled in mappingList and as stored, because the two can differ in writing while meaning the
// same, such as "1;0" and "1.0;0". Without a row or a valid mapping index nothing is recorded.
void TRN_Edit::keepStoredSides(const QHash<int, QString>& row) {
  if (row.isEmpty() || mappingIndex < 0 || mappingIndex >= mappingList.size()) return;
  storedSides_ = StoredSides{row.value(TesDbField::fromCpxAliasOrvixId), row.value(TesDbField::toCpxAliasOrvixId),
                             mappingList.at(mappingIndex), row.value(TesDbField::toCpxMolMapCode),
                             row.value(TesDbField::isSameCpxSpecies)};
}

void TRN_Edit::showTrnProperties() {
  const QString id = sdcTrn->getProperty(SdcKey::orvixId);
  ui.lineEdit_trnOrvixId->setText(id);
  // Deleting and copying need a transformation with an id, so both buttons are off while the id is
  // empty.
  ui.pushButton_delete->setEnabled(!id.isEmpty());
  ui.pushButton_createCopy->setEnabled(!id.isEmpty());
  const std::pair<QLineEdit*, int> fields[] = {{ui.lineEdit_trnOrvixId, SdcKey::orvixId},
                                               {ui.lineEdit_fullName, SdcKey::fullName},
                                               {ui.lineEdit_trnRate, SdcKey::transformationRate}};
  for (const auto& [edit, key] : fields) {
    edit->setText(sdcTrn->getProperty(key));
    edit->setCursorPosition(0);
  }
  nameField_->show(sdcTrn->getProperty(SdcKey::shortName));
  annotationField_->show(sdcTrn->getProperty(SdcKey::annotation));
  loadOrientation(sdcTrn->getProperty(SdcKey::isSameCpxSpecies), sdcTrn->getProperty(SdcKey::orientation));
}

// Shows a stored transformation with both sides locked. It fills the sides step by step from the
// two alias records instead of through setCpa, and builds the locked form of the state trees.
void TRN_Edit::loadTrn(const QString& trnOrvixId) {
  if (!startOver()) return;
  sdcTrn->setProperty(SdcKey::orvixId, trnOrvixId);
  if (!Tes::dbModel) return;
  TesDbSqliteModel& db = *Tes::dbModel;
  if (!TesDrawingProblems::mayShowOnPage(tesSdcType::trn, trnOrvixId, &db, this)) {
    // The id was set before the check, so it is taken back when the transformation is not shown.
    sdcTrn->setProperty(SdcKey::orvixId, QString());
    markContentChanged(false);
    noteNotShown(TesDrawingProblems::notShownOnPage(tesSdcType::trn, trnOrvixId, &db));
    return;
  }
  const QHash<int, QString> row = db.trnHashInfo(trnOrvixId);
  const QHash<int, QString> fromAlias = aliasRecord(db, row.value(TesDbField::fromCpxAliasOrvixId));
  const QHash<int, QString> toAlias = aliasRecord(db, row.value(TesDbField::toCpxAliasOrvixId));

  if (!trnOrvixId.isEmpty()) ui.lineEdit_trnOrvixId->setText(trnOrvixId);
  const std::pair<QLineEdit*, int> fields[] = {{ui.lineEdit_fullName, SdcKey::fullName},
                                               {ui.lineEdit_trnRate, SdcKey::transformationRate}};
  const int columns[] = {TesDbField::fullName, TesDbField::transformationRate};
  // Entry i of fields belongs to entry i of columns, so the two arrays must keep the same order
  // and the same length of two.
  for (int i = 0; i < 2; ++i) {
    fields[i].first->setText(row.value(columns[i]));
    fields[i].first->setCursorPosition(0);
    sdcTrn->setReadProperty(fields[i].second, row.value(columns[i]));
  }
  nameField_->show(row.value(TesDbField::shortName));
  sdcTrn->setReadProperty(SdcKey::shortName, row.value(TesDbField::shortName));
  annotationField_->show(row.value(TesDbField::annotation));
  sdcTrn->setReadProperty(SdcKey::annotation, row.value(TesDbField::annotation));
  sdcTrn->setReadProperty(SdcKey::orientation, row.value(TesDbField::orientation));

  const QString fromCpxId = fromAlias.value(TesDbField::cpxOrvixId);
  const QString toCpxId = toAlias.value(TesDbField::cpxOrvixId);
  drawCpx(fromSide, fromCpxId);
  drawCpx(toSide, toCpxId);
  fromSide.cpx->setAllMcpStateMode(2);
  toSide.cpx->setAllMcpStateMode(2);
  fillMappingList();
  mappingIndex = 0;
  // Two different complexes show the mapping row here whatever the number of mappings, whereas
  // handleMapping goes by the size of mappingList.
  if (fromCpxId != toCpxId) {
    ui.widget_molMapping_1->show();
    ui.checkBox_molMapping->setChecked(false);
    ui.comboBox_cpxIndex->setCurrentIndex(0);
    ui.comboBox_cpxIndex->setEnabled(false);
  }
  // The alias name has to be in the complex's properties before buildStateTrees runs, because the
  // root row of each tree is labelled from it. The state codes are loaded here for the same
  // reason.
  for (auto [side, alias] : {std::pair{&fromSide, &fromAlias}, {&toSide, &toAlias}}) {
    side->cpx->setProperty(SdcKey::cpxState, alias->value(TesDbField::cpxState));
    side->cpx->loadAliasMcpStateCode(alias->value(TesDbField::mcpStateCode));
    side->cpx->setProperty(SdcKey::cpxAliasOrvixId, alias->value(TesDbField::orvixId));
    side->aliasId->setText(alias->value(TesDbField::orvixId));
    side->aliasId->setCursorPosition(0);
    side->cpx->setProperty(SdcKey::cpxAliasName, alias->value(TesDbField::alias));
    side->aliasName->setText(alias->value(TesDbField::alias));
    side->aliasName->setCursorPosition(0);
  }
  buildStateTrees();
  loadOrientation(row.value(TesDbField::isSameCpxSpecies), row.value(TesDbField::orientation));
  setFromLocked(true);
  setToLocked(true);
  markContentChanged(false);

  const QString storedCode = row.value(TesDbField::toCpxMolMapCode);
  // With a single mapping there is nothing to look up and index 0 stands. A stored code that is
  // not in the list is logged, and the page then falls back to the first mapping.
  if (mappingList.size() > 1) {
    const int found = tes::db::indexOfMapCode(mappingList, storedCode);  // "1.0;0" is "1;0"
    if (found >= 0) mappingIndex = found;
    else tes::diag::line(QStringLiteral("Error found at void TRN_Edit::loadTrn(const QString & trnOrvixId) ") + storedCode);
  }
  keepStoredSides(row);
  if (tellsStoredValues_) trn::tellStoredValues(row);
}

// Decides whether the orientation buttons apply, which they do only between different species. An
// empty flag is settled by comparing fingerprints, so both complexes should be drawn first. "N"
// means different; "Y" means the same, and so does an unknown value, which is also logged.
void TRN_Edit::loadOrientation(const QString& isSameCpxSpecies, const QString& orientation) {
  bool same = true;
  if (isSameCpxSpecies.isEmpty()) {
    same = fromSide.cpx->getFingerPrint() == toSide.cpx->getFingerPrint();
  } else if (isSameCpxSpecies == QLatin1String("N")) {
    same = false;
  } else if (isSameCpxSpecies != QLatin1String("Y")) {
    tes::diag::line(QStringLiteral("Error found at void TRN_Edit::loadOrientation(const QString & isSameCpxSpecies, "
                                   "const QString & orientation) ") +
                    isSameCpxSpecies + orientation);
  }
  for (QRadioButton* button : {ui.radioButton_noOrientation, ui.radioButton_transOrientation, ui.radioButton_cisOrientation})
    button->setVisible(!same);
  // For the same species the hidden buttons keep whatever was checked before.
  if (same) return;
  if (orientation == QLatin1String("cis")) ui.radioButton_cisOrientation->setChecked(true);
  else if (orientation == QLatin1String("trans")) ui.radioButton_transOrientation->setChecked(true);
  else ui.radioButton_noOrientation->setChecked(true);
}

// ---- component-state trees

void TRN_Edit::initStateModel(QStandardItemModel* model) {
  ComplexSidePanel::setTreeHeaders(model);
  ui.treeView_fromMcpStates->header()->setStretchLastSection(true);
  ui.treeView_toMcpStates->header()->setStretchLastSection(true);
}

void TRN_Edit::buildFromStateTree() { buildStateTree(fromSide, false); }
void TRN_Edit::buildToStateTree() { buildStateTree(toSide, false); }

void TRN_Edit::buildStateTrees() {
  buildStateTree(fromSide, true);
  buildStateTree(toSide, true);
}

// Rebuilds the tree as complex, molecule, component and state rows, and fills side.items so that a
// click can be traced back to its part of the drawing. State rows are not entered there;
// treeClicked reaches their component through the parent row. The locked variant also enters the
// root, leaves out component names and shows an empty alias name as it is instead of "Not Defined
// Yet".
void TRN_Edit::buildStateTree(Side& side, bool lockedVariant) {
  side.model->clear();
  side.items.clear();
  initStateModel(side.model);
  const QString aliasName = side.cpx->getProperty(SdcKey::cpxAliasName);
  auto* root = fixedItem(QStringLiteral("Complex: ") +
                         (aliasName.isEmpty() && !lockedVariant ? QStringLiteral("Not Defined Yet") : aliasName));
  side.model->appendRow(root);
  if (lockedVariant) side.items.insert(root, side.cpx);
  const QList<SdcMol*> molecules = side.cpx->getListSdcMol();
  for (int m = 0; m < molecules.size(); ++m) {
    SdcMol* mol = molecules.at(m);
    auto* molItem = fixedItem(QStringLiteral("Molecule %1: %2").arg(m + 1).arg(mol->getProperty(SdcKey::shortName)));
    root->appendRow(molItem);
    side.items.insert(molItem, mol);
    const QList<SdcMcp*> components = mol->getListSdcMcp();
    for (int c = 0; c < components.size(); ++c) {
      SdcMcp* mcp = components.at(c);
      const QString title = lockedVariant ? QStringLiteral("Molecule Component %1").arg(c + 1)
                                          : QStringLiteral("Molecule Component %1: %2").arg(c + 1).arg(
                                                mcp->getProperty(SdcKey::shortName));
      auto* mcpItem = fixedItem(title);
      molItem->appendRow(mcpItem);
      // Refreshes the property that the loop below splits up, so that the rows show the
      // component's current states.
      mcp->updateStatesProperty();
      side.items.insert(mcpItem, mcp);
      TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
      // The entry is a copy because its suffix is cut off below. For example, "a;b(-);c(0)" gives
      // the rows a Active, b Inactive and c Don't Care, with modes 0, 1 and 2.
      for (QString entry : mcp->getProperty(SdcKey::states).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString label = QStringLiteral("Active");
        int mode = 0;
        if (entry.endsWith(kInactiveSuffix)) {
          entry.remove(kInactiveSuffix);
          label = QStringLiteral("Inactive");
          mode = 1;
        } else if (entry.endsWith(kDontCareSuffix)) {
          entry.remove(kDontCareSuffix);
          label = QStringLiteral("Don't Care");
          mode = 2;
        }
        // The label is a plain QStandardItem, which Qt makes editable by default, so this is the
        // cell where the user changes a state on an unlocked side.
        mcpItem->appendRow({fixedItem(entry), new QStandardItem(label)});
        // The drawing is looked up by the bare state name, after the suffix is gone. A component
        // without an ellipse, or a state without a sticky, still gets its tree row.
        if (TesRectItemMcpSticky* sticky = ellipse ? ellipse->getTesRectItemMcpSticky(entry) : nullptr)
          sticky->setStateMode(mode);
      }
    }
  }
  side.tree->expandAll();
  side.tree->resizeColumnToContents(0);
}

void TRN_Edit::slot_fromTreeDataChanged(QStandardItem* item) { treeDataChanged(fromSide, item); }
void TRN_Edit::slot_toTreeDataChanged(QStandardItem* item) { treeDataChanged(toSide, item); }

void TRN_Edit::treeDataChanged(Side& side, QStandardItem* item) {
  // A change that applyStateCell does not accept ends here, so it neither reloads the alias nor
  // marks the page as changed.
  if (!side.panel().applyStateCell(item)) return;
  refreshAlias(side);
  markContentChanged(true);
}

void TRN_Edit::clearHighlight() {
  sdcTrn->setHighlight(false, true);
  ui.treeView_fromMcpStates->clearSelection();
  ui.treeView_toMcpStates->clearSelection();
}

void TRN_Edit::on_treeView_fromMcpStates_clicked(const QModelIndex& index) { treeClicked(fromSide, index); }
void TRN_Edit::on_treeView_toMcpStates_clicked(const QModelIndex& index) { treeClicked(toSide, index); }

// Highlights the part of the drawing that belongs to the clicked row, after removing earlier
// highlights on both sides.
void TRN_Edit::treeClicked(Side& side, const QModelIndex& index) {
  clearHighlight();
  side.cpx->setHighlight(false, true);
  QStandardItem* item = side.model->itemFromIndex(index);
  if (!item) return;
  Sdc* sdc = side.items.value(item, nullptr);
  // A state row has no entry of its own, so its parent, the component, is used. If that finds
  // nothing either, as for the root of an unlocked tree, the whole complex is highlighted.
  if (!sdc && item->parent()) sdc = side.items.value(item->parent(), nullptr);
  if (sdc) sdc->setHighlight(true, !sdc->toSdcMcp());
  else side.cpx->setHighlight(true, true);
  // Moves the selection to the first column, so a click on a state's label selects the row's name
  // cell.
  side.tree->setCurrentIndex(index.sibling(index.row(), 0));
}

void TRN_Edit::slot_noItemClicked() { clearHighlight(); }

void TRN_Edit::on_lineEdit_fromAliasName_textEdited(const QString& text) { aliasNameEdited(fromSide, text); }
void TRN_Edit::on_lineEdit_toAliasName_textEdited(const QString& text) { aliasNameEdited(toSide, text); }

// Only the complex and the title get the trimmed name. The line edit itself is not rewritten,
// which would disturb the cursor and swallow a space typed between two words.
void TRN_Edit::aliasNameEdited(Side& side, const QString& text) {
  side.cpx->setProperty(SdcKey::cpxAliasName, text.trimmed());
  side.panel().setTitle(text.trimmed());
}

void TRN_Edit::on_comboBox_fromCpxState_activated(const QString& text) {
  // The state is set first, because refreshAlias reloads the alias from what the complex holds.
  fromSide.cpx->setProperty(SdcKey::cpxState, text);
  refreshAlias(fromSide);
}

void TRN_Edit::on_comboBox_toCpxState_activated(const QString& text) {
  toSide.cpx->setProperty(SdcKey::cpxState, text);
  refreshAlias(toSide);
}

// ---- molecule mapping

void TRN_Edit::fillMappingList() {
  mappingList = SdcCpx::getListMappingCode(toSide.cpx, fromSide.cpx);
  for (const QString& code : SdcCpx::getListMappingCode(fromSide.cpx, toSide.cpx)) {
    if (code.isEmpty()) continue;
    const QString inverse = tes::invertMapping(code);
    if (!mappingList.contains(inverse)) mappingList << inverse;
  }
}

// Recomputes the mappings and resets their controls: first mapping chosen, labels unchecked, index
// box disabled. A default code then moves the choice to its place in the list; an unknown one is
// logged and the first mapping stays. If no mapping exists at all, it logs that and leaves the
// index and controls as they were.
void TRN_Edit::handleMapping(const QString& defaultCode) {
  fillMappingList();
  if (mappingList.isEmpty()) {
    tes::diag::line(QStringLiteral("Error found at void TRN_Edit::handleMapping() with zero mapping"));
    return;
  }
  mappingIndex = 0;
  ui.comboBox_cpxIndex->setCurrentIndex(0);
  ui.widget_molMapping_1->setVisible(mappingList.size() > 1);
  ui.checkBox_molMapping->setChecked(false);
  ui.comboBox_cpxIndex->setEnabled(false);
  if (!defaultCode.isEmpty() && mappingList.size() > 1) {
    const int found = tes::db::indexOfMapCode(mappingList, defaultCode);
    if (found >= 0) mappingIndex = found;
    else tes::diag::line(QStringLiteral("Error found at void TRN_Edit::handleMapping(const QString & defaultCode) ") + defaultCode);
  }
  updateMappingButtons();
}

// Hides the change buttons when there is no other mapping to go to, and otherwise blocks stepping
// past either end. With three mappings, index 0 allows only Next and index 2 only Prev. It never
// shows the panel; the check box does that.
void TRN_Edit::updateMappingButtons() {
  if (mappingList.size() <= 1) {
    ui.widget_molMapping_2->hide();
    return;
  }
  ui.pushButton_changeMappingPrev->setEnabled(mappingIndex > 0);
  ui.pushButton_changeMappingNext->setEnabled(mappingIndex < mappingList.size() - 1);
}

// Labels the molecules so that partners on the two sides carry the same number. One side is
// counted 0 to n-1 and the other follows the mapping: for the code "1;2;0" with fromIndex, the
// "from" side gets "0;1;2" and the "to" side "1;2;0". Without fromIndex the "to" side is counted
// and the "from" side gets the inverse, "2;0;1".
void TRN_Edit::showMapping(bool show, bool fromIndex) {
  // Without a mapping there is nothing to label.
  if (mappingIndex < 0 || mappingIndex >= mappingList.size()) return;
  const QString code = mappingList.at(mappingIndex);
  const QString identity = identityCode(code.split(QLatin1Char(';')).size());
  const QString fromLabels = fromIndex ? identity : tes::invertMapping(code);
  const QString toLabels = fromIndex ? code : identity;
  fromSide.cpx->showMappingCode(show, fromLabels, 0);
  toSide.cpx->showMappingCode(show, toLabels, 0);
}

// Applies the present settings to the drawing again. Labels are switched off when there are fewer
// than two mappings, even if the box is checked.
void TRN_Edit::refreshMappingDisplay() {
  const bool show = mappingList.size() >= 2 && ui.checkBox_molMapping->isChecked();
  showMapping(show, ui.comboBox_cpxIndex->currentIndex() == 0);
}

void TRN_Edit::on_checkBox_molMapping_clicked(bool checked) {
  const bool fromIndex = ui.comboBox_cpxIndex->currentIndex() == 0;
  if (checked) {
    // Two locked sides still show the labels, but offer no buttons to change the mapping.
    if (mappingList.size() >= 2 && !(fromSide.locked && toSide.locked)) {
      ui.widget_molMapping_2->show();
      updateMappingButtons();
    }
    ui.comboBox_cpxIndex->setEnabled(true);
    showMapping(true, fromIndex);
  } else {
    ui.widget_molMapping_2->hide();
    ui.comboBox_cpxIndex->setEnabled(false);
    showMapping(false, fromIndex);
  }
}

void TRN_Edit::on_pushButton_changeMappingPrev_clicked() {
  if (mappingIndex <= 0) return;
  --mappingIndex;
  markContentChanged(true);  // the chosen mapping is stored with the transformation
  updateMappingButtons();
  showMapping(true, ui.comboBox_cpxIndex->currentIndex() == 0);
}

void TRN_Edit::on_pushButton_changeMappingNext_clicked() {
  // With an empty list the right-hand side is -1, so index 0 returns here as well.
  if (mappingIndex >= mappingList.size() - 1) return;
  ++mappingIndex;
  markContentChanged(true);  // the chosen mapping is stored with the transformation
  updateMappingButtons();
  showMapping(true, ui.comboBox_cpxIndex->currentIndex() == 0);
}

// This box is enabled only while the mapping check box is checked, so the labels can be shown
// without asking for its state.
void TRN_Edit::on_comboBox_cpxIndex_activated(int index) { showMapping(true, index == 0); }
