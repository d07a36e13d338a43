#include "tesSimulator/gui/plots/help_mode.h"

#include "tesSimulator/gui/plots/help_launcher.h"

#include <QAction>
#include <QApplication>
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
  const QEvent::Type type = event->type();
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return pressed_ != nullptr && widget == pressed_;
    case QEvent::MouseButtonPress:
      pressed_ = nullptr;
      break;
    case QEvent::KeyPress: {
      // A menu entry chosen with the keyboard is helped like a pressed one.
      const int key = static_cast<QKeyEvent*>(event)->key();
      auto* menu = qobject_cast<QMenu*>(widget);
      if (!helpMode || menu == nullptr || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
      QAction* action = menu->activeAction();
      if (action == nullptr || action->menu() != nullptr) return false;
      return takePress(widget, action);
    }
    default:
      return false;
  }
  if (!helpMode) return false;
  // The menus open as usual, so that their entries can be pressed; an entry
  // of the bar itself that opens no menu is a control like any other.
  if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
    QAction* action = bar->actionAt(static_cast<QMouseEvent*>(event)->pos());
    if (action == nullptr || action->menu() != nullptr) return false;
    return takePress(widget, action);
  }
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->pos());
    if (action == nullptr || action->isSeparator() || action->menu() != nullptr) return false;
    return takePress(widget, action);
  }
  return takePress(widget, widget);
}

bool HelpMode::takePress(QWidget* widget, QObject* control) {
  const QString page = pageOf(control);
  leave();
  pressed_ = widget;
  if (qobject_cast<QMenu*>(widget) != nullptr) {
    // The chosen entry is not triggered: the menus close without it.
    for (int open = 0; open < 16 && QApplication::activePopupWidget() != nullptr; ++open)
      QApplication::activePopupWidget()->close();
  }
  if (!page.isEmpty()) showHelpPage(page);
  return true;
}
