/*
 * Builds a two-level tree of species and their aliases from the database and turns clicks, double
 * clicks and buttons into previews or signals that carry an id. loadTree() does the building and
 * fills itemIds_, the map from item to id that the handlers read, since row texts carry a prefix
 * and may be shortened. Whether an item has a parent decides between the species and the alias
 * variant of a signal. The constructor loads nothing, so the tree stays empty until loadTree()
 * runs.
 */
#include "modeler/browser/tes_side_cpx_tree.h"

#include "modeldb/db/listed_names.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/browser/long_text.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/browser/tes_scene_side_window.h"

#include "ui_tes_side_cpx_tree.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QStandardItemModel>

namespace {

constexpr int kComplexSpeciesType = 4;

}  // namespace

TesSideCpxTree::TesSideCpxTree(QWidget* parent) : QWidget(parent), ui(new Ui::TesSideCpxTreeClass) {
  ui->setupUi(this);
  model_ = std::make_unique<QStandardItemModel>();
  ui->treeView->setModel(model_.get());
  // addItems() moves the index from -1 to 0 and so sends a signal; a load at this point would
  // reach scene_, which is not made yet.
  comboReloads_ = false;
  ui->comboBox->addItems({QStringLiteral("TessID"), QStringLiteral("Short Name")});
  ui->comboBox->setCurrentIndex(0);
  comboReloads_ = true;
  scene_ = std::make_unique<TesSceneSideWindow>();
  ui->graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui->graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui->graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
  ui->graphicsView->setScene(scene_.get());
  hideEditButtons(false);
  ui->treeView->setIconSize(Tes::getIconSize());
}

TesSideCpxTree::~TesSideCpxTree() {
  // The scene and the model are members and go before the child widgets, so the views let go of
  // them first.
  ui->graphicsView->setScene(nullptr);
  ui->treeView->setModel(nullptr);
}

QTreeView* TesSideCpxTree::treeView() const { return ui->treeView; }

void TesSideCpxTree::hideEditButtons(bool hide) {
  ui->pushButton_new->setVisible(!hide);
  ui->pushButton_edit->setVisible(!hide);
  ui->pushButton_remove->setVisible(!hide);
}

void TesSideCpxTree::reload() { loadTree(ui->comboBox->currentIndex()); }

void TesSideCpxTree::loadTree(int listBy) {
  const QSize iconSize = Tes::getIconSize();
  QAbstractItemDelegate* previous = ui->treeView->itemDelegate();
  ui->treeView->setItemDelegate(new TesItemIconDelegate(iconSize, Tes::getLineSpace(), ui->treeView));
  // A view does not own its delegate, so the replaced one is deleted here, but only if an earlier
  // load made it; the view's default delegate is left alone.
  if (qobject_cast<TesItemIconDelegate*>(previous)) previous->deleteLater();
  ui->treeView->setIconSize(iconSize);

  // The rows show names shortened: only their beginnings are read.
  const int nameLimit = tes::long_text::kListedNameLength;
  // Without a database the list is empty, so the loop below, which dereferences Tes::dbModel, has
  // no pass.
  const QList<tes::db::ListedEntity> species =
      Tes::dbModel ? tes::db::listedComplexSpecies(*Tes::dbModel, nameLimit) : QList<tes::db::ListedEntity>();
  model_->clear();
  // The keys are pointers to items that clear() has just deleted; a new item could get an old
  // address and find a wrong id.
  itemIds_.clear();
  // The combo has two entries, so loadTree(2) fails this test, leaves the combo as it is and lists
  // the species by full name.
  if (listBy < ui->comboBox->count()) {
    // One load builds the tree once: the combo's own handler stays quiet.
    comboReloads_ = false;
    ui->comboBox->setCurrentIndex(listBy);
    comboReloads_ = true;
  }
  using tes::long_text::shortenedRow;
  for (const tes::db::ListedEntity& complex : species) {
    const QString cpxId = complex.orvixId;
    const tes::db::ListedName& name = listBy == 2 ? complex.fullName : complex.shortName;
    QStandardItem* speciesItem = listBy == 0 ? shortenedRow(cpxId, QStringLiteral("Species: "))
                                             : shortenedRow(name.beginning, name.length, QStringLiteral("Species: "));
    itemIds_.insert(speciesItem, cpxId);
    QIcon icon;
    icon.addPixmap(Tes::getIconPixmap(cpxId, kComplexSpeciesType, false, QSize(0, 0)), QIcon::Normal, QIcon::Off);
    speciesItem->setIcon(icon);
    model_->appendRow(speciesItem);
    // Aliases go by short name for listBy 1 and 2 alike.
    for (const tes::db::ListedEntity& alias : tes::db::listedAliasesOf(*Tes::dbModel, cpxId, nameLimit)) {
      // An alias without a name is listed by its id.
      const bool byId = listBy == 0 || alias.shortName.beginning.isEmpty();
      QStandardItem* aliasItem =
          byId ? shortenedRow(alias.orvixId, QStringLiteral("Complex: "))
               : shortenedRow(alias.shortName.beginning, alias.shortName.length, QStringLiteral("Complex: "));
      itemIds_.insert(aliasItem, alias.orvixId);
      speciesItem->appendRow(aliasItem);
    }
  }
  scene_->clear();
  // New rows start collapsed, so the radio button's choice is applied again.
  applyExpansion();
}

void TesSideCpxTree::applyExpansion() {
  if (ui->radioButton_showAll->isChecked())
    ui->treeView->expandAll();
  else
    ui->treeView->collapseAll();
}

QString TesSideCpxTree::idOf(const QModelIndex& index) const {
  return index.isValid() ? itemIds_.value(model_->itemFromIndex(index)) : QString();
}

bool TesSideCpxTree::isAliasItem(const QStandardItem* item) const {
  // parent() is null for a top-level item, so species rows give false.
  return item && item->parent() && itemIds_.contains(item->parent());
}

QModelIndex TesSideCpxTree::firstSelected() const {
  const QItemSelectionModel* selection = ui->treeView->selectionModel();
  if (!selection) return QModelIndex();
  const QModelIndexList selected = selection->selectedIndexes();
  return selected.isEmpty() ? QModelIndex() : selected.first();
}

void TesSideCpxTree::on_comboBox_currentIndexChanged(int index) {
  // The flag is false while the constructor or loadTree() sets the index; otherwise one load would
  // start another inside it.
  if (comboReloads_) loadTree(index);
}

void TesSideCpxTree::on_radioButton_showAll_clicked(bool checked) {
  if (checked) ui->treeView->expandAll();
}

void TesSideCpxTree::on_radioButton_complexSpeciesOnly_clicked(bool checked) {
  if (checked) ui->treeView->collapseAll();
}

void TesSideCpxTree::on_pushButton_new_clicked() { emit newItem(); }

void TesSideCpxTree::on_pushButton_edit_clicked() {
  const QModelIndex index = firstSelected();
  if (index.isValid()) on_treeView_doubleClicked(index);
}

void TesSideCpxTree::on_treeView_doubleClicked(QModelIndex index) {
  if (!index.isValid()) return;
  const QString id = idOf(index);
  if (isAliasItem(model_->itemFromIndex(index)))
    emit editAliasItem(id);
  else
    emit editItem(id);
}

// Only sends the request; the row stays until the tree is loaded again.
void TesSideCpxTree::on_pushButton_remove_clicked() {
  const QModelIndex index = firstSelected();
  if (!index.isValid()) return;
  const QString id = idOf(index);
  if (isAliasItem(model_->itemFromIndex(index)))
    emit removeAliasItem(id);
  else
    emit removeItem(id);
}

void TesSideCpxTree::on_treeView_clicked(QModelIndex index) {
  if (!index.isValid()) return;
  const QString id = idOf(index);
  if (isAliasItem(model_->itemFromIndex(index)))
    scene_->loadCpa(id, Tes::dbModel);
  else
    scene_->loadCpx(id, Tes::dbModel);
}
