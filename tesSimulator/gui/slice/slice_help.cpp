#include "tesSimulator/gui/slice/slice_help.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace Tessura::SliceHelp {
namespace {

bool helpMode = false;

PageOpener& opener() {
  static PageOpener current;
  return current;
}

}  // namespace

bool isHelpMode() { return helpMode; }

void enter() {
  helpMode = true;
  QApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
}

void leave() {
  helpMode = false;
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void setPageOpener(PageOpener newOpener) { opener() = std::move(newOpener); }

void openPage(const QString& page) {
  if (opener()) opener()(page);
}

bool isHelpPress(const QEvent* event) {
  return helpMode && event != nullptr && event->type() == QEvent::MouseButtonPress;
}

}  // namespace Tessura::SliceHelp
