/*
 * Lets the user join a binding site of one complex to a site of another and stores the pair as an
 * association, with the aliases of both partners and of the joined result. The partners share one
 * scene and the result has its own; a line drawn between two sites sets sbbc, the pair that
 * collects the values to be written. The result is looked up through that pair, so without a pair
 * there is neither a result nor anything to save. loadCai rebuilds this state from a stored row,
 * and saveData checks it, stores missing aliases, writes the row and loads it again.
 */
#include "modeler/browser/tes_plain_message.h"
#include "modeler/browser/long_text.h"
#include "modeler/association/cai_edit.h"
#include "modeler/association/cai_edit_factory.h"

#include "modeler/alias/cpa_select_dialog.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/rate_refusal.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/tes_cpx_state_delegate.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/typed_name.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/rule_names.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/interaction/mli_edit_dialog.h"
#include "modeler/rules/cai_save_confirmation_dialog.h"
#include "modeler/rules/confirmed_save.h"
#include "modeler/rules/save_confirmation_mode.h"
#include "modeler/rules/side_alias_store.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tes_scene_cxi.h"
#include "modeler/scenes/tgs_group_turn.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "common/widgets/typed_numbers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGraphicsView>
#include <QGridLayout>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextCursor>

namespace {

// The type number under which saveData draws a new association id and checks that an association's
// name is unique.
constexpr int kCaiType = 5;
// Endings of one entry in a component's states text: "(0)" marks a state that does not matter,
// "(-)" an inactive one, and an entry with neither ending is active.
const QString kDontCareSuffix = QStringLiteral("(0)");
const QString kInactiveSuffix = QStringLiteral("(-)");
// These three texts are stored as the association type and compared letter for letter when a row
// is loaded, so changing one would leave stored rows without a matching button.
const QString k2D = QStringLiteral("2D");
const QString k3D = QStringLiteral("3D");
const QString kIntra = QStringLiteral("Intra Complex");

constexpr auto fixedItem = &ComplexSidePanel::fixedItem;

using tes::plain::ask;

// What the page says of the stored association's positions and map codes it
// cannot read (they refuse its Save) and of its rate (typed anew).
tes::StoredValueNotice storedValueNotice(const QHash<int, QString>& row) {
  return tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofAssociation,
                                    row.value(TesDbField::orvixId), QStringLiteral("association"),
                                    row.value(TesDbField::shortName), tes::StoredValueNotice::Rates::typedAnew);
}

// The caller supplies the document, so that it lives as long as the element taken from it. A
// drawing without a "cpx" child gives a null element, whose attributes and children read as empty.
QDomElement cpxElementOf(const QString& graphicsInfo, QDomDocument& doc) {
  doc = TesShareXml::parseGraphicsInfo(graphicsInfo);
  return doc.documentElement().firstChildElement(QStringLiteral("cpx"));
}

// The page shows no alias's annotation.
QHash<int, QString> aliasRecord(const QString& cpaOrvixId) {
  return tes::entity_texts::cpaRecord(*Tes::dbModel, cpaOrvixId, EntityTexts::NoAnnotation);
}

// The extent a complex had when its drawing was stored. loadSdcCpx needs its width and height to
// work out a place before any item of the complex is drawn.
QRectF storedBoundingRect(const QDomElement& cpxElt) {
  const QDomElement rect = cpxElt.firstChildElement(QStringLiteral("boundingRect"));
  const auto coordinate = [&rect](const char* name) {
    return TesShareXml::readCoordinate(rect, QLatin1String(name));
  };
  return QRectF(coordinate("x"), coordinate("y"), coordinate("w"), coordinate("h"));
}

}  // namespace

CaiEdit::CaiEdit(QWidget* parent) : TesWidget(parent) {
  ui.setupUi(this);
  nameField_ = new tes::long_text::NameField(ui.lineEdit_assocName);
  annotationField_ = new tes::long_text::AnnotationField(ui.textEdit_annotation);
  // The alias panels are narrow: an id must still be read whole.
  for (QLineEdit* id : {ui.lineEdit_alias1OrvixId, ui.lineEdit_alias1CpxOrvixId, ui.lineEdit_alias2OrvixId,
                        ui.lineEdit_alias2CpxOrvixId, ui.lineEdit_aliasResultOrvixId, ui.lineEdit_aliasResultCpxOrvixId})
    id->setMinimumWidth(id->fontMetrics().horizontalAdvance(QStringLiteral("cpx-0000000")));

  // The scenes, complexes and tree models are created once and afterwards only emptied and
  // refilled, so the pointers that panel() hands out stay good through a clear().
  sceneCxi = new TesSceneCxi(this);
  ui.graphicsView_cxi->setScene(sceneCxi);
  sceneResult = new TesSceneCpx(this);
  sceneResult->setLayoutLocked(true);
  ui.graphicsView_resultCpx->setScene(sceneResult);

  sdcCpx1 = new SdcCpx(this);
  sdcCpx2 = new SdcCpx(this);
  sdcCpxResult = new SdcCpx(this);
  modelCpx1 = new QStandardItemModel(this);
  modelCpx2 = new QStandardItemModel(this);
  modelCpxResult = new QStandardItemModel(this);
  const QList<QPair<QStandardItemModel*, QTreeView*>> trees = {
      {modelCpx1, ui.treeView_cpx1}, {modelCpx2, ui.treeView_cpx2}, {modelCpxResult, ui.treeView_cpxResult}};
  for (const auto& [model, tree] : trees) {
    ComplexSidePanel::setTreeHeaders(model);
    tree->setModel(model);
    tree->setItemDelegateForColumn(ComplexSidePanel::kStateColumn, new TesCpxStateDelegate(tree));
  }

  auto* leftLayout = new QGridLayout(ui.widget_left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  sideTabs = new QTabWidget(ui.widget_left);
  leftLayout->addWidget(sideTabs, 0, 0);
  sideCpxTree = new TesSideCpxTree(sideTabs);
  sideCpxTree->hideEditButtons(true);
  sideTabs->addTab(sideCpxTree, QStringLiteral("Complexes"));
  sideCpxTree->loadTree(1);
  sideMolList = new TesSideMolList();
  sideMolList->hideEditButtons(true);
  sideTabs->addTab(sideMolList, QStringLiteral("Molecules"));
  sideMolList->loadList(1);

  ui.comboBox_alias1States->addItem(QString());
  ui.comboBox_alias2States->addItem(QString());
  ui.comboBox_aliasResultStates->addItem(QString());
  ui.stackedWidget_cpa2->setCurrentWidget(ui.page_cpa2);
  // Created without a parent, because the scroll area takes the widget over in setWidget on the
  // next line.
  detailsCpx2 = new TesDetailsCpx(true, nullptr);
  ui.scrollArea->setWidget(detailsCpx2);

  // An edited state cell arrives here as itemChanged. The page's own changes to these models run
  // under a QSignalBlocker, so that they are not taken for edits by the user.
  connect(modelCpx1, SIGNAL(itemChanged(QStandardItem*)), this, SLOT(slot_modelCpx1_itemChanged(QStandardItem*)));
  connect(modelCpx2, SIGNAL(itemChanged(QStandardItem*)), this, SLOT(slot_modelCpx2_itemChanged(QStandardItem*)));
  connect(modelCpxResult, SIGNAL(itemChanged(QStandardItem*)), this,
          SLOT(slot_modelCpxResult_itemChanged(QStandardItem*)));
  // What the user picks in the side lists, be it a species, an alias or a molecule, becomes
  // complex 2. Complex 1 comes from newFromCpx, newFromCpa or loadCai instead.
  connect(sideCpxTree, SIGNAL(editItem(const QString&)), this, SLOT(slot_add2ndCpx(const QString&)));
  connect(sideCpxTree, SIGNAL(editAliasItem(const QString&)), this, SLOT(slot_add2ndCpa(const QString&)));
  connect(sideMolList, SIGNAL(itemDoubleClicked(const QString)), this, SLOT(slot_add2ndCpxFromMol(const QString&)));
  connect(sceneCxi, SIGNAL(noGItemClicked()), this, SLOT(slot_noTesGItem_clicked()));
  connect(sceneCxi, SIGNAL(tesGItemClicked(TesGItem*)), this, SLOT(slot_tesGItem_clicked(TesGItem*)));
  connect(sceneResult, SIGNAL(noGItemClicked()), this, SLOT(slot_noTesGItem_clicked()));
  connect(sceneCxi, SIGNAL(tesGItemDoubleClicked(TesGItem*)), this, SLOT(slot_tesGItem_doubleClicked(TesGItem*)));
  connect(sceneCxi, SIGNAL(bstConnectionCreated(TesLineItemBstBstCxi*)), this,
          SLOT(slot_bstConnectionCreated(TesLineItemBstBstCxi*)));

  updateContentChanged(false);
  ui.pushButton_removeResultCpx->hide();
  ui.pushButton_warningContentChange->hide();

  ui.label_22->setText(TesShare::getUnit(0));
  ui.label_23->setText(TesShare::getUnit(1));
  ui.label_24->setText(TesShare::getUnit(2));

  for (QLineEdit* edit : {ui.lineEdit_alias1OrvixId, ui.lineEdit_alias1Name, ui.lineEdit_alias1CpxOrvixId,
                          ui.lineEdit_alias1CpxShortName, ui.lineEdit_alias2OrvixId, ui.lineEdit_alias2Name,
                          ui.lineEdit_alias2CpxOrvixId, ui.lineEdit_alias2CpxShortName, ui.lineEdit_aliasResultOrvixId,
                          ui.lineEdit_aliasResultCpxOrvixId, ui.lineEdit_aliasResultCpxShortName,
                          ui.lineEdit_assocID})
    tes::setLineEditReadOnly(edit, true);
  for (QWidget* widget : {static_cast<QWidget*>(ui.treeView_cpx1), static_cast<QWidget*>(ui.treeView_cpx2),
                          static_cast<QWidget*>(ui.textEdit)})
    tes::setReadOnlyPalette(widget, true);

  ui.comboBox_alias1States->setEnabled(false);
  ui.comboBox_alias2States->setEnabled(false);
  ui.comboBox_aliasResultStates->setEnabled(false);
  tes::takeTypedNumbers(ui.lineEdit_assocRate, 0);
  // The form opens on the unit of intra-complex rates while "3D" is
  // checked: show the unit of the checked type, as every clearing does.
  ui.stackedWidget->setCurrentIndex(1);
  // The side panel needs less room than the complexes and their fields.
  ui.splitter_4->setSizes({250, 1345});
  ui.splitter_2->setSizes({600, 400});
  updateCadButton();
}

CaiEdit::~CaiEdit() {
  // The scenes' items point into the complexes: they go first.
  removeSbbc();
  sceneCxi->removeAllItems();
  sceneResult->removeAllItems();
  modelCpx1->clear();
  modelCpx2->clear();
  modelCpxResult->clear();
  // The scroll area owns this widget; deleting it by hand takes it out of there, so it is not
  // deleted a second time. It goes while sdcCpx2, which it may be showing, still exists.
  delete detailsCpx2;
}

QStandardItemModel* CaiEdit::getModel(int which) const {
  return which == One ? modelCpx1 : which == Two ? modelCpx2 : modelCpxResult;
}

// Gathers the complex, tree model, row map and widgets of one side, so that the code for the three
// sides is written once. The result holds pointers to the page's own objects: it can be built anew
// at each use, and a change made through it reaches the page. A value other than One or Two gives
// the result side.
CaiEdit::Panel CaiEdit::panel(Which which) {
  switch (which) {
    case One:
      // The last text has to end in a blank and a quote. Callers either append the name in use and
      // a closing quote, or cut those two characters off, which turns "Complex 1 name '" into
      // "Complex 1 name".
      return {{sdcCpx1, modelCpx1, &itemSdc1, ui.treeView_cpx1, ui.lineEdit_alias1OrvixId, ui.lineEdit_alias1Name,
               ui.pushButton_alias1Save, ui.pushButton_alias1Select},
              ui.lineEdit_alias1CpxOrvixId, ui.lineEdit_alias1CpxShortName, QStringLiteral("Complex 1 name '")};
    case Two:
      return {{sdcCpx2, modelCpx2, &itemSdc2, ui.treeView_cpx2, ui.lineEdit_alias2OrvixId, ui.lineEdit_alias2Name,
               ui.pushButton_alias2Save, ui.pushButton_alias2Select},
              ui.lineEdit_alias2CpxOrvixId, ui.lineEdit_alias2CpxShortName, QStringLiteral("Complex 2 name '")};
    default:
      return {{sdcCpxResult, modelCpxResult, &itemSdcResult, ui.treeView_cpxResult, ui.lineEdit_aliasResultOrvixId,
               ui.lineEdit_aliasResultName, ui.pushButton_aliasResultSave, ui.pushButton_aliasResultSelect},
              ui.lineEdit_aliasResultCpxOrvixId, ui.lineEdit_aliasResultCpxShortName,
              QStringLiteral("The result complex name '")};
  }
}

// ---- entry operations

void CaiEdit::newFromCpx(const QString& cpxOrvixId) {
  // Begins a new association with the species as complex 1. setCpx opens all its component states
  // to "don't care"; the page stays as it is when startOver answers false.
  if (!startOver()) return;
  setCpx(One, cpxOrvixId);
}

void CaiEdit::newFromCpa(const QString& cpaOrvixId) {
  // Begins a new association with the alias as complex 1. The false tells loadCpa that no
  // association drawing has placed the complex, so it draws the alias's species itself.
  if (!startOver()) return;
  loadCpa(One, cpaOrvixId, false);
}

void CaiEdit::refreshSideCpxTree() { sideCpxTree->reload(); }

// Rebuilds the page from the stored row in an order in which each step needs the one before: the
// complexes are drawn, their aliases set their states, the pair joins two drawn sites, the result
// is found through the pair, and the fields are copied into the pair. Joining the sites is what
// sets sbbc, by way of addBstBstCxiItem.
void CaiEdit::loadCai(const QString& caiOrvixId) {
  if (!startOver() || !Tes::dbModel) return;
  if (!TesDrawingProblems::mayShowOnPage(tesSdcType::cxiRule, caiOrvixId, Tes::dbModel, this)) {
    updateContentChanged(false);
    noteNotShown(TesDrawingProblems::notShownOnPage(tesSdcType::cxiRule, caiOrvixId, Tes::dbModel));
    return;
  }
  // Read once: the row holds the name and annotation, each of which may be
  // megabytes long.
  const QHash<int, QString> row = Tes::dbModel->caiHashInfo(caiOrvixId);
  const QString graphicsInfo = row.value(TesDbField::graphicsInfo);
  // An association with a drawing of its own takes both complexes from it. Without one, the two
  // loadCpa calls below draw each complex from the stored drawing of its species.
  const bool cpxLoaded = !graphicsInfo.isEmpty();
  if (cpxLoaded) loadCpxesFromCai(graphicsInfo);
  loadCpa(One, row.value(TesDbField::cpxAlias1OrvixId), cpxLoaded);
  loadCpa(Two, row.value(TesDbField::cpxAlias2OrvixId), cpxLoaded);
  SdcBst* site1 = sdcCpx1->getSdcBstByMolIndex(row.value(TesDbField::bst1MolPosIndex),
                                                row.value(TesDbField::bst1OrvixId));
  SdcBst* site2 = sdcCpx2->getSdcBstByMolIndex(row.value(TesDbField::bst2MolPosIndex),
                                                row.value(TesDbField::bst2OrvixId));
  // Recorded sites that the complexes no longer have give no pair: the page
  // shows the two complexes and the fields, and the user draws the pair anew.
  if (site1 && site2 && site1->getTesEllipseItemBst() && site2->getTesEllipseItemBst())
    sceneCxi->addBstConnection(site1->getTesEllipseItemBst(), site2->getTesEllipseItemBst());
  // The result species, if it was found, came in through setResultCpx with all its states open.
  // The stored alias's code now sets the states the association really names, and the cells and
  // the alias shown follow it.
  const QString resultAlias = row.value(TesDbField::cpxAliasResultOrvixId);
  if (!resultAlias.isEmpty() && !sdcCpxResult->isEmpty()) {
    sdcCpxResult->loadAliasMcpStateCode(aliasRecord(resultAlias).value(TesDbField::mcpStateCode));
    panel(Result).side().refreshStateCells();
    showAlias(Result, resultAlias);
  }
  // Runs after the pair exists, since the fields are also copied into it. With no pair only the
  // widgets are filled, and saveData then refuses to write.
  loadCaiFields(row);
  // Site positions as stored ("1.0", none) are written back, and looked up
  // with, while the pair joins the sites they named.
  if (sbbc && site1 && site2) {
    sbbc->setReadProperty(SdcKey::bst1MolPosIndex, row.value(TesDbField::bst1MolPosIndex),
                          QString::number(sdcCpx1->getListSdcMol().indexOf(site1->getSdcMol())));
    sbbc->setReadProperty(SdcKey::bst2MolPosIndex, row.value(TesDbField::bst2MolPosIndex),
                          QString::number(sdcCpx2->getListSdcMol().indexOf(site2->getSdcMol())));
  }
  // Kept until clear(): saveData refuses on it when the row holds values that cannot be read, and
  // compares the present sides with it to see whether they are still the stored ones.
  storedRow_ = row;
  // Pairs the stored drawing with the one the page itself makes of the pair just loaded. saveData
  // hands the drawing of its own moment to this object, which answers whether the stored one still
  // holds. Without a pair there is nothing to compare.
  storedDrawing_ = sbbc ? tes::KeptDrawing(graphicsInfo, sbbc->getGraphicsInfo()) : tes::KeptDrawing();
  updateIntraCpxEnabled();
  // Has to come after the fields and the pair: joining the sites and checking a rate type both
  // mark the page as changed, although the user has done nothing yet.
  updateContentChanged(false);
  centreViews();
  // saveData turns tellsStoredValues_ off while it loads the saved association back, so this
  // notice is not repeated after a save.
  const QString storedValues = tellsStoredValues_ ? storedValueNotice(row).onOpening() : QString();
  if (!storedValues.isEmpty()) ask(tes::Prompter::Icon::Information, storedValues, QString(), tes::Prompter::Ok,
                                   tes::Prompter::NoButton, this);
}

// Draws both complexes from the association's own drawing. They get the point (0, 0) where
// loadSdcCpx works out a place beside the other complex, so the page looks as it did when it was
// saved.
void CaiEdit::loadCpxesFromCai(const QString& graphicsInfo) {
  // Both complexes have to be empty. If one is not, only a diagnostic line is written and neither
  // is drawn.
  if (!sdcCpx1->isEmpty() || !sdcCpx2->isEmpty()) {
    tes::diag::line(QStringLiteral("Error found at void CaiEdit::loadCpxesFromCai(const QString & caiOrvixId) "));
    return;
  }
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(graphicsInfo);
  const QDomElement root = doc.documentElement();
  const QList<QPair<Which, QString>> parts = {{One, QStringLiteral("cpx1")}, {Two, QStringLiteral("cpx2")}};
  for (const auto& [which, tag] : parts) {
    const QDomElement cpxElt = root.firstChildElement(tag).firstChildElement(QStringLiteral("cpx"));
    // The species id is taken from the drawing and not from the alias row. loadCpa, called
    // afterwards with cpxLoaded true, adds just the alias and its states to the complex placed
    // here.
    const QString id = cpxElt.attribute(QStringLiteral("orvixId"));
    Panel p = panel(which);
    p.cpx->loadFromDb(id, cpxElt, sceneCxi, QPointF(0, 0), false, Tes::dbModel, EntityTexts::AnnotationWhenAsked);
    p.cpx->updateBstBstCpx(sceneCxi, Tes::dbModel);
    tes::setTextAtStart(p.cpxId, id);
    tes::setTextAtStart(
        p.cpxName,
        tes::entity_texts::cpxRecord(*Tes::dbModel, id, EntityTexts::NoAnnotation).value(TesDbField::shortName));
  }
  ui.pushButton_cpx2Reset->setEnabled(true);
}

// Fills the widgets from the row and, when there is a pair, the pair as well. A row without an id
// means that no such association was found: deletion is switched off and nothing else is touched.
void CaiEdit::loadCaiFields(const QHash<int, QString>& row) {
  ui.pushButton_delete->setEnabled(true);
  if (row.value(TesDbField::orvixId).isEmpty()) {
    ui.pushButton_delete->setEnabled(false);
    return;
  }
  // The values are handed over as read rather than as set by the user. saveData asks isAsRead for
  // this reason: a type, name or orientation that was stored empty stays empty instead of being
  // given a default.
  auto toPair = [this](int key, const QString& value) {
    if (sbbc) sbbc->setReadProperty(key, value);
  };
  toPair(SdcKey::orvixId, row.value(TesDbField::orvixId));
  tes::setTextAtStart(ui.lineEdit_assocID, row.value(TesDbField::orvixId));
  toPair(SdcKey::shortName, row.value(TesDbField::shortName));
  toPair(SdcKey::fullName, row.value(TesDbField::fullName));
  nameField_->show(row.value(TesDbField::shortName));
  toPair(SdcKey::assocRate, row.value(TesDbField::assocRate));
  tes::setTextAtStart(ui.lineEdit_assocRate, row.value(TesDbField::assocRate));
  const QString type = row.value(TesDbField::assocType);
  toPair(SdcKey::assocType, type);
  // Checking a button that was off fires its toggled slot, which writes the same type to the pair
  // and brings up that type's unit. A type that is none of the three leaves the buttons as they
  // stand.
  if (type == k2D)
    ui.radioButton_rateUnit2D->setChecked(true);
  else if (type == kIntra)
    ui.radioButton_rateIntraCpx->setChecked(true);
  else if (type == k3D)
    ui.radioButton_rateUnit3D->setChecked(true);
  const QString orientation = row.value(TesDbField::orientation);
  toPair(SdcKey::orientation, orientation);
  // The orientation buttons are wired to clicked, which setChecked does not raise, so the pair
  // keeps the text it has just read. A text other than "trans" or "cis" is shown as no
  // orientation.
  if (orientation == QLatin1String("trans"))
    ui.radioButton_transOrientation->setChecked(true);
  else if (orientation == QLatin1String("cis"))
    ui.radioButton_cisOrientation->setChecked(true);
  else
    ui.radioButton_noOrientation->setChecked(true);
  toPair(SdcKey::annotation, row.value(TesDbField::annotation));
  annotationField_->show(row.value(TesDbField::annotation));
}

// ---- placing complexes

bool CaiEdit::loadSdcCpx(Which which, const QString& cpxOrvixId) {
  // Draws a species on one side and fills its id and name. It answers false, with nothing changed,
  // when the species cannot be placed; the component states and the alias are left to setCpx and
  // loadCpa.
  if (!Tes::dbModel || cpxOrvixId.isEmpty()) return false;
  // A complex 2 already on the page is not replaced, and a result is only taken when both partners
  // are there, because it is their join.
  if (which == Two && !sdcCpx2->isEmpty()) return false;
  if (which == Result && (sdcCpx1->isEmpty() || sdcCpx2->isEmpty())) return false;
  const QHash<int, QString> info =
      tes::entity_texts::cpxRecord(*Tes::dbModel, cpxOrvixId, EntityTexts::NoAnnotation);
  QDomDocument doc;
  const QDomElement cpxElt = cpxElementOf(info.value(TesDbField::graphicsInfo), doc);
  const QRectF stored = storedBoundingRect(cpxElt);
  const double w = stored.width();
  const double h = stored.height();
  QPointF point;
  TesScene* scene = sceneCxi;
  if (which == One) {
    // Complex 1 ends half a gap left of the origin, with its middle level with it. With a gap of
    // 40, a width of 100 and a height of 60 it starts at (-120, -30) and ends at x = -20.
    point = QPointF(-(cpxGap / 2) - w, -h / 2);
  } else if (which == Two) {
    const QRectF r = sdcCpx1->getBoundingRect(true);
    // Complex 2 starts one gap right of complex 1 as that is drawn now, with the two middles
    // level. Beside a complex that starts at y = -30 with a height of 60, one of height 20 starts
    // at -30 + 30 - 10 = -10.
    point = QPointF(r.right() + cpxGap, r.top() + r.height() / 2 - h / 2);
  } else {
    point = QPointF(-w, -h / 2);
    scene = sceneResult;
  }
  Panel p = panel(which);
  // The page shows no annotation of a stored complex or its parts.
  p.cpx->loadFromDb(cpxOrvixId, cpxElt, scene, point, true, Tes::dbModel, EntityTexts::AnnotationWhenAsked);
  p.cpx->updateBstBstCpx(scene, Tes::dbModel);
  tes::setTextAtStart(p.cpxId, cpxOrvixId);
  tes::setTextAtStart(p.cpxName, info.value(TesDbField::shortName));
  if (which == Two) ui.pushButton_cpx2Reset->setEnabled(true);
  // The tree takes the place of the note that no result species is stored. The "Intra Complex"
  // choice depends on the partners' free sites only, so it is worked out again for those two and
  // not for the result.
  if (which == Result)
    ui.stackedWidget_resultCpx->setCurrentWidget(ui.page_tree);
  else
    updateIntraCpxEnabled();
  centreViews();
  return true;
}

// Shows an alias on one side. cpxLoaded means that the association's drawing has already placed
// the complex; otherwise the alias's species is drawn first, and nothing more happens when that
// fails. A filled complex 2 is accepted only in the first case.
void CaiEdit::loadCpa(Which which, const QString& cpaOrvixId, bool cpxLoaded) {
  if (!Tes::dbModel) return;
  if (which == Two && !sdcCpx2->isEmpty() && !cpxLoaded) return;
  const QHash<int, QString> row = aliasRecord(cpaOrvixId);
  if (!cpxLoaded && !loadSdcCpx(which, row.value(TesDbField::cpxOrvixId))) return;
  Panel p = panel(which);
  p.cpx->setProperty(SdcKey::cpxState, row.value(TesDbField::cpxState));
  // The code names only the components whose states are not all open.
  for (SdcMcp* mcp : p.cpx->getListSdcMcp()) mcp->setProperty(SdcKey::states, QString());
  // Mode 2 is "don't care". All components are opened before the code closes the ones it names; in
  // the other order the states just read would be lost.
  p.cpx->setAllMcpStateMode(2);
  p.cpx->loadAliasMcpStateCode(row.value(TesDbField::mcpStateCode));
  // fillCpxTree writes its cells from the components' states, so the tree is filled only after the
  // alias code has been read into them.
  fillCpxTree(which);
  p.tree->expandAll();
  p.tree->resizeColumnToContents(0);
  p.tree->resizeColumnToContents(1);
  p.cpx->reloadAliasInfo(true);
  showAlias(which, cpaOrvixId);
  panel(which).side().updateSelectButton();
}

// Places a species with no alias chosen. The state text is emptied and all components are set to
// "don't care"; the alias id the complex has after reloadAliasInfo, possibly none, is the one
// shown. A complex 2 or a result already in place stays.
void CaiEdit::setCpx(Which which, const QString& cpxOrvixId) {
  if (which == Two && !sdcCpx2->isEmpty()) return;
  if (which == Result && !sdcCpxResult->isEmpty()) return;
  if (!loadSdcCpx(which, cpxOrvixId)) return;
  Panel p = panel(which);
  p.cpx->setProperty(SdcKey::cpxState, QString());
  p.cpx->setAllMcpStateMode(2);
  fillCpxTree(which);
  p.tree->expandAll();
  p.tree->resizeColumnToContents(0);
  p.tree->resizeColumnToContents(1);
  p.cpx->reloadAliasInfo(true);
  showAlias(which, p.cpx->getProperty(SdcKey::cpxAliasOrvixId));
  panel(which).side().updateSelectButton();
}

// Takes a species as the result, unless one is already shown. With a pair drawn, the species must
// have the fingerprint of the pair's join. With no pair there is nothing to compare, and
// loadSdcCpx still asks for both partners.
void CaiEdit::setResultCpx(const QString& cpxOrvixId) {
  if (!sdcCpxResult->isEmpty() || !Tes::dbModel) return;
  // A species handed back is the result only when it is the join of the pair.
  if (sbbc) {
    const QString expected = sbbc->getResultCpxFingerPrint();
    // An empty fingerprint is turned down by itself, since two empty ones would compare equal and
    // let a species through that was not matched at all.
    if (expected.isEmpty() || Tes::dbModel->cpxGetFingerPrint(cpxOrvixId) != expected) {
      tes::diag::line(QStringLiteral("The complex species %1 is not the result of the association's site pair; "
                                     "it is not taken as the result complex.")
                          .arg(cpxOrvixId));
      return;
    }
  }
  setCpx(Result, cpxOrvixId);
}

// ---- the state trees

void CaiEdit::fillCpxTree(Which which) {
  // Builds the rows of one tree: the complex at the root, its molecules below, their components
  // below those, and one row per state with the state's name and an editable cell. The first three
  // kinds are entered in the row map with their entity. State rows are not, which is why
  // treeClicked turns to the parent of such a row.
  Panel p = panel(which);
  // Filling must not look like editing, so the model is silent meanwhile. That silences its news
  // of added rows as well: the tree view hears nothing, and the expandAll that both callers run
  // afterwards makes it lay its rows out again.
  const QSignalBlocker blocker(p.model);
  const QString name = p.cpx->getProperty(SdcKey::cpxAliasName);
  QStandardItem* root = fixedItem(QStringLiteral("Complex: ") + (name.isEmpty() ? QStringLiteral("undefined") : name));
  p.model->appendRow({root, fixedItem(QString())});
  p.items->insert(root, p.cpx);
  int i = 1;
  for (SdcMol* mol : p.cpx->getListSdcMol()) {
    QStandardItem* molItem = fixedItem(QStringLiteral("Molecule %1: %2").arg(i++).arg(mol->getProperty(SdcKey::shortName)));
    root->appendRow({molItem, fixedItem(QString())});
    p.items->insert(molItem, mol);
    int j = 1;
    for (SdcMcp* mcp : mol->getListSdcMcp()) {
      mcp->updateStatesProperty();
      QStandardItem* mcpItem =
          fixedItem(QStringLiteral("Molecule Component %1: %2").arg(j++).arg(mcp->getProperty(SdcKey::shortName)));
      molItem->appendRow({mcpItem, fixedItem(QString())});
      p.items->insert(mcpItem, mcp);
      const QString states = mcp->getProperty(SdcKey::states);
      // A component without states gets its own row and no rows below it.
      if (states.isEmpty()) continue;
      // The text lists the states between semicolons. From "a(-);b(0);c" come a as inactive (mode
      // 1), b as "don't care" (mode 2) and c as active (mode 0), each with its ending cut off.
      for (QString part : states.split(QLatin1Char(';'))) {
        int mode = 0;
        QString text = QStringLiteral("Active");
        if (part.endsWith(kInactiveSuffix)) {
          part.remove(kInactiveSuffix);
          mode = 1;
          text = QStringLiteral("Inactive");
        } else if (part.endsWith(kDontCareSuffix)) {
          part.remove(kDontCareSuffix);
          mode = 2;
          text = QStringLiteral("Don't care");
        }
        auto* cell = new QStandardItem(text);
        cell->setEditable(true);
        mcpItem->appendRow({fixedItem(part), cell});
        // The marker in the drawing is set to the mode of the cell, so that the tree and the
        // picture show the same state. A component that is not drawn, or has no marker of that
        // name, is passed over.
        if (TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp())
          if (TesRectItemMcpSticky* sticky = ellipse->getTesRectItemMcpSticky(part)) sticky->setStateMode(mode);
      }
    }
  }
}

// Carries an edited state cell over to the complex. Other states may belong to another stored
// alias, or to none, so the alias is looked up again before the page is marked as changed. A
// change that applyStateCell does not take ends here.
void CaiEdit::applyStateItem(Which which, QStandardItem* item) {
  if (!panel(which).side().applyStateCell(item)) return;
  findAlias(which);
  updateContentChanged(true);
}

void CaiEdit::slot_modelCpx1_itemChanged(QStandardItem* item) { applyStateItem(One, item); }
void CaiEdit::slot_modelCpx2_itemChanged(QStandardItem* item) { applyStateItem(Two, item); }
void CaiEdit::slot_modelCpxResult_itemChanged(QStandardItem* item) { applyStateItem(Result, item); }

// ---- aliases

// The page's own state cell edits are not raised by a new title.
void CaiEdit::setRootText(Which which) {
  Panel p = panel(which);
  const QSignalBlocker blocker(p.model);
  p.side().setTitle(p.cpx->getProperty(SdcKey::cpxAliasName));
}

void CaiEdit::showAlias(Which which, const QString& cpaOrvixId) {
  Panel p = panel(which);
  const QSignalBlocker blocker(p.model);
  p.side().showAlias(cpaOrvixId);
}

// Looks up the stored alias that fits the complex's present states and shows it, or shows none. It
// runs after a state was edited, on refresh(), and for the other partner when saveAlias has stored
// an alias that fits both.
void CaiEdit::findAlias(Which which) {
  Panel p = panel(which);
  if (p.cpx->isEmpty()) return;
  p.cpx->loadAliasInfoFromDb(true);
  showAlias(which, p.cpx->getProperty(SdcKey::cpxAliasOrvixId));
  if (which == Two) ui.stackedWidget_cpa2->setCurrentWidget(ui.page_cpa2);
}

// Lets the user pick one of the species' stored aliases and sets the complex to its states. A
// species without aliases only has its button switched off.
void CaiEdit::selectAlias(Which which) {
  Panel p = panel(which);
  const QString species = p.cpx->getProperty(SdcKey::orvixId);
  if (p.cpx->isEmpty() || species.isEmpty() || !Tes::dbModel) return;
  const QStringList aliases = Tes::dbModel->cpxGetCpaOrvixIds(species);
  if (aliases.isEmpty()) {
    p.selectAlias->setEnabled(false);
    return;
  }
  CpaSelectDialog dialog(species, aliases, p.cpx->getProperty(SdcKey::cpxAliasOrvixId), this);
  const int result = tes::Prompter::current().runDialog(dialog);
  // The entry chosen comes back as its place in the list plus 10, so 12 stands for aliases.at(2).
  // Results up to 4 are no choice and leave the complex alone.
  if (result <= 4 || result - 10 >= aliases.size()) return;
  const QString chosen = aliases.at(result - 10);
  p.cpx->loadAliasMcpStateCode(aliasRecord(chosen).value(TesDbField::mcpStateCode));
  // The cells are refreshed from the states just read, so this has to follow
  // loadAliasMcpStateCode.
  panel(which).side().refreshStateCells();
  showAlias(which, chosen);
  updateContentChanged(true);
}

// The complex keeps the name without blanks at its ends while the field keeps it as typed, and the
// tree's title follows each keystroke. Nothing is stored until the alias is saved.
void CaiEdit::aliasNameEdited(Which which, const QString& text) {
  Panel p = panel(which);
  if (p.cpx->isEmpty()) return;
  p.cpx->setProperty(SdcKey::cpxAliasName, text.trimmed());
  setRootText(which);
}

// Makes sure that an alias is stored for the complex's present species and states, and shows it.
// It answers false when there is no species, when the name is refused or in use, or when storing
// gives no id. The reason for a refused name is also noted for the model's save, while silent only
// keeps the message box away.
bool CaiEdit::saveAlias(Which which, bool silent) {
  Panel p = panel(which);
  const QString species = p.cpx->getProperty(SdcKey::orvixId);
  if (p.cpx->isEmpty() || species.isEmpty() || !Tes::dbModel) return false;
  const QString state = p.cpx->getProperty(SdcKey::cpxState);
  const QString code = p.cpx->getAliasMcpStateCode();
  // An alias is identified by its species, state and component code together, not by its name, so
  // the same states find the same alias whatever was typed.
  tes::rules::SideAlias alias{Tes::dbModel->cpaGetOrvixId(species, state, code), p.aliasName->text(), species,
                              state, code};
  // An alias already stored keeps its stored name, and the typed one is dropped. Only a new alias
  // has its name checked, and an empty name is not compared with the names in use.
  if (!alias.orvixId.isEmpty()) {
    alias.name = tes::entity_texts::cpaRecord(*Tes::dbModel, alias.orvixId, EntityTexts::NoAnnotation)
                     .value(TesDbField::alias);
  } else if (const QString reason = tes::typedNameRefusal(p.nameInUseText.chopped(2), alias.name);
             !reason.isEmpty()) {
    tes::page_save::noteRefusal(reason);
    if (!silent)
      ask(tes::Prompter::Icon::Information, reason, QString(), tes::Prompter::Ok, tes::Prompter::NoButton, this);
    return false;
  } else if (!alias.name.isEmpty() && !Tes::dbModel->isUniqueShortName(alias.name, QString())) {
    // Noted for the model's save, which names it with the page.
    const QString reason = p.nameInUseText + alias.name +
                           QStringLiteral("' has already been used, please define a new one and save again.");
    tes::page_save::noteRefusal(reason);
    if (!silent)
      ask(tes::Prompter::Icon::Information, reason, QString(), tes::Prompter::Ok, tes::Prompter::NoButton, this);
    return false;
  }
  const QString id = tes::rules::storeSideAlias(*Tes::dbModel, alias, silent);
  if (id.isEmpty()) return false;
  showAlias(which, id);
  panel(which).side().updateSelectButton();
  sideCpxTree->reload();
  // When both partners are the same species in the same states, the alias just stored is the other
  // side's alias too. Looking it up there at once keeps saveData from trying to store it a second
  // time.
  if (which != Result && sdcCpx1->getProperty(SdcKey::orvixId) == sdcCpx2->getProperty(SdcKey::orvixId) &&
      sdcCpx1->getAliasMcpStateCode() == sdcCpx2->getAliasMcpStateCode())
    findAlias(which == One ? Two : One);
  return true;
}

void CaiEdit::on_pushButton_alias1Save_clicked() {
  saveAlias(One, false);
  updateContentChanged(true);
}
void CaiEdit::on_pushButton_alias2Save_clicked() {
  saveAlias(Two, false);
  updateContentChanged(true);
}
void CaiEdit::on_pushButton_aliasResultSave_clicked() {
  saveAlias(Result, false);
  updateContentChanged(true);
}
void CaiEdit::on_pushButton_alias1Select_clicked() { selectAlias(One); }
void CaiEdit::on_pushButton_alias2Select_clicked() { selectAlias(Two); }
void CaiEdit::on_pushButton_aliasResultSelect_clicked() { selectAlias(Result); }
void CaiEdit::on_lineEdit_alias1Name_textEdited(const QString& text) { aliasNameEdited(One, text); }
void CaiEdit::on_lineEdit_alias2Name_textEdited(const QString& text) { aliasNameEdited(Two, text); }
void CaiEdit::on_lineEdit_aliasResultName_textEdited(const QString& text) { aliasNameEdited(Result, text); }
// The state combos stay disabled with their one empty entry.
void CaiEdit::on_comboBox_alias1States_activated(const QString&) {}
void CaiEdit::on_comboBox_alias2States_activated(const QString&) {}
void CaiEdit::on_comboBox_aliasResultStates_activated(const QString&) {}

// ---- complex 2

void CaiEdit::slot_add2ndCpx(const QString& cpxOrvixId) { setCpx(Two, cpxOrvixId); }

void CaiEdit::slot_add2ndCpa(const QString& cpaOrvixId) { loadCpa(Two, cpaOrvixId, false); }

// Makes a complex 2 out of one molecule. A stored species that consists of just this molecule is
// used if there is one. Otherwise, once the user agrees, the molecule is drawn as an unsaved
// complex and the form for defining its species opens. Nothing happens while complex 2 is filled
// or that form is open.
void CaiEdit::slot_add2ndCpxFromMol(const QString& molOrvixId) {
  if (!Tes::dbModel || !sdcCpx2->isEmpty() || ui.stackedWidget_cpa2->currentWidget() == ui.page_cpx2) return;
  const QString single = Tes::dbModel->cpxGetCpxOrvixIdOfSingleMol(molOrvixId);
  if (!single.isEmpty()) {
    setCpx(Two, single);
    return;
  }
  const QHash<int, QString> mol = tes::entity_texts::molRecord(*Tes::dbModel, molOrvixId, EntityTexts::NoAnnotation);
  const int answer = ask(tes::Prompter::Icon::Information,
                         QStringLiteral("There is no complex defined yet based on the single molecule '") +
                             mol.value(TesDbField::shortName) + QStringLiteral("'. To proceed, define complex first."),
                         QString(), tes::Prompter::Ok | tes::Prompter::Cancel, tes::Prompter::Ok, this);
  if (answer != tes::Prompter::Ok) return;
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(mol.value(TesDbField::graphicsInfo));
  const QDomElement molElt = doc.documentElement().firstChildElement(QStringLiteral("mol"));
  const double h =
      TesShareXml::readCoordinate(molElt.firstChildElement(QStringLiteral("boundingRect")), QStringLiteral("h"));
  const QRectF r = sdcCpx1->getBoundingRect(true);
  auto* newMol = new SdcMol();
  // Placed by the same rule as complex 2 in loadSdcCpx, one gap to the right and with the middles
  // level, but with the height from the molecule's own drawing, as there is no species drawing
  // yet.
  newMol->loadDom(molOrvixId, molElt, sceneCxi, QPointF(r.right() + cpxGap, r.top() + r.height() / 2 - h / 2), true,
                  Tes::dbModel);
  sdcCpx2->clear();
  sdcCpx2->addChildSdc(newMol, false);
  sdcCpx2->setAllMcpStateMode(2);
  clearHighlights();
  sdcCpx2->setHighlight(true, true);
  detailsCpx2->setSdc(sdcCpx2);
  ui.stackedWidget_cpa2->setCurrentWidget(ui.page_cpx2);
  // No sites can be joined while the species is not stored, since an association refers to stored
  // species. clearCpx2 allows joining again, on cancelling as well as after saving.
  sceneCxi->setBstConnectionEnabled(false);
}

// Stores the newly defined species, then discards the draft and places the species again from the
// database, so that from here on it is handled like any other complex 2. When storing fails, the
// form stays open with the draft in it.
void CaiEdit::on_pushButton_saveCpx2_clicked() {
  if (!sdcCpx2->saveToDb()) {
    tes::diag::line(QStringLiteral("void CaiEdit::on_pushButton_saveCpx2_clicked() "));
    return;
  }
  // Read before clearCpx2 empties the complex that holds it.
  const QString id = sdcCpx2->getOrvixId();
  clearCpx2();
  setCpx(Two, id);
  ui.stackedWidget_cpa2->setCurrentWidget(ui.page_cpa2);
  sceneCxi->setBstConnectionEnabled(true);
  sideCpxTree->reload();
}

void CaiEdit::on_pushButton_cancelCpx2_clicked() { clearCpx2(); }

// Takes away the result, complex 2 and the association's fields and keeps complex 1. The pair goes
// in the first call, before the fields are reset.
void CaiEdit::on_pushButton_cpx2Reset_clicked() {
  clearResult();
  clearCpx2();
  clearCaiFields();
}

// ---- clearing

void CaiEdit::clearPanel(Which which) {
  Panel p = panel(which);
  // Clearing the model also removes its column headers, which are set again, and deletes its
  // items. The row map uses those items as keys, so it has to be emptied along with them.
  p.model->clear();
  ComplexSidePanel::setTreeHeaders(p.model);
  p.items->clear();
  p.aliasId->clear();
  p.aliasName->clear();
  p.cpxId->clear();
  p.cpxName->clear();
  p.tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

// The pair goes first, because its line ends on a site of this complex. Then the drawing leaves
// the scene, and only after that are the molecules behind it cleared.
void CaiEdit::clearCpx1() {
  removeSbbc();
  if (!sdcCpx1->isEmpty()) {
    sceneCxi->removeSdcCpx(sdcCpx1);
    sdcCpx1->clear();
  }
  clearPanel(One);
  tes::setReadOnlyPalette(ui.treeView_cpx1, false);
  updateIntraCpxEnabled();
}

// Empties complex 2 in the same order as clearCpx1. It also ends the definition of a new species:
// the form lets go of the complex, the tree page returns and sites may be joined again.
void CaiEdit::clearCpx2() {
  removeSbbc();
  if (!sdcCpx2->isEmpty()) {
    sceneCxi->removeSdcCpx(sdcCpx2);
    sdcCpx2->clear();
  }
  detailsCpx2->setSdc(nullptr);
  clearPanel(Two);
  tes::setReadOnlyPalette(ui.treeView_cpx2, false);
  updateIntraCpxEnabled();
  ui.pushButton_rotateMinus90->setEnabled(false);
  ui.pushButton_rotatePlus90->setEnabled(false);
  ui.pushButton_remove->setEnabled(false);
  ui.stackedWidget_cpa2->setCurrentWidget(ui.page_cpa2);
  ui.pushButton_cpx2Reset->setEnabled(false);
  ui.pushButton_alias2Select->setEnabled(false);
  ui.pushButton_alias2Save->setEnabled(false);
  tes::setLineEditReadOnly(ui.lineEdit_alias2Name, true);
  sceneCxi->setBstConnectionEnabled(true);
}

// The result is the join of the pair, so emptying it removes the pair as well. The items leave the
// scene before the complex they point into is cleared.
void CaiEdit::clearResult() {
  removeSbbc();
  clearPanel(Result);
  ui.pushButton_remove->setEnabled(false);
  sceneResult->removeAllItems();
  sdcCpxResult->clear();
  ui.pushButton_removeResultCpx->setEnabled(false);
  ui.stackedWidget_resultCpx->setCurrentWidget(ui.page_tree);
  ui.pushButton_aliasResultSelect->setEnabled(false);
  sceneResult->setReadOnly(false);
  ui.pushButton_aliasResultSave->setEnabled(!sdcCpxResult->getProperty(SdcKey::orvixId).isEmpty() &&
                                             sdcCpxResult->getProperty(SdcKey::cpxAliasOrvixId).isEmpty());
  tes::setLineEditReadOnly(ui.lineEdit_aliasResultName, true);
}

// Resets the fields to those of a new association. Both callers remove the pair beforehand; with
// one still there, checking "3D" could write that type into it.
void CaiEdit::clearCaiFields() {
  ui.lineEdit_assocID->clear();
  nameField_->show(QString());
  ui.lineEdit_assocRate->clear();
  annotationField_->show(QString());
  ui.radioButton_rateUnit3D->setChecked(true);
  ui.radioButton_noOrientation->setChecked(true);
  // Set outright, because "3D" raises no toggled signal when it was checked already, and the unit
  // shown would then depend on what was there before.
  ui.stackedWidget->setCurrentIndex(1);
  ui.pushButton_delete->setEnabled(false);
}

// Brings the page back to its empty state. The stored row and drawing go as well, so that the next
// association is neither refused for the old one's unreadable values nor compared with its sides.
void CaiEdit::clear() {
  storedRow_.clear();
  storedDrawing_ = tes::KeptDrawing();
  clearMolMapping();
  clearCpx1();
  clearCpx2();
  clearResult();
  clearCaiFields();
  sceneCxi->removeAllItems();
  sceneResult->removeAllItems();
  sdcCpx1->clear();
  sdcCpx2->clear();
  sdcCpxResult->clear();
  updateIntraCpxEnabled();
  sceneCxi->setReadOnly(false);
  sideTabs->setCurrentIndex(0);
  sideMolList->reload();
  sideCpxTree->reload();
  // Comes after the fields were reset, since a rate type button that changes marks the page as
  // changed.
  updateContentChanged(false);
  ui.pushButton_cad->setText(QStringLiteral("Dissociation"));
  ui.pushButton_cad->setEnabled(false);
}

// Aliases may have been stored or removed on other pages in the meantime, so each complex looks
// its alias up again by its states. The complexes, the pair and the typed fields stay as they are.
void CaiEdit::refresh() {
  sideCpxTree->reload();
  sideMolList->reload();
  findAlias(One);
  findAlias(Two);
  findAlias(Result);
  updateCadButton();
}

bool CaiEdit::containsCpx(const QString& orvixId) {
  // An empty complex has an empty id, so without this test a question for no id would be answered
  // with yes.
  if (orvixId.isEmpty()) return false;
  for (SdcCpx* cpx : {sdcCpx1, sdcCpx2, sdcCpxResult})
    if (cpx->getProperty(SdcKey::orvixId) == orvixId) return true;
  return false;
}

bool CaiEdit::containsCpa(const QString& orvixId) {
  // A complex whose states fit no stored alias has an empty alias id, which an empty question must
  // not match.
  if (orvixId.isEmpty()) return false;
  for (SdcCpx* cpx : {sdcCpx1, sdcCpx2, sdcCpxResult})
    if (cpx->getProperty(SdcKey::cpxAliasOrvixId) == orvixId) return true;
  return false;
}

// Centres each view on the joint extent of its complexes. Empty complexes are left out, and a view
// that shows nothing keeps its position.
void CaiEdit::centreViews() {
  const QList<QPair<QGraphicsView*, QList<SdcCpx*>>> views = {{ui.graphicsView_cxi, {sdcCpx1, sdcCpx2}},
                                                              {ui.graphicsView_resultCpx, {sdcCpxResult}}};
  for (const auto& [view, complexes] : views) {
    QRectF drawn;
    for (SdcCpx* cpx : complexes)
      if (!cpx->isEmpty()) drawn = drawn.united(cpx->getBoundingRect(true));
    if (!drawn.isNull()) view->centerOn(drawn.center());
  }
}

bool CaiEdit::showsNothing() { return sdcCpx1->isEmpty() && sdcCpx2->isEmpty() && sdcCpxResult->isEmpty(); }

void CaiEdit::showEvent(QShowEvent* event) {
  TesWidget::showEvent(event);
  // A page loaded while hidden had no view size to centre in.
  centreViews();
}

// A press that reaches the page itself lets the side panel be anything from 0 to 2000 pixels wide.
void CaiEdit::mousePressEvent(QMouseEvent* event) {
  ui.widget_left->setMinimumWidth(0);
  ui.widget_left->setMaximumWidth(2000);
  TesWidget::mousePressEvent(event);
}

// ---- the site pair and the result complex

void CaiEdit::slot_bstConnectionCreated(TesLineItemBstBstCxi* line) { addBstBstCxiItem(line); }

// Makes the pair of a newly joined line the association's pair. The partners are set before
// anything is asked, since the result is worked out from them. The user may then turn the pair
// down at the membrane question or in the interaction dialog, and either answer removes the line
// and the pair again.
void CaiEdit::addBstBstCxiItem(TesLineItemBstBstCxi* line) {
  // There is one pair at a time: while sbbc is set, another line is not taken. loadCai comes this
  // way as well, and because the pair may be turned down here, it tests sbbc afterwards.
  if (sbbc || !line) return;
  SdcBstBst* pair = line->getSdcBstBst();
  SdcBstBstCxi* cxi = pair ? pair->toSdcBstBstCxi() : nullptr;
  if (!cxi) {
    tes::diag::line(QStringLiteral(
        "Error at void caiEdit::addBstBstCxiItem(TesLineItemBstBstCxi * sibbc), not a SdcBstBstCxi "));
    return;
  }
  sbbc = cxi;
  sbbc->setSdcCpx1(sdcCpx1);
  sbbc->setSdcCpx2(sdcCpx2);
  const QList<SdcBst*> sites = sbbc->getListSdcBst();
  if (sites.size() == 2) {
    SdcMol* mol1 = sites.at(0)->getSdcMol();
    SdcMol* mol2 = sites.at(1)->getSdcMol();
    SdcMcp* mcp1 = sites.at(0)->getSdcMcp();
    SdcMcp* mcp2 = sites.at(1)->getSdcMcp();
    const QString membrane = QStringLiteral("Membrane Associated");
    // The question comes only when both molecules are membrane associated and both components have
    // a location and the two differ. "inside" with "outside" asks; "inside" with an empty location
    // does not. No is the default answer.
    if (mol1 && mol2 && mcp1 && mcp2 && mol1->getProperty(SdcKey::memAssocStatus) == membrane &&
        mol2->getProperty(SdcKey::memAssocStatus) == membrane && !mcp1->getProperty(SdcKey::location).isEmpty() &&
        !mcp2->getProperty(SdcKey::location).isEmpty() &&
        mcp1->getProperty(SdcKey::location) != mcp2->getProperty(SdcKey::location)) {
      const int answer = ask(tes::Prompter::Icon::Question,
                             QStringLiteral("Two binding sites are located in different membrane locations \"inside\" "
                                            "and \"outside\""),
                             QStringLiteral("Do you want to continue to configure this binding relationship?"),
                             tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No, this);
      if (answer != tes::Prompter::Yes) {
        removeSbbc();
        return;
      }
    }
  }
  // The two sites need a molecule interaction that describes their binding. When none is defined,
  // the user has to define it now; leaving the dialog without accepting gives up the pair.
  if (!sbbc->isMliDefined()) {
    MliEditDialog dialog(sbbc, this);
    if (tes::Prompter::current().runDialog(dialog) != QDialog::Accepted) {
      removeSbbc();
      return;
    }
  }
  clearHighlights();
  sbbc->setHighlight(false, true);
  loadResultCpx();
  ui.pushButton_remove->setEnabled(true);
  updateContentChanged(true);
}

// Finds the complex that the pair makes, in three steps: by the result alias the pair knows after
// reading its stored information, else by a stored species with the join's fingerprint, else not
// at all, in which case a note is shown. It needs the pair with both partners set.
void CaiEdit::loadResultCpx() {
  if (!sbbc || !Tes::dbModel) return;
  sbbc->loadCaiInfoFromDb();
  const QString fingerPrint = sbbc->getResultCpxFingerPrint();
  if (fingerPrint.isEmpty()) {
    tes::diag::line(QStringLiteral("Error found  4 at void CaiEdit::loadSbbc(SdcBstBstCxi * sbbc)"));
    return;
  }
  const QString resultAlias = sbbc->getProperty(SdcKey::cpxAliasResolvedOrvixId);
  if (resultAlias.isEmpty()) {
    const QString species = Tes::dbModel->getCpxOrvixIdFromFingerPrint(fingerPrint);
    // No stored species is the join of this pair. The note takes the place of the result tree, and
    // saveData refuses until the user has defined the species; alias name and save button are off,
    // as there is nothing to name.
    if (species.isEmpty()) {
      ui.stackedWidget_resultCpx->setCurrentWidget(ui.page_msg);
      // The note stands below its blank lines: bring it into view.
      ui.textEdit->moveCursor(QTextCursor::End);
      ui.textEdit->ensureCursorVisible();
      ui.pushButton_aliasResultSave->setEnabled(false);
      tes::setLineEditReadOnly(ui.lineEdit_aliasResultName, true);
    } else {
      // The species is known but no alias of it is, so setResultCpx shows it with all its states
      // open.
      ui.stackedWidget_resultCpx->setCurrentWidget(ui.page_tree);
      setResultCpx(species);
    }
    return;
  }
  const QString species = Tes::dbModel->getCpxOrvixIdFromAlias(resultAlias);
  // The alias's species has to be the join of this very pair. If the fingerprints differ, a line
  // is logged and no result is shown.
  if (Tes::dbModel->cpxGetFingerPrint(species) != fingerPrint) {
    tes::diag::line(QStringLiteral("Error  5 found at void CaiEdit::loadResultCpx()"));
    return;
  }
  setResultCpx(species);
  ui.stackedWidget_resultCpx->setCurrentWidget(ui.page_tree);
}

// Takes the pair and its line off the page; without a pair it does nothing, so the clearing
// methods may call it one after the other.
void CaiEdit::removeSbbc() {
  if (!sbbc) return;
  // Fetched before the pair is cleared, while the pair still leads to its line.
  TesLineItemBstBst* line = sbbc->getTesLineItemBstBst();
  sceneCxi->removeBstConnection(sbbc);
  sbbc->clear();
  // Set to null before the line is deleted: the pair dies with its line, and the methods that test
  // sbbc would otherwise use a dangling pointer.
  sbbc = nullptr;
  // The line owns the pair; once out of the scene nothing else holds it.
  delete line;
  // Without a pair saveData has nothing it could write, so the page no longer counts as changed.
  updateContentChanged(false);
}

void CaiEdit::on_pushButton_defineResultCpx_clicked() {
  if (!sbbc || !Tes::mainWindow) return;
  // The species page works on this page's own pair and is given this page along with it, so the
  // pair must stay while the result is being defined there.
  if (CpxEdit* page = Tes::mainWindow->showResultCpxEdit()) page->loadSdcBstBstCxi(sbbc, this);
}

void CaiEdit::on_pushButton_remove_clicked() {
  removeSbbc();
  clearResult();
}

void CaiEdit::on_pushButton_removeResultCpx_clicked() {
  clearHighlights();
  on_pushButton_remove_clicked();
}

// ---- highlighting and selection

void CaiEdit::setTransformButtonsEnabled(bool enabled) {
  ui.pushButton_rotatePlus90->setEnabled(enabled);
  ui.pushButton_rotateMinus90->setEnabled(enabled);
  ui.pushButton_flip->setEnabled(enabled);
}

// Takes back each highlight along with the buttons that depend on one. Rotating and flipping need
// a chosen complex, whereas removing stays possible as long as there is a pair.
void CaiEdit::clearHighlights() {
  if (sbbc) sbbc->setHighlight(false, true);
  for (SdcCpx* cpx : {sdcCpx1, sdcCpx2, sdcCpxResult}) cpx->setHighlight(false, true);
  setTransformButtonsEnabled(false);
  ui.pushButton_remove->setEnabled(sbbc != nullptr);
}

void CaiEdit::clearTreeSelections() {
  ui.treeView_cpx1->clearSelection();
  ui.treeView_cpx2->clearSelection();
  ui.treeView_cpxResult->clearSelection();
}

// Makes an entity the chosen one: it is highlighted in the drawing, its tree row becomes current
// and the buttons that fit it are switched on. clearFirst is false when the caller has already
// cleared the old choice.
void CaiEdit::selectSdc(Sdc* sdc, bool clearFirst) {
  if (!sdc) return;
  if (clearFirst) {
    clearHighlights();
    clearTreeSelections();
  }
  sceneCxi->setSelectedSdc(sdc);
  SdcCpx* target = sdc->toSdcCpx();
  // A molecule that is alone in its complex stands for the whole complex, so choosing it
  // highlights the complex and not just the molecule.
  if (!target && sdc->isSdcMol() && sdc->getParentSdcCpx() && sdc->getParentSdcCpx()->getListSdcMol().size() == 1)
    target = sdc->getParentSdcCpx();
  const bool inOne = target == sdcCpx1 || sdc->getParentSdcCpx() == sdcCpx1;
  const bool inTwo = target == sdcCpx2 || sdc->getParentSdcCpx() == sdcCpx2;
  if (inOne || inTwo) {
    QHash<QStandardItem*, Sdc*>& map = inOne ? itemSdc1 : itemSdc2;
    QTreeView* tree = inOne ? ui.treeView_cpx1 : ui.treeView_cpx2;
    // The map leads from rows to entities, so this searches it backwards. An entity without a row
    // gives null, and the tree then keeps its current row.
    if (QStandardItem* row = map.key(sdc, nullptr)) tree->setCurrentIndex(row->index());
  }
  if (target) {
    target->setHighlight(true, true);
    setTransformButtonsEnabled(true);
    // Complex 2 can be removed once it is chosen; choosing complex 1 does not switch the button
    // on.
    if (target == sdcCpx2) ui.pushButton_remove->setEnabled(true);
  } else {
    sdc->setHighlight(true, false);
  }
}

// Handles a click in one of the three trees. In the partners' trees it chooses the entity; in the
// result's tree it only highlights it.
void CaiEdit::treeClicked(Which which, const QModelIndex& index) {
  Panel p = panel(which);
  // The row map knows the items of column 0, so a click on a state cell is first led to the start
  // of its row.
  QStandardItem* item = p.model->itemFromIndex(index.sibling(index.row(), 0));
  Sdc* entity = item ? p.items->value(item) : nullptr;
  // A state row is not in the map: its component, one level up, is taken in its place.
  if (!entity && item && item->parent()) entity = p.items->value(item->parent());
  // The result lies in a scene of its own, so it is not made the chosen entity of the partners'
  // scene, and the rotate and flip buttons stay off.
  if (which == Result) {
    if (!entity) return;
    ui.treeView_cpx1->clearSelection();
    ui.treeView_cpx2->clearSelection();
    clearHighlights();
    entity->setHighlight(true, !entity->isSdcMcp());
    return;
  }
  clearHighlights();
  if (!entity) return;
  (which == One ? ui.treeView_cpx2 : ui.treeView_cpx1)->clearSelection();
  ui.treeView_cpxResult->clearSelection();
  selectSdc(entity, false);
  // selectSdc has moved the current row to the entity's own. The clicked index is put back, so
  // that a state row the user clicked stays current.
  p.tree->setCurrentIndex(index);
}

void CaiEdit::on_treeView_cpx1_clicked(const QModelIndex& index) { treeClicked(One, index); }
void CaiEdit::on_treeView_cpx2_clicked(const QModelIndex& index) { treeClicked(Two, index); }
void CaiEdit::on_treeView_cpxResult_clicked(const QModelIndex& index) { treeClicked(Result, index); }

void CaiEdit::slot_noTesGItem_clicked() {
  clearHighlights();
  clearTreeSelections();
}

// One click on a component or a site only clears the choice; it takes a double click to choose
// something.
void CaiEdit::slot_tesGItem_clicked(TesGItem* item) {
  if (item && (item->isTesEllipseItemMcp() || item->isTesEllipseItemBst())) slot_noTesGItem_clicked();
}

// A double click on a component chooses its whole complex. On a site it chooses the pair if the
// pair uses that site, and the site's complex otherwise. All buttons and the old choice are reset
// first, so an item of another kind leaves nothing chosen.
void CaiEdit::slot_tesGItem_doubleClicked(TesGItem* item) {
  if (!item) return;
  ui.pushButton_remove->setEnabled(false);
  setTransformButtonsEnabled(false);
  sceneCxi->setSelectedSdc(nullptr);
  if (TesEllipseItemMcp* ellipse = item->toTesEllipseItemMcp()) {
    if (SdcMcp* mcp = ellipse->getSdcMcp()) selectSdc(mcp->getParentSdcCpx(), true);
  } else if (TesEllipseItemBst* ellipse = item->toTesEllipseItemBst()) {
    SdcBst* site = ellipse->getSdcBst();
    if (!site) return;
    if (sbbc && sbbc->containsSdcBst(site)) {
      sbbc->setHighlight(true, true);
      sceneCxi->setSelectedSdc(sbbc);
      ui.pushButton_remove->setEnabled(true);
    } else {
      selectSdc(site->getParentSdcCpx(), true);
    }
  }
}

// ---- rotate, flip and the molecule mapping

void CaiEdit::moveSbbcLine() {
  // The line's ends have to follow the sites after a complex was turned. A pair whose line is
  // missing or not in this scene is left alone.
  if (sbbc && sbbc->getTesLineItemBstBst() && sbbc->getTesLineItemBstBst()->scene() == sceneCxi) sbbc->updateBstPos();
}

// Turns the chosen complex by 90 degrees. The molecules' components move first; then the lines
// inside the complex and the line of the pair are drawn to the sites' new places. If nothing is
// chosen, or the turn is not made, no line is touched.
void CaiEdit::on_pushButton_rotatePlus90_clicked() {
  Sdc* selected = sceneCxi->getSelectedSdc();
  SdcCpx* cpx = selected ? selected->toSdcCpx() : nullptr;
  if (!cpx || !tgs::rotateListSdcMcp(cpx->getListSdcMcp(), 90, true)) return;
  cpx->updateBstBstPos();
  moveSbbcLine();
}

void CaiEdit::on_pushButton_rotateMinus90_clicked() {
  Sdc* selected = sceneCxi->getSelectedSdc();
  SdcCpx* cpx = selected ? selected->toSdcCpx() : nullptr;
  if (!cpx || !tgs::rotateListSdcMcp(cpx->getListSdcMcp(), -90, true)) return;
  cpx->updateBstBstPos();
  moveSbbcLine();
}

void CaiEdit::on_pushButton_flip_clicked() {
  Sdc* selected = sceneCxi->getSelectedSdc();
  SdcCpx* cpx = selected ? selected->toSdcCpx() : nullptr;
  if (!cpx) return;
  // The same order as for a turn: first the components, then the lines within the complex, last
  // the pair's line.
  tgs::flipListSdcMcp(cpx->getListSdcMcp(), true);
  cpx->updateBstBstPos();
  moveSbbcLine();
}

void CaiEdit::clearMolMapping() {
  for (SdcCpx* cpx : {sdcCpx1, sdcCpx2, sdcCpxResult})
    if (cpx) cpx->clearMolIndexLabels();
  ui.checkBox_molMap->setChecked(false);
}

void CaiEdit::on_checkBox_molMap_clicked(bool checked) {
  // This also unchecks the box, which is checked again only at the end. So it shows as checked
  // only when there was a pair and three complexes to number. Neither change raises clicked, so
  // this slot does not call itself.
  clearMolMapping();
  if (!checked || !sbbc || sdcCpx1->isEmpty() || sdcCpx2->isEmpty() || sdcCpxResult->isEmpty()) return;
  sdcCpxResult->sortListMol(false);
  sdcCpxResult->showMolIndexLabels();
  // Works out which molecule of the result each partner's molecule becomes. The codes read below
  // are available only after this call, and the count of result molecules goes along with them.
  SdcCpx::generateMolMapping(sdcCpxResult, sbbc, sdcCpx1, sdcCpx2);
  const int count = sdcCpxResult->getListSdcMol().size();
  sdcCpx1->showMappingCode(true, sdcCpx1->getMappingCode(), count);
  sdcCpx2->showMappingCode(true, sdcCpx2->getMappingCode(), count);
  ui.checkBox_molMap->setChecked(true);
}

// ---- the association's fields

void CaiEdit::on_lineEdit_assocName_textEdited(const QString& text) {
  if (sbbc) {
    // The page shows no full name: one that only repeats the short name
    // goes on repeating it; any other is kept as stored.
    if (sbbc->getProperty(SdcKey::fullName) == sbbc->getProperty(SdcKey::shortName))
      sbbc->setProperty(SdcKey::fullName, text);
    // Set after the comparison above, which needs the old short name. With both names "a", typing
    // "ab" changes both; with the full name "x" only the short name changes.
    sbbc->setProperty(SdcKey::shortName, text);
  }
  updateContentChanged(true);
}

void CaiEdit::on_lineEdit_assocRate_textEdited(const QString& text) {
  if (sbbc) sbbc->setProperty(SdcKey::assocRate, text.trimmed());
  updateContentChanged(true);
}

void CaiEdit::rateUnitToggled(bool checked, int page, const QString& type) {
  // The signal also comes from the button that goes off, and only the one that goes on counts. The
  // page number brings up that type's unit: 0 for "2D", 1 for "3D" and 2 for "Intra Complex".
  if (!checked) return;
  updateContentChanged(true);
  ui.stackedWidget->setCurrentIndex(page);
  if (!sbbc) return;
  sbbc->setProperty(SdcKey::assocType, type);
  updateCadButton();
  updateContentChanged(true);
}

void CaiEdit::on_radioButton_rateUnit2D_toggled(bool checked) { rateUnitToggled(checked, 0, k2D); }
void CaiEdit::on_radioButton_rateUnit3D_toggled(bool checked) { rateUnitToggled(checked, 1, k3D); }
void CaiEdit::on_radioButton_rateIntraCpx_toggled(bool checked) { rateUnitToggled(checked, 2, kIntra); }

void CaiEdit::orientationClicked(bool checked, const QString& orientation) {
  if (!checked || !sbbc) return;
  sbbc->setProperty(SdcKey::orientation, orientation);
  updateCadButton();
  updateContentChanged(true);
}

void CaiEdit::on_radioButton_noOrientation_clicked(bool checked) { orientationClicked(checked, QStringLiteral("no")); }
void CaiEdit::on_radioButton_transOrientation_clicked(bool checked) {
  orientationClicked(checked, QStringLiteral("trans"));
}
void CaiEdit::on_radioButton_cisOrientation_clicked(bool checked) { orientationClicked(checked, QStringLiteral("cis")); }

void CaiEdit::on_textEdit_annotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the association keeps its whole annotation
  // A typed annotation is stored trimmed (the association keeps its site
  // pair's note without blanks at its ends); one shown, not edited, stays as
  // it was stored.
  if (sbbc)
    sbbc->setProperty(SdcKey::annotation,
                      annotationField_->isEdited() ? annotationField_->text().trimmed() : annotationField_->text());
  updateContentChanged(true);
}

// The id field is read-only and filled by code, which raises textChanged but not textEdited. So
// the button follows each load, save and clearing.
void CaiEdit::on_lineEdit_assocID_textChanged(const QString&) { updateCadButton(); }

void CaiEdit::slot_changed() { updateContentChanged(true); }

void CaiEdit::on_pushButton_warningContentChange_clicked() {
  ask(tes::Prompter::Icon::Warning, QStringLiteral("There is unsaved content in this window"), QString(),
      tes::Prompter::Ok, tes::Prompter::NoButton, this);
}

// The "Intra Complex" type asks for one free site on each complex beyond the one the pair uses.
// Without a pair that makes two free sites on each side, with a pair drawn one more. A complex
// with a single free site and no pair leaves the choice off.
void CaiEdit::updateIntraCpxEnabled() {
  ui.radioButton_rateIntraCpx->setEnabled(false);
  if (sdcCpx1->isEmpty() || sdcCpx2->isEmpty()) return;
  const int needed = (sbbc && !sbbc->getListSdcBst().isEmpty()) ? 1 : 2;
  if (sdcCpx1->getNumFreeSdcBst() >= needed && sdcCpx2->getNumFreeSdcBst() >= needed)
    ui.radioButton_rateIntraCpx->setEnabled(true);
}

// Only an association that shows an id counts as changed. On a new one, true has the same effect
// as false: the button reads "Save" and no unsaved content is reported.
void CaiEdit::updateContentChanged(bool changed) {
  const bool shown = changed && !ui.lineEdit_assocID->text().isEmpty();
  ui.pushButton_save->setText(shown ? QStringLiteral("Save*") : QStringLiteral("Save"));
  ui.pushButton_save->setToolTip(shown ? QStringLiteral("There is unsaved content in this window") : QString());
  setContentChanged(shown);
}

// A reverse dissociation can be made only of an association that has an id, so the button follows
// the id field.
void CaiEdit::updateCadButton() {
  if (ui.lineEdit_assocID->text().trimmed().isEmpty()) {
    ui.pushButton_cad->setText(QStringLiteral("Dissociation"));
    ui.pushButton_cad->setEnabled(false);
    return;
  }
  ui.pushButton_cad->setEnabled(true);
  ui.pushButton_cad->setText(QStringLiteral("Create Reverse Dissociation"));
  ui.pushButton_cad->setToolTip(QStringLiteral("Click to create reverse dissociation"));
}

void CaiEdit::on_pushButton_cad_clicked() {
  if (!Tes::mainWindow) return;
  // The dissociation runs the other way: the result alias is its source and the two partners'
  // aliases are its products. The values are copied before the page changes, so the change cannot
  // alter what is passed on.
  const QString source = sdcCpxResult->getProperty(SdcKey::cpxAliasOrvixId);
  const QString alias1 = sdcCpx1->getProperty(SdcKey::cpxAliasOrvixId);
  const QString alias2 = sdcCpx2->getProperty(SdcKey::cpxAliasOrvixId);
  const QString orientation = sbbc ? sbbc->getProperty(SdcKey::orientation) : QString();
  const bool intra = ui.radioButton_rateIntraCpx->isChecked();
  if (!Tes::mainWindow->showPage(CadEditPage)) return;
  // The dissociation page is reached by name, so that tests can put a
  // stand-in page there.
  tes::callPage(Tes::mainWindow->page(CadEditPage), tes::pageCalls::cadNewFromCai, Q_ARG(QString, source),
                Q_ARG(QString, alias1), Q_ARG(QString, alias2), Q_ARG(QString, orientation), Q_ARG(bool, intra));
}

void CaiEdit::on_pushButton_back_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->prevPage();
}

// ---- saving and deletion

void CaiEdit::on_pushButton_save_clicked() { saveData(false); }

// Checks the page, stores missing aliases, settles the id and writes the association. The checks
// that need no writing come first, because an alias stored on the way is not taken back when a
// later step refuses or the user cancels. It answers true only when the association was written.
bool CaiEdit::saveData(bool silent) {
  if (!Tes::dbModel || (Tes::mainWindow && Tes::mainWindow->isModelReadOnly(silent))) return false;
  // Every refusal is noted for the model's save, which names it with the page.
  auto warn = [&](const QString& text) {
    tes::page_save::noteRefusal(text);
    if (!silent) ask(tes::Prompter::Icon::Warning, text, QString(), tes::Prompter::Ok, tes::Prompter::NoButton, this);
    return false;
  };
  // Like warn, but shown as information. Both answer false, so that a check can end the save in
  // one return statement.
  auto inform = [&](const QString& text) {
    tes::page_save::noteRefusal(text);
    if (!silent)
      ask(tes::Prompter::Icon::Information, text, QString(), tes::Prompter::Ok, tes::Prompter::NoButton, this);
    return false;
  };
  if (const QString refusal = notShownRefusal(); !refusal.isEmpty()) return warn(refusal);
  // Its rows stay as stored while the page holds the association it loaded.
  if (const QString refusal = storedValueNotice(storedRow_).saveRefusal(); !refusal.isEmpty()) return warn(refusal);
  if (!sbbc) return warn(QStringLiteral("Association is not defined yet. Can't save."));

  // Alias names of the three complexes.
  const QString alias1 = sdcCpx1->getProperty(SdcKey::cpxAliasOrvixId);
  const QString alias2 = sdcCpx2->getProperty(SdcKey::cpxAliasOrvixId);
  const QString aliasR = sdcCpxResult->getProperty(SdcKey::cpxAliasOrvixId);
  QString name1 = sdcCpx1->getProperty(SdcKey::cpxAliasName);
  QString name2 = sdcCpx2->getProperty(SdcKey::cpxAliasName);
  const QString nameR = sdcCpxResult->getProperty(SdcKey::cpxAliasName);
  // Matters only while neither partner has a stored alias. Two equal partners will share one alias
  // and need one name: a name typed on one side is copied to the other, so "" and "B" both become
  // "B", while "A" and "B" are refused. Two different partners must not carry the same name.
  if (alias1.isEmpty() && alias2.isEmpty()) {
    if (sdcCpx1->isSameAlias(sdcCpx2)) {
      auto takeName = [this](Which which, const QString& name) {
        Panel p = panel(which);
        p.cpx->setProperty(SdcKey::cpxAliasName, name);
        tes::setTextAtStart(p.aliasName, name);
        setRootText(which);
      };
      if (name1.isEmpty() && !name2.isEmpty()) {
        takeName(One, name2);
        name1 = name2;
      } else if (name2.isEmpty() && !name1.isEmpty()) {
        takeName(Two, name1);
        name2 = name1;
      } else if (name1 != name2) {
        return warn(QStringLiteral("Complex 1 and complex 2 are same, but have different names, can not save."));
      }
    } else if (!name1.isEmpty() && name1 == name2) {
      return warn(QStringLiteral("Complex 1 and complex 2 are different, but have the same name, can not save."));
    }
  }
  // Compared here because saveAlias checks names only against what is stored: it would turn down
  // the result's name only after the partner's alias had been written.
  if (aliasR.isEmpty()) {
    if (!name1.isEmpty() && name1 == nameR)
      return warn(QStringLiteral("Complex 1 and the result complex have the same name, can not save."));
    if (!name2.isEmpty() && name2 == nameR)
      return warn(QStringLiteral("Complex 2 and the result complex have the same name, can not save."));
  }

  // Rate.
  if (ui.lineEdit_assocRate->text().isEmpty())
    sbbc->removeProperty(SdcKey::assocRate);
  else
    sbbc->setProperty(SdcKey::assocRate, ui.lineEdit_assocRate->text());
  // The check reads the pair and not the field, so a rate the user has emptied is judged as
  // missing rather than as an empty text.
  if (const QString refusal =
          tes::rateRefusal(QStringLiteral("Association Rate"), sbbc->getProperty(SdcKey::assocRate));
      !refusal.isEmpty())
    return inform(refusal);

  // A name the user gave that the model file cannot hold as a name; one
  // stored so is kept as read until the user types another.
  if (const QString reason = tes::typedShortNameRefusal(QStringLiteral("Association name"), *sbbc);
      !reason.isEmpty())
    return inform(reason);
  // So are the names of the aliases still to be stored, before any is.
  for (Which which : {One, Two, Result}) {
    const Panel p = panel(which);
    // A side with a stored alias keeps the name stored for it, so what its name field holds needs
    // no check.
    if (!p.cpx->getProperty(SdcKey::cpxAliasOrvixId).isEmpty()) continue;
    if (const QString reason = tes::typedNameRefusal(p.nameInUseText.chopped(2), p.aliasName->text());
        !reason.isEmpty())
      return inform(reason);
  }

  // The three aliases, stored first when missing; each needs its complex
  // species, checked before any alias is written. The result of a drawn
  // pair that no stored species is has no alias until the user defines it.
  const QList<std::tuple<Which, QString, int>> parts = {
      {One, QStringLiteral("The complex 1 is empty. Can't save."), SdcKey::cpxAlias1OrvixId},
      {Two, QStringLiteral("The complex 2 is empty. Can't save."), SdcKey::cpxAlias2OrvixId},
      {Result, QStringLiteral("The result complex is empty. Can't save."), SdcKey::cpxAliasResultOrvixId}};
  for (const auto& [which, emptyText, pairKey] : parts) {
    const Panel p = panel(which);
    if (!p.cpx->getProperty(SdcKey::orvixId).isEmpty()) continue;
    if (which == Result && p.cpx->getProperty(SdcKey::cpxAliasOrvixId).isEmpty())
      return warn(QStringLiteral("No complex species is stored for the result of the site pair: define it with "
                                 "\"Define Result Complex Species\" first. Can't save."));
    return warn(emptyText);
  }
  for (const auto& [which, emptyText, pairKey] : parts) {
    Panel p = panel(which);
    // A side whose alias is known is not stored again. When both partners are equal, saving the
    // first also gives the second its alias id, so the second pass only copies it.
    if (p.cpx->getProperty(SdcKey::cpxAliasOrvixId).isEmpty() && !saveAlias(which, silent)) return false;
    sbbc->setProperty(pairKey, p.cpx->getProperty(SdcKey::cpxAliasOrvixId));
  }

  // Type; a stored association without one keeps none.
  QString type = sbbc->getProperty(SdcKey::assocType);
  if (type.isEmpty() && !sbbc->isAsRead(SdcKey::assocType)) {
    type = ui.radioButton_rateUnit2D->isChecked()   ? k2D
           : ui.radioButton_rateUnit3D->isChecked() ? k3D
           : ui.radioButton_rateIntraCpx->isChecked() ? kIntra
                                                      : QString();
    sbbc->setProperty(SdcKey::assocType, type);
  }
  if (type == kIntra) {
    if (silent) {
      // The silent save of the model asks nothing, so an intra-complex
      // association waits for its own Save: say so rather than drop it.
      const QString id = sbbc->getProperty(SdcKey::orvixId);
      if (id.isEmpty())
        tes::diag::line(QStringLiteral("The new \"Intra Complex\" association is not saved by the model's save; "
                                       "save it on its own page."));
      else if (isContentChanged())
        tes::diag::line(QStringLiteral("The \"Intra Complex\" association %1 is not saved by the model's save; "
                                       "save it on its own page.")
                            .arg(id));
      tes::page_save::noteRefusal(QStringLiteral("An \"Intra Complex\" association is saved on its own page, "
                                                 "after its question, not by the model's save."));
      return false;
    }
    const int answer = ask(tes::Prompter::Icon::Question,
                           QStringLiteral("An \"Intra Complex Association\" is going to be saved."),
                           QStringLiteral("Do you want to save it?"), tes::Prompter::Yes | tes::Prompter::No,
                           tes::Prompter::No, this);
    if (answer != tes::Prompter::Yes) return false;
  }

  // Names and sites.
  const QList<SdcBst*> sites = sbbc->getListSdcBst();
  if (sites.size() != 2)
    return tes::page_save::refuse(QStringLiteral("The association's site pair is not complete: it needs a binding "
                                                 "site on each complex. Can't save."),
                                  silent);
  // A stored association read without names keeps none (tes::ruleNamesToStore).
  QString name = sbbc->getProperty(SdcKey::shortName);
  // An unnamed association takes its id as its name. For a new one the id is still empty here;
  // ruleNamesToStore is given the final id further down.
  if (name.isEmpty() && !sbbc->isAsRead(SdcKey::shortName)) name = sbbc->getProperty(SdcKey::orvixId);
  nameField_->show(name);
  sbbc->setProperty(SdcKey::shortName, name);
  if (sbbc->getProperty(SdcKey::fullName).isEmpty() && !sbbc->isAsRead(SdcKey::fullName))
    sbbc->setProperty(SdcKey::fullName, name);
  sdcBst1 = sites.at(0);
  sdcBst2 = sites.at(1);
  // The pair lists its sites in an order that need not be that of the partners. Site 1 has to lie
  // on complex 1, since its id and position are stored next to that complex's alias; a list that
  // starts on complex 2 is swapped.
  if (sdcBst1->getParentSdcCpx() != sdcCpx1) std::swap(sdcBst1, sdcBst2);
  // The position is the molecule's place in its complex, counted from 0, so the third molecule
  // gives "2". With the site id it finds the site again in loadCai, even when a complex holds the
  // same molecule twice.
  const QString index1 = QString::number(sdcCpx1->getListSdcMol().indexOf(sdcBst1->getSdcMol()));
  const QString index2 = QString::number(sdcCpx2->getListSdcMol().indexOf(sdcBst2->getSdcMol()));
  sbbc->setProperty(SdcKey::bst1OrvixId, sdcBst1->getOrvixId());
  sbbc->setProperty(SdcKey::bst1MolPosIndex, index1);
  sbbc->setProperty(SdcKey::bst2OrvixId, sdcBst2->getOrvixId());
  sbbc->setProperty(SdcKey::bst2MolPosIndex, index2);
  // The codes stored for both partners are worked out here, so this has to come before they are
  // read and after the result is known to be there.
  SdcCpx::generateMolMapping(sdcCpxResult, sbbc, sdcCpx1, sdcCpx2);
  sbbc->setProperty(SdcKey::cpx1MolMapCode, sdcCpx1->getMappingCode());
  sbbc->setProperty(SdcKey::cpx2MolMapCode, sdcCpx2->getMappingCode());
  if (sbbc->getProperty(SdcKey::orientation).isEmpty() && !sbbc->isAsRead(SdcKey::orientation))
    sbbc->setProperty(SdcKey::orientation, QStringLiteral("no"));
  sbbc->setProperty(SdcKey::cxiGraphicsInfo, storedDrawing_.toStore(sbbc->getGraphicsInfo()));
  // True when the page still holds the association it loaded, with the same two aliases and an
  // unaltered drawing. For a new association storedRow_ is empty, so it is false.
  const bool sidesAsStored =
      !storedRow_.isEmpty() && sbbc->getProperty(SdcKey::orvixId) == storedRow_.value(TesDbField::orvixId) &&
      sbbc->getProperty(SdcKey::cpxAlias1OrvixId) == storedRow_.value(TesDbField::cpxAlias1OrvixId) &&
      sbbc->getProperty(SdcKey::cpxAlias2OrvixId) == storedRow_.value(TesDbField::cpxAlias2OrvixId) &&
      storedDrawing_.isHeldAsPut(sbbc->getGraphicsInfo());
  if (sidesAsStored) {
    for (const auto& [key, field] : {std::pair{SdcKey::cpx1MolMapCode, TesDbField::cpx1MolMapCode},
                                     std::pair{SdcKey::cpx2MolMapCode, TesDbField::cpx2MolMapCode},
                                     std::pair{SdcKey::cpxAliasResultOrvixId, TesDbField::cpxAliasResultOrvixId}})
      sbbc->setReadProperty(key, storedRow_.value(field));
  }

  // Associations stored with the same definition.
  const QString dup = Tes::dbModel->caiGetOrvixId(
      sbbc->getProperty(SdcKey::cpxAlias1OrvixId), sbbc->getProperty(SdcKey::bst1OrvixId),
      sbbc->valueToStore(SdcKey::bst1MolPosIndex), sbbc->getProperty(SdcKey::cpxAlias2OrvixId),
      sbbc->getProperty(SdcKey::bst2OrvixId), sbbc->valueToStore(SdcKey::bst2MolPosIndex), type,
      sbbc->getProperty(SdcKey::orientation), true);
  const QString id = sbbc->getProperty(SdcKey::orvixId);
  QString idToRemove;
  // The dialog works on the pair itself, so the id to write is read from the pair again later. A
  // result of 0 means the user cancelled, and the save ends without writing the association.
  auto confirm = [&](const QString& savedId, int mode) {
    CaiSaveConfirmationDialog dialog(sbbc, savedId, mode, this);
    if (tes::Prompter::current().runDialog(dialog) == 0) return false;
    idToRemove = dialog.idToRemove();
    return true;
  };
  // The choice depends on the page's own id and on a stored association with the same definition.
  // Neither: a new id is drawn. Only the other: it may be overwritten. Only its own: update or
  // create a new one. Both, and different: the user decides which one to keep, for example after
  // an edit made one association equal to another.
  if (id.isEmpty() && dup.isEmpty()) {
    sbbc->setProperty(SdcKey::orvixId, TesShare::getNewSdcOrvixId(kCaiType));
  } else if (id.isEmpty()) {
    if (!confirm(dup, SaveConfirmationMode::Overwrite)) return false;
  } else if (dup.isEmpty()) {
    if (!confirm(id, SaveConfirmationMode::UpdateOrCreate)) return false;
  } else if (id == dup) {
    if (Tes::dbModel->caiHashInfo(id).value(TesDbField::cpxAliasResultOrvixId) !=
        sbbc->getProperty(SdcKey::cpxAliasResultOrvixId)) {
      const int answer =
          silent ? tes::Prompter::Save
                 : ask(tes::Prompter::Icon::Question, QStringLiteral("The result complex has been changed."),
                       QStringLiteral("Do you want to save your changes?"),
                       tes::Prompter::Save | tes::Prompter::Discard | tes::Prompter::Cancel, tes::Prompter::Save, this);
      if (answer == tes::Prompter::Discard) {
        // Dropped on the user's word: the stored association comes back unasked.
        updateContentChanged(false);
        // The page was marked as unchanged just before, so that startOver finds nothing unsaved to
        // ask about.
        loadCai(id);
        return false;
      }
      if (answer != tes::Prompter::Save) return false;
    }
  } else {
    if (!confirm(dup, SaveConfirmationMode::KeepOne)) return false;
  }

  // Writing.
  const QString finalId = sbbc->getProperty(SdcKey::orvixId);
  // The id is read from the pair once more, because it may have been set only by the cases above.
  // It is still empty when no new id could be drawn.
  if (finalId.isEmpty()) return tes::page_save::refuseWithoutNewId(QStringLiteral("association"), silent);
  tes::setTextAtStart(ui.lineEdit_assocID, finalId);
  const auto [shortName, fullName] = tes::ruleNamesToStore(*sbbc, finalId);
  // Checked this late because it needs the final id: an association saved under its old name must
  // not collide with itself.
  if (!shortName.isEmpty() && !Tes::isUniqueShortName(kCaiType, shortName, finalId))
    return inform(QStringLiteral("Association name '") + shortName +
                  QStringLiteral("' has already been used, please define a new one and save again."));
  auto property = [this](int key) { return sbbc->valueToStore(key); };
  // The rule the user gave up goes only together with this write.
  tes::page_save::beginWrite(silent);
  // When the rule to give up is the very one being written, nothing is passed for removal, as the
  // write already takes its place.
  const bool stored = tes::rules::storeConfirmedRule(
      *Tes::dbModel, idToRemove == finalId ? QString() : idToRemove,
      [](const QString& removed) { return Tes::dbModel->caiDelete(removed); },
      [&] {
        return Tes::dbModel->caiInsert(
            finalId, shortName, fullName, property(SdcKey::cpxAlias1OrvixId), property(SdcKey::bst1OrvixId),
            property(SdcKey::bst1MolPosIndex), property(SdcKey::cpx1MolMapCode), property(SdcKey::cpxAlias2OrvixId),
            property(SdcKey::bst2OrvixId), property(SdcKey::bst2MolPosIndex), property(SdcKey::cpx2MolMapCode),
            property(SdcKey::assocRate), property(SdcKey::assocType), property(SdcKey::cpxAliasResultOrvixId),
            property(SdcKey::orientation), property(SdcKey::annotation), property(SdcKey::cxiGraphicsInfo));
      });
  tes::page_save::endWrite(silent);
  if (!stored) {
    tes::page_save::tellNotWritten(QStringLiteral("association"), silent);
    return false;
  }
  TesWidget::saveData(silent);
  // Has to come before the reload, whose startOver would otherwise find the page still marked as
  // changed.
  updateContentChanged(false);
  // Keeps the stored-value notice quiet for the reload only; the old setting returns when the
  // method ends, however it ends.
  const QScopedValueRollback<bool> toldOnOpening(tellsStoredValues_, false);
  // Loading the association back renews the stored row and drawing that the next save compares
  // with, and shows the values as they were really stored.
  loadCai(finalId);
  return true;
}

// Asks and deletes the stored association. It answers true only when the row was deleted, and
// leaves the page alone, so a caller that shows this association has to clear it.
bool CaiEdit::removeCai(const QString& caiOrvixId) {
  if (!Tes::dbModel) return false;
  const QHash<int, QString> row = Tes::dbModel->caiHashInfo(caiOrvixId);
  const int answer =
      ask(tes::Prompter::Icon::Question, QStringLiteral("*** Deletion Confirmation ***"),
          QStringLiteral("Do you want to delete association '") + caiOrvixId + QStringLiteral("(name: ") +
              row.value(TesDbField::shortName) + QStringLiteral(")' ?"),
          tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No);
  if (answer != tes::Prompter::Yes) return false;
  return Tes::dbModel->caiDelete(caiOrvixId);
}

// Works only for an association that already has an id. The page is emptied after the deletion has
// succeeded; on a refusal or a failure it goes on showing the association.
void CaiEdit::on_pushButton_delete_clicked() {
  if (!sbbc || sbbc->getProperty(SdcKey::orvixId).isEmpty()) return;
  if (!removeCai(sbbc->getProperty(SdcKey::orvixId))) return;
  clear();
  if (Tes::mainWindow) Tes::mainWindow->prevPage(true);
}

TesWidget* tes::createCaiEdit(QWidget* parent) { return new CaiEdit(parent); }
