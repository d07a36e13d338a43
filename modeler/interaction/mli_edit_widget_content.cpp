/*
 * Lists an interaction in a tree and its site pairs in a table, and turns clicks there into
 * request signals that carry the entity or the row number. The entities are themselves the tree's
 * items, so the tree model shows objects it does not own and must give the interaction back before
 * it is cleared or destroyed. Table rows hold only copied texts and match the interaction's pairs
 * by row number, so a pair and its row have to be added and removed together.
 */
#include "modeler/interaction/mli_edit_widget_content.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"

#include "ui_mli_edit_widget_content.h"

#include <QStandardItemModel>

MliEditWidgetContent::MliEditWidgetContent(QWidget* parent)
    : QWidget(parent), ui(new Ui::MliEditWidgetContentClass) {
  ui->setupUi(this);
  treeModel = new QStandardItemModel(this);
  ui->treeView->setModel(treeModel);
  tableModel = new QStandardItemModel(this);
  setTableHeaders();
  ui->tableView->setModel(tableModel);
  // One interaction has one pair: its table is kept, not shown.
  ui->tabWidget->removeTab(1);
  // removeTab only takes the page out of the tab widget and does not delete it, so the table
  // inside stays usable while hidden.
  ui->tab_table->hide();
  ui->tabWidget->setTabText(0, tes::getProperty(QStringLiteral("msg6")));
  setLoadedFromModel(false);
  ui->pushButton_details->hide();
  ui->lineEdit_warningNote->hide();
}

MliEditWidgetContent::~MliEditWidgetContent() {
  // The interaction's row belongs to the interaction, not to this model.
  if (sdcMli && treeModel->rowCount() > 0) treeModel->takeRow(0);
}

void MliEditWidgetContent::setTableHeaders() {
  tableModel->setHorizontalHeaderLabels({QStringLiteral("BST 1 ORVIX ID"), QStringLiteral("BST 1 Short Name"),
                                         QStringLiteral("BST 1 Mol Index"), QString(16, QLatin1Char(' ')),
                                         QStringLiteral("BST 2 ORVIX ID"), QStringLiteral("BST 2 Short Name"),
                                         QStringLiteral("BST 2 Mol Index")});
}

// Swaps the interaction shown in the tree; null leaves the tree empty. The old one is disconnected
// first, so setting the same interaction again does not connect its signal twice.
void MliEditWidgetContent::setSdcMli(SdcMli* mli) {
  if (sdcMli) {
    disconnect(sdcMli, nullptr, this, nullptr);
    if (treeModel->rowCount() > 0) treeModel->takeRow(0);
  }
  // clear() deletes the items still in the model, so the old interaction has to be taken out above
  // first; takeRow hands the item back without deleting it.
  treeModel->clear();
  sdcMli = mli;
  if (!mli) return;
  treeModel->appendRow(mli);
  connect(mli, &Sdc::childSdcAdded, this, &MliEditWidgetContent::treeSdcAdded);
}

Sdc* MliEditWidgetContent::sdcAt(const QModelIndex& index) const {
  return index.isValid() ? dynamic_cast<Sdc*>(treeModel->itemFromIndex(index)) : nullptr;
}

void MliEditWidgetContent::highlight(Sdc* sdc) {
  if (!sdc) return;
  ui->tableView->clearSelection();
  ui->treeView->clearSelection();
  // Both Remove buttons go off with each new highlight; only the molecule branch below turns one
  // on again.
  ui->pushButton_removeBstBst->setEnabled(false);
  ui->pushButton_removeMol->setEnabled(false);
  if (SdcBstBst* pair = sdc->toSdcBstBst()) {
    ui->tabWidget->setCurrentWidget(ui->tab_table);
    const int row = sdcMli ? sdcMli->getSdcBstBstMliIndex(pair->toSdcBstBstMli()) : -1;
    if (row >= 0) ui->tableView->setCurrentIndex(tableModel->index(row, 0));
    return;
  }
  ui->tabWidget->setCurrentWidget(ui->tab_tree);
  ui->treeView->setCurrentIndex(sdc->index());
  // Molecule 1 is where the interaction started; only molecule 2 may go.
  if (sdc->isSdcMol() && sdc->getIndexInParent() > 0 && !loadedFromModel) ui->pushButton_removeMol->setEnabled(true);
}

// Resets the table, the note and the molecule button but leaves the tree alone: setSdcMli is what
// changes the interaction shown there.
void MliEditWidgetContent::clear() {
  tableModel->clear();
  setTableHeaders();
  setLoadedFromModel(false);
  ui->pushButton_removeMol->setEnabled(false);
  ui->lineEdit_warningNote->hide();
}

// True also shows the note, while false leaves the note's text and visibility alone, which is why
// clear() hides it itself.
void MliEditWidgetContent::setLoadedFromModel(bool value) {
  loadedFromModel = value;
  if (value) setWarningNote(QStringLiteral("Load from predefined interaction. Can't remove or change interaction."));
}

void MliEditWidgetContent::setWarningNote(const QString& text) {
  ui->lineEdit_warningNote->setText(text);
  ui->lineEdit_warningNote->setCursorPosition(0);
  ui->lineEdit_warningNote->setToolTip(text);
  tes::keepTextWhole(ui->lineEdit_warningNote);
  ui->lineEdit_warningNote->setVisible(!text.isEmpty());
}

Sdc* MliEditWidgetContent::getSelectedSdc() const {
  const QModelIndexList selected = ui->treeView->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? nullptr : sdcAt(selected.first());
}

void MliEditWidgetContent::removeTableRow(int row) { tableModel->removeRow(row); }

// ---- slots

void MliEditWidgetContent::on_treeView_clicked(QModelIndex index) {
  if (Sdc* sdc = sdcAt(index)) emit requestToHighlightSdc(sdc);
}

void MliEditWidgetContent::on_treeView_doubleClicked(QModelIndex index) {
  if (Sdc* sdc = sdcAt(index)) emit requestToShowDetails(sdc);
}

void MliEditWidgetContent::on_tableView_clicked(QModelIndex index) {
  if (!sdcMli || !index.isValid()) return;
  if (SdcBstBstMli* pair = sdcMli->getSdcBstBstMliAt(index.row())) emit requestToHighlightSdc(pair);
}

void MliEditWidgetContent::treeSdcAdded(Sdc* /*sdc*/) {
  ui->treeView->expandAll();
  ui->tabWidget->setCurrentWidget(ui->tab_tree);
}

void MliEditWidgetContent::addSdcBstBstMli(SdcBstBstMli* sdcBstBstMli) {
  const QList<SdcBst*> sites = sdcBstBstMli ? sdcBstBstMli->getListSdcBst() : QList<SdcBst*>();
  // A pair needs exactly two sites, neither of them null; anything else is logged and adds no row.
  if (sites.size() != 2 || !sites.at(0) || !sites.at(1)) {
    tes::diag::line(
        QStringLiteral("Error found at void MliEditWidgetContent::addSdcBstBstMli(SdcBstBstMli * sdcBstBstMli)"));
    return;
  }
  // Numbers molecules from 1 for display: the first child, index 0, gives "1" and the second gives
  // "2"; "0" marks a site without a molecule.
  auto molIndex = [](SdcBst* site) {
    SdcMol* mol = site->getSdcMol();
    return QString::number(mol ? mol->getIndexInParent() + 1 : 0);
  };
  QList<QStandardItem*> row;
  for (int i = 0; i < 2; ++i) {
    SdcBst* site = sites.at(i);
    // Fills the fourth column between the sites: three cells, this one and three more make the
    // seven that the headers name.
    if (i == 1) row << new QStandardItem(QStringLiteral("--------"));
    row << new QStandardItem(site->getOrvixId()) << new QStandardItem(site->getProperty(SdcKey::shortName))
        << new QStandardItem(molIndex(site));
  }
  tableModel->appendRow(row);
  ui->tableView->resizeColumnsToContents();
  ui->tabWidget->setCurrentWidget(ui->tab_table);
}

void MliEditWidgetContent::on_pushButton_removeMol_clicked() {
  Sdc* selected = getSelectedSdc();
  if (selected && selected->isSdcMol()) emit requestToRemoveSdc(selected);
}

void MliEditWidgetContent::on_pushButton_removeBstBst_clicked() {
  // selectedRows() counts a row only when all its columns are selected, so a single selected cell
  // sends no request.
  const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
  if (!rows.isEmpty()) emit requestToRemoveBstBstbyRowIndex(rows.first().row());
}

void MliEditWidgetContent::on_pushButton_details_clicked() { emit requestToShowDetails(getSelectedSdc()); }
