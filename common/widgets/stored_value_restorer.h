#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace tes {

// A line edit with a validator sends no editingFinished for a text the
// validator does not accept (an emptied field, a half-typed number), so the
// field would go on showing a value the model does not hold. When editing
// ends that way (the field loses the focus, or Return is pressed), this puts
// the stored value back with `showStored`. Owned by the field.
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
