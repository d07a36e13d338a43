/*
 * Shows one of four property panels in a scroll area, chosen by the type of the entity passed to
 * highlight. The panels are built once and reused: highlight sets the title and gives the entity
 * to its panel, then showPanel swaps that panel in. Those not on view are hidden children of this
 * widget.
 */
#include "modeler/interaction/mli_edit_widget_details.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"
#include "modeler/details/tes_details_bst.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc.h"

#include "ui_mli_edit_widget_details.h"

MliEditWidgetDetails::MliEditWidgetDetails(QWidget* parent)
    : QWidget(parent), ui(new Ui::MliEditWidgetDetailsClass) {
  ui->setupUi(this);
  detailsMli = new TesDetailsMli(true, this);
  // The form's empty contents widget gives way to the interaction's panel.
  delete ui->scrollArea->takeWidget();
  ui->scrollArea->setWidget(detailsMli);
  ui->groupBox->setTitle(QStringLiteral("Details: Molecule Interaction"));
  // The molecules are edited on their own page: here they are only shown.
  detailsMol = new TesDetailsMol(false, this);
  detailsMol->setMolTypeList(tes::getPropertyList(QStringLiteral("molecule_types")));
  detailsMol->setMolCategoryList(tes::getPropertyList(QStringLiteral("molecule_categories")));
  detailsMcp = new TesDetailsMcp(false, this);
  detailsBst = new TesDetailsBst(false, this);
  // Children outside a layout would otherwise appear on top of the form; showPanel makes a panel
  // visible when its turn comes.
  for (QWidget* panel : std::initializer_list<QWidget*>{detailsMol, detailsMcp, detailsBst}) panel->hide();
}

MliEditWidgetDetails::~MliEditWidgetDetails() = default;

void MliEditWidgetDetails::showPanel(QWidget* panel) {
  if (ui->scrollArea->widget() == panel) return;
  // setWidget deletes the widget it replaces, so the shown panel is taken out first; the new
  // parent keeps it owned and ready for later use.
  if (QWidget* shown = ui->scrollArea->takeWidget()) {
    shown->hide();
    shown->setParent(this);
  }
  ui->scrollArea->setWidget(panel);
  panel->show();
}

void MliEditWidgetDetails::highlight(Sdc* sdc) {
  if (!sdc) return;
  TesDetails* panel = nullptr;
  QString title;
  const QString readOnly = QStringLiteral(" (Read Only)");
  if (sdc->isSdcMli()) {
    panel = detailsMli;
    title = tes::getProperty(QStringLiteral("msg7"));
  } else if (sdc->isSdcMol()) {
    panel = detailsMol;
    title = tes::getProperty(QStringLiteral("msg3")) + readOnly;
  } else if (sdc->isSdcMcp()) {
    panel = detailsMcp;
    title = tes::getProperty(QStringLiteral("msg4")) + readOnly;
  } else if (sdc->isSdcBst()) {
    panel = detailsBst;
    title = tes::getProperty(QStringLiteral("msg5")) + readOnly;
  } else {
    // An entity of another type is only logged, and the panel and title on view stay as they were.
    tes::diag::line(QStringLiteral(
        "Warning at void MliEditWidgetDetails::highlight(Sdc * sdc) : no sdc type defined to showing details at mli"));
    return;
  }
  ui->groupBox->setTitle(title);
  panel->setSdc(sdc);
  showPanel(panel);
}
