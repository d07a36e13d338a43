/*
 * Runs the page for editing a transformation between two complexes, from building its widgets to
 * writing the row. Widgets display the values, but a save reads them mostly from sdcTrn and the
 * two SdcCpx objects, so the edit slots copy changes there and mark the page. saveData makes its
 * checks first, stores side aliases whose buttons are on, and then lets identifyAndStore settle
 * the id and write the row in one transaction. A stored transformation is loaded afresh from the
 * database; one refused in identifyAndStore gets its earlier properties back.
 */
#include "modeler/browser/tes_deletion_question.h"
#include "modeler/browser/long_text.h"
#include "modeler/transformation/trn_edit.h"

#include "modeler/app/tes.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/rate_refusal.h"
#include "modeler/browser/tes_cpx_state_delegate.h"
#include "modeler/browser/typed_name.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/rule_names.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/rules/side_alias_store.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/transformation/tes_graphics_view_trn.h"
#include "modeler/transformation/tes_scene_trn.h"
#include "modeler/transformation/trn_edit_messages.h"
#include "modeler/transformation/trn_edit_page.h"
#include "modeler/transformation/trn_save_comfirmation_dialog.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "common/widgets/typed_numbers.h"

#include <QGridLayout>
#include <QScopedValueRollback>
#include <QStandardItemModel>

namespace {

constexpr int kTransformationType = 6;
constexpr int kStateColumn = 1;

// The transformation properties a save confirmation may rewrite; a refused
// save puts them back.
constexpr int kConfirmedKeys[] = {SdcKey::orvixId, SdcKey::shortName, SdcKey::fullName, SdcKey::annotation,
                                  SdcKey::orientation};

}  // namespace

TesWidget* createTrnEditPage(QWidget* parent) { return new TRN_Edit(parent); }

// Construction follows dependencies: the complexes exist before the sides refer to them, both
// views before they are coupled, and each state model is initialised before its itemChanged signal
// is connected, so that this setup cannot reach the tree slots.
TRN_Edit::TRN_Edit(QWidget* parent) : TesWidget(parent) {
  ui.setupUi(this);
  nameField_ = new tes::long_text::NameField(ui.lineEdit_shortName);
  annotationField_ = new tes::long_text::AnnotationField(ui.textEdit_trnAnnotation);

  sdcTrn = std::make_unique<SdcTrn>(nullptr);
  fromCpx = std::make_unique<SdcCpx>(nullptr);
  toCpx = std::make_unique<SdcCpx>(nullptr);
  sdcTrn->setFromSdcCpx(fromCpx.get());
  sdcTrn->setToSdcCpx(toCpx.get());

  // The values follow the member order of Side: the complex, three null pointers for scene, view
  // and model, an empty hash, unlocked, then the widgets and the label. A new pointer member in
  // the middle of Side would shift the ones after it, and with a matching type the compiler would
  // not object.
  fromSide = {fromCpx.get(), nullptr, nullptr, nullptr, {}, false, ui.lineEdit_fromAliasId, ui.lineEdit_fromAliasName,
              ui.lineEdit_fromCpxOrvixId, ui.lineEdit_fromCpxName, ui.pushButton_fromSelectCpa,
              ui.pushButton_fromSaveAlias, ui.treeView_fromMcpStates, QStringLiteral("From")};
  toSide = {toCpx.get(), nullptr, nullptr, nullptr, {}, false, ui.lineEdit_toAliasId, ui.lineEdit_toAliasName,
            ui.lineEdit_toCpxOrvixId, ui.lineEdit_toCpxName, ui.pushButton_toSelectCpa, ui.pushButton_toSaveAlias,
            ui.treeView_toMcpStates, QStringLiteral("To")};

  for (auto [side, holder] : {std::pair{&fromSide, ui.widget_graphicsViewFrom}, {&toSide, ui.widget_graphicsViewTo}}) {
    side->view = new TesGraphicsViewTrn(this);
    side->view->setDragMode(QGraphicsView::ScrollHandDrag);
    auto* layout = new QGridLayout(holder);
    layout->addWidget(side->view, 0, 0);
  }
  fromSide.view->setPartnerView(toSide.view);
  toSide.view->setPartnerView(fromSide.view);

  for (Side* side : {&fromSide, &toSide}) {
    // QGraphicsView::setScene takes no ownership, so the page is made the scene's parent and
    // deletes it in the end.
    side->scene = new TesSceneTrn();
    side->scene->setParent(this);
    side->view->setScene(side->scene);
  }

  for (Side* side : {&fromSide, &toSide}) {
    side->model = new QStandardItemModel(this);
    initStateModel(side->model);
    side->tree->setModel(side->model);
    side->tree->setItemDelegateForColumn(kStateColumn, new TesCpxStateDelegate(side->tree));
    tes::setEqualColumnWidths(side->tree);
  }
  connect(fromSide.model, &QStandardItemModel::itemChanged, this, &TRN_Edit::slot_fromTreeDataChanged);
  connect(toSide.model, &QStandardItemModel::itemChanged, this, &TRN_Edit::slot_toTreeDataChanged);

  ui.comboBox_fromCpxState->addItem(QString());
  ui.comboBox_toCpxState->addItem(QString());

  // The drawing and its fields get a third of a side's height, the tree the rest.
  for (QSplitter* splitter : {ui.splitter_3, ui.splitter_4}) {
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
  }

  // The side's fields get the width their labels need before the drawing
  // takes the rest.
  ui.splitter->setSizes({ui.widget_4->sizeHint().width(), 1000});
  ui.splitter_2->setSizes({1000, ui.widget_2->sizeHint().width()});

  ui.label_7->clear();
  ui.label_7->setText(QStringLiteral("/s"));
  markContentChanged(false);

  for (QLineEdit* edit : {ui.lineEdit_trnOrvixId, ui.lineEdit_fromAliasId, ui.lineEdit_fromCpxOrvixId,
                          ui.lineEdit_fromCpxName, ui.lineEdit_toAliasId, ui.lineEdit_toCpxOrvixId, ui.lineEdit_toCpxName})
    tes::setLineEditReadOnly(edit, true);
  ui.comboBox_fromCpxState->setEnabled(false);
  ui.comboBox_toCpxState->setEnabled(false);

  connect(fromSide.scene, &TesScene::noGItemClicked, this, &TRN_Edit::slot_noItemClicked);
  connect(toSide.scene, &TesScene::noGItemClicked, this, &TRN_Edit::slot_noItemClicked);

  tes::takeTypedNumbers(ui.lineEdit_trnRate, 0);
  ui.pushButton_warningContentChange->hide();
  // A new page shows no rule: the mapping rows and orientation appear with one.
  ui.widget_molMapping_1->hide();
  ui.widget_molMapping_2->hide();
}

// Members such as fromCpx are destroyed before the QWidget base deletes its children, among them
// the scenes. Without this emptying, the scenes would for a while hold items that point into
// deleted complexes.
TRN_Edit::~TRN_Edit() {
  // The scenes' items and bonds point into the complexes: they go first.
  for (Side* side : {&fromSide, &toSide}) {
    side->model->clear();
    side->items.clear();
    clearDrawing(*side);
  }
}

// ---- page protocol

bool TRN_Edit::containsCpx(const QString& orvixId) {
  for (SdcCpx* cpx : {fromSide.cpx, toSide.cpx}) {
    const QString own = cpx->getProperty(SdcKey::orvixId);
    // A side without a complex has an empty id, which must not match an empty argument.
    if (!own.isEmpty() && own == orvixId) return true;
  }
  return false;
}

bool TRN_Edit::containsCpa(const QString& orvixId) {
  for (SdcCpx* cpx : {fromSide.cpx, toSide.cpx}) {
    const QString own = cpx->getProperty(SdcKey::cpxAliasOrvixId);
    if (!own.isEmpty() && own == orvixId) return true;
  }
  return false;
}

// The id field decides, not sdcTrn: while it is empty, as on a new page or a copy, true has the
// effect of false. Slots may therefore call this after every edit, and code that loads a
// transformation must fill the field before a mark can show.
void TRN_Edit::markContentChanged(bool changed) {
  const bool shown = changed && !ui.lineEdit_trnOrvixId->text().isEmpty();
  ui.pushButton_save->setText(shown ? QStringLiteral("Save*") : QStringLiteral("Save"));
  ui.pushButton_save->setToolTip(shown ? QStringLiteral("There is unsaved content in this window") : QString());
  setContentChanged(shown);
}

void TRN_Edit::clear() {
  for (QLineEdit* edit : {ui.lineEdit_trnOrvixId, ui.lineEdit_fullName, ui.lineEdit_trnRate}) edit->setText(QString());
  nameField_->show(QString());
  annotationField_->show(QString());
  // QLineEdit::setText does not emit textEdited, so the edit slots stay silent and the properties
  // have to be emptied separately.
  for (int key : {SdcKey::orvixId, SdcKey::annotation, SdcKey::shortName, SdcKey::fullName, SdcKey::transformationRate})
    sdcTrn->setProperty(key, QString());

  clearFrom();
  clearTo();
  // A page loaded with locked sides must let the next rule edit its trees.
  setFromLocked(false);
  setToLocked(false);

  for (QRadioButton* button : {ui.radioButton_noOrientation, ui.radioButton_transOrientation, ui.radioButton_cisOrientation})
    button->hide();
  ui.radioButton_noOrientation->setChecked(true);
  markContentChanged(false);

  ui.widget_molMapping_1->hide();
  ui.widget_molMapping_2->hide();
  ui.checkBox_molMapping->setChecked(false);
  ui.comboBox_cpxIndex->setCurrentIndex(0);
  mappingList.clear();
  mappingIndex = 0;
  // Without this, a later save could match the sides loaded earlier and write back their stored
  // mapping code and species flag.
  storedSides_.reset();

  fromSide.cpx->clear();
  toSide.cpx->clear();
  sdcTrn->clearProperties();
  ui.pushButton_delete->setEnabled(false);
  ui.pushButton_createCopy->setEnabled(false);
}

// ---- field slots

void TRN_Edit::on_lineEdit_shortName_textEdited(const QString& text) {
  const QString old = sdcTrn->getProperty(SdcKey::shortName);
  const QString name = text.trimmed();
  sdcTrn->setProperty(SdcKey::shortName, name);
  const QString fullName = sdcTrn->getProperty(SdcKey::fullName);
  // The full name follows as long as it equals the id or the previous short name. On a new page
  // both id and full name are empty, so typing "a" makes the full name "a", and going on to "ab"
  // makes it "ab". Once the user has typed a different full name, it stays.
  if (fullName == sdcTrn->getProperty(SdcKey::orvixId) || (!old.isEmpty() && old == fullName)) {
    sdcTrn->setProperty(SdcKey::fullName, name);
    ui.lineEdit_fullName->setText(name);
  }
  markContentChanged(true);
}

void TRN_Edit::on_lineEdit_fullName_textEdited(const QString& text) {
  sdcTrn->setProperty(SdcKey::fullName, text.trimmed());
  markContentChanged(true);
}

void TRN_Edit::on_lineEdit_trnRate_textEdited(const QString& text) {
  sdcTrn->setProperty(SdcKey::transformationRate, text.trimmed());
  markContentChanged(true);
}

// Unlike the textEdited signal of the line edits, textChanged is emitted for text set by code too,
// so this slot can also run when the page itself replaces the text.
void TRN_Edit::on_textEdit_trnAnnotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the transformation keeps its whole annotation
  sdcTrn->setProperty(SdcKey::annotation, annotationField_->text());
  markContentChanged(true);
}

void TRN_Edit::chooseOrientation(bool checked, const QString& orientation) {
  // An empty orientation differs from "no": on a row without a value, clicking the "no" button
  // stores "no" and marks the page even if the button was already checked.
  if (!checked || sdcTrn->getProperty(SdcKey::orientation) == orientation) return;
  sdcTrn->setProperty(SdcKey::orientation, orientation);
  markContentChanged(true);
}

void TRN_Edit::on_radioButton_noOrientation_clicked(bool checked) { chooseOrientation(checked, QStringLiteral("no")); }

void TRN_Edit::on_radioButton_transOrientation_clicked(bool checked) {
  chooseOrientation(checked, QStringLiteral("trans"));
}

void TRN_Edit::on_radioButton_cisOrientation_clicked(bool checked) { chooseOrientation(checked, QStringLiteral("cis")); }

void TRN_Edit::slot_changed() { markContentChanged(true); }

// ---- buttons

void TRN_Edit::on_pushButton_save_clicked() { saveData(false); }

void TRN_Edit::on_pushButton_back_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

void TRN_Edit::on_pushButton_delete_clicked() {
  const QString id = ui.lineEdit_trnOrvixId->text();
  if (id.isEmpty()) {
    ui.pushButton_delete->setEnabled(false);
    ui.pushButton_createCopy->setEnabled(false);
    return;
  }
  if (!removeTrn(id)) return;
  clear();
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

void TRN_Edit::on_pushButton_createCopy_clicked() {
  // As on the complex page: a change typed before the copy is saved or
  // dropped first, and the copy starts from the stored transformation.
  const QString id = ui.lineEdit_trnOrvixId->text();
  if (!settleUnsavedContent()) return;
  if (ui.lineEdit_trnOrvixId->text() != id) editTrn(id);  // the change was dropped with the page's content
  // Only the id and the names go; the sides, mapping, rate, orientation and annotation stay for
  // the copy. If the user changes neither side, the next save finds the same pair of aliases
  // already stored and asks through mode 1 of identifyAndStore.
  for (int key : {SdcKey::orvixId, SdcKey::shortName, SdcKey::fullName}) sdcTrn->removeProperty(key);
  ui.lineEdit_trnOrvixId->clear();
  nameField_->show(QString());
  ui.lineEdit_fullName->clear();
  ui.pushButton_delete->setEnabled(false);
  ui.pushButton_createCopy->setEnabled(false);
  markContentChanged(false);
}

void TRN_Edit::on_pushButton_warningContentChange_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->showContentChangedWarningMsg();
}

bool TRN_Edit::removeTrn(const QString& trnOrvixId) {
  if (!Tes::dbModel) return false;
  const QString shortName = Tes::dbModel->trnHashInfo(trnOrvixId).value(TesDbField::shortName);
  if (!tes::confirmDeletion(QStringLiteral("Do you want to delete Transformation '") + trnOrvixId +
                            QStringLiteral("(name: ") + shortName + QStringLiteral(")' ?")))
    return false;
  Tes::dbModel->trnDelete(trnOrvixId);
  return true;
}

// ---- saving

bool TRN_Edit::saveData(bool silent) {
  // Every refusal is noted for the model's save, which names it with the page.
  auto warn = [](const QString& reason) {
    tes::page_save::noteRefusal(reason);
    trn::warn(reason);
  };
  auto warnUnlessSilent = [silent](const QString& reason) {
    tes::page_save::noteRefusal(reason);
    if (!silent) trn::warn(reason);
  };
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (!Tes::dbModel) return false;
  if (const QString notShown = notShownRefusal(); !notShown.isEmpty()) {
    warnUnlessSilent(notShown);
    return false;
  }
  const QString refusal =
      trn::storedValueNotice(sdcTrn->getProperty(SdcKey::orvixId), sdcTrn->getProperty(SdcKey::shortName))
          .saveRefusal();
  if (!refusal.isEmpty()) {
    warnUnlessSilent(refusal);
    return false;
  }
  SdcCpx* from = fromSide.cpx;
  SdcCpx* to = toSide.cpx;
  if (from->isEmpty() || to->isEmpty()) {
    warnUnlessSilent(QStringLiteral("Not all complexes have been defined. Can't save transformation."));
    return false;
  }
  const QString fromName = from->getProperty(SdcKey::cpxAliasName);
  // Two unnamed sides pass: only names that are given and equal are refused.
  if (!fromName.isEmpty() && fromName == to->getProperty(SdcKey::cpxAliasName)) {
    warnUnlessSilent(QStringLiteral("'From' and 'To' complexes have the same name, can not save."));
    return false;
  }
  if (const QString reason =
          tes::rateRefusal(QStringLiteral("Transformation Rate"), sdcTrn->getProperty(SdcKey::transformationRate));
      !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    trn::inform(reason);
    ui.lineEdit_trnRate->setFocus();
    return false;
  }
  // Aliases may have no ids yet, so the sides are compared by content. Complex, complex state and
  // component code must all agree to be refused; the same complex in two different states is a
  // proper transformation.
  if (from->getProperty(SdcKey::orvixId) == to->getProperty(SdcKey::orvixId) &&
      from->getProperty(SdcKey::cpxState) == to->getProperty(SdcKey::cpxState) &&
      from->getAliasMcpStateCode() == to->getAliasMcpStateCode()) {
    warn(trn::kSameSidesMessage);
    return false;
  }
  // Without a mapping there is no code to store: refuse before anything is written.
  if (mappingList.isEmpty() || mappingIndex < 0 || mappingIndex >= mappingList.size()) {
    tes::diag::line(QStringLiteral("Error found at void TRN_Edit::handleMapping() with zero mapping"));
    warnUnlessSilent(
        QStringLiteral("The molecules of the \"From\" and the \"To\" complex do not correspond. Can't save transformation."));
    return false;
  }
  // Names the user gave that the model file cannot hold as names, before
  // anything is stored; a name stored so is kept as read until the user
  // types another.
  QString nameRefusal = tes::typedShortNameRefusal(QStringLiteral("Transformation short name"), *sdcTrn);
  // A side's name is checked only while its button is on, because only then is its alias stored
  // below. The first refusal found is kept, in the order transformation, From, To.
  for (const auto& [side, button] : {std::pair{&fromSide, ui.pushButton_fromSaveAlias},
                                     std::pair{&toSide, ui.pushButton_toSaveAlias}})
    if (nameRefusal.isEmpty() && button->isEnabled()) nameRefusal = sideAliasNameRefusal(*side);
  if (!nameRefusal.isEmpty()) {
    tes::page_save::noteRefusal(nameRefusal);
    if (!silent) trn::inform(nameRefusal);
    return false;
  }
  // These writes come before the transaction in identifyAndStore, so an alias stored here stays
  // even if the transformation itself is refused afterwards.
  if (ui.pushButton_fromSaveAlias->isEnabled() && !saveFromAlias(silent)) return false;
  // This button is read after From has been saved, since saveAlias may refresh the other side as
  // well.
  if (ui.pushButton_toSaveAlias->isEnabled() && !saveToAlias(silent)) return false;

  const QString fromAlias = from->getProperty(SdcKey::cpxAliasOrvixId);
  const QString toAlias = to->getProperty(SdcKey::cpxAliasOrvixId);
  if (fromAlias.isEmpty()) {
    warnUnlessSilent(QStringLiteral("\"From\" complex is undefined. Can't save transformation."));
    return false;
  }
  if (toAlias.isEmpty()) {
    warnUnlessSilent(QStringLiteral("\"To\" complex is undefined. Can't save transformation."));
    return false;
  }
  if (fromAlias == toAlias) {
    warn(trn::kSameSidesMessage);
    return false;
  }

  QHash<int, QString> before;
  for (int key : kConfirmedKeys) before.insert(key, sdcTrn->getProperty(key));
  const QString shownId = ui.lineEdit_trnOrvixId->text();
  if (identifyAndStore(silent)) {
    // The id may be newly drawn or come from the confirmation dialog, so the page is reloaded with
    // this one and not with shownId.
    const QString id = sdcTrn->getProperty(SdcKey::orvixId);
    TesWidget::saveData(silent);
    // Stored: showing it again from the file drops nothing.
    markContentChanged(false);
    const QScopedValueRollback<bool> toldOnOpening(tellsStoredValues_, false);
    editTrn(id);
    return true;
  }
  // A refused save leaves the transformation as the user left it.
  for (auto it = before.cbegin(); it != before.cend(); ++it) sdcTrn->setProperty(it.key(), it.value());
  ui.lineEdit_trnOrvixId->setText(shownId);
  return false;
}

// Returns true only after a commit; sdcTrn and the id field then hold the final id. saveData must
// have run its checks first, as the database, both alias ids and the range of mappingIndex are
// taken for granted here.
bool TRN_Edit::identifyAndStore(bool silent) {
  TesDbSqliteModel& db = *Tes::dbModel;
  SdcCpx* from = fromSide.cpx;
  SdcCpx* to = toSide.cpx;
  const QString fromAlias = from->getProperty(SdcKey::cpxAliasOrvixId);
  const QString toAlias = to->getProperty(SdcKey::cpxAliasOrvixId);
  QString id = sdcTrn->getProperty(SdcKey::orvixId);
  const QString stored = db.trnGetOrvixId(fromAlias, toAlias);

  // The id drawn for a new transformation, the removal of the one given up
  // and the row itself take effect together or not at all.
  tes::db::Transaction transaction(db.connection());
  const bool isNew = id.isEmpty() && stored.isEmpty();
  QString removedId;
  int mode = 0;
  // Take a page id T3 and a pair of aliases stored as T7: no page id but T7 gives mode 1, T3 but
  // no stored pair gives 2, T3 against T7 gives 3. Equal ids, or none on either side, leave 0, and
  // no question is asked.
  if (id.isEmpty() && !stored.isEmpty()) mode = 1;
  else if (!id.isEmpty() && stored.isEmpty()) mode = 2;
  else if (!id.isEmpty() && stored != id) mode = 3;
  if (mode != 0) {
    // In mode 2 the dialog gets the id of the transformation being edited, whose pair of sides is
    // not stored yet; in modes 1 and 3 it gets the id that already holds the pair.
    TrnSaveComfirmationDialog dialog(sdcTrn.get(), mode == 2 ? id : stored, mode, this);
    if (tes::Prompter::current().runDialog(dialog) != 1) return false;
    removedId = dialog.idToRemove();
    id = sdcTrn->getProperty(SdcKey::orvixId);
    if (id.isEmpty()) return tes::page_save::refuseWithoutNewId(QStringLiteral("transformation"), silent);
  }

  const QString typedName = sdcTrn->valueToStore(SdcKey::shortName);
  // An unnamed transformation is not checked. For a new one id is still empty at this point, since
  // drawing it waits until the name has passed.
  if (!typedName.isEmpty() && !Tes::isUniqueShortName(kTransformationType, typedName, id)) {
    const QString reason = QStringLiteral("Transformation short name '") + typedName +
                           QStringLiteral("' has already been used, please define a new one and save again.");
    tes::page_save::noteRefusal(reason);
    if (!silent) trn::inform(reason);
    return false;
  }
  if (isNew) id = TesShare::getNewSdcOrvixId(kTransformationType);
  if (id.isEmpty()) return tes::page_save::refuseWithoutNewId(QStringLiteral("transformation"), silent);
  const auto [shortName, fullName] = tes::ruleNamesToStore(*sdcTrn, id);

  const QString fromCpxId = from->getProperty(SdcKey::orvixId);
  // Y needs the same non-empty complex id on both sides: C1 and C1 give Y, C1 and C2 give N, and
  // two missing ids also give N.
  QString sameSpecies =
      !fromCpxId.isEmpty() && fromCpxId == to->getProperty(SdcKey::orvixId) ? QStringLiteral("Y") : QStringLiteral("N");
  QString mapCode = mappingList.at(mappingIndex);
  // The stored values win only while both aliases and the mapping are the loaded ones. A row read
  // with an empty species flag is then written back with it empty, not as Y or N; after another
  // mapping is chosen, the computed values are written.
  if (storedSides_ && storedSides_->fromAlias == fromAlias && storedSides_->toAlias == toAlias &&
      storedSides_->mapping == mapCode) {
    mapCode = storedSides_->mapCode;
    sameSpecies = storedSides_->sameSpecies;
  }
  // endWrite below must follow on success and failure alike, so no return may be placed between
  // the two calls.
  tes::page_save::beginWrite(silent);
  // The chain stops at the first failure: a failed removal prevents the insert, and a failed
  // insert prevents the commit. No removal is made when the row to remove has the very id being
  // written.
  const bool written =
      (removedId.isEmpty() || removedId == id || db.trnDelete(removedId)) &&
      db.trnInsert(id, shortName, fullName, fromAlias, toAlias, mapCode,
                   sdcTrn->valueToStore(SdcKey::transformationRate), sameSpecies,
                   sdcTrn->valueToStore(SdcKey::orientation), sdcTrn->valueToStore(SdcKey::annotation)) &&
      transaction.commit();
  // Undone before the boxes: the file is not kept locked while the user reads them.
  if (!written) transaction.rollback();
  tes::page_save::endWrite(silent);
  if (!written) {
    tes::page_save::tellNotWritten(QStringLiteral("transformation"), silent);
    return false;
  }
  // Set only after the commit, so a failed write does not leave the page with an id that is not in
  // the database.
  sdcTrn->setProperty(SdcKey::orvixId, id);
  ui.lineEdit_trnOrvixId->setText(id);
  ui.lineEdit_trnOrvixId->setCursorPosition(0);
  return true;
}

// The button is off while its box is open; an alias not written can be
// saved again.
void TRN_Edit::on_pushButton_fromSaveAlias_clicked() {
  ui.pushButton_fromSaveAlias->setEnabled(false);
  if (!saveFromAlias(false)) ui.pushButton_fromSaveAlias->setEnabled(true);
}

void TRN_Edit::on_pushButton_toSaveAlias_clicked() {
  ui.pushButton_toSaveAlias->setEnabled(false);
  if (!saveToAlias(false)) ui.pushButton_toSaveAlias->setEnabled(true);
}

bool TRN_Edit::saveFromAlias(bool silent) { return saveAlias(fromSide, silent); }
bool TRN_Edit::saveToAlias(bool silent) { return saveAlias(toSide, silent); }

QString TRN_Edit::sideAliasNameRefusal(const Side& side) const {
  return tes::typedNameRefusal(QStringLiteral("'%1' complex name").arg(side.label), side.aliasName->text());
}

// An alias is identified by complex, state and component code. If one is stored, it is reused with
// its stored name; otherwise the typed name must pass the name check and, unless empty, be unique.
// When the result is false, neither side has been refreshed.
bool TRN_Edit::saveAlias(Side& side, bool silent) {
  if (!Tes::dbModel) return false;
  TesDbSqliteModel& db = *Tes::dbModel;
  const QString cpx = side.cpx->getProperty(SdcKey::orvixId);
  if (cpx.isEmpty()) return false;
  const QString state = side.cpx->getProperty(SdcKey::cpxState);
  const QString code = side.cpx->getAliasMcpStateCode();
  tes::rules::SideAlias alias{db.cpaGetOrvixId(cpx, state, code), side.aliasName->text(), cpx, state, code};
  if (!alias.orvixId.isEmpty()) {
    // The typed text is dropped in favour of the stored name, so saving a side does not rename an
    // existing alias.
    alias.name = tes::entity_texts::cpaRecord(db, alias.orvixId, EntityTexts::NoAnnotation).value(TesDbField::alias);
  } else if (const QString reason = sideAliasNameRefusal(side); !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) trn::inform(reason);
    return false;
  } else if (!alias.name.isEmpty() && !db.isUniqueShortName(alias.name, QString())) {
    // Noted for the model's save, which names it with the page.
    const QString reason = QStringLiteral("'") + side.label + QStringLiteral("' complex name '") + alias.name +
                           QStringLiteral("' has already been used, please define a new one and save again.");
    tes::page_save::noteRefusal(reason);
    if (!silent) trn::inform(reason);
    return false;
  }
  if (tes::rules::storeSideAlias(db, alias, silent).isEmpty()) return false;
  refreshAlias(side);
  Side& other = &side == &fromSide ? toSide : fromSide;
  // Both sides may show the same complex with the same component code; the second is then
  // refreshed too, so that it takes up the alias just stored.
  if (other.cpx->getProperty(SdcKey::orvixId) == cpx && other.cpx->getAliasMcpStateCode() == code)
    refreshAlias(other);
  return true;
}
