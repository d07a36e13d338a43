#pragma once
// Help mode of Runwright's windows. Help › Help Mode (Shift+F1) turns it on;
// the next mouse press on a control of any of the windows, or the next key
// that would act on the focused control (Space, Return, arrows, typing),
// then opens that control's help page instead of acting, and ends help mode.
//
// One application-wide event filter does the work for every window. Each
// window hands over one table of its controls (widgets or menu actions) and
// their pages, the window itself among them; a press on a part of a control
// (a list's viewport, a spin box's editor, a label inside a panel) finds the
// page of the nearest enclosing control in a table, and anything else in the
// window its window's page. Menus still open with the mouse and the keyboard,
// so that their entries can be chosen; Tab still moves the focus, so that a
// control can be reached from the keyboard. The wheel acts on nothing while
// help mode is on. A press outside the windows only ends help mode.

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;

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
  bool takeMousePress(QWidget* widget, const QMouseEvent& event);
  // A key event in help mode or the release of the key taken for help: true when it is not passed on.
  bool takeKey(QWidget* widget, const QKeyEvent& event);
  // Shows the page of the control (a widget, or an action chosen in a menu) and ends help mode.
  void showPageOf(QObject* control);

  QList<std::pair<QObject*, QLatin1String>> table_;
  // The widget of the last help press: its release and a double click's
  // second press are not passed on either.
  QPointer<QWidget> pressed_;
  // The key of the last help key press: its repeats and its release are not
  // passed on either, or a key held down would act once help mode has ended.
  int heldKey_ = 0;
  bool filterInstalled_ = false;
};
