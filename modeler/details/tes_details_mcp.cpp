/*
 * Shows one molecule component and writes edits of its names, annotation and location into it.
 * showSdc fills the plain fields, then showLocation decides from the parent molecule whether a
 * location applies, and showNeighbours lists the adjacent components by position. The states are
 * only displayed here: their dialog changes the component itself, and the field is read again
 * afterwards.
 */
#include "modeler/details/tes_details_mcp.h"

#include "common/prompter.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/app/tes.h"
#include "modeler/details/tes_details_mcp_dialog_states.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"

#include "ui_tes_details_mcp.h"

#include <QStandardItemModel>

namespace {
const QString kComponentPrefix = QStringLiteral("Molecule Component ");
}

TesDetailsMcp::TesDetailsMcp(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsMcpClass) {
  ui->setupUi(this);
  neighbourModel = new QStandardItemModel(0, 1, this);
  ui->tableView_neighbors->setModel(neighbourModel);
  // The position is shown only as the neighbours' numbering; its field stays hidden.
  ui->label_11->hide();
  ui->lineEdit_mcpPosIndex->hide();
  // The states are edited in their dialog; this table is not used.
  ui->tableView->hide();
  nameField_ = new tes::long_text::NameField(ui->lineEdit_mcpShortName);
  annotationField_ = new tes::long_text::AnnotationField(ui->textEdit_annotation);
  // Needs both field helpers, which setReadOnly uses.
  setReadOnly(!editable);
  tes::setLineEditReadOnly(ui->lineEdit_mcpOrvixId, true);
  tes::setLineEditReadOnly(ui->lineEdit_mcpStates, true);
  // Must follow setReadOnly, which would enable the box of an editable panel; showLocation enables
  // it again once a membrane molecule is shown.
  ui->comboBox_location->setEnabled(false);
}

TesDetailsMcp::~TesDetailsMcp() = default;

void TesDetailsMcp::showSdc() {
  if (!sdc) return;
  ui->lineEdit_mcpOrvixId->setText(sdc->getProperty(SdcKey::orvixId));
  // Positions count from 0 in the entity and from 1 on screen: index 0 shows as "Molecule
  // Component 1".
  ui->lineEdit_mcpPosIndex->setText(kComponentPrefix + QString::number(sdc->getIndexInParent() + 1));
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_mcpFullName->setText(sdc->getProperty(SdcKey::fullName));
  ui->lineEdit_mcpStates->setText(sdc->getProperty(SdcKey::states));
  annotationField_->show(sdc->getProperty(SdcKey::annotation));
  showLocation();
  showNeighbours();
}

// Relies on the null check in showSdc. For a membrane molecule only the second entry of the
// location list is recognised as stored; any other value, an empty one included, selects the first
// entry and is replaced by it. Showing a component can therefore change its location.
void TesDetailsMcp::showLocation() {
  const QString location = sdc->getProperty(SdcKey::location);
  QComboBox* combo = ui->comboBox_location;
  combo->setEnabled(false);
  SdcMol* mol = sdc->getSdcMol();
  if (!mol) return;
  if (mol->getProperty(SdcKey::memAssocStatus) == Tes::membraneStatusCaptions.value(1)) {
    combo->clear();
    combo->setEnabled(editable);
    const QStringList locations = tes::getPropertyList(QStringLiteral("mcp_locations"));
    combo->addItems(locations);
    if (locations.size() > 1 && location == locations.at(1)) {
      combo->setCurrentIndex(1);
    } else {
      combo->setCurrentIndex(0);
      // Written here because the box emits activated only for the user's own choice, not for
      // setCurrentIndex.
      writeProperty(SdcKey::location, locations.value(0));
    }
  } else {
    combo->clear();
    combo->addItem(QStringLiteral("N/A for freely-diffusing molecule"));
  }
}

// Relies on the null check in showSdc. The old rows go first, so an entity that is no component
// leaves the table empty.
void TesDetailsMcp::showNeighbours() {
  neighbourModel->removeRows(0, neighbourModel->rowCount());
  SdcMcp* mcp = sdc->toSdcMcp();
  if (!mcp) return;
  const QList<SdcMcp*> neighbours = mcp->getListAdjacentSdcMcp();
  // setItem adds the rows it needs. Neighbours at positions 0 and 2 appear as "Molecule Component
  // 1" and "Molecule Component 3".
  for (int i = 0; i < neighbours.size(); ++i)
    neighbourModel->setItem(i, 0,
                            new QStandardItem(kComponentPrefix + QString::number(neighbours.at(i)->getIndexInParent() + 1)));
}

void TesDetailsMcp::setReadOnly(bool readOnly) {
  TesDetails::setReadOnly(readOnly);
  ui->pushButton_mcpStatesAddRemove->setVisible(!readOnly);
  nameField_->setReadOnly(readOnly);
  ui->lineEdit_mcpFullName->setReadOnly(readOnly);
  annotationField_->setReadOnly(readOnly);
  ui->comboBox_location->setEnabled(!readOnly);
}

void TesDetailsMcp::clear() {
  sdc = nullptr;
  ui->lineEdit_mcpOrvixId->clear();
  nameField_->show(QString());
  ui->lineEdit_mcpFullName->clear();
  ui->lineEdit_mcpStates->clear();
  ui->comboBox_location->clear();
  ui->comboBox_location->setEnabled(false);
  neighbourModel->removeRows(0, neighbourModel->rowCount());
  // The lock belongs to the forgotten component and must not pass to the next one shown.
  used = false;
}

void TesDetailsMcp::on_lineEdit_mcpShortName_textEdited(QString text) { writeProperty(SdcKey::shortName, text); }

void TesDetailsMcp::on_lineEdit_mcpFullName_textEdited(QString text) { writeProperty(SdcKey::fullName, text); }

void TesDetailsMcp::on_textEdit_annotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the component keeps its whole annotation
  writeProperty(SdcKey::annotation, annotationField_->text());
}

void TesDetailsMcp::on_pushButton_mcpStatesAddRemove_clicked() {
  // An entity that is no component has no states dialog.
  if (!sdc || !sdc->toSdcMcp()) return;
  TesDetailsMcpDialogStates dialog(sdc->toSdcMcp(), this);
  // Set after construction, because the dialog's constructor starts with removal allowed.
  dialog.setMoveOnly(used);
  tes::Prompter::current().runDialog(dialog);
  // Read back from the component, which the dialog has already updated.
  ui->lineEdit_mcpStates->setText(sdc->getProperty(SdcKey::states));
}

void TesDetailsMcp::on_comboBox_location_activated(QString location) { writeProperty(SdcKey::location, location); }
