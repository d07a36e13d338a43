#include "shapewright/input_guards.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace tes {

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  const auto* control = qobject_cast<QWidget*>(watched);
  if (control == nullptr || control->hasFocus()) return false;
  // Ignored and filtered: the application hands the wheel on to the parents,
  // up to the scroll area.
  event->ignore();
  return true;
}

void requireFocusForWheel(QWidget* container) {
  QList<QWidget*> controls;
  for (QAbstractSlider* slider : container->findChildren<QAbstractSlider*>()) controls.append(slider);
  for (QAbstractSpinBox* box : container->findChildren<QAbstractSpinBox*>()) controls.append(box);
  for (QComboBox* box : container->findChildren<QComboBox*>()) controls.append(box);
  for (QWidget* control : controls) {
    // Clicks and Tab still give the focus; the wheel does not.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelNeedsFocus(control));
  }
}

}  // namespace tes
