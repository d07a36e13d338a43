/*
 * Builds the window from its generated form, hands out the form's tree view and notes the position
 * in each move event before the base class handles it.
 */
#include "modeler/summary/model_summary_separated_display.h"

#include "ui_model_summary_separated_display.h"

#include <QMoveEvent>

ModelSummarySeparatedDisplay::ModelSummarySeparatedDisplay(QWidget* parent)
    : QWidget(parent), ui(new Ui::ModelSummarySeparatedDisplayClass) {
  ui->setupUi(this);
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
ModelSummarySeparatedDisplay::~ModelSummarySeparatedDisplay() = default;

TesTreeView* ModelSummarySeparatedDisplay::getTreeView() const { return ui->treeView; }

void ModelSummarySeparatedDisplay::moveEvent(QMoveEvent* event) {
  lastPosition_ = event->pos();
  QWidget::moveEvent(event);
}
