#include "modeler/browser/tes_edit_template.h"

#include "modeldb/share/tes_widget_helpers.h"

#include "ui_tes_edit_template.h"

#include <QGridLayout>

namespace {

QGridLayout* zeroMarginGrid(QWidget* host) {
  auto* layout = new QGridLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

}  // namespace

TesEditTemplate::TesEditTemplate(QWidget* parent) : TesWidget(parent), ui(new Ui::TesEditTemplateClass) {
  ui->setupUi(this);
  tes::setSplitterEqualSizes(ui->splitter_2);
  tes::setSplitterEqualSizes(ui->splitter_3);
  tes::setSplitterFirstSize(ui->splitter_5, 250);
  // A page that grows wider than the window (a large font, a loaded entity
  // with its notes) scrolls sideways instead of squeezing the side lists
  // away to nothing.
  ui->splitter_5->setCollapsible(0, false);
  ui->stackedWidget->setCurrentIndex(0);
  // The form keeps the right-hand area narrow; subclasses may need it wide.
  ui->widget_right->setMaximumWidth(5000);
  tes::setSplitterFirstSize(ui->splitter_4, 4750);
  layoutUpLeft = zeroMarginGrid(ui->widget_upLeft);
  layoutUpRight = zeroMarginGrid(ui->widget_upRight);
  layoutBottomLeft = zeroMarginGrid(ui->widget_bottomLeft);
  layoutBottomRight = zeroMarginGrid(ui->widget_bottomRight);
  layoutLeft = zeroMarginGrid(ui->widget_left);
  layoutRight = zeroMarginGrid(ui->widget_right);
}

TesEditTemplate::~TesEditTemplate() = default;

void TesEditTemplate::setEditAreaEnabled(bool enabled) { ui->groupBox->setEnabled(enabled); }

bool TesEditTemplate::isEditAreaEnabled() { return ui->groupBox->isEnabled(); }
