#pragma once

#include "common/widgets/stored_value_restorer.h"

#include <QObject>

class QWidget;

namespace tes {

// Sliders, spin boxes and combo boxes of the designer's panels sit in a
// scrolled pane: a wheel turned to scroll the pane must not edit the design
// through whichever control passes under the pointer. Such a control takes
// wheel events only while it has the keyboard focus (which a wheel no longer
// gives it); otherwise the event goes on to the pane, which scrolls.
class WheelNeedsFocus : public QObject {
  Q_OBJECT

 public:
  explicit WheelNeedsFocus(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Guards every slider, spin box and combo box inside `container` (at the time
// of the call) with a WheelNeedsFocus.
void requireFocusForWheel(QWidget* container);

}  // namespace tes
