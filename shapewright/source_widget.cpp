/*
 * Builds an editor row for a source term and writes what the user enters straight into that term.
 * For positions the sliders are the hub: a typed number moves its slider, whose signal runs
 * updateSourceTerm, which stores the value, refreshes the boxes and emits changed(). A typed size
 * goes through setSizeSlider instead, which cuts it to a slider step and stores the radius itself.
 * Both paths silence the controls they set in return, so that one edit is not reported twice.
 */
#include "shapewright/source_widget.h"

#include "shapewright/designer_numbers.h"
#include "shapewright/input_guards.h"

#include "common/widgets/typed_numbers.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Slider steps are quarters of a radius unit, so the size runs from -40 / 4 = -10 to 150 / 4 =
// 37.5.
constexpr int kSizeSliderMin = -40;
constexpr int kSizeSliderMax = 150;

float component(const tes::Vector3D<float>& v, int axis) { return axis == 0 ? v.x() : axis == 1 ? v.y() : v.z(); }

void setComponent(tes::Vector3D<float>& v, int axis, float value) {
  if (axis == 0) v.setX(value);
  if (axis == 1) v.setY(value);
  if (axis == 2) v.setZ(value);
}

}  // namespace

SourceWidget::SourceWidget(tes::SourceTerm* term, tes::Cell* cell, tes::Compartment* compartment, QWidget* parent)
    : QGroupBox(parent), term(term), cell(cell), compartment(compartment) {
  mainLayout = new QVBoxLayout(this);
  mainLayout->setContentsMargins(0, 0, 0, 0);

  const char* names[3] = {"x Position", "y Position", "z Position"};
  const int extents[3] = {compartment->getWidth(), compartment->getLength(), compartment->getHeight()};
  const tes::Vector3D<float> position = term->getPosition();
  for (int axis = 0; axis < 3; ++axis) {
    auto* row = new QHBoxLayout();
    positionLabels[axis] = new QLabel(QString::fromLatin1(names[axis]), this);
    sliders[axis] = new QSlider(Qt::Horizontal, this);
    spinBoxes[axis] = new tes::WholeNumberSpinBox(this);
    // A position is relative to the cell, so it may reach a full grid extent to either side. A
    // term lying further out is shown at the limit but keeps its own value until that slider
    // moves.
    sliders[axis]->setRange(-extents[axis], extents[axis]);
    spinBoxes[axis]->setRange(-extents[axis], extents[axis]);
    const int value = tes::truncatedToInt(component(position, axis));
    sliders[axis]->setValue(value);
    spinBoxes[axis]->setValue(value);
    row->addWidget(positionLabels[axis]);
    row->addWidget(sliders[axis]);
    row->addWidget(spinBoxes[axis]);
    mainLayout->addLayout(row);
  }

  auto* sizeRow = new QHBoxLayout();
  sizeSlider_ = new QSlider(Qt::Horizontal, this);
  sizeSpinBox_ = new tes::DecimalSpinBox(this);
  sizeSlider_->setRange(kSizeSliderMin, kSizeSliderMax);
  sizeSpinBox_->setRange(double(kSizeSliderMin) / kSizeScale, double(kSizeSliderMax) / kSizeScale);
  sizeSlider_->setValue(tes::truncatedToInt(double(term->getRadius()) * kSizeScale));
  sizeSpinBox_->setValue(term->getRadius());
  // The typed size is taken when typing ends, so that the box can show the
  // radius the slider's quarter steps make of it without fighting the typing.
  sizeSpinBox_->setKeyboardTracking(false);
  sizeRow->addWidget(new QLabel(QStringLiteral("Size"), this));
  sizeRow->addWidget(sizeSlider_);
  sizeRow->addWidget(sizeSpinBox_);
  mainLayout->addLayout(sizeRow);

  removeButton_ = new QPushButton(QStringLiteral("Remove"), this);
  mainLayout->addWidget(removeButton_);

  // The signals are connected only after the controls have their first values. Otherwise filling
  // them could write whole-number or clamped values back into the term and emit changed() for a
  // row that was merely opened.
  for (QSlider* slider : sliders) connect(slider, &QSlider::valueChanged, this, &SourceWidget::updateSourceTerm);
  connect(sizeSlider_, &QSlider::valueChanged, this, &SourceWidget::updateSourceTerm);
  connectSpinBoxes();
  connect(removeButton_, &QPushButton::clicked, this, &SourceWidget::remove);
  tes::requireFocusForWheel(this);
}

SourceWidget::~SourceWidget() = default;

void SourceWidget::connectSpinBoxes() {
  for (int axis = 0; axis < 3; ++axis) {
    spinBoxConnections[axis] =
        connect(spinBoxes[axis], QOverload<int>::of(&QSpinBox::valueChanged), sliders[axis], &QSlider::setValue);
  }
  spinBoxConnections[3] = connect(sizeSpinBox_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                                  &SourceWidget::setSizeSlider);
}

// Cuts just the four stored connections. Calls must alternate with connectSpinBoxes: connecting
// twice would overwrite the handles, and the older connections could no longer be cut here.
void SourceWidget::disconnectSpinBoxes() {
  for (QMetaObject::Connection& connection : spinBoxConnections) disconnect(connection);
}

void SourceWidget::hidePositionControls() {
  for (int axis = 0; axis < 3; ++axis) {
    positionLabels[axis]->hide();
    sliders[axis]->hide();
    spinBoxes[axis]->hide();
  }
}

void SourceWidget::hideRemoveButton() { removeButton_->hide(); }

void SourceWidget::setTitle(QString newTitle) {
  titleText = newTitle;
  QGroupBox::setTitle(titleText);
}

void SourceWidget::updateSourceTerm() {
  // With the boxes still connected, setting the size box below would run setSizeSlider and emit
  // changed() a second time for the same move.
  disconnectSpinBoxes();
  // Only what the moved slider stands for is written: the other components
  // and the radius keep their exact values (a file may hold fractions the
  // integer sliders cannot show).
  const QObject* moved = sender();
  tes::Vector3D<float> position = term->getPosition();
  for (int axis = 0; axis < 3; ++axis) {
    // When this is called directly and not by a signal, there is no sender, and position and
    // radius are both taken from the sliders.
    if (moved == nullptr || moved == sliders[axis]) setComponent(position, axis, float(sliders[axis]->value()));
  }
  term->setPosition(position);
  if (moved == nullptr || moved == sizeSlider_) term->setRadius(float(sizeSlider_->value()) / kSizeScale);
  for (int axis = 0; axis < 3; ++axis) spinBoxes[axis]->setValue(sliders[axis]->value());
  // The box shows the radius the term holds (a radius from a file keeps its
  // value when only a position slider moved).
  sizeSpinBox_->setValue(double(term->getRadius()));
  connectSpinBoxes();
  emit changed();
}

void SourceWidget::remove() { emit scheduledForDelete(this); }

void SourceWidget::setSizeSlider(double value) {
  const QSignalBlocker blocker(sizeSlider_);
  // A typed 1.3 gives 5.2, cut to step 5, so the term and the box both end at 1.25. The radius is
  // stored here because the blocked slider does not call updateSourceTerm, and would not signal
  // anyway if the step stayed the same.
  sizeSlider_->setValue(tes::truncatedToInt(value * kSizeScale));
  term->setRadius(float(sizeSlider_->value()) / kSizeScale);
  {
    const QSignalBlocker quiet(sizeSpinBox_);
    sizeSpinBox_->setValue(double(term->getRadius()));
  }
  emit changed();
}

void SourceWidget::enterEvent(QEvent* event) {
  QGroupBox::enterEvent(event);
  emit mouseOver();
}

void SourceWidget::leaveEvent(QEvent* event) {
  QGroupBox::leaveEvent(event);
  emit mouseOut();
}

LabeledSourceWidget::LabeledSourceWidget(tes::LabeledSourceTerm* term, tes::Cell* cell, tes::Compartment* compartment,
                                         QWidget* parent)
    : SourceWidget(term, cell, compartment, parent), labeledTerm(term) {
  // An empty label is replaced in the term itself, before the edit field copies it and before
  // textChanged is connected.
  if (term->getLabel().empty()) term->setLabel("Region");
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(QStringLiteral("Name"), this));
  nameEdit_ = new QLineEdit(QString::fromStdString(term->getLabel()), this);
  row->addWidget(nameEdit_);
  mainLayout->addLayout(row);
  connect(nameEdit_, &QLineEdit::textChanged, this, &LabeledSourceWidget::setSourceLabel);
}

void LabeledSourceWidget::setSourceLabel(QString name) { labeledTerm->setLabel(name.toStdString()); }
