#include "modeler/browser/tes_plain_message.h"
#include "modeler/browser/long_text.h"
#include "modeler/alias/cpa_edit.h"

#include "modeler/alias/cpa_info_dialog.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/tes_cpx_state_delegate.h"
#include "modeler/browser/tes_deletion_question.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/browser/tes_related_item_check.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/typed_name.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_model_xml.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/share/tes_widget_helpers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGridLayout>
#include <QMessageBox>
#include <QStandardItemModel>

namespace {

constexpr int kAliasType = 13;
constexpr int kStateColumn = 1;
const QString kDontCareSuffix = QStringLiteral("(0)");
const QString kInactiveSuffix = QStringLiteral("(-)");

// The mode a state cell's text stands for; only the two exact texts the
// state editor writes are read as inactive and don't care.
int modeOfText(const QString& text) {
  if (text == QLatin1String("Inactive")) return 1;
  if (text == QLatin1String("Don't Care")) return 2;
  return 0;
}

// What the page says of the stored alias's values it cannot read (a state
// list naming a state its component does not have at that place refuses
// the Save; a name another alias has is kept until another is typed).
tes::StoredValueNotice storedValueNotice(const QString& cpaOrvixId, const QString& name) {
  return tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofAlias, cpaOrvixId,
                                    QStringLiteral("complex alias"), name, tes::StoredValueNotice::Rates::typedAnew);
}

// A state tag of the component's text ("name", "name(-)", "name(0)") as the
// name the tree shows, its mode and the mode's text.
struct ShownState {
  QString name;
  int mode;
  QString modeText;
};

ShownState shownState(const QString& tag) {
  if (tag.endsWith(kInactiveSuffix)) return {tag.chopped(3), 1, QStringLiteral("Inactive")};
  if (tag.endsWith(kDontCareSuffix)) return {tag.chopped(3), 2, QStringLiteral("Don't care")};
  return {tag, 0, QStringLiteral("Active")};
}

QStandardItem* fixedItem(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  return item;
}

using tes::plain::ask;

}  // namespace

CpaEdit::CpaEdit(QWidget* parent) : TesWidget(parent) {
  ui.setupUi(this);
  nameField_ = new tes::long_text::NameField(ui.lineEdit_aliasName);
  annotationField_ = new tes::long_text::AnnotationField(ui.textEdit_annotation);
  ui.widget_left->setEnabled(false);
  ui.widget_left->hide();

  scene = new TesSceneCpx(this);
  ui.graphicsView->setScene(scene);
  sdcCpx = std::make_unique<SdcCpx>(nullptr);
  sideAlias = new TesSideCpxAlias(kAliasType, sdcCpx.get(), ui.widget_right);
  auto* rightLayout = new QGridLayout(ui.widget_right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(sideAlias, 0, 0);

  scene->setSdcCpx(sdcCpx.get());
  scene->setReadOnly(true);

  treeModel = new QStandardItemModel(this);
  ui.treeView->setModel(treeModel);
  setTreeHeaders();
  ui.treeView->setItemDelegateForColumn(kStateColumn, new TesCpxStateDelegate(ui.treeView));

  ui.comboBox_cpxState->addItem(QString());

  connect(treeModel, &QStandardItemModel::itemChanged, this, &CpaEdit::slot_treeModel_cpxResult_itemChanged);
  connect(sideAlias, &TesSideCpxAlias::signal_newTrn, this, &CpaEdit::slot_newTrn);
  connect(sideAlias, &TesSideCpxAlias::signal_newCai, this, &CpaEdit::slot_newCai);
  connect(sideAlias, &TesSideCpxAlias::signal_newCad, this, &CpaEdit::slot_newCad);
  connect(sdcCpx.get(), &Sdc::signal_changed, this, &CpaEdit::slot_changed);
  connect(scene, &TesScene::noGItemClicked, this, &CpaEdit::slot_noGItemClicked);

  // The drawing and the state tree get the room the fields do not need.
  ui.splitter_3->setSizes({560, 400});

  updateContentChanged(false);
  ui.pushButton_saveAndBack->hide();
  ui.comboBox_cpxState->setEnabled(false);
  ui.pushButton_warningContentChange->hide();
}

CpaEdit::~CpaEdit() {
  // The scene's items and bonds point into the complex: they go first.
  scene->clear();
  qDeleteAll(scene->findChildren<SdcBstBst*>(QString(), Qt::FindDirectChildrenOnly));
  treeModel->clear();
  itemSdc.clear();
}

// ---- entry operations

void CpaEdit::loadCpa(const QString& cpaOrvixId) {
  if (!startOver()) return;
  if (!Tes::dbModel) return;
  // Without its code the page would show (and find) another alias of the
  // complex, and a species that cannot be drawn shows no pattern (the page
  // would find no alias of it, and its save would store none): the page
  // stays empty.
  if (!TesDrawingProblems::mayShowOnPage(tesSdcType::cpxAlias, cpaOrvixId, Tes::dbModel, this)) {
    noteNotShown(TesDrawingProblems::notShownOnPage(tesSdcType::cpxAlias, cpaOrvixId, Tes::dbModel));
    return;
  }
  // The name and the annotation are read once, when the alias found is shown.
  const QHash<int, QString> row =
      tes::entity_texts::cpaRecord(*Tes::dbModel, cpaOrvixId, EntityTexts::NameExcerpts);
  const QString species = row.value(TesDbField::cpxOrvixId);
  drawSpecies(species);
  // The code names only the components with a state that is not open.
  openStateTexts();
  sdcCpx->loadAliasMcpStateCode(row.value(TesDbField::mcpStateCode));
  sdcCpx->setProperty(SdcKey::cpxState, row.value(TesDbField::cpxState));
  if (!row.isEmpty()) opened_ = {cpaOrvixId, row.value(TesDbField::cpxState), sdcCpx->getAliasMcpStateCode()};
  loadTree();
  updateContentChanged(false);
  centreDrawing();
  const QString storedValues = storedValueNotice(cpaOrvixId, row.value(TesDbField::alias)).onOpening();
  if (!storedValues.isEmpty()) ask(tes::Prompter::Icon::Information, storedValues);
}

void CpaEdit::newCpa(const QString& cpxOrvixId) {
  if (!startOver()) return;
  if (!Tes::dbModel) return;
  drawSpecies(cpxOrvixId);
  sdcCpx->setAllMcpStateMode(2);
  openStateTexts();
  sdcCpx->setProperty(SdcKey::annotation, QString());
  loadTree();
  updateContentChanged(false);
  centreDrawing();
}

void CpaEdit::centreDrawing() {
  if (!sdcCpx->getListSdcMol().isEmpty()) ui.graphicsView->centerOn(sdcCpx->getSceneBoundingRect().center());
}

bool CpaEdit::showsNothing() { return sdcCpx->getListSdcMol().isEmpty(); }

void CpaEdit::showEvent(QShowEvent* event) {
  TesWidget::showEvent(event);
  // A page loaded while hidden had no view size to centre in.
  centreDrawing();
}

void CpaEdit::drawSpecies(const QString& cpxOrvixId) {
  if (cpxOrvixId.isEmpty()) return;
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(Tes::dbModel->getGraphicsInfo(QStringLiteral("cpx"), cpxOrvixId));
  const QDomElement cpxElt = doc.documentElement().firstChildElement(QStringLiteral("cpx"));
  // The page shows the alias's annotation (findAlias puts it in the
  // complex's place), never the species' or its parts'.
  sdcCpx->loadFromDb(cpxOrvixId, cpxElt, scene, QPointF(0, 0), true, Tes::dbModel, EntityTexts::AnnotationWhenAsked);
  sdcCpx->setProperty(SdcKey::annotation, QString());
  sdcCpx->updateBstBstCpx(scene, Tes::dbModel);
}

void CpaEdit::openStateTexts() {
  // The drawing names every state active; an empty text leaves them open.
  for (SdcMcp* mcp : sdcCpx->getListSdcMcp()) mcp->setProperty(SdcKey::states, QString());
}

// ---- page protocol

void CpaEdit::refresh() { loadSideAlias(sdcCpx->getProperty(SdcKey::cpxAliasOrvixId)); }

bool CpaEdit::containsCpx(const QString& cpxOrvixId) {
  const QString own = sdcCpx->getProperty(SdcKey::orvixId);
  return !own.isEmpty() && own == cpxOrvixId;
}

void CpaEdit::clear() {
  opened_ = Pattern();
  storedName_.clear();
  ui.treeView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  sdcCpx->clear();
  scene->clear();
  // The bonds of the last species belong to the scene.
  qDeleteAll(scene->findChildren<SdcBstBst*>(QString(), Qt::FindDirectChildrenOnly));
  scene->setReadOnly(true);
  clearTree();
  ui.lineEdit_cpxOrvixId->clear();
  ui.lineEdit_cpxShortName->clear();
  nameField_->show(QString());
  ui.lineEdit_aliasOrvixId->clear();
  annotationField_->show(QString());
  tes::clearComboBoxKeepFirst(ui.comboBox_cpxState);
  ui.pushButton_delete->setEnabled(false);
  updateContentChanged(false);
}

void CpaEdit::clearTree() {
  treeModel->clear();
  itemSdc.clear();
  setTreeHeaders();
}

void CpaEdit::setTreeHeaders() {
  treeModel->setHorizontalHeaderLabels({QStringLiteral("Complex Structure"), QStringLiteral("State")});
}

// ---- the state tree and the alias of the pattern

void CpaEdit::loadTree() {
  ui.lineEdit_cpxOrvixId->setText(sdcCpx->getProperty(SdcKey::orvixId));
  ui.lineEdit_cpxShortName->setText(sdcCpx->getProperty(SdcKey::shortName));

  auto* root = fixedItem(QStringLiteral("Complex"));
  treeModel->appendRow(root);
  itemSdc.insert(root, sdcCpx.get());
  const QList<SdcMol*> molecules = sdcCpx->getListSdcMol();
  for (int m = 0; m < molecules.size(); ++m) {
    SdcMol* mol = molecules.at(m);
    auto* molItem = fixedItem(QStringLiteral("Molecule %1: %2").arg(m + 1).arg(mol->getProperty(SdcKey::shortName)));
    root->appendRow(molItem);
    itemSdc.insert(molItem, mol);
    const QList<SdcMcp*> components = mol->getListSdcMcp();
    for (int c = 0; c < components.size(); ++c) {
      SdcMcp* mcp = components.at(c);
      auto* mcpItem =
          fixedItem(QStringLiteral("Molecule Component %1: %2").arg(c + 1).arg(mcp->getProperty(SdcKey::shortName)));
      molItem->appendRow(mcpItem);
      itemSdc.insert(mcpItem, mcp);
      const QStringList tags = mcp->getProperty(SdcKey::states).split(QLatin1Char(';'));
      const QList<QStringList> defined =
          Tes::dbModel ? Tes::dbModel->mcpGetStateList(mcp->getProperty(SdcKey::orvixId)) : QList<QStringList>();
      TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
      for (int k = 0; k < defined.size(); ++k) {
        const QString name = defined.at(k).value(0);
        // A tag that does not line up with the defined state leaves it open.
        const QString tag = k < tags.size() && tags.at(k).contains(name) ? tags.at(k) : name + kDontCareSuffix;
        const ShownState shown = shownState(tag);
        auto* modeItem = new QStandardItem(shown.modeText);
        mcpItem->appendRow({fixedItem(shown.name), modeItem});
        if (TesRectItemMcpSticky* sticky = ellipse ? ellipse->getTesRectItemMcpSticky(shown.name) : nullptr)
          sticky->setStateMode(shown.mode);
      }
    }
  }
  ui.treeView->expandAll();
  tes::setEqualColumnWidths(ui.treeView);
  // Names of nested components must not be cut off; the state column
  // needs far less than half the width.
  const int equalWidth = ui.treeView->columnWidth(0);
  ui.treeView->resizeColumnToContents(0);
  if (ui.treeView->columnWidth(0) < equalWidth) ui.treeView->setColumnWidth(0, equalWidth);

  const QString speciesStates = sdcCpx->getProperty(SdcKey::states).trimmed();
  const QStringList states = speciesStates.isEmpty() ? QStringList() : speciesStates.split(QLatin1Char(';'));
  const QString aliasState = sdcCpx->getProperty(SdcKey::cpxState);
  tes::clearComboBoxKeepFirst(ui.comboBox_cpxState);
  ui.comboBox_cpxState->addItems(states);
  ui.comboBox_cpxState->setCurrentIndex(0);
  const int u = aliasState.isEmpty() ? -1 : states.indexOf(aliasState);
  if (u >= 0) ui.comboBox_cpxState->setCurrentIndex(u + 1);
  findAlias();
}

void CpaEdit::findAlias() {
  const Pattern shown{QString(), sdcCpx->getProperty(SdcKey::cpxState), sdcCpx->getAliasMcpStateCode()};
  if (!opened_.aliasId.isEmpty() && shown.cpxState == opened_.cpxState && shown.stateCode == opened_.stateCode) {
    showAlias(opened_.aliasId);
    return;
  }
  showAlias(Tes::dbModel ? Tes::dbModel->cpaGetOrvixId(sdcCpx->getProperty(SdcKey::orvixId), shown.cpxState,
                                                       shown.stateCode)
                         : QString());
}

void CpaEdit::showAlias(const QString& cpaOrvixId) {
  ui.lineEdit_aliasOrvixId->setText(cpaOrvixId);
  sdcCpx->setProperty(SdcKey::cpxAliasOrvixId, cpaOrvixId);
  loadSideAlias(cpaOrvixId);
  ui.pushButton_delete->setEnabled(!cpaOrvixId.isEmpty());

  const QHash<int, QString> row =
      cpaOrvixId.isEmpty() || !Tes::dbModel ? QHash<int, QString>() : Tes::dbModel->cpaHashInfo(cpaOrvixId);
  const QString name = row.value(TesDbField::alias);
  const QString annotation = row.value(TesDbField::annotation);
  storedName_ = name;
  nameField_->show(name);
  sdcCpx->setProperty(SdcKey::cpxAliasName, name);
  annotationField_->show(annotation);
  sdcCpx->setProperty(SdcKey::annotation, annotation);
  updateContentChanged(false);
}

void CpaEdit::loadSideAlias(const QString& cpaOrvixId) {
  if (!cpaOrvixId.isEmpty()) sideAlias->loadCpx(cpaOrvixId, 1);
}

void CpaEdit::updateContentChanged(bool changed) {
  const bool shown = changed && !sdcCpx->getProperty(SdcKey::cpxAliasOrvixId).isEmpty() &&
                     !ui.lineEdit_aliasOrvixId->text().isEmpty();
  ui.pushButton_save->setText(shown ? QStringLiteral("Save*") : QStringLiteral("Save"));
  ui.pushButton_save->setToolTip(shown ? QStringLiteral("There is unsaved content in this window") : QString());
  setContentChanged(shown);
}

// ---- saving and deleting

bool CpaEdit::saveData(bool silent) {
  if (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent)) return false;
  if (!Tes::dbModel) return false;
  if (const QString refusal = notShownRefusal(); !refusal.isEmpty()) return tes::page_save::refuse(refusal, silent);
  QString aliasId = sdcCpx->getProperty(SdcKey::cpxAliasOrvixId);
  const QString cpxId = sdcCpx->getProperty(SdcKey::orvixId);
  const QString cpxState = sdcCpx->getProperty(SdcKey::cpxState);
  const QString stateCode = sdcCpx->getAliasMcpStateCode();
  const QString existingId = Tes::dbModel->cpaGetOrvixId(cpxId, cpxState, stateCode);
  QString name = sdcCpx->getProperty(SdcKey::cpxAliasName);
  QString annotation = sdcCpx->getProperty(SdcKey::annotation);
  // A name stored so is kept as read until the user types another.
  bool nameAsStored = name == storedName_;

  // A new alias whose pattern is stored meanwhile: the user must choose,
  // silent or not, since the save would otherwise name another alias.
  if (!existingId.isEmpty() && aliasId.isEmpty()) {
    CpaInfoDialog dialog(existingId, nullptr);
    const int answer = tes::Prompter::current().runDialog(dialog);
    if (answer == QMessageBox::Cancel) return false;
    aliasId = existingId;
    if (answer == QMessageBox::Yes) {
      const QHash<int, QString> stored = Tes::dbModel->cpaHashInfo(existingId);
      name = stored.value(TesDbField::alias);
      nameAsStored = true;
      annotation = stored.value(TesDbField::annotation);
    }
  }

  // Without its species the page shows nothing to store (an alias whose
  // complex is missing): said before an id is drawn for it.
  if (cpxId.isEmpty()) {
    const QString reason = QStringLiteral("The complex alias names no complex species. Can't save.");
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Warning, reason);
    return false;
  }
  if (const QString refusal = storedValueNotice(aliasId, storedName_).saveRefusal(); !refusal.isEmpty()) {
    tes::page_save::noteRefusal(refusal);
    if (!silent) ask(tes::Prompter::Icon::Information, refusal);
    return false;
  }
  if (const QString reason = tes::typedNameRefusal(QStringLiteral("Complex name"), name);
      !nameAsStored && !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  if (!name.isEmpty() && !Tes::dbModel->isUniqueShortName(name, aliasId)) {
    const QString reason =
        QStringLiteral("Complex name '") + name + QStringLiteral("' has already been used, please define a new one and save again.");
    tes::page_save::noteRefusal(reason);
    if (!silent) ask(tes::Prompter::Icon::Information, reason);
    return false;
  }
  // A stored alias without a name keeps none; a new one is named by its id.
  const bool keepsNoName = !aliasId.isEmpty() && name.isEmpty() && storedName_.isEmpty();
  tes::page_save::beginWrite(silent);
  bool stored = false;
  {
    // A new alias's id is drawn in the transaction of its row: a refused
    // write leaves the id counter as it was.
    tes::db::Transaction transaction(Tes::dbModel->connection());
    if (aliasId.isEmpty()) aliasId = TesShare::getNewSdcOrvixId(kAliasType);
    if (name.isEmpty() && !keepsNoName) name = aliasId;
    if (aliasId.isEmpty()) {
      tes::diag::line(QStringLiteral("Potential bug found at bool CpaEdit::saveData(bool silent): ") + aliasId +
                      QLatin1Char(' ') + name + QLatin1Char(' ') + cpxId + QLatin1Char(' ') + cpxState +
                      QLatin1Char(' ') + stateCode);
    } else {
      stored = Tes::dbModel->cpaInsert(aliasId, name, cpxId, cpxState, stateCode, annotation) && transaction.commit();
    }
  }
  tes::page_save::endWrite(silent);
  if (stored) {
    sdcCpx->setProperty(SdcKey::cpxAliasOrvixId, aliasId);
    ui.lineEdit_aliasOrvixId->setText(aliasId);
    ui.pushButton_delete->setEnabled(true);
    storedName_ = name;
    nameField_->show(name);
    sdcCpx->setProperty(SdcKey::cpxAliasName, name);
    annotationField_->show(annotation);
    sdcCpx->setProperty(SdcKey::annotation, annotation);
  }
  loadSideAlias(sdcCpx->getProperty(SdcKey::cpxAliasOrvixId));
  if (stored) {
    updateContentChanged(false);
    TesWidget::saveData(false);
    Tes::getIconPixmap(aliasId, kAliasType, true, QSize());
  } else {
    tes::page_save::tellNotWritten(QStringLiteral("complex alias"), silent);
  }
  return stored;
}

bool CpaEdit::removeCpa(const QString& cpaOrvixId) {
  if (!Tes::dbModel || cpaOrvixId.isEmpty()) return false;
  if (Tes::dbModel->cpaIsUsed(cpaOrvixId)) {
    // The check lists the rules that use the alias and, on "Yes", deletes them.
    CpaRelatedItemCheck check(nullptr);
    check.loadData(cpaOrvixId);
    if (tes::Prompter::current().runDialog(check) != QDialog::Accepted) return false;
  } else {
    const QString name = Tes::dbModel->cpaHashInfo(cpaOrvixId).value(TesDbField::alias);
    if (!tes::confirmDeletion(QStringLiteral("Do you want to delete complex '") + name + QStringLiteral("' ?")))
      return false;
  }
  // A delete that did not take effect keeps the alias and the page.
  if (!Tes::dbModel->cpaDelete(cpaOrvixId)) return false;
  if (TesMainWindow* window = Tes::mainWindow) {
    TesWidget* next = window->getNextPage();
    if (next && next->containsCpa(cpaOrvixId) && (next->toTrnEdit() || next->toCaiEdit() || next->toCadEdit()))
      window->clearNextPages();
  }
  Tes::removeIconCache(cpaOrvixId);
  Tes::dbModel->iciDelete(cpaOrvixId, QStringLiteral("cpa"));
  return true;
}

// ---- slots

void CpaEdit::on_comboBox_cpxState_currentIndexChanged(const QString& text) {
  sdcCpx->setProperty(SdcKey::cpxState, text.trimmed());
  findAlias();
}

void CpaEdit::on_lineEdit_aliasName_textEdited(const QString& text) {
  sdcCpx->setEditedProperty(SdcKey::cpxAliasName, text.trimmed());
}

void CpaEdit::on_textEdit_annotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the alias keeps its whole annotation
  sdcCpx->setEditedProperty(SdcKey::annotation, annotationField_->text());
}

void CpaEdit::on_pushButton_save_clicked() { saveData(false); }

void CpaEdit::on_pushButton_saveAndBack_clicked() {
  if (!saveData(false)) return;
  clear();
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

void CpaEdit::on_pushButton_back_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->prevPage(false);
}

void CpaEdit::on_pushButton_warningContentChange_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->showContentChangedWarningMsg();
}

void CpaEdit::on_pushButton_delete_clicked() {
  const QString id = sdcCpx->getProperty(SdcKey::cpxAliasOrvixId);
  if (id.isEmpty() || !removeCpa(id)) return;
  clear();
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

void CpaEdit::on_treeView_clicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  sdcCpx->setHighlight(false, true);
  QStandardItem* item = treeModel->itemFromIndex(index);
  Sdc* sdc = item ? itemSdc.value(item) : nullptr;
  if (!sdc && item && item->parent()) sdc = itemSdc.value(item->parent());
  if (!sdc || sdc->isSdcCpx()) return;
  if (sdc->isSdcMol())
    sdc->setHighlight(true, true);
  else if (sdc->isSdcMcp())
    sdc->setHighlight(true, false);
}

void CpaEdit::slot_treeModel_cpxResult_itemChanged(QStandardItem* item) {
  if (!item || item->column() == 0 || !item->parent()) return;
  Sdc* owner = itemSdc.value(item->parent());
  SdcMcp* mcp = owner ? owner->toSdcMcp() : nullptr;
  if (!mcp) return;
  const QStandardItem* nameItem = item->parent()->child(item->row(), 0);
  const QString stateName = nameItem ? nameItem->text() : QString();
  if (TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp())
    if (TesRectItemMcpSticky* sticky = ellipse->getTesRectItemMcpSticky(stateName))
      sticky->setStateMode(modeOfText(item->text()));
  mcp->updateStatesProperty();
  findAlias();
}

void CpaEdit::slot_newTrn(int relationType) {
  if (!saveData(true) || !Tes::mainWindow) return;
  // The transformation page is asked about its own changes before it is emptied.
  TesWidget* page = Tes::mainWindow->showPage(TrnEditPage);
  if (!page || !page->startOver()) return;
  // The alias becomes the "From" (3) or "To" (4) side. The transformation
  // page lives in a library of its own and is reached by name.
  const QString id = ui.lineEdit_aliasOrvixId->text();
  if (relationType == 3)
    tes::callPage(page, tes::pageCalls::trnNewFromCpa, Q_ARG(QString, id));
  else if (relationType == 4)
    tes::callPage(page, tes::pageCalls::trnNewToCpa, Q_ARG(QString, id));
}

void CpaEdit::slot_newCai() {
  if (!saveData(true) || !Tes::mainWindow) return;
  TesWidget* page = Tes::mainWindow->showPage(CaiEditPage);
  if (!page) return;
  page->refresh();
  tes::callPage(page, tes::pageCalls::caiNewFromCpa, Q_ARG(QString, sdcCpx->getProperty(SdcKey::cpxAliasOrvixId)));
}

void CpaEdit::slot_newCad() {
  if (!saveData(true) || !Tes::mainWindow) return;
  if (CadEdit* page = Tes::mainWindow->showCadEdit())
    page->newFromCpa(sdcCpx->getProperty(SdcKey::cpxAliasOrvixId));
}

void CpaEdit::slot_changed() { updateContentChanged(true); }

void CpaEdit::slot_noGItemClicked() {
  sdcCpx->setHighlight(false, true);
  ui.treeView->clearSelection();
}
