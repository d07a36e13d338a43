#include "common/widgets/stored_value_restorer.h"

#include "common/widgets/typed_numbers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace tes {

StoredValueRestorer::StoredValueRestorer(QLineEdit* field, std::function<void()> showStored)
    : QObject(field), field(field), showStored(std::move(showStored)) {
  field->installEventFilter(this);
}

bool StoredValueRestorer::eventFilter(QObject* watched, QEvent* event) {
  // A field being destroyed still sends its focus-out from ~QWidget, when
  // it is a line edit no more: nothing is restored into it then.
  if (watched != field || qobject_cast<QLineEdit*>(watched) == nullptr) return false;
  if (event->type() == QEvent::FocusOut) {
    if (!field->hasAcceptableInput()) showStored();
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !field->hasAcceptableInput()) {
      const QString refused = field->text();
      showStored();
      // After the stored value, whose text would hide it: why the typed one
      // was not taken.
      noteRefusedText(field, refused);
      // The restored text is no request: Return does not act on it.
      return true;
    }
  }
  return false;
}

}  // namespace tes
