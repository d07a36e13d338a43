#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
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

// A line edit with a validator sends no editingFinished for a text the
// validator does not accept (an emptied field, a half-typed number), so the
// field would go on showing a value the model does not hold. When editing
// ends that way (the field loses the focus, or Return is pressed), this puts
// the stored value back with `showStored`.
class StoredValueRestorer : public QObject {
  Q_OBJECT

 public:
  StoredValueRestorer(QLineEdit* field, std::function<void()> showStored);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field;
  std::function<void()> showStored;
};

}  // namespace tes
