/*
 * Shows a complex in two models: its own item tree as the one top row of the tree, and its bonds
 * as rows of a table. A table row is found only by number, and that number is taken as the bond's
 * index in the complex, so rows must be added and removed in step with the complex's bond list.
 * Clicks leave as signals, while selection and Remove buttons are set by highlight(). The complex
 * is borrowed and has to outlive its stay in the tree.
 */
#include "modeler/complex/cpx_edit_content.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mol.h"

#include "ui_cpx_edit_content.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

namespace {
// These are the positions of the tabs in the form; moving a tab there means changing them here.
constexpr int kTreeTab = 0;
constexpr int kTableTab = 1;

// Site 7 of a molecule named Abc reads "Abc (7)"; without a molecule the name part stays empty.
QString siteCell(SdcBst* site) {
  SdcMol* mol = site->getSdcMol();
  const QString molName = mol ? mol->getProperty(SdcKey::shortName) : QString();
  return molName + QStringLiteral(" (") + site->getOrvixId() + QStringLiteral(")");
}
}  // namespace

CpxEditContent::CpxEditContent(QWidget* parent) : QWidget(parent), ui(new Ui::CpxEditContentClass) {
  ui->setupUi(this);
  treeModel = new QStandardItemModel(this);
  ui->treeView->setModel(treeModel);
  tableModel = new QStandardItemModel(this);
  initBstBstTable();
  ui->tableView->setModel(tableModel);
  ui->tabWidget->setTabText(kTreeTab, tes::getProperty(QStringLiteral("msg6")));
  ui->pushButton_detailsTableItem->hide();
  ui->lineEdit_warning->hide();
  ui->pushButton_detailsTreeItem->hide();
  // Both tab titles stay readable: the panel keeps the width they need.
  ui->tabWidget->setUsesScrollButtons(false);
  connect(ui->tabWidget, &QTabWidget::currentChanged, this, &CpxEditContent::selectedTreeSdcChanged);
  // The selection model exists only once the view has its model, so this connection has to follow
  // setModel().
  connect(ui->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CpxEditContent::selectedTreeSdcChanged);
}

CpxEditContent::~CpxEditContent() {
  // Taking the rows out changes the selection; the page must not hear of it
  // from a panel on its way out.
  blockSignals(true);
  // The tree model is a child object, destroyed after this body along with the items it still
  // holds, so the complex has to be out by then.
  detachComplexRow();
}

// The complex belongs to the page; the model must not delete it.
void CpxEditContent::detachComplexRow() {
  // takeRow() hands the items back undeleted, where removeRow() or clear() would delete the
  // complex with its molecules.
  if (sdcCpx && treeModel->invisibleRootItem()->rowCount() > 0) treeModel->invisibleRootItem()->takeRow(0);
}

// The previous complex must still be alive here, as it is disconnected and taken out of the model.
// Null leaves an empty tree. The bond table keeps its rows: initBstBstTable() empties it and
// addSdcBstBstCpx() fills it again.
void CpxEditContent::setSdcCpx(SdcCpx* cpx) {
  // Without this, setting the same complex twice would run treeSdcAdded() twice for each added
  // part.
  if (sdcCpx) disconnect(sdcCpx, nullptr, this, nullptr);
  detachComplexRow();
  treeModel->clear();
  sdcCpx = cpx;
  if (!sdcCpx) return;
  treeModel->invisibleRootItem()->appendRow(sdcCpx);
  connect(sdcCpx, &Sdc::childSdcAdded, this, &CpxEditContent::treeSdcAdded);
  sdcCpx->setEditable(false);
}

// clear() drops the header items along with the rows, so both titles are set anew each time.
void CpxEditContent::initBstBstTable() {
  tableModel->clear();
  tableModel->setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Binding Site A")));
  tableModel->setHorizontalHeaderItem(1, new QStandardItem(QStringLiteral("Binding Site B")));
  ui->tableView->horizontalHeader()->setStretchLastSection(true);
}

void CpxEditContent::treeSdcAdded(Sdc* /*sdc*/) {
  ui->treeView->expandAll();
  ui->tabWidget->setCurrentIndex(kTreeTab);
}

// The new row goes last, so bonds have to be listed in the order the complex holds them. Null, or
// a bond without exactly two sites, is logged and gets no row.
void CpxEditContent::addSdcBstBstCpx(SdcBstBstCpx* sbbc) {
  const QList<SdcBst*> sites = sbbc ? sbbc->getListSdcBst() : QList<SdcBst*>();
  if (sites.size() != 2) {
    tes::diag::line(QStringLiteral("Error found at void CpxEditContent::addSdcBstBstCpx(SdcBstBstCpx * sbbc) "));
    return;
  }
  tableModel->appendRow({new QStandardItem(siteCell(sites.at(0))), new QStandardItem(siteCell(sites.at(1)))});
  ui->tableView->resizeColumnsToContents();
  ui->tabWidget->setCurrentIndex(kTableTab);
}

// Later rows move up by one: with row 1 of three removed, the former row 2 answers as row 1, so
// the complex must drop the same bond.
void CpxEditContent::removeSdcBstBstCpx(int row) {
  tableModel->removeRow(row);
  // The row it removed was the selected one: nothing is left selected to remove.
  ui->pushButton_removeBstBstCpx->setEnabled(false);
}

// Starts from nothing selected and both Remove buttons off, then enables the one that fits the
// part. Null therefore just clears the selection.
void CpxEditContent::highlight(Sdc* sdc) {
  ui->treeView->clearSelection();
  ui->tableView->clearSelection();
  ui->pushButton_removeMol->setEnabled(false);
  ui->pushButton_removeBstBstCpx->setEnabled(false);
  if (!sdc) return;
  if (sdc->isSdcBstBst()) {
    ui->tabWidget->setCurrentIndex(kTableTab);
    if (SdcBstBstCpx* pair = sdc->toSdcBstBstCpx()) {
      // Index -1, for a pair the complex does not hold, selects no row.
      const int row = sdcCpx ? sdcCpx->getSdcBstBstCpxIndex(pair) : -1;
      if (row >= 0) ui->tableView->setCurrentIndex(tableModel->index(row, 0));
      ui->pushButton_removeBstBstCpx->setEnabled(!moveOnly);
    }
    return;
  }
  ui->tabWidget->setCurrentIndex(kTreeTab);
  const QModelIndex index = treeModel->indexFromItem(sdc);
  // A part that is not in the tree has an invalid index and is left unselected.
  if (index.isValid()) ui->treeView->setCurrentIndex(index);
  // A read-only panel (the result of an association) never loses a molecule.
  if (sdc->isSdcMol()) ui->pushButton_removeMol->setEnabled(!moveOnly && !readOnly);
}

// The complex, the bond rows and the read-only state stay as they are.
void CpxEditContent::reset() {
  ui->tabWidget->setCurrentIndex(kTreeTab);
  ui->treeView->clearSelection();
  ui->tableView->clearSelection();
  ui->pushButton_removeMol->setEnabled(false);
  ui->pushButton_removeBstBstCpx->setEnabled(false);
  moveOnly = false;
  ui->lineEdit_warning->hide();
}

// Turning this off enables no button; that waits for the next highlight(). The same holds for
// setMoveOnly().
void CpxEditContent::setReadOnly(bool value) {
  readOnly = value;
  if (readOnly) {
    ui->pushButton_removeMol->setEnabled(false);
    ui->pushButton_removeBstBstCpx->setEnabled(false);
  }
}

void CpxEditContent::setMoveOnly(bool value) {
  moveOnly = value;
  if (moveOnly) {
    ui->pushButton_removeMol->setEnabled(false);
    ui->pushButton_removeBstBstCpx->setEnabled(false);
  }
  // Measured when shown, in the font the field has by then.
  if (moveOnly) tes::keepTextWhole(ui->lineEdit_warning);
  ui->lineEdit_warning->setVisible(moveOnly);
}

void CpxEditContent::setEditMode(int mode) {
  editMode = mode;
  // Mode 0 is the editable one; any other value makes the panel read-only.
  setReadOnly(mode != 0);
}

Sdc* CpxEditContent::treeSdcAt(const QModelIndex& index) const {
  return index.isValid() ? dynamic_cast<Sdc*>(treeModel->itemFromIndex(index)) : nullptr;
}

// With the bond table in front the answer is null even if a tree row is still selected, which is
// why a tab change also emits selectedTreeSdcChanged().
Sdc* CpxEditContent::getSelectedTreeSdc() {
  if (ui->tabWidget->currentIndex() != kTreeTab) return nullptr;
  const QModelIndexList selected = ui->treeView->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? nullptr : treeSdcAt(selected.first());
}

void CpxEditContent::expandTree() { ui->treeView->expandAll(); }

// Neither moveOnly nor readOnly is checked here; the caller has to take them into account.
void CpxEditContent::setRemoveBstBstCpxEnabled(bool enabled) { ui->pushButton_removeBstBstCpx->setEnabled(enabled); }

void CpxEditContent::on_treeView_clicked(QModelIndex index) {
  if (Sdc* sdc = treeSdcAt(index)) emit requestToHighlightSdc(sdc);
}

void CpxEditContent::on_treeView_doubleClicked(QModelIndex index) {
  if (Sdc* sdc = treeSdcAt(index)) emit requestToShowDetails(sdc);
}

void CpxEditContent::on_tableView_clicked(QModelIndex index) {
  if (!sdcCpx || !index.isValid()) return;
  // The row number serves as bond index; when the complex returns no bond for it, nothing is
  // emitted.
  if (SdcBstBstCpx* pair = sdcCpx->getSdcBstBstCpxAt(index.row())) emit requestToHighlightSdc(pair);
}

void CpxEditContent::on_tableView_doubleClicked(QModelIndex index) {
  if (!sdcCpx || !index.isValid()) return;
  if (SdcBstBstCpx* pair = sdcCpx->getSdcBstBstCpxAt(index.row())) emit requestToShowDetails(pair);
}

void CpxEditContent::on_pushButton_removeMol_clicked() {
  const QModelIndexList selected = ui->treeView->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  Sdc* sdc = treeSdcAt(selected.first());
  // The selected row may be the complex, a component or a site; only a molecule is passed on.
  if (sdc && sdc->isSdcMol()) emit requestToRemoveSdc(sdc);
}

void CpxEditContent::on_pushButton_removeBstBstCpx_clicked() {
  const QModelIndexList selected = ui->tableView->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  // Sends the row instead of the bond, as the receiver can use it as the index in the complex's
  // bond list.
  emit requestToRemoveBstBstbyRowIndex(selected.first().row());
}
