#include "shapewright/compartment_widget.h"

#include "shapewright/cell_widget.h"
#include "shapewright/designer_numbers.h"
#include "shapewright/input_guards.h"

#include "common/widgets/typed_numbers.h"

#include "geometry/voxel_ownership.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>

namespace {

constexpr int kNewCompartmentSize = 20;
constexpr int kLargestBoxSize = 90;
// Microns: mu and m.
const QString kLengthUnit = QStringLiteral("\u03BCm");
// In microns; the model holds it as a float in metres.
const tes::NumberRange kGridConstantRange{QStringLiteral("a grid constant"), 0.0, false,
                                          static_cast<double>(std::numeric_limits<float>::max())};

QSpinBox* sizeBox(QWidget* owner, int value) {
  auto* box = new tes::WholeNumberSpinBox(owner);
  box->setRange(1, kLargestBoxSize);
  box->setValue(value);
  return box;
}

}  // namespace

CompartmentWidget::CompartmentWidget(QWidget* parent)
    : QGroupBox(parent),
      compartment(std::make_unique<tes::Compartment>(kNewCompartmentSize, kNewCompartmentSize, kNewCompartmentSize)) {
  setTitle(QStringLiteral("Compartment"));
  compartment->setGridConstant(1.0f);

  mainLayout = new QVBoxLayout(this);
  mainLayout->setContentsMargins(0, 0, 0, 0);

  widthSpinBox = sizeBox(this, compartment->getWidth());
  heightSpinBox = sizeBox(this, compartment->getLength());
  lengthSpinBox = sizeBox(this, compartment->getHeight());
  const std::pair<const char*, QSpinBox*> sizeRows[] = {
      {"Width", widthSpinBox}, {"Height", heightSpinBox}, {"Length", lengthSpinBox}};
  for (const auto& [label, box] : sizeRows) {
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QString::fromLatin1(label), this));
    row->addWidget(box);
    mainLayout->addLayout(row);
  }

  auto* gridRow = new QHBoxLayout();
  gridRow->addWidget(new QLabel(QStringLiteral("Grid Constant"), this));
  gridConstantLineEdit = new QLineEdit(this);
  tes::takeTypedNumbers(gridConstantLineEdit, kGridConstantRange);
  gridRow->addWidget(gridConstantLineEdit);
  gridRow->addWidget(new QLabel(kLengthUnit, this));
  mainLayout->addLayout(gridRow);
  showGridConstant();

  auto* rulerRow = new QHBoxLayout();
  rescalePushButton = new QPushButton(QStringLiteral("Rescale Ruler length to"), this);
  rulerLineEdit = new QLineEdit(this);
  tes::takeTypedNumbers(rulerLineEdit, tes::NumberRange::aboveZero(QStringLiteral("a ruler length")));
  rulerRow->addWidget(rescalePushButton);
  rulerRow->addWidget(rulerLineEdit);
  rulerRow->addWidget(new QLabel(kLengthUnit, this));
  mainLayout->addLayout(rulerRow);
  showRulerLength();

  showRulerCheckBox = new QCheckBox(QStringLiteral("Show Ruler"), this);
  mainLayout->addWidget(showRulerCheckBox);
  newCellPushButton = new QPushButton(QStringLiteral("New Cell"), this);
  mainLayout->addWidget(newCellPushButton);
  centerPushButton = new QPushButton(QStringLiteral("Center Cells"), this);
  mainLayout->addWidget(centerPushButton);

  for (QSpinBox* box : {widthSpinBox, heightSpinBox, lengthSpinBox}) {
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &CompartmentWidget::compartmentSizeChange);
  }
  // Taken when the typing ends, never at every key: "1e400" on its way
  // through "1e4" would otherwise have stored 10,000 microns.
  connect(gridConstantLineEdit, &QLineEdit::editingFinished, this, &CompartmentWidget::gridConstantSet);
  connect(rescalePushButton, &QPushButton::clicked, this, &CompartmentWidget::rescale);
  connect(rulerLineEdit, &QLineEdit::returnPressed, this, &CompartmentWidget::rescale);
  connect(showRulerCheckBox, &QCheckBox::clicked, this, &CompartmentWidget::toggleRuler);
  connect(newCellPushButton, &QPushButton::clicked, this, QOverload<>::of(&CompartmentWidget::addCell));
  connect(centerPushButton, &QPushButton::clicked, this, &CompartmentWidget::center);
  new tes::StoredValueRestorer(gridConstantLineEdit, [this] { showGridConstant(); });
  new tes::StoredValueRestorer(rulerLineEdit, [this] { showRulerLength(); });
  tes::requireFocusForWheel(this);

  setRulerState(false);
}

CompartmentWidget::~CompartmentWidget() {
  // The panels point into the compartment's cells: they go first.
  clearCellWidgets();
  compartment.reset();
}

void CompartmentWidget::clearCellWidgets() {
  while (!cellWidgets.isEmpty()) delete cellWidgets.takeFirst();
  highlight = {-1, -1};
  cellWithRegionEditMode = -1;
  cellWithNucleusEditMode = -1;
}

void CompartmentWidget::showGridConstant() {
  gridConstantLineEdit->setText(tes::designerNumber(compartment->getGridConstant()));
}

void CompartmentWidget::showRulerLength() { rulerLineEdit->setText(tes::designerNumber(rulerLength)); }

void CompartmentWidget::requiresUpdate() {
  // One ownership for every panel: each nucleus would otherwise work out the
  // owners of the whole box again.
  const tes::VoxelOwnership ownership(*compartment);
  const std::vector<int>& counts = ownership.voxelCounts();
  const double g = compartment->getGridConstant();
  const double voxelVolume = g * g * g;
  for (int i = 0; i < cellWidgets.size(); ++i) {
    CellWidget* panel = cellWidgets[i];
    const int count = static_cast<std::size_t>(i) < counts.size() ? counts[static_cast<std::size_t>(i)] : 0;
    panel->setVolume(count * voxelVolume);
    std::list<tes::Vector3D<float>> nucleus;
    panel->getCell()->getNucleusVoxels(ownership, nucleus);
    panel->setNuclearVolume(static_cast<double>(nucleus.size()) * voxelVolume);
  }
  emit changed();
}

void CompartmentWidget::sync() {
  for (tes::Cell* cell : compartment->getCells()) addCell(cell);
  {
    // Showing the loaded size must not resize the compartment (a loaded grid
    // may be larger than the boxes allow).
    const QSignalBlocker blockWidth(widthSpinBox);
    const QSignalBlocker blockHeight(heightSpinBox);
    const QSignalBlocker blockLength(lengthSpinBox);
    // A loaded box larger than a new design may be keeps its own size in the
    // fields; otherwise they would show 90 for a box of, say, 120.
    const auto showSize = [](QSpinBox* box, int size) {
      box->setMaximum(std::max(kLargestBoxSize, size));
      box->setValue(size);
    };
    showSize(widthSpinBox, compartment->getWidth());
    showSize(heightSpinBox, compartment->getLength());
    showSize(lengthSpinBox, compartment->getHeight());
  }
  showGridConstant();
  requiresUpdate();
}

int CompartmentWidget::senderIndex() const { return cellWidgets.indexOf(qobject_cast<CellWidget*>(sender())); }

void CompartmentWidget::forgetCellIndex(int removed) {
  // Indices past the removed panel move up by one; one naming it names none.
  const auto shifted = [removed](int index) { return index == removed ? -1 : index > removed ? index - 1 : index; };
  cellWithRegionEditMode = shifted(cellWithRegionEditMode);
  cellWithNucleusEditMode = shifted(cellWithNucleusEditMode);
  if (highlight.first == removed) {
    highlight = {-1, -1};
  } else {
    highlight.first = shifted(highlight.first);
  }
}

void CompartmentWidget::removeCellWidget(CellWidget* w) {
  const int index = cellWidgets.indexOf(w);
  if (index < 0) return;
  compartment->removeCell(w->getCell());
  cellWidgets.removeAll(w);
  forgetCellIndex(index);
  // The panel's own click may still be on its way out: it is taken out of
  // sight and out of every signal path now and deleted once that returns.
  w->hide();
  mainLayout->removeWidget(w);
  disconnect(w, nullptr, this, nullptr);
  disconnect(this, nullptr, w, nullptr);
  w->deleteLater();
  emit changed();
}

void CompartmentWidget::setCellWidgetCheckBoxes(std::vector<bool> vis) {
  for (int i = 0; i < cellWidgets.size() && static_cast<std::size_t>(i) < vis.size(); ++i) {
    cellWidgets[i]->setChecked(vis[static_cast<std::size_t>(i)]);
  }
}

void CompartmentWidget::setHighlight(int p) {
  highlight = {senderIndex(), p};
  emit changed();
}

void CompartmentWidget::setCellWithRegionEditMode() {
  const int index = senderIndex();
  cellWithRegionEditMode = index;
  for (int i = 0; i < cellWidgets.size(); ++i) {
    if (i != index) cellWidgets[i]->toggleEditMode(CellWidget::GeometryMode, false);
  }
  emit changed();
}

void CompartmentWidget::setCellWithNucleusEditMode() {
  const int index = senderIndex();
  cellWithNucleusEditMode = index;
  for (int i = 0; i < cellWidgets.size(); ++i) {
    if (i != index) cellWidgets[i]->toggleEditMode(CellWidget::GeometryMode, false);
  }
  emit changed();
}

void CompartmentWidget::cellLeftRegionEditMode() {
  cellWithRegionEditMode = -1;
  emit changed();
}

void CompartmentWidget::cellLeftNucleusEditMode() {
  cellWithNucleusEditMode = -1;
  emit changed();
}

void CompartmentWidget::addCell(tes::Cell* c) {
  auto* panel = new CellWidget(c, compartment.get(), nullptr);
  cellWidgets.append(panel);
  panel->setBg(c->getColorIndex());
  panel->sync();
  mainLayout->addWidget(panel);
  connect(panel, &CellWidget::changed, this, &CompartmentWidget::requiresUpdate);
  connect(panel, &CellWidget::scheduledForDelete, this, &CompartmentWidget::removeCellWidget);
  connect(this, &CompartmentWidget::cellChanged, panel, &CellWidget::modelChanged);
  connect(panel, &CellWidget::myProtrusionHasHighlight, this, &CompartmentWidget::setHighlight);
  connect(panel, &CellWidget::inRegionEditMode, this, &CompartmentWidget::setCellWithRegionEditMode);
  connect(panel, &CellWidget::leftRegionEditMode, this, &CompartmentWidget::cellLeftRegionEditMode);
  connect(panel, &CellWidget::inNucleusEditMode, this, &CompartmentWidget::setCellWithNucleusEditMode);
  connect(panel, &CellWidget::leftNucleusEditMode, this, &CompartmentWidget::cellLeftNucleusEditMode);
  connect(this, &CompartmentWidget::newCompartmentSize, panel, &CellWidget::updateSliderRanges);
}

void CompartmentWidget::addCell() {
  addCell(compartment->addCell(compartment->getEmptiestPoint()));
  cellWidgets.last()->addProtrusion();
  emit changed();
}

void CompartmentWidget::setRulerLength(double l) {
  rulerLength = l * compartment->getGridConstant();
  showRulerLength();
}

void CompartmentWidget::rescale() {
  const std::optional<double> typed = tes::typedNumber(rulerLineEdit->text());
  if (!typed) return;
  // Without a measured ruler, or for a length of 0, there is no grid constant
  // to give: the request is refused and the field shows the ruler again.
  if (!(rulerLength > 0.0) || !std::isfinite(*typed)) {
    showRulerLength();
    return;
  }
  const double gridConstant = compartment->getGridConstant() * *typed / rulerLength;
  if (!tes::isUsableGridConstant(gridConstant)) {
    showRulerLength();
    return;
  }
  rulerLength = *typed;
  compartment->setGridConstant(static_cast<float>(gridConstant));
  showGridConstant();
  requiresUpdate();
}

void CompartmentWidget::toggleRuler(bool state) {
  setRulerState(state);
  emit changed();
}

void CompartmentWidget::setRulerState(bool state) {
  rulerState = state;
  showRulerCheckBox->setChecked(state);
}

void CompartmentWidget::center() {
  compartment->centerCells();
  emit cellChanged();
  requiresUpdate();
}

void CompartmentWidget::compartmentSizeChange() {
  compartment->setSize(widthSpinBox->value(), heightSpinBox->value(), lengthSpinBox->value());
  emit newCompartmentSize();
}

void CompartmentWidget::gridConstantSet() {
  const QString text = gridConstantLineEdit->text();
  const std::optional<double> typed = tes::typedNumber(text);
  // A number so near zero that it is none once stored as a float in metres
  // ("1e-40") passes the field's range; the value from before comes back,
  // and the note says why.
  if (!typed || !tes::isUsableGridConstant(*typed)) {
    showGridConstant();
    tes::showFieldNote(gridConstantLineEdit, tes::unheldNumberNote(text));
    return;
  }
  // Leaving the field unchanged keeps the stored value, which may have more
  // digits than the field shows.
  if (gridConstantLineEdit->text() == tes::designerNumber(compartment->getGridConstant())) return;
  const double oldGridConstant = compartment->getGridConstant();
  compartment->setGridConstant(static_cast<float>(*typed));
  const double newGridConstant = compartment->getGridConstant();
  // The ruler keeps its length in voxels.
  rulerLength *= newGridConstant / oldGridConstant;
  showRulerLength();
  requiresUpdate();
}

