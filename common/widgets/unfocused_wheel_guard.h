#pragma once

#include <QObject>

namespace tes {

// A wheel turned to scroll a form must not change a value the pointer happens
// to pass over. Installed on the application, it keeps combo boxes and spin
// boxes from taking focus by the wheel and, while they are not focused,
// hands their wheel events on to the widgets behind them (a scroll area
// scrolls on). Once the user has clicked or tabbed into one, the wheel
// changes it as usual.
class UnfocusedWheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tes
