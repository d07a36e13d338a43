/*
 * Shows a shape in a small preview scene and lets the user size it with a slider and a spin box
 * for each direction. A change on one control goes through setWidth or setHeight, which brings its
 * partner into step and then rewrites the shape's rectangle, so the shape itself holds the chosen
 * size when the dialog closes. Until setMcpItem has supplied a shape, the controls still follow
 * each other but nothing is drawn.
 */
#include "modeler/molecule/mol_edit_mcp_configuration_dialog.h"

#include "modeler/scenes/tes_graphics_view.h"

#include "ui_mol_edit_mcp_configuration_dialog.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

MolEditMcpConfigurationDialog::MolEditMcpConfigurationDialog(const QColor& color, QWidget* parent)
    : QDialog(parent), ui(new Ui::MolEditMcpConfigurationDialogClass), mcpColor(color) {
  ui->setupUi(this);
  // Created without a parent; adding it to the grid layout makes the dialog its owner.
  previewView = new TesGraphicsView(nullptr);
  ui->gridLayout->addWidget(previewView, 0, 0, 1, 1);
  // The scene is centred on the origin, the point around which setItemRect lays the shape.
  previewScene = new QGraphicsScene(-150, -150, 300, 300, this);
  previewView->setScene(previewScene);
}

MolEditMcpConfigurationDialog::~MolEditMcpConfigurationDialog() {
  // The caller owns the ellipse: it leaves the preview scene before the scene goes.
  if (mcpItem && mcpItem->scene() == previewScene) previewScene->removeItem(mcpItem);
}

// The pointer is stored before the sizes are set, because setHeight and setWidth resize only an
// existing shape. The last resize reads the spin boxes back, so the shape gets the values they
// accepted, should their ranges exclude 25 or 50.
void MolEditMcpConfigurationDialog::setMcpItem(QAbstractGraphicsShapeItem* item) {
  mcpItem = item;
  setHeight(25);
  setWidth(50);
  setItemRect(ui->spinBox_horizontal->value(), ui->spinBox_vertical->value());
  previewScene->addItem(mcpItem);
  mcpItem->setBrush(QBrush(mcpColor));
}

void MolEditMcpConfigurationDialog::changeMcpBgColor(QColor color) {
  if (mcpItem) mcpItem->setBrush(QBrush(color));
}

QSizeF MolEditMcpConfigurationDialog::itemSize() const {
  // The shape's own rectangle: the bounding rectangle also holds the pen,
  // which would grow the other side by a pen width at every change.
  if (auto* ellipse = dynamic_cast<QGraphicsEllipseItem*>(mcpItem)) return ellipse->rect().size();
  if (auto* box = dynamic_cast<QGraphicsRectItem*>(mcpItem)) return box->rect().size();
  return mcpItem ? mcpItem->boundingRect().size() : QSizeF();
}

// With a height of 25 the top lies at -12 and the bottom at 13; a width of 50 runs evenly from -25
// to 25.
void MolEditMcpConfigurationDialog::setItemRect(int width, int height) {
  // Halves are whole numbers truncated toward zero, as the ellipse is stored.
  const QRectF rect(-(width / 2), -(height / 2), width, height);
  if (auto* ellipse = dynamic_cast<QGraphicsEllipseItem*>(mcpItem))
    ellipse->setRect(rect);
  else if (auto* box = dynamic_cast<QGraphicsRectItem*>(mcpItem))
    box->setRect(rect);
}

// Setting a control can call this method again through its valueChanged slot. That ends by itself,
// since setValue emits nothing when the value stays the same.
void MolEditMcpConfigurationDialog::setWidth(int width) {
  ui->horizontalSlider->setValue(width);
  ui->spinBox_horizontal->setValue(width);
  if (mcpItem) setItemRect(width, static_cast<int>(itemSize().height()));
}

void MolEditMcpConfigurationDialog::setHeight(int height) {
  ui->verticalSlider->setValue(height);
  ui->spinBox_vertical->setValue(height);
  if (mcpItem) setItemRect(static_cast<int>(itemSize().width()), height);
}

void MolEditMcpConfigurationDialog::on_horizontalSlider_valueChanged(int value) { setWidth(value); }

void MolEditMcpConfigurationDialog::on_spinBox_horizontal_valueChanged(int value) { setWidth(value); }

void MolEditMcpConfigurationDialog::on_verticalSlider_valueChanged(int value) { setHeight(value); }

void MolEditMcpConfigurationDialog::on_spinBox_vertical_valueChanged(int value) { setHeight(value); }

void MolEditMcpConfigurationDialog::on_pushButton_ok_clicked() { accept(); }
