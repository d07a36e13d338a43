#pragma once
// Help mode of Runwright's windows. Help › Help Mode (Shift+F1) turns it on;
// the next mouse press on a control of any of the windows then opens that
// control's help page instead of acting, and ends help mode.
//
// One application-wide event filter does the work for every window. Each
// window hands over one table of its controls (widgets or menu actions) and
// their pages; a press on a part of a control (a list's viewport, a spin box's
// editor, a label inside a panel) finds the page of the nearest enclosing
// control in a table. A press on a menu bar still opens its menu, so that the
// entries of the menus can be pressed; a press on anything else without a page
// only ends help mode.

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <utility>

class HelpMode : public QObject {
  Q_OBJECT

 public:
  // A control of a window (a widget or an action in a menu) and its page.
  struct Entry {
    QObject* control;
    QLatin1String page;
  };

  // Adds a window's table; an entry goes when its control is destroyed.
  static void addPages(std::initializer_list<Entry> table);
  // Turns help mode on and shows the What's-This pointer; nothing when it is on.
  static void enter();
  // Turns help mode off and restores the pointer.
  static void leave();
  static bool isOn();

  // The page of a control, or of the nearest control in a table that encloses
  // it; empty when there is none.
  static QString pageOf(const QObject* object);
  // Every control with a page and its page, for the test of the tables.
  static QList<std::pair<QObject*, QString>> entries();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HelpMode() = default;
  static HelpMode& instance();
  // The help press on a widget (or the action under it in a menu): shows the page, ends help mode.
  bool takePress(QWidget* widget, QObject* control);

  QList<std::pair<QObject*, QLatin1String>> table_;
  // The widget of the last help press: its release and a double click's
  // second press are not passed on either.
  QPointer<QWidget> pressed_;
  bool filterInstalled_ = false;
};
