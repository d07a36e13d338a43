/*
 * Shows the molecule as a tree and turns button clicks and selections into requests; the adding
 * and removing itself is left to the receivers of the signals. The entities are themselves the
 * model's items, so a row is cast straight back to its entity. What is selected decides which
 * buttons are enabled, unless read-only or move-only mode is on, which switches off adding and
 * removing altogether.
 */
#include "modeler/molecule/mol_edit_widget_tree.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"

#include "ui_mol_edit_widget_tree.h"

#include <QStandardItemModel>

namespace {

// Button states of the tree, by what is selected.
enum TreeState : int {
  componentSelected = 0,
  nothingOrBuiltMolecule = 1,
  siteSelected = 2,
  emptyMolecule = 3,
  allButRemove = 4,
};

}  // namespace

MolEditWidgetTree::MolEditWidgetTree(SdcMol* mol, QWidget* parent)
    : QWidget(parent), ui(new Ui::MolEditWidgetTreeClass), sdcMol(mol) {
  ui->setupUi(this);
  ui->widget_relatedItems->hide();
  treeModel = new QStandardItemModel(this);
  ui->treeView->setModel(treeModel);
  connect(sdcMol, &Sdc::childSdcAdded, this, &MolEditWidgetTree::treeSdcAdded);
  // appendRow hands the molecule to the model, which would delete it along with its rows; the
  // destructor therefore takes the row out again.
  treeModel->invisibleRootItem()->appendRow(sdcMol);
  sdcMol->setEditable(false);
  ui->pushButton_details->hide();
}

MolEditWidgetTree::~MolEditWidgetTree() {
  // The molecule belongs to the page and outlives this model.
  treeModel->invisibleRootItem()->takeRow(0);
}

// Gives null for an invalid index or an item that is not an entity.
Sdc* MolEditWidgetTree::sdcAt(const QModelIndex& index) const {
  return dynamic_cast<Sdc*>(treeModel->itemFromIndex(index));
}

// A selected component is passed along as the reference for the new one; with anything else
// selected the request carries null.
void MolEditWidgetTree::on_pushButton_addMcp_clicked() {
  Sdc* selected = getSelectedSdc();
  emit requestToAddMcpTo(selected && selected->getSdcType() == tesSdcType::mcp ? selected->toSdcMcp() : nullptr);
}

void MolEditWidgetTree::on_pushButton_addBst_clicked() {
  Sdc* selected = getSelectedSdc();
  if (selected && selected->getSdcType() == tesSdcType::mcp) emit requestToAddBstTo(selected->toSdcMcp());
}

// The selection is read a second time because the receiver may have removed the selected row, and
// the first pointer could then be stale.
void MolEditWidgetTree::on_pushButton_remove_clicked() {
  emit requestToRemoveSdc(getSelectedSdc());
  updateForSdc(getSelectedSdc());
}

void MolEditWidgetTree::on_pushButton_details_clicked() { emit requestToShowDetails(getSelectedSdc()); }

void MolEditWidgetTree::on_treeView_clicked(QModelIndex index) {
  if (!index.isValid()) return;
  Sdc* sdc = sdcAt(index);
  updateForSdc(sdc);
  emit sdcSelected(sdc);
}

void MolEditWidgetTree::on_treeView_doubleClicked(QModelIndex index) {
  if (index.isValid()) emit requestToShowDetails(sdcAt(index));
}

// The buttons follow the selected entity, not the one just added.
void MolEditWidgetTree::treeSdcAdded(Sdc* /*sdc*/) {
  ui->treeView->expandAll();
  updateForSdc(getSelectedSdc());
}

// More than a getter: unless exactly one index is selected, it also switches off the add and
// remove buttons before returning null.
Sdc* MolEditWidgetTree::getSelectedSdc() {
  const QModelIndexList selected = ui->treeView->selectionModel()->selectedIndexes();
  if (selected.size() == 1) return sdcAt(selected.first());
  updatePushButtons(nothingOrBuiltMolecule);
  return nullptr;
}

// An entity from another model, or from none, has no index this view could use.
void MolEditWidgetTree::selectSdc(Sdc* sdc) {
  if (!sdc || sdc->model() != treeModel) return;
  ui->treeView->setCurrentIndex(sdc->index());
  updateForSdc(sdc);
}

// Both flags are reset first, since updateForSdc returns at once while either is set.
void MolEditWidgetTree::clear() {
  moveOnly = false;
  readOnly = false;
  updateForSdc(sdcMol);
  ui->treeView->selectionModel()->clearSelection();
  ui->widget_relatedItems->hide();
}

// Turning the mode off only clears the flag; the buttons come back with the next update for a
// selected entity. setMoveOnly works the same way.
void MolEditWidgetTree::setReadOnly(bool value) {
  readOnly = value;
  if (!readOnly) return;
  ui->pushButton_addBst->setEnabled(false);
  ui->pushButton_addMcp->setEnabled(false);
  ui->pushButton_remove->setEnabled(false);
}

void MolEditWidgetTree::setMoveOnly(bool value) {
  moveOnly = value;
  // Measured when shown, in the font the field has by then.
  if (moveOnly) tes::keepTextWhole(ui->lineEdit_relatedItemWarning);
  ui->widget_relatedItems->setVisible(moveOnly);
  if (!moveOnly) return;
  ui->pushButton_addBst->setEnabled(false);
  ui->pushButton_addMcp->setEnabled(false);
  ui->pushButton_remove->setEnabled(false);
}

// The modes come before the state, read-only first. Calling the setter again with true reapplies
// its disabled buttons, whatever state was asked for.
void MolEditWidgetTree::updatePushButtons(int state) {
  if (readOnly) {
    setReadOnly(true);
    return;
  }
  if (moveOnly) {
    setMoveOnly(true);
    return;
  }
  bool addBst = false;
  bool addMcp = false;
  bool remove = false;
  switch (state) {
    case componentSelected: addBst = addMcp = remove = true; break;
    case nothingOrBuiltMolecule: break;
    case siteSelected: remove = true; break;
    case emptyMolecule: addMcp = true; break;
    case allButRemove: addBst = addMcp = true; break;
    default:
      tes::diag::line(QStringLiteral("Undefinded state found at void MolEditWidgetTree::updatePushButtons(int state) %1")
                          .arg(state));
      // An unknown state leaves the buttons as they were.
      return;
  }
  ui->pushButton_addBst->setEnabled(addBst);
  ui->pushButton_addMcp->setEnabled(addMcp);
  ui->pushButton_remove->setEnabled(remove);
}

// For an empty molecule only adding a component is enabled. Once it has one, selecting the
// molecule enables none of the three, and further components are added with a component selected.
void MolEditWidgetTree::updateForSdc(Sdc* sdc) {
  if (!sdc || readOnly || moveOnly) return;
  if (sdc->isSdcMol())
    updatePushButtons(sdc->getListSdcMcp().isEmpty() ? emptyMolecule : nothingOrBuiltMolecule);
  else if (sdc->isSdcMcp())
    updatePushButtons(componentSelected);
  else if (sdc->isSdcBst())
    updatePushButtons(siteSelected);
  // The orange button invites the first component.
  ui->pushButton_addMcp->setStyleSheet(sdcMol->hasChildren() ? QString()
                                                             : QStringLiteral("background-color: rgb(255, 170, 0);"));
}
