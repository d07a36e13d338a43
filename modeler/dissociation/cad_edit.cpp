/*
 * Runs the page that splits a source complex at one bond into two result complexes and stores this
 * as a dissociation. The three sides, 0 for the source and 1 and 2 for the results, share their
 * code through the Panel that panel() puts together. A split copies the source twice, cuts each
 * copy at the bond and looks each fragment up as a stored species; an unknown one must be defined
 * first. saveData stores missing aliases before the dissociation and then loads the page again.
 * splitSbbc and storedSite_ point into the source complex and must be reset when it is cleared.
 */
#include "modeler/browser/tes_plain_message.h"
#include "modeler/browser/long_text.h"
#include "modeler/dissociation/cad_edit.h"

#include "modeler/alias/cpa_select_dialog.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/rate_refusal.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/typed_name.h"
#include "modeler/browser/tes_cpx_state_delegate.h"
#include "modeler/browser/tes_deletion_question.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/rule_names.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/rules/cad_save_confirmation_dialog.h"
#include "modeler/rules/confirmed_save.h"
#include "modeler/rules/side_alias_store.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/shell/tes_main_window.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "common/widgets/typed_numbers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QScopedValueRollback>
#include <QStandardItemModel>

#include <tuple>
#include <utility>

namespace {

// Used both to make a new id and to check that a typed name is unique.
constexpr int kCadType = 14;

// The page shows no alias's annotation.
QHash<int, QString> aliasRecord(const QString& cpaOrvixId) {
  return tes::entity_texts::cpaRecord(*Tes::dbModel, cpaOrvixId, EntityTexts::NoAnnotation);
}
// Stored as the dissociation type when the box is ticked; an unticked box stores an empty type.
const QString kIntraComplex = QStringLiteral("Intra Complex");

constexpr auto fixedItem = &ComplexSidePanel::fixedItem;

using tes::plain::ask;

// What the page says of the stored dissociation's position and map codes it
// cannot read (they refuse its Save) and of its rate (typed anew).
tes::StoredValueNotice storedValueNotice(SdcCad& cad) {
  return tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofDissociation,
                                    cad.getProperty(SdcKey::orvixId), QStringLiteral("dissociation"),
                                    cad.getProperty(SdcKey::shortName), tes::StoredValueNotice::Rates::typedAnew);
}

}  // namespace

// ---------------------------------------------------------------- construction

CadEdit::CadEdit(QWidget* parent) : TesWidget(parent) {
  ui.setupUi(this);
  nameField_ = new tes::long_text::NameField(ui.lineEdit_shortName);
  annotationField_ = new tes::long_text::AnnotationField(ui.textEdit_annotation);
  // The alias panels and the rule's own frame are narrow: an id must still be
  // read whole, at any font size.
  for (QLineEdit* id : {ui.lineEdit_srcCpxAliasOrvixId, ui.lineEdit_r1CpxAliasOrvixId, ui.lineEdit_r2CpxAliasOrvixId,
                        ui.lineEdit_cadOrvixId})
    id->setMinimumWidth(id->fontMetrics().horizontalAdvance(QStringLiteral("cpx-0000000")));
  srcView = ui.graphicsView_src;
  r1View = ui.graphicsView_1;
  r2View = ui.graphicsView_2;
  srcScene = new TesSceneCpx(this);
  r1Scene = new TesSceneCpx(this);
  r2Scene = new TesSceneCpx(this);
  for (auto [scene, view] : {std::pair{srcScene, srcView}, std::pair{r1Scene, r1View}, std::pair{r2Scene, r2View}}) {
    scene->setReadOnly(true);
    view->setScene(scene);
  }

  // These complexes and sdcCad live as long as the page. Loading fills them and clearPanel empties
  // them, so the pointers handed to the scenes and to sdcCad below stay valid.
  srcSdcCpx = std::make_unique<SdcCpx>(nullptr);
  r1SdcCpx = std::make_unique<SdcCpx>(nullptr);
  r2SdcCpx = std::make_unique<SdcCpx>(nullptr);
  srcScene->setSdcCpx(srcSdcCpx.get());
  r1Scene->setSdcCpx(r1SdcCpx.get());
  r2Scene->setSdcCpx(r2SdcCpx.get());
  sdcCad = std::make_unique<SdcCad>();
  sdcCad->setSrcSdcCpx(srcSdcCpx.get());
  sdcCad->setR1SdcCpx(r1SdcCpx.get());
  sdcCad->setR2SdcCpx(r2SdcCpx.get());

  r1Details = ui.widget_r1Cpx;
  r2Details = ui.widget_r2Cpx;

  treeModel_srcCpx = new QStandardItemModel(this);
  treeModel_r1Cpx = new QStandardItemModel(this);
  treeModel_r2Cpx = new QStandardItemModel(this);
  // Each view gets a delegate of its own, owned by that view.
  for (auto [model, view] : {std::pair{treeModel_r1Cpx, ui.treeView_r1AliasStates},
                             std::pair{treeModel_r2Cpx, ui.treeView_r2AliasStates},
                             std::pair{treeModel_srcCpx, ui.treeView_srcAliasStates}}) {
    ComplexSidePanel::setTreeHeaders(model);
    view->setModel(model);
    view->setItemDelegateForColumn(ComplexSidePanel::kStateColumn, new TesCpxStateDelegate(view));
    ComplexSidePanel::fitColumnsToPanel(view);
  }
  // Connected once, because buildTree clears and refills these same models instead of replacing
  // them.
  connect(treeModel_r1Cpx, &QStandardItemModel::itemChanged, this, &CadEdit::slot_treeModel_r1Cpx_itemChanged);
  connect(treeModel_r2Cpx, &QStandardItemModel::itemChanged, this, &CadEdit::slot_treeModel_r2Cpx_itemChanged);
  connect(treeModel_srcCpx, &QStandardItemModel::itemChanged, this, &CadEdit::slot_treeModel_srcCpx_itemChanged);

  // Entry 0 is the empty choice. In the bond box, the bond at position i of the splittable list is
  // therefore entry i + 1.
  for (QComboBox* combo : {ui.comboBox_srcCpxState, ui.comboBox_r1CpxAliasState, ui.comboBox_r2CpxAliasState,
                           ui.comboBox_bstbst})
    combo->addItem(QString());

  // The result frames stay disabled until a species is loaded into them or a split fills them.
  ui.frame_resultCpa1->setEnabled(false);
  ui.frame_resultCpa2->setEnabled(false);
  ui.pushButton_selectBstBst->setEnabled(false);
  ui.pushButton_warningContentChange->hide();
  ui.label_30->setText(QStringLiteral("/s"));
  for (QLineEdit* edit : {ui.lineEdit_srcCpxAliasOrvixId, ui.lineEdit_srcCpxAliasName, ui.lineEdit_srcCpxOrvixId,
                          ui.lineEdit_srcCpxShortName, ui.lineEdit_cadOrvixId, ui.lineEdit_r1CpxAliasOrvixId,
                          ui.lineEdit_r1CpxOrvixId, ui.lineEdit_r1CpxShortName, ui.lineEdit_r2CpxAliasOrvixId,
                          ui.lineEdit_r2CpxOrvixId, ui.lineEdit_r2CpxShortName})
    tes::setLineEditReadOnly(edit, true);
  ui.comboBox_srcCpxState->setEnabled(false);
  ui.comboBox_r1CpxAliasState->setEnabled(false);
  ui.comboBox_r2CpxAliasState->setEnabled(false);
  ui.pushButton_cai->setText(QStringLiteral("Association"));
  ui.pushButton_cai->setEnabled(false);
  ui.pushButton_cai->hide();
  tes::takeTypedNumbers(ui.lineEdit_dissocRate, 0);
  // The source pane holds the split controls and the source's fields.
  ui.splitter_4->setSizes({480, 270, 400, 400});
}

CadEdit::~CadEdit() {
  // Scene items and bonds point into the complexes: they go first.
  for (CadDiscards* discards : {&srcDiscards, &r1Discards, &r2Discards}) discards->clear();
  for (TesSceneCpx* scene : {srcScene, r1Scene, r2Scene}) {
    scene->clear();
    // QGraphicsScene::clear deletes graphics items, not QObject children, so the bonds parented to
    // the scene are deleted separately.
    qDeleteAll(scene->findChildren<SdcBstBst*>(QString(), Qt::FindDirectChildrenOnly));
  }
  for (QStandardItemModel* model : {treeModel_srcCpx, treeModel_r1Cpx, treeModel_r2Cpx}) model->clear();
}

// Gathers the pointers of one side so that the same code can serve all three. The Panel owns
// nothing and is built anew at each use. The source has no frame, no page stack and no details
// panel: those are null, so shared code tests p.frame before using it. A number other than 0 or 1
// gives the second result.
CadEdit::Panel CadEdit::panel(int which) {
  Panel p;
  if (which == 0) {
    p = {{srcSdcCpx.get(), treeModel_srcCpx, &srcTreeItemSdc, ui.treeView_srcAliasStates,
          ui.lineEdit_srcCpxAliasOrvixId, ui.lineEdit_srcCpxAliasName, ui.pushButton_srcCpxSaveAlias,
          ui.pushButton_srcCpaSelect},
         srcScene, ui.lineEdit_srcCpxOrvixId, ui.lineEdit_srcCpxShortName, nullptr, nullptr, nullptr, &srcDiscards};
  } else if (which == 1) {
    p = {{r1SdcCpx.get(), treeModel_r1Cpx, &r1TreeItemSdc, ui.treeView_r1AliasStates,
          ui.lineEdit_r1CpxAliasOrvixId, ui.lineEdit_r1CpxAliasName, ui.pushButton_r1SaveAlias,
          ui.pushButton_r1CpaSelect},
         r1Scene, ui.lineEdit_r1CpxOrvixId, ui.lineEdit_r1CpxShortName, ui.frame_resultCpa1, ui.stackedWidget_r1,
         r1Details, &r1Discards};
  } else {
    p = {{r2SdcCpx.get(), treeModel_r2Cpx, &r2TreeItemSdc, ui.treeView_r2AliasStates,
          ui.lineEdit_r2CpxAliasOrvixId, ui.lineEdit_r2CpxAliasName, ui.pushButton_r2SaveAlias,
          ui.pushButton_r2CpaSelect},
         r2Scene, ui.lineEdit_r2CpxOrvixId, ui.lineEdit_r2CpxShortName, ui.frame_resultCpa2, ui.stackedWidget_r2,
         r2Details, &r2Discards};
  }
  return p;
}

QStandardItemModel* CadEdit::getTreeModel(int which) const {
  if (which == 0) return treeModel_srcCpx;
  return which == 1 ? treeModel_r1Cpx : treeModel_r2Cpx;
}

// ---------------------------------------------------------------- page protocol

bool CadEdit::containsCpx(const QString& cpxOrvixId) {
  for (SdcCpx* cpx : {srcSdcCpx.get(), r1SdcCpx.get(), r2SdcCpx.get()}) {
    const QString own = cpx->getProperty(SdcKey::orvixId);
    // A side without an id must not match, even when the question itself is an empty id.
    if (!own.isEmpty() && own == cpxOrvixId) return true;
  }
  return false;
}

bool CadEdit::containsCpa(const QString& cpaOrvixId) {
  for (SdcCpx* cpx : {srcSdcCpx.get(), r1SdcCpx.get(), r2SdcCpx.get()}) {
    const QString own = cpx->getProperty(SdcKey::cpxAliasOrvixId);
    if (!own.isEmpty() && own == cpaOrvixId) return true;
  }
  return false;
}

void CadEdit::clearPanel(const Panel& p) {
  // Labels and highlight are taken off while the complex still has its parts.
  p.cpx->clearMolIndexLabels();
  p.cpx->setHighlight(false, true);
  p.cpx->clear();
  p.model->clear();
  ComplexSidePanel::setTreeHeaders(p.model);
  p.side().fitTree();
  // The keys of this map are tree items that clearing the model has just deleted, so it must be
  // emptied with the model.
  p.items->clear();
  p.discards->clear();
  p.scene->clear();
  // The bonds of the last complex belong to the scene.
  qDeleteAll(p.scene->findChildren<SdcBstBst*>(QString(), Qt::FindDirectChildrenOnly));
  p.scene->setReadOnly(true);
  // Clearing from code raises no textEdited, so the alias name slots do not run.
  for (QLineEdit* edit : {p.aliasName, p.aliasId, p.cpxId, p.cpxName}) edit->clear();
  if (p.frame) p.frame->setEnabled(false);
}

void CadEdit::clearDissociationFields() {
  sdcCad->clearProperties();
  // Emptied before the annotation, whose slot calls markChanged(true): with no id in this field
  // that call leaves the page unmarked.
  ui.lineEdit_cadOrvixId->clear();
  nameField_->show(QString());
  ui.lineEdit_fullName->clear();
  ui.lineEdit_dissocRate->clear();
  annotationField_->show(QString());
  ui.checkBox_intraCpx->setChecked(false);
  ui.radioButton_noOrientation->setChecked(true);
  // With no bond chosen, saveData refuses until another split or load sets one.
  splitSbbc = nullptr;
  storedSite_ = nullptr;
  sdcCad->setSdcBstBstCpx(nullptr);
}

void CadEdit::clear() {
  // Takes the numbering off all three drawings while their molecules are still there.
  on_checkBox_molMap_clicked(false);
  clearPanel(panel(1));
  clearPanel(panel(2));
  clearPanel(panel(0));
  splitSbbc = nullptr;
  storedSite_ = nullptr;
  sdcCad->setSdcBstBstCpx(nullptr);
  tes::clearComboBoxKeepFirst(ui.comboBox_bstbst);
  updateSplitControls();
  clearDissociationFields();
  markChanged(false);
}

bool CadEdit::showsNothing() { return srcSdcCpx->isEmpty() && r1SdcCpx->isEmpty() && r2SdcCpx->isEmpty(); }

void CadEdit::markChanged(bool changed) {
  // The mark needs an id in the field. A dissociation not yet stored is therefore not marked, and
  // markChanged(true) even removes an existing mark while the field is empty.
  const bool shown = changed && !ui.lineEdit_cadOrvixId->text().isEmpty();
  ui.pushButton_save->setText(shown ? QStringLiteral("Save*") : QStringLiteral("Save"));
  ui.pushButton_save->setToolTip(shown ? QStringLiteral("There is unsaved content in this window") : QString());
  setContentChanged(shown);
}

// ---------------------------------------------------------------- loading

void CadEdit::loadCpx(SdcCpx* sdcCpx, const QString& cpxOrvixId, const QString& graphicsInfo, TesSceneCpx* scene) {
  // A load does not replace what is there: callers must empty the complex first, as copySourceInto
  // does with clearPanel.
  if (!sdcCpx->isEmpty()) {
    tes::diag::line(QStringLiteral("Error found at void CadEdit::loadCpx(SdcCpx * sdcCpx, const QString & cpxOrvixId, "
                                   "const QString & graphicsInfo, TesSceneCpx * scene)"));
    tes::diag::line(QStringLiteral("sdcCpx is not empty"));
    return;
  }
  if (!Tes::dbModel || cpxOrvixId.isEmpty()) return;
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(graphicsInfo);
  const QDomElement cpxElt = doc.documentElement().firstChildElement(QStringLiteral("cpx"));
  // A stored box 200 wide and 100 high gives the offset (-100, -50), which puts its middle at (0,
  // 0). A missing cpx element yields an empty element here, not a failure.
  const QRectF rect = tgs::getBoundingRectFromElt(cpxElt.firstChildElement(QStringLiteral("boundingRect")));
  // Centred on the scene origin. The page shows no annotation of a stored
  // complex or its parts.
  sdcCpx->loadFromDb(cpxOrvixId, cpxElt, scene, QPointF(-rect.width() / 2, -rect.height() / 2), true, Tes::dbModel,
                     EntityTexts::AnnotationWhenAsked);
  sdcCpx->updateBstBstCpx(scene, Tes::dbModel);
}

void CadEdit::loadSpecies(const Panel& p, const QString& cpxOrvixId, bool withGraphics) {
  if (p.frame) p.frame->setEnabled(true);
  const QHash<int, QString> row = Tes::dbModel ? tes::entity_texts::cpxRecord(*Tes::dbModel, cpxOrvixId,
                                                                             EntityTexts::NoAnnotation)
                                               : QHash<int, QString>();
  // Without graphics the molecules already in the complex stay. startResultFromSpecies relies on
  // this: a cut fragment keeps its drawing and takes only the data of the species it was
  // recognised as.
  if (withGraphics && Tes::dbModel)
    loadCpx(p.cpx, cpxOrvixId, Tes::dbModel->getGraphicsInfo(QStringLiteral("cpx"), cpxOrvixId), p.scene);
  // A species that was not found gives an empty row, so the properties and fields below become
  // empty instead of keeping older values.
  p.cpx->setProperty(SdcKey::states, row.value(TesDbField::states));
  p.cpx->setProperty(SdcKey::orvixId, cpxOrvixId);
  tes::setTextAtStart(p.cpxId, cpxOrvixId);
  p.cpx->setProperty(SdcKey::shortName, row.value(TesDbField::shortName));
  tes::setTextAtStart(p.cpxName, row.value(TesDbField::shortName));
}

void CadEdit::loadSourceSpecies(const QString& cpxOrvixId) {
  const Panel src = panel(0);
  loadSpecies(src, cpxOrvixId, true);
  // The bonds of the former source are gone, so their entries must go before the new ones are
  // added.
  tes::clearComboBoxKeepFirst(ui.comboBox_bstbst);
  // The entries follow the order of this list, because choosing, splitting and findSplitPair turn
  // an entry back into a bond by its position alone.
  for (SdcBstBstCpx* bond : srcSdcCpx->getListSplittableSdcBstBstCpx()) {
    const QList<SdcBst*> sites = bond->getListSdcBst();
    ui.comboBox_bstbst->addItem(sites.value(0)->getProperty(SdcKey::shortName) + QStringLiteral(" -- ") +
                                sites.value(1)->getProperty(SdcKey::shortName));
  }
  ui.comboBox_bstbst->setCurrentIndex(0);
  updateSplitControls();
}

void CadEdit::loadFromAlias(const Panel& p, const QString& cpaOrvixId) {
  // Without a database the row is empty, and the side ends up with no molecules and an empty
  // species id.
  const QHash<int, QString> row = Tes::dbModel ? aliasRecord(cpaOrvixId) : QHash<int, QString>();
  if (isSource(p))
    loadSourceSpecies(row.value(TesDbField::cpxOrvixId));
  else
    loadSpecies(p, row.value(TesDbField::cpxOrvixId), true);
  // State and pattern belong to the alias, not the species, so they follow the species load. The
  // pattern needs the loaded components and must be in place before buildTree reads their states.
  p.cpx->setProperty(SdcKey::cpxState, row.value(TesDbField::cpxState));
  p.cpx->loadAliasMcpStateCode(row.value(TesDbField::mcpStateCode));
  buildTree(p, true);
  p.side().fitTree();
  p.cpx->reloadAliasInfo(true);
  p.side().showAlias(cpaOrvixId);
  p.side().updateSelectButton();
}

void CadEdit::loadCad(const QString& cadOrvixId) {
  // When the page cannot start over, nothing is loaded and the present content stays.
  if (!startOver()) return;
  if (!TesDrawingProblems::mayShowOnPage(tesSdcType::cad, cadOrvixId, Tes::dbModel, this)) {
    markChanged(false);
    // The reason is kept with the page, and saveData refuses to save while there is one.
    noteNotShown(TesDrawingProblems::notShownOnPage(tesSdcType::cad, cadOrvixId, Tes::dbModel));
    return;
  }
  const QHash<int, QString> row = Tes::dbModel ? Tes::dbModel->cadHashInfo(cadOrvixId) : QHash<int, QString>();
  const std::pair<int, int> fields[] = {
      {TesDbField::orvixId, SdcKey::orvixId},
      {TesDbField::shortName, SdcKey::shortName},
      {TesDbField::fullName, SdcKey::fullName},
      {TesDbField::dissocRate, SdcKey::dissocRate},
      {TesDbField::dissocType, SdcKey::dissocType},
      {TesDbField::annotation, SdcKey::annotation},
      {TesDbField::orientation, SdcKey::orientation},
      {TesDbField::cpxAliasSrcOrvixId, SdcKey::cpxAliasSrcOrvixId},
      {TesDbField::bst1OrvixId, SdcKey::bst1OrvixId},
      {TesDbField::bst1MolPosIndex, SdcKey::bst1MolPosIndex},
      {TesDbField::cpxAliasR1OrvixId, SdcKey::cpxAliasR1OrvixId},
      {TesDbField::cpx1MolMapCode, SdcKey::cpx1MolMapCode},
      {TesDbField::cpxAliasR2OrvixId, SdcKey::cpxAliasR2OrvixId},
      {TesDbField::cpx2MolMapCode, SdcKey::cpx2MolMapCode}};
  // Set as read rather than as edited: saveData later asks isAsRead to tell untouched values from
  // changed ones, and valueToStore gives the original text back for the untouched.
  for (const auto& [field, key] : fields) sdcCad->setReadProperty(key, row.value(field));

  tes::setTextAtStart(ui.lineEdit_cadOrvixId, sdcCad->getProperty(SdcKey::orvixId));
  nameField_->show(sdcCad->getProperty(SdcKey::shortName));
  tes::setTextAtStart(ui.lineEdit_fullName, sdcCad->getProperty(SdcKey::fullName));
  tes::setTextAtStart(ui.lineEdit_dissocRate, sdcCad->getProperty(SdcKey::dissocRate));
  // setChecked raises no clicked signal, so neither this box nor the orientation buttons below
  // write into sdcCad while loading.
  ui.checkBox_intraCpx->setChecked(sdcCad->getProperty(SdcKey::dissocType) == kIntraComplex);
  annotationField_->show(sdcCad->getProperty(SdcKey::annotation));
  // A text other than "trans" or "cis" is shown as no orientation, but the property keeps the text
  // that was read.
  const QString orientation = sdcCad->getProperty(SdcKey::orientation);
  if (orientation == QLatin1String("trans"))
    ui.radioButton_transOrientation->setChecked(true);
  else if (orientation == QLatin1String("cis"))
    ui.radioButton_cisOrientation->setChecked(true);
  else
    ui.radioButton_noOrientation->setChecked(true);

  // All three sides are loaded before findSplitPair, which returns at once while one of them is
  // empty.
  loadFromAlias(panel(0), sdcCad->getProperty(SdcKey::cpxAliasSrcOrvixId));
  loadFromAlias(panel(1), sdcCad->getProperty(SdcKey::cpxAliasR1OrvixId));
  loadFromAlias(panel(2), sdcCad->getProperty(SdcKey::cpxAliasR2OrvixId));
  findSplitPair();
  // Filling the annotation runs its slot, which marks the page changed, so the mark is taken off
  // after the last field is filled.
  markChanged(false);
  // saveData sets tellsStoredValues_ to false around its own reload, so the notice is not repeated
  // after a save.
  const QString storedValues = tellsStoredValues_ ? storedValueNotice(*sdcCad).onOpening() : QString();
  if (!storedValues.isEmpty()) ask(tes::Prompter::Icon::Information, storedValues);
}

void CadEdit::findSplitPair() {
  if (srcSdcCpx->isEmpty() || r1SdcCpx->isEmpty() || r2SdcCpx->isEmpty()) return;
  const QString siteId = sdcCad->getProperty(SdcKey::bst1OrvixId);
  // As stored: "1.0" is 1, none is 0, molecules stored at 0 and 2 are the
  // source's first and second; the save writes the position as read while
  // the bond is this one (it puts the site's index in place).
  const QString stored = sdcCad->getProperty(SdcKey::bst1MolPosIndex);
  const int position = tes::db::indexAtPosition(srcSdcCpx->moleculePositionsToStore(), stored);
  splitSbbc = nullptr;
  storedSite_ = nullptr;
  const QList<SdcBstBstCpx*> splittable = srcSdcCpx->getListSplittableSdcBstBstCpx();
  // The outer loop ends as soon as a bond is found. The first bond that matches wins, whichever of
  // its two sites carries the stored id.
  for (int i = 0; i < splittable.size() && !splitSbbc; ++i) {
    for (SdcBst* site : splittable.at(i)->getListSdcBst()) {
      SdcMol* mol = site ? site->getSdcMol() : nullptr;
      // The site id alone is not enough, since a complex can hold the same molecule twice. With
      // copies at index 0 and 1 that share a site id, a stored position of 1 matches only the site
      // in the second copy.
      if (site && site->getProperty(SdcKey::orvixId) == siteId && mol && mol->getIndexInParent() == position) {
        splitSbbc = splittable.at(i);
        storedSite_ = site;
        sdcCad->setSdcBstBstCpx(splitSbbc);
        // Keeps the text as read apart from the number used for comparing. With "1.0" stored and
        // the molecule at index 1, the value becomes "1"; saveData sets "1" again, it still counts
        // as read, and "1.0" is what gets written.
        sdcCad->setReadProperty(SdcKey::bst1MolPosIndex, sdcCad->valueToStore(SdcKey::bst1MolPosIndex),
                                QString::number(position));
        // One more than the list position, because entry 0 is the empty choice.
        ui.comboBox_bstbst->setCurrentIndex(i + 1);
        break;
      }
    }
  }
  // Without a match splitSbbc stays null. The results are shown all the same, and the bond can be
  // chosen anew after a reset.
  updateSplitControls();
  if (splitSbbc) splitSbbc->setHighlight(true, true);
}

void CadEdit::newFromCpx(const QString& cpxOrvixId) {
  if (!startOver()) return;
  const Panel src = panel(0);
  loadSourceSpecies(cpxOrvixId);
  // A species opened on its own starts without a complex state and with each component state at
  // mode 2, the one buildTree shows as "Don't care".
  srcSdcCpx->setProperty(SdcKey::cpxState, QString());
  srcSdcCpx->setAllMcpStateMode(2);
  buildTree(src, true);
  src.side().fitTree();
  // The alias is looked up after the states are set, since it depends on their pattern.
  srcSdcCpx->reloadAliasInfo(true);
  src.side().showAlias(srcSdcCpx->getProperty(SdcKey::cpxAliasOrvixId));
  src.side().updateSelectButton();
}

void CadEdit::newFromCpa(const QString& cpaOrvixId) {
  if (!startOver()) return;
  // Only the source is filled; the results stay empty until the user splits it.
  loadFromAlias(panel(0), cpaOrvixId);
}

// ---------------------------------------------------------------- trees and alias fields

void CadEdit::buildTree(const Panel& p, bool statesFromProperty) {
  p.model->clear();
  ComplexSidePanel::setTreeHeaders(p.model);
  p.items->clear();
  auto* root = fixedItem(QString());
  p.model->appendRow(root);
  p.items->insert(root, p.cpx);
  p.side().setTitle(p.cpx->getProperty(SdcKey::cpxAliasName));
  const QList<SdcMol*> molecules = p.cpx->getListSdcMol();
  for (int m = 0; m < molecules.size(); ++m) {
    SdcMol* mol = molecules.at(m);
    auto* molItem = fixedItem(QStringLiteral("Molecule %1: %2").arg(m + 1).arg(mol->getProperty(SdcKey::shortName)));
    root->appendRow(molItem);
    p.items->insert(molItem, mol);
    const QList<SdcMcp*> components = mol->getListSdcMcp();
    for (int c = 0; c < components.size(); ++c) {
      SdcMcp* mcp = components.at(c);
      auto* mcpItem =
          fixedItem(QStringLiteral("Molecule Component %1: %2").arg(c + 1).arg(mcp->getProperty(SdcKey::shortName)));
      molItem->appendRow(mcpItem);
      p.items->insert(mcpItem, mcp);
      // Run before either source of the text is read, so that the states property reflects the
      // component as it is now.
      mcp->updateStatesProperty();
      // Loaded aliases and species take the states property; the trees of freshly split results
      // take the component's own text.
      const QString text = statesFromProperty ? mcp->getProperty(SdcKey::states) : mcp->getStatesText();
      TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
      // The ending of a part gives its mode: "p;u(-);y(0)" makes three rows, p as Active, u as
      // Inactive and y as "Don't care". Empty parts, such as one after a closing semicolon, make
      // no row.
      for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        int mode = 0;
        QString name = part;
        QString modeText = QStringLiteral("Active");
        if (part.endsWith(QLatin1String("(-)"))) {
          // Cuts the three characters of the ending, leaving the bare name by which the tag is
          // found.
          mode = 1;
          name = part.chopped(3);
          modeText = QStringLiteral("Inactive");
        } else if (part.endsWith(QLatin1String("(0)"))) {
          mode = 2;
          name = part.chopped(3);
          modeText = QStringLiteral("Don't care");
        }
        // The mode cell is a plain QStandardItem, which is editable by default, so a choice made
        // there raises itemChanged and reaches stateCellChanged.
        mcpItem->appendRow({fixedItem(name), new QStandardItem(modeText)});
        // The drawn tag takes the same mode, so tree and drawing agree. A component without an
        // ellipse, or an ellipse without a tag of that name, gets the row alone.
        if (TesRectItemMcpSticky* sticky = ellipse ? ellipse->getTesRectItemMcpSticky(name) : nullptr)
          sticky->setStateMode(mode);
      }
    }
  }
  p.tree->expandAll();
}

void CadEdit::stateCellChanged(const Panel& p, QStandardItem* item) {
  // A change that was not applied as a state ends here, before the alias is looked up and the page
  // marked.
  if (!p.side().applyStateCell(item)) return;
  if (isSource(p)) {
    if (!p.cpx->isEmpty()) {
      // Another pattern can belong to another stored alias or to none, so alias id and name are
      // looked up again. saveData depends on this: it stores a new alias for a side whose alias id
      // is empty.
      p.cpx->loadAliasInfoFromDb(true);
      p.side().showAlias(p.cpx->getProperty(SdcKey::cpxAliasOrvixId));
    }
  } else {
    p.cpx->loadAliasInfoFromDb(true);
    p.side().showComplexAlias();
  }
  markChanged(true);
}

void CadEdit::treeClicked(const Panel& p, const QModelIndex& index) {
  if (!index.isValid() || p.cpx->isEmpty()) return;
  p.cpx->setHighlight(false, true);
  // A click in either column is led to the first cell of its row, since only first cells are
  // entered in p.items.
  QStandardItem* item = p.model->itemFromIndex(index.sibling(index.row(), 0));
  Sdc* sdc = item ? p.items->value(item) : nullptr;
  // A state row has no entity of its own and stands for its component.
  if (!sdc && item && item->parent()) sdc = p.items->value(item->parent());
  // The row of the complex only takes the old highlight off.
  if (!sdc || sdc->isSdcCpx()) return;
  if (sdc->isSdcMol())
    sdc->setHighlight(true, true);
  else if (sdc->isSdcMcp())
    sdc->setHighlight(true, false);
}

void CadEdit::chooseAlias(const Panel& p) {
  const QString cpxId = p.cpx->getProperty(SdcKey::orvixId);
  if (cpxId.isEmpty() || !Tes::dbModel) return;
  const QStringList aliasIds = Tes::dbModel->cpxGetCpaOrvixIds(cpxId);
  if (aliasIds.isEmpty()) {
    // With no stored alias there is nothing to choose, so the button is switched off instead of
    // opening an empty dialog.
    p.selectAlias->setEnabled(false);
    return;
  }
  CpaSelectDialog dialog(cpxId, aliasIds, p.cpx->getProperty(SdcKey::cpxAliasOrvixId), nullptr);
  const int result = tes::Prompter::current().runDialog(dialog);
  // The dialog answers 10 plus the chosen row.
  if (result < 10 || result - 10 >= aliasIds.size()) return;
  // An answer of 12 picks the alias at position 2. A rejected QDialog answers 0, which falls below
  // 10 and changes nothing.
  const QString chosen = aliasIds.at(result - 10);
  // Only the pattern is taken over here. Refreshing the cells then raises itemChanged for those
  // that differ, and stateCellChanged looks up the alias id and name that belong to it.
  p.cpx->loadAliasMcpStateCode(aliasRecord(chosen).value(TesDbField::mcpStateCode));
  p.side().refreshStateCells();
  if (isSource(p)) markChanged(true);
}

void CadEdit::aliasNameTyped(const Panel& p, const QString& text) {
  if (p.cpx->isEmpty()) return;
  // Blanks around a name are dropped, but a text of blanks alone is kept as typed: " ab " becomes
  // "ab", while two blanks stay two blanks and do not count as an empty name.
  const QString name = text.trimmed().isEmpty() ? text : text.trimmed();
  p.cpx->setProperty(SdcKey::cpxAliasName, name);
  p.side().setTitle(name);
}

// ---------------------------------------------------------------- the split

bool CadEdit::isSplit() {
  // One known result is enough. A fragment of unknown species has molecules but no id and does not
  // count, so two unknown fragments leave the button at "Split".
  for (SdcCpx* result : {r1SdcCpx.get(), r2SdcCpx.get()})
    if (!result->isEmpty() && !result->getProperty(SdcKey::orvixId).isEmpty()) return true;
  return false;
}

void CadEdit::updateSplitControls() {
  // With only the empty entry there is no bond to choose, and the controls are left as they are.
  if (ui.comboBox_bstbst->count() < 2) return;
  if (!isSplit()) {
    ui.pushButton_selectBstBst->setText(QStringLiteral("Split"));
    ui.comboBox_bstbst->setEnabled(true);
    // The empty entry cannot be split, so the button waits for a real choice.
    ui.pushButton_selectBstBst->setEnabled(ui.comboBox_bstbst->currentIndex() != 0);
  } else {
    ui.comboBox_bstbst->setEnabled(false);
    ui.pushButton_selectBstBst->setEnabled(true);
    ui.pushButton_selectBstBst->setText(QStringLiteral("Reset"));
  }
}

void CadEdit::on_comboBox_bstbst_activated(int index) {
  // The highlight of the bond chosen before goes first, also when the new choice is the empty
  // entry.
  if (!srcSdcCpx->isEmpty()) srcSdcCpx->setHighlight(false, true);
  const QList<SdcBstBstCpx*> splittable = srcSdcCpx->getListSplittableSdcBstBstCpx();
  if (index < 1 || index > splittable.size()) {
    ui.pushButton_selectBstBst->setEnabled(false);
    return;
  }
  splittable.at(index - 1)->setHighlight(true, true);
  updateSplitControls();
}

void CadEdit::on_pushButton_selectBstBst_clicked() {
  // One button serves both ways. The same test that names it in updateSplitControls decides here,
  // so caption and action agree.
  if (!isSplit()) {
    const int index = ui.comboBox_bstbst->currentIndex() - 1;
    const QList<SdcBstBstCpx*> splittable = srcSdcCpx->getListSplittableSdcBstBstCpx();
    if (index >= 0 && index < splittable.size()) {
      // Remembered before the split, because the save takes the binding site from this bond of the
      // source, not from the cut copies.
      splitSbbc = splittable.at(index);
      sdcCad->setSdcBstBstCpx(splitSbbc);
      splitSource(index);
    }
  } else {
    // A reset also drops the id, so what is split next is a new dissociation and not a change to
    // the one that was loaded.
    clearDissociationFields();
    on_checkBox_molMap_clicked(false);
    clearPanel(panel(1));
    clearPanel(panel(2));
    // Back to the empty entry, so that updateSplitControls disables the button until another bond
    // is chosen.
    ui.comboBox_bstbst->setCurrentIndex(0);
    if (!srcSdcCpx->isEmpty()) srcSdcCpx->setHighlight(false, true);
  }
  updateSplitControls();
}

void CadEdit::copySourceInto(const Panel& p) {
  const QString cpxId = srcSdcCpx->getProperty(SdcKey::orvixId);
  if (cpxId.isEmpty()) return;
  // The result starts with the source's present layout and states.
  const QString graphicsInfo = srcSdcCpx->getGraphicsInfo();
  // loadCpx refuses a filled complex, so the side is emptied first. That also disables its frame,
  // which is enabled again right after.
  clearPanel(p);
  if (p.frame) p.frame->setEnabled(true);
  loadCpx(p.cpx, cpxId, graphicsInfo, p.scene);
  // Properties and pattern are copied after the load, since the pattern can only be applied to
  // molecules that are there.
  srcSdcCpx->copyPropertiesTo(p.cpx);
  p.cpx->loadAliasMcpStateCode(srcSdcCpx->getAliasMcpStateCode());
}

void CadEdit::splitSource(int index) {
  // The mapping numbers describe the former results and would be wrong for the new ones.
  on_checkBox_molMap_clicked(false);
  const Panel r1 = panel(1);
  const Panel r2 = panel(2);
  clearPanel(r1);
  clearPanel(r2);
  ui.frame_resultCpa1->setEnabled(true);
  ui.frame_resultCpa2->setEnabled(true);
  // Both results start as whole copies of the source, so the source keeps its drawing and another
  // bond can be tried after a reset.
  copySourceInto(r1);
  copySourceInto(r2);
  // Result 1 keeps the side of the bond's first site, result 2 the other.
  cutFragment(r1SdcCpx.get(), index, 1, r1Scene);
  // The bond is found by its position in the splittable list, which works because each copy is
  // loaded from the source's own species and layout. The site index names the side that is cut
  // off: 0 here, since result 2 keeps the second site.
  cutFragment(r2SdcCpx.get(), index, 0, r2Scene);
  for (const auto& [p, identifyResult] : {std::pair{r1, &CadEdit::identifyR1Cpx}, std::pair{r2, &CadEdit::identifyR2Cpx}}) {
    if (!(this->*identifyResult)()) {
      // An unknown species shows its fragment until the user defines it.
      buildTree(p, false);
      p.tree->expandAll();
      p.side().fitTree();
      // The alias fields are skipped: without a species id there is no alias to look up.
      continue;
    }
    // identify built the tree while each state stood at "Don't care" and put the real pattern back
    // afterwards, so the tree is built again from the components' present text.
    buildTree(p, false);
    p.tree->expandAll();
    p.side().fitTree();
    // Looked up again, because the lookup inside identify was made for the pattern with each state
    // at "Don't care".
    p.cpx->reloadAliasInfo(true);
    p.side().showComplexAlias();
  }
}

void CadEdit::cutFragment(SdcCpx* result, int index, int siteIndex, QGraphicsScene* scene) {
  // Each side has its own list of discards, chosen by comparing the complex pointers, so that
  // clearing one side leaves the discards of the others alone.
  CadDiscards& discards = result == r1SdcCpx.get() ? r1Discards : result == r2SdcCpx.get() ? r2Discards : srcDiscards;
  cad_split::cutFragment(result, index, siteIndex, dynamic_cast<TesScene*>(scene), discards);
}

void CadEdit::startResultFromSpecies(const Panel& p, const QString& cpxOrvixId) {
  // False keeps the cut fragment in the scene; only the species' id, name and states are taken
  // over.
  loadSpecies(p, cpxOrvixId, false);
  p.cpx->setProperty(SdcKey::cpxState, QString());
  p.cpx->setAllMcpStateMode(2);
  buildTree(p, true);
  p.side().fitTree();
  p.cpx->reloadAliasInfo(true);
  p.side().showAlias(p.cpx->getProperty(SdcKey::cpxAliasOrvixId));
  p.side().updateSelectButton();
}

// Looks the fragment up among the stored species by its fingerprint. A known one becomes a result
// with alias fields and gets its states back; an unknown one shows the page where it can be
// defined, and the answer is false.
bool CadEdit::identify(const Panel& p, QWidget* aliasPage, QWidget* definePage) {
  // Saved first, because startResultFromSpecies sets each state to "Don't care". Line for line the
  // fragment keeps the states it had in the source once this is loaded back.
  const QString pattern = p.cpx->getAliasMcpStateCode();
  p.cpx->loadInfoByFingerPrint();
  const QString cpxId = p.cpx->getProperty(SdcKey::orvixId);
  p.stack->setCurrentWidget(aliasPage);
  // The id tells whether the lookup succeeded: it is empty for a species that is not stored.
  if (cpxId.isEmpty()) {
    p.stack->setCurrentWidget(definePage);
    return false;
  }
  startResultFromSpecies(p, cpxId);
  p.cpx->loadAliasMcpStateCode(pattern);
  return true;
}

bool CadEdit::identifyR1Cpx() { return identify(panel(1), ui.page_r1Alias, ui.page_r1DefineCpx); }
bool CadEdit::identifyR2Cpx() { return identify(panel(2), ui.page_r2Alias, ui.page_r2DefineCpx); }

void CadEdit::on_pushButton_r1DefineCpx_clicked() {
  r1Details->clear();
  // The panel edits the result complex itself, so what is typed there is what saveResultSpecies
  // stores.
  r1Details->setSdc(r1SdcCpx.get());
  ui.stackedWidget_r1->setCurrentWidget(ui.page_r1CpxDetails);
}

void CadEdit::on_pushButton_r2DefineCpx_clicked() {
  r2Details->clear();
  r2Details->setSdc(r2SdcCpx.get());
  // The save button of this page stores the species and identifies it again, which brings back the
  // alias page if the species is then known.
  ui.stackedWidget_r2->setCurrentWidget(ui.page_r2CpxDetails);
}

void CadEdit::saveResultSpecies(const Panel& p, const Panel& other, const QString& diagnostic,
                                bool (CadEdit::*identifyOwn)(), bool (CadEdit::*identifyOther)()) {
  // A failed save is only logged here; the lookup that follows decides what the panel shows, and
  // an id still missing leads back to the define page.
  if (!p.cpx->saveToDb()) tes::diag::line(diagnostic);
  (this->*identifyOwn)();
  const QString id = p.cpx->getProperty(SdcKey::orvixId);
  if (!id.isEmpty() && id == other.cpx->getProperty(SdcKey::orvixId) &&
      p.cpx->getAliasMcpStateCode() == other.cpx->getAliasMcpStateCode())
    (this->*identifyOther)();
  // A result that has just received its id can make isSplit true, which turns "Split" into
  // "Reset".
  updateSplitControls();
}

void CadEdit::on_pushButton_r1SaveCpxDetails_clicked() {
  saveResultSpecies(panel(1), panel(2),
                    QStringLiteral("Error found at void CadEdit::on_pushButton_r1SaveCpxDetails_clicked() "),
                    &CadEdit::identifyR1Cpx, &CadEdit::identifyR2Cpx);
  markChanged(true);
}

void CadEdit::on_pushButton_r2SaveCpxDetails_clicked() {
  saveResultSpecies(panel(2), panel(1),
                    QStringLiteral("Error found at void CadEdit::on_pushButton_r2SaveCpxDetails_clicked() "),
                    &CadEdit::identifyR2Cpx, &CadEdit::identifyR1Cpx);
}

void CadEdit::on_checkBox_molMap_clicked(bool checked) {
  // Old numbers go first in each case, so other methods call this with false simply to remove
  // them.
  for (SdcCpx* cpx : {r1SdcCpx.get(), r2SdcCpx.get(), srcSdcCpx.get()}) cpx->clearMolIndexLabels();
  // Stays unticked unless the mapping is really shown below, which needs all three complexes.
  ui.checkBox_molMap->setChecked(false);
  if (!checked || srcSdcCpx->isEmpty() || r1SdcCpx->isEmpty() || r2SdcCpx->isEmpty()) return;
  // The molecules are sorted before they are numbered and mapped, so that labels and mapping codes
  // refer to one order.
  srcSdcCpx->sortListMol(false);
  srcSdcCpx->showMolIndexLabels();
  // Computes the mapping codes that the next lines read from the two results, so it cannot move
  // below them.
  SdcCpx::generateMolMapping(srcSdcCpx.get(), splitSbbc, r1SdcCpx.get(), r2SdcCpx.get());
  const int n = srcSdcCpx->getListSdcMol().size();
  r1SdcCpx->showMappingCode(true, r1SdcCpx->getMappingCode(), n);
  r2SdcCpx->showMappingCode(true, r2SdcCpx->getMappingCode(), n);
  ui.checkBox_molMap->setChecked(true);
}

void CadEdit::setOrientationButtons(const QString& orientation) {
  // Unlike loadCad, a text that is none of the known ones leaves the buttons as they are.
  if (orientation.isEmpty() || orientation == QLatin1String("no"))
    ui.radioButton_noOrientation->setChecked(true);
  else if (orientation == QLatin1String("trans"))
    ui.radioButton_transOrientation->setChecked(true);
  else if (orientation == QLatin1String("cis"))
    ui.radioButton_cisOrientation->setChecked(true);
}

// Builds the reverse of an association: loads the source and tries its bonds one by one until a
// split gives the two wanted species, in either order. It answers false when no bond does, with
// the source still loaded.
bool CadEdit::newFromCai(const QString& srcCpaOrvixId, const QString& cpa1OrvixId, const QString& cpa2OrvixId,
                         const QString& orientation, bool intraCpx) {
  if (!startOver()) return false;
  loadFromAlias(panel(0), srcCpaOrvixId);
  if (!Tes::dbModel) return false;
  const QString cpx1 = Tes::dbModel->getCpxOrvixIdFromAlias(cpa1OrvixId);
  const QString cpx2 = Tes::dbModel->getCpxOrvixIdFromAlias(cpa2OrvixId);
  QString alias1 = cpa1OrvixId;
  QString alias2 = cpa2OrvixId;
  bool found = false;
  for (int i = 1; i < ui.comboBox_bstbst->count() && !found; ++i) {
    on_comboBox_bstbst_activated(i);
    // The split reads the box's current entry, and on_comboBox_bstbst_activated does not set it,
    // so it is set here before the button is pressed.
    ui.comboBox_bstbst->setCurrentIndex(i);
    on_pushButton_selectBstBst_clicked();
    const QString got1 = r1SdcCpx->getProperty(SdcKey::orvixId);
    const QString got2 = r2SdcCpx->getProperty(SdcKey::orvixId);
    // An unknown first fragment has an empty id and must not match a wanted species whose lookup
    // came back empty.
    if (!got1.isEmpty() && got1 == cpx1 && got2 == cpx2) {
      found = true;
    } else if (!got1.isEmpty() && got1 == cpx2 && got2 == cpx1) {
      found = true;
      // The species came out the other way round. The results keep their sides and the aliases
      // change places, so that each pattern lands on its own species: wanted X and Y, got Y and X,
      // and result 1 now takes the alias of Y.
      std::swap(alias1, alias2);
    } else {
      // When a result was recognised, the button now means Reset, so this second press clears the
      // results before the next bond is tried.
      on_pushButton_selectBstBst_clicked();
    }
  }
  if (!found) return false;

  const Panel r1 = panel(1);
  const Panel r2 = panel(2);
  // The split gave the results the source's states; the wanted aliases replace them with their own
  // patterns.
  r1SdcCpx->loadAliasMcpStateCode(aliasRecord(alias1).value(TesDbField::mcpStateCode));
  r1.side().refreshStateCells();
  r2SdcCpx->loadAliasMcpStateCode(aliasRecord(alias2).value(TesDbField::mcpStateCode));
  r2.side().refreshStateCells();
  // A pattern the cells already showed raised no change: look the aliases up.
  for (const Panel& p : {r1, r2}) {
    p.cpx->loadAliasInfoFromDb(true);
    p.side().showComplexAlias();
  }

  setOrientationButtons(orientation);
  // Written by hand, since checking a button from code raises no clicked signal; the intra complex
  // box below calls its slot for the same reason.
  sdcCad->setProperty(SdcKey::orientation, orientation);
  ui.checkBox_intraCpx->setChecked(intraCpx);
  on_checkBox_intraCpx_clicked(intraCpx);
  return true;
}

// ---------------------------------------------------------------- saving

bool CadEdit::saveData(bool silent) {
  // Every refusal is noted for the model's save, which names it with the page.
  const auto refuse = [this, silent](tes::Prompter::Icon icon, const QString& reason) {
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(icon, reason);
    return false;
  };
  // A complex alias the save of its side gave no id.
  const auto aliasNotStored = [](const QString& side) {
    return QStringLiteral("The complex alias of the %1 complex was not stored. Can't save.").arg(side);
  };
  // From here to the alias saves nothing is written, so a refusal up to that point leaves the
  // database as it was.
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (!Tes::dbModel) return false;
  if (const QString refusal = notShownRefusal(); !refusal.isEmpty()) return refuse(tes::Prompter::Icon::Warning, refusal);
  if (const QString refusal = storedValueNotice(*sdcCad).saveRefusal(); !refusal.isEmpty())
    return refuse(tes::Prompter::Icon::Warning, refusal);
  if (srcSdcCpx->isEmpty() || r1SdcCpx->isEmpty() || r2SdcCpx->isEmpty()) {
    return refuse(tes::Prompter::Icon::None, QStringLiteral("No dissociation is ready for saving."));
  }
  // A result that is a new complex species (neither a stored alias nor a
  // stored species) has no alias until its panel stores the species: said
  // before anything is written.
  for (const auto& [result, number] : {std::pair{r1SdcCpx.get(), 1}, std::pair{r2SdcCpx.get(), 2}})
    if (result->getProperty(SdcKey::cpxAliasOrvixId).isEmpty() && result->getProperty(SdcKey::orvixId).isEmpty())
      return refuse(tes::Prompter::Icon::Warning,
                    QStringLiteral("Result complex %1 is a new complex species: define it and save it on its panel "
                                   "first. Can't save.")
                        .arg(number));

  // Alias names.
  const Panel src = panel(0);
  const Panel r1 = panel(1);
  const Panel r2 = panel(2);
  // These read the property at each call, so after takeName or an alias save they give the new
  // name and id.
  const auto name = [](const Panel& p) { return p.cpx->getProperty(SdcKey::cpxAliasName); };
  const auto id = [](const Panel& p) { return p.cpx->getProperty(SdcKey::cpxAliasOrvixId); };
  // Two new aliases are compared before either is stored. If one side is stored already, the name
  // check at its save is enough.
  if (id(r1).isEmpty() && id(r2).isEmpty()) {
    if (r1SdcCpx->isSameAlias(r2SdcCpx.get())) {
      const auto takeName = [this](const Panel& to, const QString& newName) {
        to.cpx->setProperty(SdcKey::cpxAliasName, newName);
        tes::setTextAtStart(to.aliasName, newName);
        to.side().setTitle(newName);
      };
      // Equal results become one alias and need one name: a single name given is used for both,
      // and two empty names pass. Two different names are refused, as there is no telling which to
      // store.
      if (name(r1).isEmpty() && !name(r2).isEmpty()) {
        takeName(r1, name(r2));
      } else if (name(r2).isEmpty() && !name(r1).isEmpty()) {
        takeName(r2, name(r1));
      } else if (name(r1) != name(r2)) {
        return refuse(
            tes::Prompter::Icon::Warning,
            QStringLiteral("Result complex 1 and result complex 2 are same, but have different names, can not save."));
      }
    } else if (!name(r1).isEmpty() && name(r1) == name(r2)) {
      return refuse(
          tes::Prompter::Icon::Warning,
          QStringLiteral("Result complex 1 and result complex 2 are different, but have the same name, can not save."));
    }
  }
  // A source that is still to be stored may not take the name of a result, whether that result is
  // new or already stored.
  if (id(src).isEmpty()) {
    if (!name(r1).isEmpty() && name(r1) == name(src)) {
      return refuse(tes::Prompter::Icon::Warning,
                    QStringLiteral("Source complex and result complex 1 have the same name, can not save."));
    }
    if (!name(r2).isEmpty() && name(r2) == name(src)) {
      return refuse(tes::Prompter::Icon::Warning,
                    QStringLiteral("Source complex and result complex 2 have the same name, can not save."));
    }
  }

  if (const QString refusal =
          tes::rateRefusal(QStringLiteral("Dissociation Rate"), sdcCad->getProperty(SdcKey::dissocRate));
      !refusal.isEmpty())
    return refuse(tes::Prompter::Icon::Information, refusal);

  // Names the user gave that the model file cannot hold as names, before
  // anything is stored; a name stored so is kept as read until the user
  // types another.
  if (const QString reason = tes::typedShortNameRefusal(QStringLiteral("Dissociation name"), *sdcCad);
      !reason.isEmpty())
    return refuse(tes::Prompter::Icon::Information, reason);
  for (const auto& [side, what, typed] :
       {std::tuple{&src, QStringLiteral("The source complex name"), ui.lineEdit_srcCpxAliasName->text()},
        std::tuple{&r1, QStringLiteral("Result complex 1 name"), name(r1)},
        std::tuple{&r2, QStringLiteral("Result complex 2 name"), name(r2)}}) {
    // A side with an alias id is already stored and keeps its name, so only names about to be
    // stored are checked.
    if (!id(*side).isEmpty()) continue;
    if (const QString reason = tes::typedNameRefusal(what, typed); !reason.isEmpty())
      return refuse(tes::Prompter::Icon::Information, reason);
  }

  // Aliases are stored before the dissociation, which refers to them by id. A later refusal in
  // this method does not take them back.
  if (id(src).isEmpty()) {
    if (!saveSrcCpa(silent)) return false;
    // Checked again after the save: without this the dissociation could be written with an empty
    // source.
    if (id(src).isEmpty()) return refuse(tes::Prompter::Icon::Warning, aliasNotStored(QStringLiteral("source")));
  }
  sdcCad->setProperty(SdcKey::cpxAliasSrcOrvixId, id(src));
  if (id(r1).isEmpty()) {
    if (!saveR1Cpa(silent)) return false;
    if (id(r1).isEmpty()) return refuse(tes::Prompter::Icon::Warning, aliasNotStored(QStringLiteral("first result")));
  }
  sdcCad->setProperty(SdcKey::cpxAliasR1OrvixId, id(r1));
  // When both results are the same alias, saving the first also gives the second its id, and this
  // save is skipped.
  if (id(r2).isEmpty()) {
    if (!saveR2Cpa(silent)) return false;
    if (id(r2).isEmpty()) return refuse(tes::Prompter::Icon::Warning, aliasNotStored(QStringLiteral("second result")));
  }
  sdcCad->setProperty(SdcKey::cpxAliasR2OrvixId, id(r2));

  const QList<SdcBst*> bondSites = splitSbbc ? splitSbbc->getListSdcBst() : QList<SdcBst*>();
  // Either site of the bond names it. The one that was read is kept while its bond is still
  // chosen, so an untouched dissociation does not switch to the other site; a newly chosen bond
  // uses its first.
  SdcBst* site = storedSite_ && bondSites.contains(storedSite_) ? storedSite_ : bondSites.value(0);
  if (!site) {
    tes::diag::line(QStringLiteral("Error found at void CadEdit::save():  4"));
    return refuse(tes::Prompter::Icon::Warning,
                  QStringLiteral("No bond of the source complex is chosen to break. Can't save."));
  }
  const QString siteWithoutMolecule =
      QStringLiteral("The bond to break names a binding site without its id or its molecule. Can't save.");
  if (site->getProperty(SdcKey::orvixId).isEmpty()) return refuse(tes::Prompter::Icon::Warning, siteWithoutMolecule);
  sdcCad->setProperty(SdcKey::bst1OrvixId, site->getProperty(SdcKey::orvixId));
  SdcMol* siteMol = site->getSdcMol();
  if (!siteMol) return refuse(tes::Prompter::Icon::Warning, siteWithoutMolecule);
  // The index counts from 0. For the bond that was loaded it equals the number findSplitPair set,
  // so the position still counts as read.
  sdcCad->setProperty(SdcKey::bst1MolPosIndex, QString::number(siteMol->getIndexInParent()));

  // Fills the mapping codes of both results, which are read below unless the stored ones are kept.
  SdcCpx::generateMolMapping(srcSdcCpx.get(), splitSbbc, r1SdcCpx.get(), r2SdcCpx.get());
  // While the bond and the three aliases are the stored ones, the mapping
  // codes they give are written as stored (a missing one too).
  const bool asStored = sdcCad->isAsRead(SdcKey::cpxAliasSrcOrvixId) && sdcCad->isAsRead(SdcKey::cpxAliasR1OrvixId) &&
                        sdcCad->isAsRead(SdcKey::cpxAliasR2OrvixId) && sdcCad->isAsRead(SdcKey::bst1OrvixId) &&
                        sdcCad->isAsRead(SdcKey::bst1MolPosIndex);
  if (!asStored) {
    sdcCad->setProperty(SdcKey::cpx1MolMapCode, r1SdcCpx->getMappingCode());
    sdcCad->setProperty(SdcKey::cpx2MolMapCode, r2SdcCpx->getMappingCode());
  }
  // A new dissociation without an orientation is stored as "no"; one that was read with an empty
  // orientation keeps it empty.
  if (sdcCad->getProperty(SdcKey::orientation).isEmpty() && !sdcCad->isAsRead(SdcKey::orientation))
    sdcCad->setProperty(SdcKey::orientation, QStringLiteral("no"));

  // Looks for a stored dissociation with the same three aliases, type and orientation. Its id
  // decides below whether this save is new, a change or a clash.
  const QString savedId = Tes::dbModel->cadGetOrvixId(
      sdcCad->getProperty(SdcKey::cpxAliasSrcOrvixId), sdcCad->getProperty(SdcKey::cpxAliasR1OrvixId),
      sdcCad->getProperty(SdcKey::cpxAliasR2OrvixId), sdcCad->getProperty(SdcKey::dissocType),
      sdcCad->getProperty(SdcKey::orientation));
  const QString ownId = sdcCad->getProperty(SdcKey::orvixId);
  int mode = 0;
  QString dialogId;
  // Compares the page's id with the one found. Neither: a new id is made. Only a found one: mode
  // 1. Only an own one, so its content has changed: mode 2. Two different ones, say 7 on the page
  // and 9 found: mode 3, asking about 9. The same id twice needs no question.
  if (ownId.isEmpty() && savedId.isEmpty()) {
    sdcCad->setProperty(SdcKey::orvixId, TesShare::getNewSdcOrvixId(kCadType));
  } else if (ownId.isEmpty()) {
    mode = 1;
    dialogId = savedId;
  } else if (savedId.isEmpty()) {
    mode = 2;
    dialogId = ownId;
  } else if (ownId != savedId) {
    mode = 3;
    dialogId = savedId;
  }
  // The stored rule the user gave up in the dialog goes with the write.
  QString idToRemove;
  if (mode != 0) {
    CadSaveConfirmationDialog dialog(sdcCad.get(), dialogId, mode, this);
    // An answer of 0 ends the save before the dissociation is written.
    if (tes::Prompter::current().runDialog(dialog) == 0) return false;
    idToRemove = dialog.idToRemove();
  }

  // Read after the dialog, which was given sdcCad itself, and not taken from ownId above.
  const QString cadId = sdcCad->getProperty(SdcKey::orvixId);
  if (cadId.isEmpty()) return tes::page_save::refuseWithoutNewId(QStringLiteral("dissociation"), silent);
  // With the id in its field, markChanged can mark the page from now on.
  tes::setTextAtStart(ui.lineEdit_cadOrvixId, cadId);

  const QString typedName = sdcCad->valueToStore(SdcKey::shortName);
  // An empty name is not checked.
  if (!typedName.isEmpty() && !Tes::isUniqueShortName(kCadType, typedName, cadId)) {
    return refuse(tes::Prompter::Icon::Information,
                  QStringLiteral("Dissociation name '") + typedName +
                      QStringLiteral("' has already been used, please define a new one and save again."));
  }
  const auto [shortName, fullName] = tes::ruleNamesToStore(*sdcCad, cadId);

  // Gives untouched values in their stored spelling, so saving an unchanged position of "1.0" does
  // not turn it into "1".
  const auto prop = [this](int key) { return sdcCad->valueToStore(key); };
  TesDbSqliteModel& db = *Tes::dbModel;
  tes::page_save::beginWrite(silent);
  // Removal and insert are handed over as functions so that they are run together. An empty
  // idToRemove means that no stored dissociation was given up.
  const bool stored = tes::rules::storeConfirmedRule(
      db, idToRemove, [&db](const QString& removed) { return db.cadDelete(removed); },
      [&] {
        return db.cadInsert(cadId, shortName, fullName, prop(SdcKey::cpxAliasSrcOrvixId), prop(SdcKey::bst1OrvixId),
                            prop(SdcKey::bst1MolPosIndex), prop(SdcKey::cpxAliasR1OrvixId),
                            prop(SdcKey::cpx1MolMapCode), prop(SdcKey::cpxAliasR2OrvixId),
                            prop(SdcKey::cpx2MolMapCode), prop(SdcKey::dissocRate), prop(SdcKey::dissocType),
                            prop(SdcKey::orientation), prop(SdcKey::annotation));
      });
  tes::page_save::endWrite(silent);
  if (stored) {
    TesWidget::saveData(silent);
    // Taken off before the reload, so that starting the page over finds no unsaved content.
    markChanged(false);
    // Silences the stored value notice for this reload only; the former setting returns at the end
    // of the block.
    const QScopedValueRollback<bool> toldOnOpening(tellsStoredValues_, false);
    // Reading back makes the written values the new "as read" state, against which the next save
    // compares.
    loadCad(cadId);
  } else {
    tes::page_save::tellNotWritten(QStringLiteral("dissociation"), silent);
  }
  return stored;
}

// The label must end with an opening quote, which the fixed text closes: "Result complex 1 name '"
// and A give "Result complex 1 name 'A' has already been used", and so on.
bool CadEdit::refuseAliasName(const QString& label, const QString& name, bool silent) {
  // Noted for the model's save, which names it with the page.
  const QString reason =
      label + name + QStringLiteral("' has already been used, please define a new one and save again.");
  tes::page_save::noteRefusal(reason);
  if (!silent) ask(tes::Prompter::Icon::Information, reason);
  return false;
}

bool CadEdit::saveSrcCpa(bool silent) {
  const Panel src = panel(0);
  const QString cpxId = srcSdcCpx->getProperty(SdcKey::orvixId);
  if (cpxId.isEmpty() || !Tes::dbModel) return false;
  const QString state = srcSdcCpx->getProperty(SdcKey::cpxState);
  const QString pattern = srcSdcCpx->getAliasMcpStateCode();
  // An alias is identified by species, complex state and state pattern together, so the lookup may
  // find one that is stored already.
  tes::rules::SideAlias alias{Tes::dbModel->cpaGetOrvixId(cpxId, state, pattern),
                              ui.lineEdit_srcCpxAliasName->text(), cpxId, state, pattern};
  // A stored alias is used under its stored name, whatever the field holds. The name checks below
  // apply to a new alias only.
  if (!alias.orvixId.isEmpty()) {
    srcSdcCpx->setProperty(SdcKey::cpxAliasOrvixId, alias.orvixId);
    alias.name = tes::entity_texts::cpaRecord(*Tes::dbModel, alias.orvixId, EntityTexts::NoAnnotation)
                     .value(TesDbField::alias);
  } else if (const QString reason = tes::typedNameRefusal(QStringLiteral("The source complex name"), alias.name);
             !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  } else if (!alias.name.isEmpty() && !Tes::dbModel->isUniqueShortName(alias.name, QString())) {
    return refuseAliasName(QStringLiteral("The source complex name '"), alias.name, silent);
  }
  const QString aliasId = tes::rules::storeSideAlias(*Tes::dbModel, alias, silent);
  if (aliasId.isEmpty()) return false;
  // The id goes back to the side, where saveData looks for it after this call.
  src.side().showAlias(aliasId);
  src.side().updateSelectButton();
  return true;
}

bool CadEdit::saveResultCpa(const Panel& p, const QString& label, bool silent) {
  // A side that already has an alias id answers false, so callers must ask first, as saveData
  // does. The button on the panel relies on this to store nothing twice.
  if (!p.cpx->getProperty(SdcKey::cpxAliasOrvixId).isEmpty() || !Tes::dbModel) return false;
  const tes::rules::SideAlias alias{QString(), p.cpx->getProperty(SdcKey::cpxAliasName),
                                    p.cpx->getProperty(SdcKey::orvixId), p.cpx->getProperty(SdcKey::cpxState),
                                    p.cpx->getAliasMcpStateCode()};
  // Cuts the blank and the opening quote off the label, so "Result complex 1 name '" becomes
  // "Result complex 1 name".
  if (const QString reason = tes::typedNameRefusal(label.chopped(2), alias.name); !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  if (!alias.name.isEmpty() && !Tes::dbModel->isUniqueShortName(alias.name, QString()))
    return refuseAliasName(label, alias.name, silent);
  const QString aliasId = tes::rules::storeSideAlias(*Tes::dbModel, alias, silent);
  if (aliasId.isEmpty()) return false;
  p.cpx->setProperty(SdcKey::cpxAliasOrvixId, aliasId);
  // An alias without a name is shown under its id.
  p.cpx->setProperty(SdcKey::cpxAliasName, alias.name.isEmpty() ? aliasId : alias.name);
  p.side().showComplexAlias();
  // The other result has the same species and pattern, so it is looked up again and finds the
  // alias just stored. Without this, saveData would try to store it a second time.
  if (r1SdcCpx->isSameAlias(r2SdcCpx.get())) {
    const Panel other = panel(p.cpx == r1SdcCpx.get() ? 2 : 1);
    other.cpx->loadAliasInfoFromDb(true);
    other.side().showComplexAlias();
  }
  return true;
}

bool CadEdit::saveR1Cpa(bool silent) { return saveResultCpa(panel(1), QStringLiteral("Result complex 1 name '"), silent); }
bool CadEdit::saveR2Cpa(bool silent) { return saveResultCpa(panel(2), QStringLiteral("Result complex 2 name '"), silent); }

bool CadEdit::removeCad(const QString& cadOrvixId) {
  if (!Tes::dbModel || cadOrvixId.isEmpty()) return false;
  const QString shortName = Tes::dbModel->cadHashInfo(cadOrvixId).value(TesDbField::shortName);
  // A refused question also answers false, so the caller treats it like a delete that failed.
  if (!tes::confirmDeletion(QStringLiteral("Do you want to delete dissociation '") + cadOrvixId +
                            QStringLiteral("(name: ") + shortName + QStringLiteral(")' ?")))
    return false;
  // A delete that did not take effect keeps the page as it is.
  return Tes::dbModel->cadDelete(cadOrvixId);
}

// ---------------------------------------------------------------- slots

void CadEdit::on_treeView_srcAliasStates_clicked(const QModelIndex& index) { treeClicked(panel(0), index); }
void CadEdit::on_treeView_r1AliasStates_clicked(const QModelIndex& index) { treeClicked(panel(1), index); }
void CadEdit::on_treeView_r2AliasStates_clicked(const QModelIndex& index) { treeClicked(panel(2), index); }
void CadEdit::slot_treeModel_srcCpx_itemChanged(QStandardItem* item) { stateCellChanged(panel(0), item); }
void CadEdit::slot_treeModel_r1Cpx_itemChanged(QStandardItem* item) { stateCellChanged(panel(1), item); }
void CadEdit::slot_treeModel_r2Cpx_itemChanged(QStandardItem* item) { stateCellChanged(panel(2), item); }

void CadEdit::on_pushButton_srcCpxSaveAlias_clicked() {
  saveSrcCpa(false);
  // The alias is stored at once, but the dissociation that refers to it still has to be saved.
  markChanged(true);
}
void CadEdit::on_pushButton_r1SaveAlias_clicked() {
  saveR1Cpa(false);
  markChanged(true);
}
void CadEdit::on_pushButton_r2SaveAlias_clicked() {
  saveR2Cpa(false);
  markChanged(true);
}

// The state boxes stay disabled with their one empty entry.
void CadEdit::on_comboBox_srcCpxState_activated(const QString&) {}
void CadEdit::on_comboBox_r1CpxAliasState_activated(const QString&) {}
void CadEdit::on_comboBox_r2CpxAliasState_activated(const QString&) {}

void CadEdit::on_pushButton_srcCpaSelect_clicked() { chooseAlias(panel(0)); }
void CadEdit::on_pushButton_r1CpaSelect_clicked() { chooseAlias(panel(1)); }
void CadEdit::on_pushButton_r2CpaSelect_clicked() { chooseAlias(panel(2)); }

void CadEdit::on_lineEdit_shortName_textEdited(const QString& text) {
  // Read before the new name is set, because the test below asks whether the full name still
  // repeats the old one.
  const QString oldShortName = sdcCad->getProperty(SdcKey::shortName);
  const QString shortName = text.trimmed();
  sdcCad->setProperty(SdcKey::shortName, shortName);
  const QString fullName = sdcCad->getProperty(SdcKey::fullName);
  // A full name that merely repeats the id or the old short name follows the typing: with both at
  // "A", typing "AB" changes both, while another full name stays. For a new dissociation the id
  // and full name are both empty, hence equal, so the full name follows from the first character.
  if (fullName == sdcCad->getProperty(SdcKey::orvixId) || (!oldShortName.isEmpty() && oldShortName == fullName)) {
    sdcCad->setProperty(SdcKey::fullName, shortName);
    tes::setTextAtStart(ui.lineEdit_fullName, shortName);
  }
  markChanged(true);
}

void CadEdit::on_lineEdit_fullName_textEdited(const QString& text) {
  sdcCad->setProperty(SdcKey::fullName, text.trimmed());
  markChanged(true);
}

void CadEdit::on_lineEdit_dissocRate_textEdited(const QString& text) {
  // Stored as typed apart from outer blanks; whether it is a usable rate is checked at the save.
  sdcCad->setProperty(SdcKey::dissocRate, text.trimmed());
  markChanged(true);
}

void CadEdit::on_textEdit_annotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the dissociation keeps its whole annotation
  sdcCad->setProperty(SdcKey::annotation, annotationField_->text());
  // This slot also runs when a load fills the field, which is why loadCad takes the mark off at
  // its end.
  markChanged(true);
}

void CadEdit::on_pushButton_delete_clicked() {
  const QString id = sdcCad->getProperty(SdcKey::orvixId);
  // No id means there is nothing stored to delete, and a declined or failed delete leaves the page
  // untouched.
  if (id.isEmpty() || !removeCad(id)) return;
  clear();
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

void CadEdit::on_radioButton_noOrientation_clicked(bool checked) {
  if (!checked) return;
  // Written on a click only, so buttons checked from code while loading do not overwrite the
  // stored orientation.
  sdcCad->setProperty(SdcKey::orientation, QStringLiteral("no"));
  markChanged(true);
}

void CadEdit::on_radioButton_transOrientation_clicked(bool checked) {
  if (!checked) return;
  sdcCad->setProperty(SdcKey::orientation, QStringLiteral("trans"));
  markChanged(true);
}

void CadEdit::on_radioButton_cisOrientation_clicked(bool checked) {
  if (!checked) return;
  sdcCad->setProperty(SdcKey::orientation, QStringLiteral("cis"));
  markChanged(true);
}

// Not silent: refusals are shown to the user here, whereas a silent save only notes them.
void CadEdit::on_pushButton_save_clicked() { saveData(false); }

void CadEdit::on_pushButton_back_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->prevPage(false);
}

void CadEdit::on_lineEdit_srcCpxAliasName_textEdited(const QString& text) { aliasNameTyped(panel(0), text); }
void CadEdit::on_lineEdit_r1CpxAliasName_textEdited(const QString& text) { aliasNameTyped(panel(1), text); }
void CadEdit::on_lineEdit_r2CpxAliasName_textEdited(const QString& text) { aliasNameTyped(panel(2), text); }

void CadEdit::on_pushButton_warningContentChange_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->showContentChangedWarningMsg();
}

void CadEdit::slot_changed() {}

void CadEdit::on_checkBox_intraCpx_clicked(bool checked) {
  const QString type = sdcCad->getProperty(SdcKey::dissocType);
  // Compared with the present type first, so that a call which changes nothing, as newFromCai may
  // make, does not mark the page.
  if (checked && type != kIntraComplex) {
    sdcCad->setProperty(SdcKey::dissocType, kIntraComplex);
    // Type and orientation are both part of the lookup in saveData, so changing one can turn a
    // stored dissociation into another.
    markChanged(true);
  } else if (!checked && !type.isEmpty()) {
    // Unticking empties whatever type was stored, not just the one this box writes.
    sdcCad->setProperty(SdcKey::dissocType, QString());
    markChanged(true);
  }
}

void CadEdit::on_lineEdit_cadOrvixId_textChanged(const QString&) {}

// The association button stays hidden and disabled.
void CadEdit::on_pushButton_cai_clicked() {}
