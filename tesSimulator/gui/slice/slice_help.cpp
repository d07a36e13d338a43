/*
 * Switches the shared helpMode flag together with Qt's stack of override cursors, and tests mouse
 * presses against that flag.
 */
#include "tesSimulator/gui/slice/slice_help.h"

#include "tesSimulator/gui/plots/help_launcher.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace Tessura::SliceHelp {

void enter() {
  helpMode = true;
  QApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
}

void leave() {
  helpMode = false;
  // Leaving without an override cursor is allowed.
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

bool isHelpPress(const QEvent* event) {
  return helpMode && event != nullptr && event->type() == QEvent::MouseButtonPress;
}

}  // namespace Tessura::SliceHelp
