/*
 * Builds the panel of one cell and keeps its controls and the cell in step in both directions.
 * User input goes from a control to a slot, which writes the cell and, where the view depends on
 * it, emits changed. In the other direction, sync creates rows for the terms the cell already
 * holds, and modelChanged moves the sliders without writing back. Protrusions, regions and nucleus
 * sources have one row each, kept in a list per kind; a row asks for its removal by signal, and
 * the panel takes the term out of the cell before it lets the row go. When the last protrusion
 * goes, the panel asks for its own removal.
 */
#include "shapewright/cell_widget.h"

#include "common/fatal.h"
#include "shapewright/cell_color_table.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/designer_numbers.h"
#include "shapewright/input_guards.h"
#include "shapewright/source_widget.h"

#include "common/widgets/typed_numbers.h"

#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cubic microns: mu, m, superscript three.
const QString kVolumeUnit = QStringLiteral("\u03BCm\u00B3");

// Axis 0 is x, 1 is y, and any other number reads z, whereas setComponent ignores numbers outside
// 0 to 2.
float component(const tes::Vector3D<float>& v, int axis) { return axis == 0 ? v.x() : axis == 1 ? v.y() : v.z(); }

void setComponent(tes::Vector3D<float>& v, int axis, float value) {
  if (axis == 0) v.setX(value);
  if (axis == 1) v.setY(value);
  if (axis == 2) v.setZ(value);
}

// The returned row has no parent yet: the caller has to add it to a layout. The label is a child
// of owner.
QHBoxLayout* labelledRow(QWidget* owner, const QString& label, QWidget* field, QWidget* unit = nullptr) {
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(label, owner));
  row->addWidget(field);
  if (unit != nullptr) row->addWidget(unit);
  return row;
}

// From a bottom that keeps the relaxed sizes above zero to what a float holds.
tes::NumberRange relaxedTermRange(const QString& quantity) {
  return {quantity, tes::Cell::kSmallestRelaxedTerm, true, static_cast<double>(std::numeric_limits<float>::max())};
}

// A relaxed term the model can hold: the validator admits any size, a float
// does not.
bool fitsFloat(double value) {
  // 1e39 fails here, for example, since the largest float is about 3.4e38. Infinity and NaN fail
  // the first test.
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The panel's style sheet replaces the platform's drawing of the check box,
// which then looks the same in both states: the indicator gets its own rule,
// light when unchecked and filled with the dark shade of the cell's colour
// when checked.
QString indicatorStyle(const QString& light, const QString& dark) {
  return QStringLiteral(" QGroupBox::indicator { width: 12px; height: 12px; border: 2px solid ") + dark +
         QStringLiteral("; border-radius: 3px; background-color: ") + light + QStringLiteral("; }") +
         QStringLiteral(" QGroupBox::indicator:checked { background-color: ") + dark +
         QStringLiteral("; image: none; }");
}

}  // namespace

CellWidget::CellWidget(tes::Cell* cell, tes::Compartment* compartment, QWidget* parent)
    : QGroupBox(parent), cell(cell), compartment(compartment) {
  setTitle(QStringLiteral("Cell"));
  setCheckable(true);
  setChecked(true);

  auto* mainLayout = new QVBoxLayout(this);
  mainLayout->setObjectName(QStringLiteral("verticalLayout"));
  mainLayout->setContentsMargins(0, 0, 0, 0);

  auto* modeLayout = new QHBoxLayout();
  modeLayout->setObjectName(QStringLiteral("modeLayout"));
  modeLayout->addWidget(new QLabel(QStringLiteral("Edit Mode"), this));
  modeBox = new QComboBox(this);
  // toggleEditMode takes the index of the chosen entry as the mode, so the entries must stay in
  // the order of the mode constants.
  modeBox->addItems({QStringLiteral("Geometry"), QStringLiteral("Regions"), QStringLiteral("Nucleus")});
  modeBox->setCurrentIndex(GeometryMode);
  modeLayout->addWidget(modeBox);
  mainLayout->addLayout(modeLayout);

  volumeLineEdit = new QLineEdit(tes::designerNumber(volume), this);
  // Display only: the text is replaced through setVolume.
  volumeLineEdit->setEnabled(false);
  mainLayout->addLayout(labelledRow(this, QStringLiteral("Volume"), volumeLineEdit, new QLabel(kVolumeUnit, this)));
  nuclearVolumeLineEdit = new QLineEdit(tes::designerNumber(nuclearVolume), this);
  nuclearVolumeLineEdit->setEnabled(false);
  mainLayout->addLayout(
      labelledRow(this, QStringLiteral("Nuclear Volume"), nuclearVolumeLineEdit, new QLabel(kVolumeUnit, this)));

  copyPushButton = new QPushButton(QStringLiteral("Copy"), this);
  mainLayout->addWidget(copyPushButton);
  deletePushButton = new QPushButton(QStringLiteral("Delete"), this);
  mainLayout->addWidget(deletePushButton);

  // The geometry, region and nucleus parts are three pages in the same layout. toggleEditMode
  // shows one of them; the other two start hidden to match the initial mode.
  geometryWidget = new QWidget(this);
  geometryLayout = new QVBoxLayout(geometryWidget);
  geometryLayout->setObjectName(QStringLiteral("geometryVLayout"));
  geometryLayout->setContentsMargins(0, 0, 0, 0);
  const char* axisNames[3] = {"x Position", "y Position", "z Position"};
  const tes::Vector3D<float> position = cell->getPosition();
  for (int axis = 0; axis < 3; ++axis) {
    auto* row = new QHBoxLayout();
    positionLabels[axis] = new QLabel(QString::fromLatin1(axisNames[axis]), geometryWidget);
    positionSliders[axis] = new QSlider(Qt::Horizontal, geometryWidget);
    // The range comes before the value, because a slider clamps its value to the current range.
    // With the default range of 0 to 99, a position of 150 would end up as 99.
    positionSliders[axis]->setRange(0, gridExtent(axis));
    // The slider shows whole numbers; a fraction stays in the cell until this slider is moved.
    positionSliders[axis]->setValue(tes::truncatedToInt(component(position, axis)));
    row->addWidget(positionLabels[axis]);
    row->addWidget(positionSliders[axis]);
    geometryLayout->addLayout(row);
  }
  nameLineEdit = new QLineEdit(QString::fromStdString(cell->getName()), geometryWidget);
  geometryLayout->addLayout(labelledRow(geometryWidget, QStringLiteral("Name"), nameLineEdit));

  auto* relaxedForm = new QFormLayout();
  relaxedForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  relaxedVolumeLineEdit = new QLineEdit(tes::designerNumber(cell->getRelativeRelaxedVolume()), geometryWidget);
  tes::takeTypedNumbers(relaxedVolumeLineEdit, relaxedTermRange(QStringLiteral("a relative relaxed volume")));
  relaxedSurfaceLineEdit = new QLineEdit(tes::designerNumber(cell->getRelativeRelaxedSurface()), geometryWidget);
  tes::takeTypedNumbers(relaxedSurfaceLineEdit, relaxedTermRange(QStringLiteral("a relative relaxed surface")));
  relaxedForm->addRow(QStringLiteral("Relative relaxed cell volume"), relaxedVolumeLineEdit);
  relaxedForm->addRow(QStringLiteral("Relative relaxed cell surface"), relaxedSurfaceLineEdit);
  geometryLayout->addLayout(relaxedForm);

  newProtrusionPushButton = new QPushButton(QStringLiteral("New Protrusion"), geometryWidget);
  geometryLayout->addWidget(newProtrusionPushButton);
  mainLayout->addWidget(geometryWidget);

  regionWidget = new QWidget(this);
  regionLayout = new QVBoxLayout(regionWidget);
  regionLayout->setObjectName(QStringLiteral("regionLayout"));
  regionLayout->setContentsMargins(0, 0, 0, 0);
  newRegionPushButton = new QPushButton(QStringLiteral("New Region"), regionWidget);
  regionLayout->addWidget(newRegionPushButton);
  mainLayout->addWidget(regionWidget);
  regionWidget->hide();

  nucleusWidget = new QWidget(this);
  nucleusLayout = new QVBoxLayout(nucleusWidget);
  nucleusLayout->setObjectName(QStringLiteral("nucleusLayout"));
  nucleusLayout->setContentsMargins(0, 0, 0, 0);
  newNucleusPushButton = new QPushButton(QStringLiteral("New Source"), nucleusWidget);
  nucleusLayout->addWidget(newNucleusPushButton);
  mainLayout->addWidget(nucleusWidget);
  nucleusWidget->hide();

  // The connections follow after the controls have their starting values, so filling them in
  // neither writes to the cell nor emits changed.
  for (QSlider* slider : positionSliders) connect(slider, &QSlider::valueChanged, this, &CellWidget::updateCellPos);
  connect(this, &QGroupBox::toggled, this, &CellWidget::toggleVisibility);
  // The name is stored at every keystroke. The relaxed terms wait for the end of the edit, since a
  // half-typed number is not yet a value to store.
  connect(nameLineEdit, &QLineEdit::textChanged, this, &CellWidget::setCellName);
  connect(relaxedVolumeLineEdit, &QLineEdit::editingFinished, this, &CellWidget::setCellVolume);
  connect(relaxedSurfaceLineEdit, &QLineEdit::editingFinished, this, &CellWidget::setCellSurface);
  // The overload without arguments creates a new term in the cell. The one that takes a pointer
  // only makes a row for a term that exists already.
  connect(newProtrusionPushButton, &QPushButton::clicked, this, QOverload<>::of(&CellWidget::addProtrusion));
  connect(newRegionPushButton, &QPushButton::clicked, this, QOverload<>::of(&CellWidget::addRegion));
  connect(newNucleusPushButton, &QPushButton::clicked, this, QOverload<>::of(&CellWidget::addNucleus));
  // One choice runs the switch once, with announcements.
  connect(modeBox, QOverload<int>::of(&QComboBox::activated), this, [this](int mode) { toggleEditMode(mode, true); });
  connect(copyPushButton, &QPushButton::clicked, this, &CellWidget::makeCopy);
  connect(deletePushButton, &QPushButton::clicked, this, &CellWidget::deleteCell);
  // this->cell names the member; the plain name would be the constructor's parameter, which the
  // lambda does not capture. The value is read when the lambda runs, so it is the one stored at
  // that time.
  new tes::StoredValueRestorer(relaxedVolumeLineEdit, [this] {
    relaxedVolumeLineEdit->setText(tes::designerNumber(this->cell->getRelativeRelaxedVolume()));
  });
  new tes::StoredValueRestorer(relaxedSurfaceLineEdit, [this] {
    relaxedSurfaceLineEdit->setText(tes::designerNumber(this->cell->getRelativeRelaxedSurface()));
  });
  tes::requireFocusForWheel(this);
}

// Rows and controls are Qt children; the cell belongs to the compartment.
CellWidget::~CellWidget() = default;

// Asks the compartment at every call, so a changed grid size counts from the next range update on.
int CellWidget::gridExtent(int axis) const {
  return axis == 0 ? compartment->getWidth() : axis == 1 ? compartment->getLength() : compartment->getHeight();
}

void CellWidget::requiresUpdate() { emit changed(); }

// Meant for a panel that has no rows yet: a second call would add another row for each term. It
// uses the overloads that take a pointer, so the cell gains no terms and changed is not emitted.
// The first protrusion in the cell's list becomes the anchor row.
void CellWidget::sync() {
  for (tes::SourceTerm* protrusion : cell->getProtrusions()) addProtrusion(protrusion);
  for (tes::LabeledSourceTerm* region : cell->getRegions()) addRegion(region);
  for (tes::SourceTerm* nucleus : cell->getNucleusSources()) addNucleus(nucleus);
}

void CellWidget::addProtrusion() {
  // The term is created first, since the row needs it; changed follows once both exist.
  addProtrusion(cell->addProtrusion(tes::Vector3D<float>(0.0f, 0.0f, 0.0f)));
  emit changed();
}

void CellWidget::addProtrusion(tes::SourceTerm* p) {
  auto* row = new SourceWidget(p, cell, compartment, this);
  // Appended before the count below, so a count of one means that this row is the first.
  protrusionWidgets.append(row);
  row->setTitle(QStringLiteral("Protrusion"));
  geometryLayout->addWidget(row);
  // The first protrusion is the cell's anchor: it stays where the cell is and
  // goes only with the cell.
  if (protrusionWidgets.size() == 1) {
    row->hidePositionControls();
    row->hideRemoveButton();
  }
  // In a collapsed panel the new row stays hidden until maximize shows it.
  if (!isChecked()) row->hide();
  connect(row, &SourceWidget::changed, this, &CellWidget::requiresUpdate);
  // The row does not remove itself: it asks, and the panel updates the cell, the list and the row
  // together.
  connect(row, &SourceWidget::scheduledForDelete, this, &CellWidget::removeProtrusionWidget);
  connect(row, &SourceWidget::mouseOver, this, &CellWidget::highlightProtrusion);
  connect(row, &SourceWidget::mouseOut, this, &CellWidget::darkenProtrusion);
}

void CellWidget::addNucleus() {
  addNucleus(cell->addNucleus(tes::Vector3D<float>(0.0f, 0.0f, 0.0f)));
  emit changed();
}

// Unlike protrusions, nucleus sources have no anchor: each row keeps its position controls and its
// remove button, and the list may become empty.
void CellWidget::addNucleus(tes::SourceTerm* p) {
  auto* row = new SourceWidget(p, cell, compartment, this);
  nucleusWidgets.append(row);
  row->setTitle(QStringLiteral("Nucleus"));
  nucleusLayout->addWidget(row);
  connect(row, &SourceWidget::changed, this, &CellWidget::requiresUpdate);
  connect(row, &SourceWidget::scheduledForDelete, this, &CellWidget::removeNucleusWidget);
  // highlightProtrusion looks the row up among the protrusions, where a nucleus row is not found.
  // The result is -1, so hovering here highlights no protrusion.
  connect(row, &SourceWidget::mouseOver, this, &CellWidget::highlightProtrusion);
  connect(row, &SourceWidget::mouseOut, this, &CellWidget::darkenProtrusion);
}

void CellWidget::addRegion() {
  // Ten percent more than the total protrusion radius: 10 gives a region of radius 11.
  const float radius = static_cast<float>(cell->getTotalProtrusionRadius() * 1.1);
  addRegion(cell->addRegion(tes::Vector3D<float>(0.0f, 0.0f, 0.0f), radius));
  emit changed();
}

void CellWidget::addRegion(tes::LabeledSourceTerm* r) {
  auto* row = new LabeledSourceWidget(r, cell, compartment, this);
  regionWidgets.append(row);
  row->setTitle(QStringLiteral("Region"));
  regionLayout->addWidget(row);
  connect(row, &SourceWidget::changed, this, &CellWidget::requiresUpdate);
  // The slot has no parameter and finds the row through sender().
  connect(row, &SourceWidget::scheduledForDelete, this, &CellWidget::removeRegionWidget);
}

// The index is wrapped into the base colours first, so 13 gives entry 1. The light shade lies
// halfway to white and the dark one halfway to black: a component of 0.5 becomes 0.75 and 0.25.
void CellWidget::setBg(int colorIndex) {
  const tes::CellColor& c = tes::CellColorTable[static_cast<std::size_t>(tes::baseColorEntry(colorIndex))];
  const QString light = QColor::fromRgbF((c.r + 1) / 2, (c.g + 1) / 2, (c.b + 1) / 2, 1.0).name();
  const QString base = QColor::fromRgbF(c.r, c.g, c.b, 1.0).name();
  const QString dark = QColor::fromRgbF(c.r / 2, c.g / 2, c.b / 2, 1.0).name();
  setStyleSheet(QStringLiteral("QGroupBox { background-color:") +
                QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 ") + light +
                QStringLiteral(", stop: 1 ") + base + QStringLiteral(");") + QStringLiteral(" ;") +
                QStringLiteral("border: 2px") + dark + QStringLiteral("; border-radius: 5px; padding-top: 3ex;") +
                QStringLiteral("padding-left: 3px;}") + QStringLiteral(" QGroupBox::title { subcontrol-origin: padding; ") +
                QStringLiteral("subcontrol-position: top center; ") + QStringLiteral("padding: 0 2ex; ") +
                QStringLiteral("  } ") + indicatorStyle(light, dark));
}

// The row is often the sender of the signal being handled, so deleting it at once would destroy it
// in the middle of its own call. deleteLater waits for the event loop; until then the row is
// hidden and can no longer call this panel.
void CellWidget::retireRow(SourceWidget* row) {
  row->hide();
  disconnect(row, nullptr, this, nullptr);
  row->deleteLater();
}

void CellWidget::removeProtrusionWidget(SourceWidget* w) {
  // A row that is already out of the list is ignored, so its term is not removed from the cell
  // twice.
  if (!protrusionWidgets.contains(w)) return;
  // Done while the row is still in use, because the row is what names the term.
  cell->removeProtrusion(w->getSourceTerm());
  protrusionWidgets.removeAll(w);
  retireRow(w);
  if (protrusionWidgets.isEmpty()) {
    // The last statement on this path, as the receiver may dispose of the panel. changed is not
    // emitted in this case.
    emit scheduledForDelete(this);
  } else {
    emit changed();
  }
}

void CellWidget::removeNucleusWidget(SourceWidget* w) {
  if (!nucleusWidgets.contains(w)) return;
  cell->removeNucleusSource(w->getSourceTerm());
  nucleusWidgets.removeAll(w);
  retireRow(w);
  emit changed();
}

void CellWidget::removeRegionWidget() {
  // sender() is set only while a signal is being delivered. In a direct call it is null, the cast
  // gives null as well, and nothing is removed.
  auto* row = qobject_cast<LabeledSourceWidget*>(sender());
  if (row == nullptr || !regionWidgets.contains(row)) return;
  cell->removeRegion(row->getSourceTerm());
  regionWidgets.removeAll(row);
  retireRow(row);
  emit changed();
}

void CellWidget::modelChanged() {
  const tes::Vector3D<float> position = cell->getPosition();
  for (int axis = 0; axis < 3; ++axis) {
    // Without the blocker, setRange and setValue would run updateCellPos, which would write the
    // truncated or clamped slider value back into the cell.
    const QSignalBlocker blocker(positionSliders[axis]);
    positionSliders[axis]->setRange(0, gridExtent(axis));
    positionSliders[axis]->setValue(tes::truncatedToInt(component(position, axis)));
  }
}

// Adjusts the ranges only; the slider values are left to modelChanged. With a grid of 100 and the
// cell at 120 the range becomes 0 to 120, so the shrunken grid does not push the slider down,
// which would move the cell.
void CellWidget::updateSliderRanges() {
  const tes::Vector3D<float> position = cell->getPosition();
  for (int axis = 0; axis < 3; ++axis) {
    // A cell beyond the shrunken grid keeps its place: the slider reaches it.
    positionSliders[axis]->setRange(0, std::max(gridExtent(axis), tes::truncatedToInt(component(position, axis))));
  }
}

void CellWidget::highlightProtrusion() {
  // The index counts protrusion rows in the order they were added; -1 means none.
  emit myProtrusionHasHighlight(protrusionWidgets.indexOf(qobject_cast<SourceWidget*>(sender())));
}

void CellWidget::darkenProtrusion() { emit myProtrusionHasHighlight(-1); }

// With signal set, the switch comes from the user and is announced. Without it, the call only
// brings the pages and the box to the given mode. A number outside the three modes changes
// nothing.
void CellWidget::toggleEditMode(int mode, bool signal) {
  if (mode < GeometryMode || mode > NucleusMode) return;
  geometryWidget->setVisible(mode == GeometryMode);
  regionWidget->setVisible(mode == RegionMode);
  nucleusWidget->setVisible(mode == NucleusMode);
  if (!signal) {
    // The box is connected through activated, which setCurrentIndex does not emit, so this does
    // not lead back here.
    modeBox->setCurrentIndex(mode);
    return;
  }
  // Each case reports the edit modes it is not in as left, whether or not they were active before,
  // so receivers have to accept a leave without an earlier enter.
  switch (mode) {
    case GeometryMode:
      emit leftRegionEditMode();
      emit leftNucleusEditMode();
      break;
    case RegionMode:
      emit inRegionEditMode();
      emit leftNucleusEditMode();
      break;
    case NucleusMode:
      emit inNucleusEditMode();
      emit leftRegionEditMode();
      break;
  }
}

void CellWidget::makeCopy() {
  // The copy is made only if the panel sits directly in a CompartmentWidget: without one, there
  // would be a new cell in the compartment but no panel for it.
  if (auto* owner = qobject_cast<CompartmentWidget*>(parentWidget())) {
    owner->addCell(compartment->copyCell(cell));
  }
  emit changed();
}

// Keeps and shows the given value. It emits nothing, so a receiver of changed can call it without
// starting another round.
void CellWidget::setVolume(double v) {
  volume = v;
  volumeLineEdit->setText(tes::designerNumber(v));
}

void CellWidget::setNuclearVolume(double v) {
  nuclearVolume = v;
  nuclearVolumeLineEdit->setText(tes::designerNumber(v));
}

void CellWidget::deleteCell() {
  // Both edit modes are left before the cell loses its terms, so that no edit mode still refers to
  // a cell on its way out.
  emit leftRegionEditMode();
  emit leftNucleusEditMode();
  // The last removal asks the compartment panel to remove this panel; nothing
  // here touches the panel after it.
  const QList<SourceWidget*> rows = protrusionWidgets;
  // Runs over a copy of the list, because removeProtrusionWidget takes rows out of the original.
  // With three rows, changed is emitted twice and then scheduledForDelete once.
  for (SourceWidget* row : rows) removeProtrusionWidget(row);
}

// Called when the check mark of the group box changes: checked expands the panel, unchecked
// collapses it.
void CellWidget::toggleVisibility(bool on) {
  if (on) {
    maximize();
  } else {
    minimize();
  }
  emit changed();
}

void CellWidget::updateCellPos() {
  // Only the moved slider's component is written: the others keep the exact
  // values the cell holds (a file may hold fractions or places beyond the
  // slider ranges).
  const QObject* moved = sender();
  tes::Vector3D<float> position = cell->getPosition();
  for (int axis = 0; axis < 3; ++axis) {
    // A cell at (3.5, 5.25, 1) whose y slider moves to 8 ends at (3.5, 8, 1). Without a sender, as
    // in a direct call, all three components are taken from the sliders.
    if (moved == nullptr || moved == positionSliders[axis]) {
      setComponent(position, axis, static_cast<float>(positionSliders[axis]->value()));
    }
  }
  cell->setPosition(position);
  emit changed();
}

// Hides the protrusion rows, the position sliders with their labels, and the button for new
// protrusions. maximize shows the same set again, so a control added to one belongs in the other
// too.
void CellWidget::minimize() {
  for (SourceWidget* row : protrusionWidgets) row->hide();
  for (int axis = 0; axis < 3; ++axis) {
    positionLabels[axis]->hide();
    positionSliders[axis]->hide();
  }
  newProtrusionPushButton->hide();
}

void CellWidget::maximize() {
  for (SourceWidget* row : protrusionWidgets) row->show();
  for (int axis = 0; axis < 3; ++axis) {
    positionLabels[axis]->show();
    positionSliders[axis]->show();
  }
  newProtrusionPushButton->show();
}

// Writes the cell without emitting changed.
void CellWidget::setCellName(QString name) { cell->setName(name.toStdString()); }

// Runs when the edit ends. The text is parsed, compared with the stored value as displayed,
// checked against what a float holds, and only then stored. No changed is emitted.
void CellWidget::setCellVolume() {
  const std::optional<double> value = tes::typedNumber(relaxedVolumeLineEdit->text());
  // The field's validator should have ruled out text that is not a number, so such text counts as
  // a broken invariant and ends the program.
  if (!value) tes::fatalExit(QStringLiteral("CellWidget ( 506 ): failed to validate volume term. This should never happen."), 255);
  // Leaving the field without a change keeps the stored value, which may
  // have more digits than the field shows.
  if (relaxedVolumeLineEdit->text() == tes::designerNumber(cell->getRelativeRelaxedVolume())) return;
  // A size such as 1e39 puts the stored value back into the field and leaves the cell as it was.
  if (!fitsFloat(*value)) {
    relaxedVolumeLineEdit->setText(tes::designerNumber(cell->getRelativeRelaxedVolume()));
    return;
  }
  cell->setRelativeRelaxedVolume(static_cast<float>(*value));
}

// The counterpart of setCellVolume for the surface term, with the same order of steps; a change to
// one usually belongs in the other.
void CellWidget::setCellSurface() {
  const std::optional<double> value = tes::typedNumber(relaxedSurfaceLineEdit->text());
  if (!value) tes::fatalExit(QStringLiteral("CellWidget ( 519 ): failed to validate surface term. This should never happen."), 255);
  // Comes before the store, as writing back the displayed text could lose digits the cell still
  // holds.
  if (relaxedSurfaceLineEdit->text() == tes::designerNumber(cell->getRelativeRelaxedSurface())) return;
  if (!fitsFloat(*value)) {
    relaxedSurfaceLineEdit->setText(tes::designerNumber(cell->getRelativeRelaxedSurface()));
    return;
  }
  cell->setRelativeRelaxedSurface(static_cast<float>(*value));
}
