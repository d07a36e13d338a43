#include "modeler/complex/cpx_edit_details.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"
#include "modeler/details/tes_details_bst.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc.h"

#include "ui_cpx_edit_details.h"

CpxEditDetails::CpxEditDetails(QWidget* parent) : QWidget(parent), ui(new Ui::CpxEditDetailsClass) {
  ui->setupUi(this);
  detailsCpx = new TesDetailsCpx(true, this);
  // The scroll area owns its widget: the form's placeholder goes, the
  // complex panel takes its place.
  delete ui->scrollArea->takeWidget();
  ui->scrollArea->setWidget(detailsCpx);
  current = detailsCpx;
  ui->groupBox->setTitle(QStringLiteral("Details: Complex Species"));
  detailsMol = new TesDetailsMol(false, this);
  // Read only, the molecule's type and category are still shown: the lists
  // hold them, or the boxes stay empty.
  detailsMol->setMolTypeList(tes::getPropertyList(QStringLiteral("molecule_types")));
  detailsMol->setMolCategoryList(tes::getPropertyList(QStringLiteral("molecule_categories")));
  detailsMcp = new TesDetailsMcp(false, this);
  detailsBst = new TesDetailsBst(false, this);
  detailsMol->hide();
  detailsMcp->hide();
  detailsBst->hide();
}

CpxEditDetails::~CpxEditDetails() {
  // Every panel is a child of this panel; the scroll area must not delete
  // the one it shows a second time.
  ui->scrollArea->takeWidget();
}

void CpxEditDetails::highlight(Sdc* sdc) {
  if (!sdc) return;
  TesDetails* panel = nullptr;
  QString title;
  if (sdc->isSdcCpx()) {
    panel = detailsCpx;
    title = QStringLiteral("Properties of Complex Species");
  } else if (sdc->isSdcMol()) {
    panel = detailsMol;
    title = QStringLiteral("Properties of Molecule (Read Only)");
  } else if (sdc->isSdcMcp()) {
    panel = detailsMcp;
    title = QStringLiteral("Properties of Molecule Component (Read Only)");
  } else if (sdc->isSdcBst()) {
    panel = detailsBst;
    title = QStringLiteral("Properties of Binding Site (Read Only)");
  } else if (sdc->isSdcBstBstCpx()) {
    return;  // a bond keeps what is shown
  } else {
    tes::diag::warningLine(QStringLiteral("Warning at void CpxEditDetails::highlight(Sdc * sdc) ") +
                       QStringLiteral(" sdc type not found for details"));
    return;
  }
  ui->groupBox->setTitle(title);
  showPanel(panel);
  panel->setSdc(sdc);
}

void CpxEditDetails::showPanel(QWidget* panel) {
  if (!panel || ui->scrollArea->widget() == panel) return;
  if (QWidget* old = ui->scrollArea->takeWidget()) {
    old->setParent(this);
    old->hide();
  }
  ui->scrollArea->setWidget(panel);
  panel->show();
  current = panel;
}

void CpxEditDetails::setRootSdc(Sdc* sdc) {
  root = sdc;
  highlight(sdc);
}

void CpxEditDetails::refresh() {
  if (!root) return;
  highlight(root);
  detailsCpx->showSdc();
}

void CpxEditDetails::setReadOnly(bool readOnly) { detailsCpx->setReadOnly(readOnly); }

void CpxEditDetails::setMoveOnly(bool moveOnly) { detailsCpx->setMoveOnly(moveOnly); }
