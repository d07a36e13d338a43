/*
 * Lists the aliases, transformations, associations and dissociations that involve one complex
 * species or one complex alias, in a tree of fixed groups. loadCpx stores the id and loadTree
 * rebuilds the groups and fills them from database queries; each entry is recorded in
 * itemOrvixIds_, which is how the rest of the code tells entries from group rows. The edit, remove
 * and new actions read the text of a row or of its parent to decide what is meant, then open an
 * editor page, delete a dissociation or emit a signal for the owner to handle.
 */
#include "modeler/browser/tes_side_cpx_alias.h"

#include "modeler/browser/long_text.h"
#include "modeler/alias/cpa_edit.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/listed_names.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/browser/tes_deletion_question.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/browser/tes_side_cpx_alias_dialog_new.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"

#include "ui_tes_side_cpx_alias.h"

#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// The sdcType_ value that selects the species layout; any other value is handled as a complex
// alias.
constexpr int kComplexSpecies = 4;

// These texts are both the labels on screen and the keys by which group() finds a row and the
// actions recognise a parent, so they must stay distinct from each other.
const QString kComplex = QStringLiteral("Complex");
const QString kTransformation = QStringLiteral("Transformation");
const QString kAsFrom = QStringLiteral("As From");
const QString kAsTo = QStringLiteral("As To");
const QString kAssociation = QStringLiteral("Association");
const QString kAsComponent = QStringLiteral("As Component");
const QString kAsResult = QStringLiteral("As Result");
const QString kDissociation = QStringLiteral("Dissociation");
const QString kAsSource = QStringLiteral("As Source");
const QString kAsFragment = QStringLiteral("As Fragment");

QStandardItem* groupItem(const QString& text, bool selectable) {
  auto* item = new QStandardItem(text);
  // Without this a double click would start editing the text in place, and the texts serve as
  // keys.
  item->setEditable(false);
  // A row that is not selectable never appears among the selected indexes, so it cannot steer the
  // choice made for the new-item dialog.
  item->setSelectable(selectable);
  return item;
}

}  // namespace

TesSideCpxAlias::TesSideCpxAlias(int sdcType, SdcCpx* sdcCpx, QWidget* parent)
    : QWidget(parent), ui(new Ui::TesSideCpxAliasClass), sdcType_(sdcType), sdcCpx_(sdcCpx) {
  ui->setupUi(this);
  model_ = std::make_unique<QStandardItemModel>();
  ui->treeView->setModel(model_.get());
  buildGroups();
  // Holds until the first loadTree with a database works out the real value.
  dissociable_ = true;
  ui->comboBox->setCurrentIndex(1);
}

TesSideCpxAlias::~TesSideCpxAlias() { ui->treeView->setModel(nullptr); }

QTreeView* TesSideCpxAlias::treeView() const { return ui->treeView; }

void TesSideCpxAlias::buildGroups() {
  const bool species = sdcType_ == kComplexSpecies;
  // Only a species has aliases to list. An alias instead gets its transformations split by
  // direction, while a species keeps them in one flat group.
  if (species) model_->appendRow(groupItem(kComplex, true));
  QStandardItem* transformation = groupItem(kTransformation, true);
  model_->appendRow(transformation);
  if (!species) {
    transformation->appendRow(groupItem(kAsFrom, false));
    transformation->appendRow(groupItem(kAsTo, false));
  }
  QStandardItem* association = groupItem(kAssociation, true);
  model_->appendRow(association);
  association->appendRow(groupItem(kAsComponent, false));
  association->appendRow(groupItem(kAsResult, false));
  QStandardItem* dissociation = groupItem(kDissociation, true);
  model_->appendRow(dissociation);
  dissociation->appendRow(groupItem(kAsSource, false));
  dissociation->appendRow(groupItem(kAsFragment, false));
  ui->treeView->expandAll();
}

QStandardItem* TesSideCpxAlias::group(const QString& text) const {
  // The search covers all levels and asks for every hit (-1), because an entry may carry the same
  // text as a group.
  const QModelIndexList found =
      model_->match(model_->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly | Qt::MatchRecursive);
  for (const QModelIndex& index : found) {
    QStandardItem* item = model_->itemFromIndex(index);
    // Entries are in the map and groups are not: an alias named "Association" is passed over and
    // the real group row is returned.
    if (!itemOrvixIds_.contains(item)) return item;
  }
  return nullptr;
}

void TesSideCpxAlias::clear() {
  model_->clear();
  // The map is keyed by item pointers, and clearing the model has just deleted those items, so the
  // two must be emptied together.
  itemOrvixIds_.clear();
  buildGroups();
  orvixId_.clear();
  ui->pushButton_new->setEnabled(false);
  ui->pushButton_edit->setEnabled(false);
  ui->pushButton_remove->setEnabled(false);
}

void TesSideCpxAlias::loadCpx(const QString& orvixId, int listBy) {
  // An empty id is ignored: the tree keeps showing the entity it had before.
  if (orvixId.isEmpty()) return;
  orvixId_ = orvixId;
  loadTree(listBy);
}

// Each row holds the id first and the name second; listBy 0 shows the id, any other value the
// name. With skipListed, an id already present anywhere in the tree is left out.
void TesSideCpxAlias::fill(QStandardItem* group, const QList<QStringList>& rows, int listBy, bool skipListed) {
  if (!group) return;
  for (const QStringList& row : rows) {
    const QString id = row.value(0);
    // A transformation between two aliases of the species comes from both
    // queries; it is one rule.
    if (skipListed && std::find(itemOrvixIds_.cbegin(), itemOrvixIds_.cend(), id) != itemOrvixIds_.cend()) continue;
    auto* entry = tes::long_text::shortenedRow(listBy == 0 ? id : row.value(1));
    entry->setEditable(false);
    group->appendRow(entry);
    // This makes the row an entry: without it, edit and remove would ignore the row and group()
    // could mistake it for a group.
    itemOrvixIds_.insert(entry, id);
  }
}

void TesSideCpxAlias::fillAliases(QStandardItem* group, int listBy) {
  if (!group || !Tes::dbModel) return;
  // An alias's annotation may be megabytes and its name as long: the row
  // reads neither whole.
  for (const tes::db::ListedEntity& alias :
       tes::db::listedAliasesOf(*Tes::dbModel, orvixId_, tes::long_text::kListedNameLength)) {
    auto* entry = listBy == 0 ? tes::long_text::shortenedRow(alias.orvixId)
                              : tes::long_text::shortenedRow(alias.shortName.beginning, alias.shortName.length);
    entry->setEditable(false);
    group->appendRow(entry);
    itemOrvixIds_.insert(entry, alias.orvixId);
  }
}

// Rebuilds the whole tree for the stored id, so any selection is lost and item pointers or indexes
// taken earlier are no longer valid.
void TesSideCpxAlias::loadTree(int listBy) {
  const QSize iconSize = Tes::getIconSize();
  ui->treeView->setIconSize(iconSize);
  QAbstractItemDelegate* previous = ui->treeView->itemDelegate();
  ui->treeView->setItemDelegate(new TesItemIconDelegate(iconSize, Tes::getLineSpace(), ui->treeView));
  // The view does not delete a delegate that is replaced. Only one set by an earlier call is
  // deleted here; the view's built-in delegate is left alone.
  if (qobject_cast<TesItemIconDelegate*>(previous)) previous->deleteLater();

  // clear() also empties orvixId_, so the id is kept aside and put back afterwards.
  const QString id = orvixId_;
  clear();
  orvixId_ = id;
  ui->pushButton_new->setEnabled(!orvixId_.isEmpty());
  TesDbSqliteModel* db = Tes::dbModel;
  if (!db) return;
  const bool species = sdcType_ == kComplexSpecies;
  // Read before the tree is filled because the bond check further down needs the alias's complex
  // id from it.
  if (!species) cpaInfo_ = tes::entity_texts::cpaRecord(*db, orvixId_, EntityTexts::NameExcerpts);

  if (species) {
    fillAliases(group(kComplex), listBy);
    // A transformation from alias A to alias B of this species is added by the first call and
    // skipped by the second, so it appears once.
    fill(group(kTransformation), db->trnGetListOfFromCpx(orvixId_), listBy, true);
    fill(group(kTransformation), db->trnGetListOfToCpx(orvixId_), listBy, true);
    fill(group(kAsComponent), db->caiGetListOfCpx(orvixId_), listBy, false);
    fill(group(kAsResult), db->caiGetListOfResultCpx(orvixId_), listBy, false);
    fill(group(kAsSource), db->cadGetListOfSrcCpx(orvixId_), listBy, false);
    fill(group(kAsFragment), db->cadGetListOfProductCpx(orvixId_), listBy, false);
  } else {
    // An alias has a separate group for each role, so an id returned for both roles is listed in
    // both groups and nothing is skipped.
    fill(group(kAsFrom), db->trnGetListOfFromCpa(orvixId_), listBy, false);
    fill(group(kAsTo), db->trnGetListOfToCpa(orvixId_), listBy, false);
    fill(group(kAsComponent), db->caiGetListOfCpa(orvixId_), listBy, false);
    fill(group(kAsResult), db->caiGetListOfResultCpa(orvixId_), listBy, false);
    fill(group(kAsSource), db->cadGetListOfSrcCpa(orvixId_), listBy, false);
    fill(group(kAsFragment), db->cadGetListOfProductCpa(orvixId_), listBy, false);
  }

  const QString cpxId = species ? orvixId_ : cpaInfo_.value(TesDbField::cpxOrvixId);
  const bool hasBond = !db->cpxGetBstBstList(cpxId).isEmpty();
  // A complex without bonds cannot be dissociated. With bonds, a given drawn complex must also
  // have a splittable one; when sdcCpx_ is null, the bonds in the database decide alone.
  dissociable_ = hasBond && (!sdcCpx_ || sdcCpx_->hasSplittableSdcBstBstCpx());
  // When this is false the row cannot be selected, so it cannot become the preselection of the
  // new-item dialog either.
  if (QStandardItem* dissociation = group(kDissociation)) dissociation->setSelectable(dissociable_);
  // Setting the index from code does not emit activated, so this does not start another load.
  ui->comboBox->setCurrentIndex(listBy);
}

QString TesSideCpxAlias::parentText(const QStandardItem* item) const {
  return item && item->parent() ? item->parent()->text() : QString();
}

QModelIndex TesSideCpxAlias::firstSelected() const {
  const QItemSelectionModel* selection = ui->treeView->selectionModel();
  if (!selection) return QModelIndex();
  const QModelIndexList selected = selection->selectedIndexes();
  return selected.isEmpty() ? QModelIndex() : selected.first();
}

// The combo box index is used directly as listBy, so its first item must stay the listing by id.
void TesSideCpxAlias::on_comboBox_activated(int index) { loadTree(index); }

void TesSideCpxAlias::updateButtons(const QModelIndex& index) {
  ui->pushButton_edit->setEnabled(false);
  ui->pushButton_remove->setEnabled(false);
  QStandardItem* item = model_->itemFromIndex(index);
  if (orvixId_.isEmpty() || !item) return;
  const QString parent = parentText(item);
  const bool species = sdcType_ == kComplexSpecies;
  // A row counts as an entry by its parent's text. Transformation is accepted as a parent only for
  // a species; for an alias its children are the As From and As To group rows.
  const bool entry = (species && (parent == kComplex || parent == kTransformation)) ||
                     (!species && (parent == kAsFrom || parent == kAsTo)) || parent == kAsComponent ||
                     parent == kAsResult || parent == kAsFragment || parent == kAsSource;
  ui->pushButton_edit->setEnabled(entry);
  ui->pushButton_remove->setEnabled(entry);
}

void TesSideCpxAlias::on_treeView_clicked(QModelIndex index) { updateButtons(index); }

void TesSideCpxAlias::on_treeView_doubleClicked(QModelIndex index) {
  updateButtons(index);
  editItem(index);
}

void TesSideCpxAlias::on_pushButton_edit_clicked() { editItem(firstSelected()); }

void TesSideCpxAlias::editItem(const QModelIndex& index) {
  QStandardItem* item = index.isValid() ? model_->itemFromIndex(index) : nullptr;
  // Group rows have no id in the map, so a double click on one does nothing here.
  if (!item || !itemOrvixIds_.contains(item) || !Tes::mainWindow) return;
  const QString parent = parentText(item);
  // The pages open here; each editor loads the entity once it is built.
  if (sdcType_ == kComplexSpecies && parent == kComplex) {
    if (CpaEdit* page = Tes::mainWindow->showCpaEdit()) page->loadCpa(itemOrvixIds_.value(item));
  } else if (parent == kTransformation || parent == kAsFrom || parent == kAsTo) {
    // The call below goes to the current page, which is the transformation editor only if showPage
    // succeeded.
    if (!Tes::mainWindow->showPage(TrnEditPage)) return;
    tes::callPage(Tes::mainWindow->getCurrentPage(), tes::pageCalls::trnEdit,
                  Q_ARG(QString, itemOrvixIds_.value(item)));
  } else if (parent == kAsComponent || parent == kAsResult) {
    if (!Tes::mainWindow->showPage(CaiEditPage)) return;
    Tes::mainWindow->refreshCurrentPage();
    tes::callPage(Tes::mainWindow->getCurrentPage(), tes::pageCalls::caiLoad,
                  Q_ARG(QString, itemOrvixIds_.value(item)));
  } else if (parent == kAsFragment || parent == kAsSource) {
    if (CadEdit* page = Tes::mainWindow->showCadEdit()) page->loadCad(itemOrvixIds_.value(item));
  }
}

void TesSideCpxAlias::on_pushButton_remove_clicked() { removeItem(firstSelected()); }

void TesSideCpxAlias::removeItem(const QModelIndex& index) {
  QStandardItem* item = index.isValid() ? model_->itemFromIndex(index) : nullptr;
  if (!item || !itemOrvixIds_.contains(item)) return;
  // The id and parent text are copied out first, so they stay valid if a receiver of the signal
  // reloads the tree and deletes the item.
  const QString id = itemOrvixIds_.value(item);
  const QString parent = parentText(item);
  if (parent == kComplex) {
    // Nothing is deleted here; the receiver of the signal has to remove the alias.
    emit signal_removeCpa(id);
  } else if (parent == kAsFragment || parent == kAsSource) {
    // The tree is reloaded only after a successful deletion, and then lists by name, with the
    // combo box following.
    if (removeCad(id)) loadTree(1);
  }
  // Transformations and associations are deleted by their editors'
  // confirming removers, which come with those editors.
}

// Answers false without a database, when the user declines or when the deletion fails, so the
// caller leaves the tree as it is.
bool TesSideCpxAlias::removeCad(const QString& cadOrvixId) {
  if (!Tes::dbModel) return false;
  const QString name = Tes::dbModel->cadHashInfo(cadOrvixId).value(TesDbField::shortName);
  if (!tes::confirmDeletion(QStringLiteral("Do you want to delete complex dissociation '") + name +
                            QStringLiteral("' ?")))
    return false;
  return Tes::dbModel->deleteByOrvixId(QStringLiteral("cad"), cadOrvixId);
}

void TesSideCpxAlias::on_pushButton_new_clicked() {
  if (orvixId_.isEmpty()) return;
  // Stays -1 unless exactly one top-level group row is selected.
  int preselection = -1;
  const QModelIndexList selected =
      ui->treeView->selectionModel() ? ui->treeView->selectionModel()->selectedIndexes() : QModelIndexList();
  if (selected.size() == 1) {
    const QString text = model_->itemFromIndex(selected.first())->text();
    // An entry whose name equals a group text must not count as that group.
    if (!itemOrvixIds_.contains(model_->itemFromIndex(selected.first()))) {
      if (text == kComplex) preselection = 4;
      else if (text == kTransformation) preselection = 6;
      else if (text == kAssociation) preselection = 15;
      else if (text == kDissociation) preselection = 14;
    }
  }
  TesSideCpxAliasDialogNew dialog(sdcType_, orvixId_, this);
  // Passes on the result of the last load, so the dialog offers a dissociation only where the
  // bonds allow one.
  dialog.setDissociationEnabled(dissociable_);
  dialog.preselect(preselection);
  const int result = tes::Prompter::current().runDialog(dialog);
  switch (result) {
    case 0: break;
    case 2:
      // A new alias is made from a species, so this answer is ignored when the widget shows an
      // alias.
      if (sdcType_ == kComplexSpecies) emit signal_newCpa();
      break;
    case 3:
    // Both answers ask for a transformation; the number goes along with the signal so that the
    // receiver can tell the two apart.
    case 4: emit signal_newTrn(result); break;
    case 5: emit signal_newCai(); break;
    case 6: emit signal_newCad(); break;
    default: tes::diag::line(QStringLiteral("Error found at void TesSideCpxAlias::on_pushButton_new_clicked() ")); break;
  }
}
