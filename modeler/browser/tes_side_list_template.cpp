/*
 * Shows entities in a table that holds several columns but displays one, chosen with the combo
 * box. The template class supplies the table, preview, buttons and signals; the molecule, complex
 * and transformation lists fill model_ with the id in column 0, where idOf() reads it. A loader
 * works in a fixed order: fill model_, set it on the table, then call fillListBy(), which takes
 * its entries from the model's headers and hides columns of the table. Buttons and double clicks
 * send signals with the id, and the transformation list also answers two of them itself.
 */
#include "modeler/browser/tes_side_list_template.h"

#include "modeldb/db/listed_names.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/browser/long_text.h"
#include "modeler/browser/tes_scene_side_window.h"

#include "ui_tes_side_list_template.h"

#include <QAbstractItemDelegate>
#include <QItemSelectionModel>
#include <QSqlQueryModel>
#include <QStandardItemModel>

TesSideListTemplate::TesSideListTemplate(bool buttonsVisible, QWidget* parent)
    : QWidget(parent), ui(new Ui::TesSideListTemplateClass) {
  ui->setupUi(this);
  hideEditButtons(!buttonsVisible);
  scene_ = std::make_unique<TesSceneSideWindow>();
  ui->graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui->graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui->graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
  ui->graphicsView->setScene(scene_.get());
  model_ = std::make_unique<QStandardItemModel>();
  ui->graphicsView->setVisible(true);
  hideEditButtons(false);
  applyIconSettings();
}

TesSideListTemplate::~TesSideListTemplate() {
  // The view goes with the form after the scene: let it forget the scene.
  ui->graphicsView->setScene(nullptr);
  ui->tableView->setModel(nullptr);
}

QTableView* TesSideListTemplate::tableView() const { return ui->tableView; }

void TesSideListTemplate::hideEditButtons(bool hide) {
  ui->pushButton_new->setVisible(!hide);
  ui->pushButton_edit->setVisible(!hide);
  ui->pushButton_remove->setVisible(!hide);
}

void TesSideListTemplate::applyIconSettings() {
  // Read anew at each call, so a load picks up a changed icon size or line space.
  const QSize size = Tes::getIconSize();
  ui->tableView->setIconSize(size);
  QAbstractItemDelegate* previous = ui->tableView->itemDelegate();
  ui->tableView->setItemDelegate(new TesItemIconDelegate(size, Tes::getLineSpace(), ui->tableView));
  // The view's own default delegate is its child too; ours replace each other.
  if (qobject_cast<TesItemIconDelegate*>(previous)) previous->deleteLater();
}

void TesSideListTemplate::showPreview(const QString& /*orvixId*/) {}

void TesSideListTemplate::loadList(int /*listBy*/) { applyIconSettings(); }

void TesSideListTemplate::reload() {
  applyIconSettings();
  // The combo's index is handed on as listBy, so a loader that passes it to fillListBy() shows the
  // same column again.
  loadList(ui->comboBox->currentIndex());
}

void TesSideListTemplate::fillListBy(int columns, int listBy) {
  ui->comboBox->clear();
  // The model may have fewer columns than asked for; an empty one gives no entries.
  for (int c = 0; c < columns && c < model_->columnCount(); ++c)
    ui->comboBox->addItem(model_->headerData(c, Qt::Horizontal).toString());
  ui->comboBox->setCurrentIndex(listBy);
  // Setting the same index again sends no signal; the columns follow anyway.
  on_comboBox_currentIndexChanged(ui->comboBox->currentIndex());
}

void TesSideListTemplate::on_comboBox_currentIndexChanged(int index) {
  if (!model_) return;
  // Columns that the combo does not offer are hidden too: with five columns, index 1 hides 0, 2, 3
  // and 4.
  for (int c = 0; c < model_->columnCount(); ++c) ui->tableView->setColumnHidden(c, c != index);
}

QString TesSideListTemplate::idOf(const QModelIndex& index) const {
  if (!index.isValid()) return QString();
  // Clicks land in the column on show, so the id is fetched from column 0 of the same row: a click
  // at row 3, column 1 reads row 3, column 0. Hiding a column in the table does not remove its
  // data from the model.
  return index.model()->index(index.row(), 0).data(Qt::DisplayRole).toString();
}

QModelIndex TesSideListTemplate::firstSelected() const {
  const QItemSelectionModel* selection = ui->tableView->selectionModel();
  if (!selection) return QModelIndex();
  const QModelIndexList selected = selection->selectedIndexes();
  return selected.isEmpty() ? QModelIndex() : selected.first();
}

void TesSideListTemplate::on_pushButton_new_clicked() { emit newItem(); }

void TesSideListTemplate::on_pushButton_edit_clicked() {
  const QModelIndex index = firstSelected();
  if (index.isValid()) emit editItem(idOf(index));
}

void TesSideListTemplate::on_pushButton_remove_clicked() {
  const QModelIndex index = firstSelected();
  if (index.isValid()) emit removeItem(idOf(index));
}

void TesSideListTemplate::on_tableView_clicked(QModelIndex index) {
  const QString id = idOf(index);
  if (!id.isEmpty()) showPreview(id);
}

void TesSideListTemplate::on_tableView_doubleClicked(QModelIndex index) {
  // A page that shows the buttons edits on a double click; a palette only
  // takes the entity.
  if (ui->pushButton_new->isVisible() && index.isValid()) emit editItem(idOf(index));
  const QString id = idOf(index);
  if (!id.isEmpty()) emit itemDoubleClicked(id);
}

// ---------------------------------------------------------------- molecules

TesSideMolList::TesSideMolList() : TesSideListTemplate(true, nullptr) {}

void TesSideMolList::loadList(int listBy) {
  TesSideListTemplate::loadList(listBy);
  // clear() drops the headers too, so they are set again on each load; without a database there
  // are no columns and the combo stays empty.
  model_->clear();
  if (Tes::dbModel) {
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("TessID"), QStringLiteral("Short Name"), QStringLiteral("Full Name")});
    // The rows show names shortened: only their beginnings are read.
    using tes::long_text::shortenedRow;
    const QList<tes::db::ListedEntity> molecules =
        tes::db::listedMolecules(*Tes::dbModel, tes::long_text::kListedNameLength);
    for (const tes::db::ListedEntity& molecule : molecules) {
      const QList<QStandardItem*> row = {shortenedRow(molecule.orvixId),
                                         shortenedRow(molecule.shortName.beginning, molecule.shortName.length),
                                         shortenedRow(molecule.fullName.beginning, molecule.fullName.length)};
      const QIcon icon(Tes::getIconPixmap(molecule.orvixId, 2, false, QSize(0, 0)));
      // One column shows at a time, so each item of the row needs the icon.
      for (QStandardItem* item : row) item->setIcon(icon);
      model_->appendRow(row);
    }
  }
  ui->tableView->setModel(model_.get());
  const int rowHeight = Tes::getIconSize().height() + Tes::getLineSpace();
  // Row heights belong to the table, so they are set after setModel(), when its rows exist.
  for (int row = 0; row < model_->rowCount(); ++row) ui->tableView->setRowHeight(row, rowHeight);
  fillListBy(3, listBy);
  scene_->clear();
}

void TesSideMolList::showPreview(const QString& orvixId) {
  if (orvixId.isEmpty()) return;
  scene_->loadMol(orvixId, Tes::dbModel);
  QItemSelectionModel* selection = ui->tableView->selectionModel();
  if (!selection) return;
  // The whole row is selected, hidden columns included, so the highlight shows in whichever column
  // is on display.
  selection->clearSelection();
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->item(row, 0)->text() == orvixId)
      selection->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---------------------------------------------------------------- complex species

TesSideCpx::TesSideCpx() : TesSideListTemplate(true, nullptr) {}

void TesSideCpx::loadCpxList() {
  if (Tes::dbModel) {
    // The query model lives only in this block, so the table is given model_ and not the query
    // itself.
    const std::unique_ptr<QSqlQueryModel> complexes(Tes::dbModel->cpxGetQueryModel());
    Tes::copyToStandardItemModel(complexes.get(), model_.get());
  } else {
    model_->clear();
  }
  ui->tableView->setModel(model_.get());
  fillListBy(3, 1);
}

// ---------------------------------------------------------------- transformations of a species

TesSideCpxTrnList::TesSideCpxTrnList(const QString& cpxOrvixId)
    : TesSideListTemplate(true, nullptr), cpxOrvixId_(cpxOrvixId) {
  // The list answers its own signals, so Remove and Edit run removeTrn() and editTrn() besides any
  // slots connected elsewhere.
  connect(this, &TesSideListTemplate::removeItem, this, &TesSideCpxTrnList::removeTrn);
  connect(this, &TesSideListTemplate::editItem, this, &TesSideCpxTrnList::editTrn);
}

void TesSideCpxTrnList::loadTrnList(const QString& cpxOrvixId) {
  // An empty id means the remembered species; with none remembered the table stays as it is.
  if (cpxOrvixId.isEmpty() && cpxOrvixId_.isEmpty()) return;
  std::unique_ptr<QSqlQueryModel> transformations;
  if (Tes::dbModel) {
    if (cpxOrvixId == QLatin1String("All")) {
      // cpxOrvixId_ is left alone here: after a load for species A and then for "All", an empty id
      // lists A again.
      transformations.reset(Tes::dbModel->trnGetQueryModel(QString()));
    } else {
      if (!cpxOrvixId.isEmpty()) cpxOrvixId_ = cpxOrvixId;
      transformations.reset(Tes::dbModel->trnGetQueryModel(cpxOrvixId_));
    }
  }
  if (transformations)
    Tes::copyToStandardItemModel(transformations.get(), model_.get());
  else
    model_->clear();
  model_->sort(0, Qt::AscendingOrder);
  ui->tableView->setModel(model_.get());
  fillListBy(4, 0);
}

void TesSideCpxTrnList::removeTrn(QString trnOrvixId) {
  if (Tes::dbModel) Tes::dbModel->trnDelete(trnOrvixId);
  // Read again from the database instead of dropping the row, so the list shows what is stored
  // whether or not the deletion worked.
  loadTrnList(QString());
}

// The edited id is not needed, as the whole list is read again for the remembered species.
void TesSideCpxTrnList::editTrn(QString /*trnOrvixId*/) { loadTrnList(QString()); }
