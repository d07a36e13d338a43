#include "tesSimulator/gui/plots/help_mode.h"

#include "tesSimulator/gui/plots/help_launcher.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>

HelpMode& HelpMode::instance() {
  static HelpMode* mode = new HelpMode;  // lives as long as the application's filter list names it
  return *mode;
}

void HelpMode::addPages(std::initializer_list<Entry> table) {
  HelpMode& mode = instance();
  for (const Entry& entry : table) {
    if (entry.control == nullptr) continue;
    mode.table_.append({entry.control, entry.page});
    QObject::connect(entry.control, &QObject::destroyed, &mode, [&mode](QObject* gone) {
      mode.table_.erase(std::remove_if(mode.table_.begin(), mode.table_.end(),
                                       [gone](const auto& e) { return e.first == gone; }),
                        mode.table_.end());
    });
  }
}

void HelpMode::enter() {
  HelpMode& mode = instance();
  if (!mode.filterInstalled_ && qApp != nullptr) {
    qApp->installEventFilter(&mode);
    mode.filterInstalled_ = true;
  }
  if (helpMode) return;
  helpMode = true;
  QApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
}

void HelpMode::leave() {
  if (!helpMode) return;
  helpMode = false;
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

bool HelpMode::isOn() { return helpMode; }

QString HelpMode::pageOf(const QObject* object) {
  const HelpMode& mode = instance();
  for (const QObject* o = object; o != nullptr; o = o->parent())
    for (const auto& [control, page] : mode.table_)
      if (control == o) return page;
  return QString();
}

QList<std::pair<QObject*, QString>> HelpMode::entries() {
  QList<std::pair<QObject*, QString>> list;
  for (const auto& [control, page] : instance().table_) list.append({control, page});
  return list;
}

bool HelpMode::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return pressed_ != nullptr && widget == pressed_;
    case QEvent::ContextMenu:
      // Made from a right press, it would open a field's own menu.
      return pressed_ != nullptr && widget == pressed_ &&
             static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    case QEvent::MouseButtonPress:
      pressed_ = nullptr;
      return helpMode && takeMousePress(widget, *static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return takeKey(widget, *static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
      // Text typed through an input method comes without key presses.
      if (!helpMode) return false;
      showPageOf(widget);
      return true;
    case QEvent::Wheel:
      // A turn of the wheel would change a slider, spin box or list: nothing to help with.
      return helpMode;
    default:
      return false;
  }
}

bool HelpMode::takeMousePress(QWidget* widget, const QMouseEvent& event) {
  QObject* control = widget;
  // The menus open as usual, so that their entries can be pressed; an entry
  // of the bar itself that opens no menu is a control like any other.
  if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
    QAction* action = bar->actionAt(event.pos());
    if (action == nullptr || action->menu() != nullptr) return false;
    control = action;
  } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
    QAction* action = menu->actionAt(event.pos());
    if (action == nullptr || action->isSeparator() || action->menu() != nullptr) return false;
    control = action;
  }
  pressed_ = widget;
  showPageOf(control);
  return true;
}

namespace {

bool isModifier(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

bool opensAMenu(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Right:
      return true;
    default:
      return false;
  }
}

// Keys that only move between the entries of open menus (or close them).
bool movesInMenus(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
      return true;
    default:
      return false;
  }
}

// What a key press on a widget in help mode is about: the widget, the
// highlighted entry of a menu or menu bar, or nothing when the key only
// moves the focus or through the menus, or opens a menu.
QObject* keyedControl(QWidget* widget, int key) {
  if (isModifier(key) || key == Qt::Key_Tab || key == Qt::Key_Backtab) return nullptr;
  QAction* entry = nullptr;
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    entry = menu->activeAction();
    if (movesInMenus(key)) return nullptr;
  } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
    entry = bar->activeAction();
    // Up and Down on an entry of the bar open its menu or do nothing.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Escape) return nullptr;
  } else {
    return widget;
  }
  if (entry == nullptr || entry->isSeparator()) return widget;
  if (entry->menu() != nullptr && opensAMenu(key)) return nullptr;
  return entry;
}

}  // namespace

bool HelpMode::takeKey(QWidget* widget, const QKeyEvent& event) {
  const int key = event.key();
  if (heldKey_ != 0 && key == heldKey_) {
    if (event.type() == QEvent::KeyRelease) {
      if (!event.isAutoRepeat()) heldKey_ = 0;
      return true;
    }
    if (event.isAutoRepeat()) return true;
    heldKey_ = 0;  // a new press: the release of the last one went elsewhere
  }
  if (!helpMode || event.type() != QEvent::KeyPress) return false;
  QObject* control = keyedControl(widget, key);
  if (control == nullptr) return false;
  heldKey_ = key;
  showPageOf(control);
  return true;
}

void HelpMode::showPageOf(QObject* control) {
  const QString page = pageOf(control);
  leave();
  // A chosen menu entry is not triggered: the menus close without it.
  for (int open = 0; open < 16 && QApplication::activePopupWidget() != nullptr; ++open)
    QApplication::activePopupWidget()->close();
  if (!page.isEmpty()) showHelpPage(page);
}
