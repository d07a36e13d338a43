#include "common/widgets/unfocused_wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace tes {
namespace {

QWidget* valueWidget(QObject* object) {
  if (auto* combo = qobject_cast<QComboBox*>(object)) return combo;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) return spin;
  return nullptr;
}

}  // namespace

bool UnfocusedWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  QWidget* widget = nullptr;
  switch (event->type()) {
    case QEvent::Polish:
      // The application gives wheel focus before any filter sees the wheel,
      // so the policy itself must not allow it.
      widget = valueWidget(watched);
      if (widget && widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
      break;
    case QEvent::Wheel:
      widget = valueWidget(watched);
      if (widget && !widget->hasFocus()) {
        // Ignored and filtered: the application passes it on to the parent.
        event->ignore();
        return true;
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tes
