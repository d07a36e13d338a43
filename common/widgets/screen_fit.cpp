/*
 * Shrinks and shifts windows so that their outer frame lies in the usable part of a screen.
 * Placing, resizing and keeping all end in one helper, which adds the frame's margins, finds the
 * area, lets a pure rectangle calculation decide and takes the margins off again. An installed
 * area source replaces the screen lookup for later calls.
 */
#include "common/widgets/screen_fit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tes {
namespace {

std::function<QRect()>& areaSource() {
  static std::function<QRect()> installed;
  return installed;
}

const QScreen* screenOf(const QWidget* window, const QPoint* at) {
  if (at) {
    // A point outside the screens gives null and falls through to the parent's or the window's own
    // screen.
    if (const QScreen* screen = QGuiApplication::screenAt(*at)) return screen;
  }
  if (window) {
    if (const QWidget* parent = window->parentWidget()) {
      if (const QWindow* handle = parent->window()->windowHandle()) return handle->screen();
    }
    if (const QWindow* handle = window->windowHandle()) return handle->screen();
  }
  return QGuiApplication::primaryScreen();
}

// The window system's frame around the window, known once it has been shown
// under a window manager; none before.
QMargins frameOf(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// The smallest size the window can take: the one set on it, or its layout's.
QSize minimumOf(QWidget* window) {
  QSize minimum = window->minimumSize();
  // The larger of each dimension counts: 300x100 set and 200x150 from the layout give 300x150.
  if (QLayout* layout = window->layout()) minimum = minimum.expandedTo(layout->totalMinimumSize());
  return minimum;
}

void applyFitted(QWidget* window, const QSize& size, const QPoint& position, bool move) {
  const QMargins frame = frameOf(window);
  const QRect area = move ? availableAreaFor(window, &position) : availableAreaFor(window);
  const QRect fitted = fitIntoArea(QRect(position, size.grownBy(frame)), area, minimumOf(window).grownBy(frame));
  window->resize(fitted.size().shrunkBy(frame));
  if (move) window->move(fitted.topLeft());
}

}  // namespace

QRect fitIntoArea(const QRect& frame, const QRect& area, const QSize& minimum) {
  if (area.isEmpty()) return frame;  // no screen to fit into
  // Never larger than asked, never smaller than the minimum.
  QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size().expandedTo(minimum)));
  // Left and top are corrected last so that they win: a minimum width of 2000 in an area 0 to 1919
  // is first moved to left -80, then back to 0.
  if (fitted.right() > area.right()) fitted.moveRight(area.right());
  if (fitted.bottom() > area.bottom()) fitted.moveBottom(area.bottom());
  if (fitted.left() < area.left()) fitted.moveLeft(area.left());
  if (fitted.top() < area.top()) fitted.moveTop(area.top());
  return fitted;
}

QRect availableAreaFor(const QWidget* window, const QPoint* at) {
  if (areaSource()) return areaSource()();
  const QScreen* screen = screenOf(window, at);
  // Without a screen the empty rectangle makes fitIntoArea return the frame unchanged.
  return screen ? screen->availableGeometry() : QRect();
}

void placeInsideScreen(QWidget* window, const QSize& size, const QPoint& position) {
  applyFitted(window, size, position, true);
}

void resizeInsideScreen(QWidget* window, const QSize& size) {
  // Qt sets WA_Moved on an explicit move; without it a hidden window has only its size fitted.
  const bool placed = window->testAttribute(Qt::WA_Moved) || window->isVisible();
  applyFitted(window, size, window->pos(), placed);
}

void keepInsideScreen(QWidget* window) { resizeInsideScreen(window, window->size()); }

void setAvailableAreaSource(std::function<QRect()> source) { areaSource() = std::move(source); }

}  // namespace tes
