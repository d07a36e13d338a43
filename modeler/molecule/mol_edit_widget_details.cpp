/*
 * Shows the properties of the selected molecule, component or binding site. All three panels are
 * built once and kept; highlight picks the one that fits the entity's type, fills it and puts it
 * in the scroll area. Since the panels live on while out of sight, read-only mode and clearing are
 * applied to all three and not just to the visible one.
 */
#include "modeler/molecule/mol_edit_widget_details.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"
#include "modeler/details/tes_details_bst.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc_mol.h"

#include "ui_mol_edit_widget_details.h"

MolEditWidgetDetails::MolEditWidgetDetails(SdcMol* sdcMol, QWidget* parent)
    : QWidget(parent), ui(new Ui::MolEditWidgetDetailsClass) {
  ui->setupUi(this);
  // The molecule panel first: it fills the membrane captions the component panel reads.
  detailsMol = new TesDetailsMol(true, this);
  detailsMol->setMolTypeList(tes::getPropertyList(QStringLiteral("molecule_types")));
  detailsMol->setMolCategoryList(tes::getPropertyList(QStringLiteral("molecule_categories")));
  // The type and category lists are filled before the panel receives the molecule.
  detailsMol->setSdc(sdcMol);
  detailsMcp = new TesDetailsMcp(true, this);
  detailsMcp->hide();
  detailsBst = new TesDetailsBst(true, this);
  detailsBst->hide();
  highlight(sdcMol);
}

MolEditWidgetDetails::~MolEditWidgetDetails() = default;

// The old panel must be taken out first, because QScrollArea deletes its current widget when a new
// one is set. A taken widget has no owner, so our own panels return to this widget for later use.
void MolEditWidgetDetails::showPanel(TesDetails* panel) {
  if (ui->scrollArea->widget() == panel) return;
  if (QWidget* shown = ui->scrollArea->takeWidget()) {
    shown->hide();
    // The form's empty contents widget is not one of ours.
    if (shown != detailsMol && shown != detailsMcp && shown != detailsBst)
      shown->deleteLater();
    else
      shown->setParent(this);
  }
  ui->scrollArea->setWidget(panel);
  panel->show();
}

// Null leaves the current panel in place, and an entity of another type only writes a diagnostic
// line. The panel gets its entity before it is shown, so it does not appear with the previous
// one's values.
void MolEditWidgetDetails::highlight(Sdc* sdc) {
  if (!sdc) return;
  TesDetails* panel = nullptr;
  QString titleKey;
  if (sdc->isSdcMol()) {
    panel = detailsMol;
    titleKey = QStringLiteral("msg3");
  } else if (sdc->isSdcMcp()) {
    panel = detailsMcp;
    titleKey = QStringLiteral("msg4");
  } else if (sdc->isSdcBst()) {
    panel = detailsBst;
    titleKey = QStringLiteral("msg5");
  } else {
    tes::diag::line(QStringLiteral(
        "Warning at void MolEditWidgetDetails::highlight(Sdc * sdc) : no sdc type defined to showing details at mli"));
    return;
  }
  ui->groupBox->setTitle(tes::getProperty(titleKey));
  panel->setSdc(sdc);
  showPanel(panel);
}

// Ends on the molecule panel, whichever was showing.
void MolEditWidgetDetails::clear() {
  detailsBst->clear();
  detailsMcp->clear();
  detailsMol->clear();
  showPanel(detailsMol);
}

void MolEditWidgetDetails::setReadOnly(bool value) {
  readOnly = value;
  detailsMol->setReadOnly(value);
  detailsMcp->setReadOnly(value);
  detailsBst->setReadOnly(value);
}

// Only the component panel is told; the other two have no part in this mode.
void MolEditWidgetDetails::setMoveOnly(bool value) {
  moveOnly = value;
  detailsMcp->setUsed(value);
}

void MolEditWidgetDetails::showMol() { detailsMol->showSdc(); }

void MolEditWidgetDetails::prepareNewMol() { detailsMol->setFreelyDiffusing(); }
