#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Windows and dialogs open inside the part of the screen that windows may
// take (without panels and docks), whatever size their forms ask for: a
// window larger than that area is shrunk to it (never below its minimum
// size), a window placed across its edge is moved in. A window that fits is
// left at the size and place it asked for.
namespace tes {

// The geometry that a window whose frame is `frame` (position and outer
// size) takes inside `area`: the size bounded by the area's, but not below
// `minimum`, then moved in by the least amount; when it cannot fit, its top
// left corner stays inside (the title and the menu bar stay reachable).
QRect fitIntoArea(const QRect& frame, const QRect& area, const QSize& minimum = QSize());

// The available area of the screen that `window` opens on: the screen under
// `at` when given, else the screen of the window's parent or of the window,
// else the primary screen.
QRect availableAreaFor(const QWidget* window, const QPoint* at = nullptr);

// Resizes the top-level `window` to `size` (without its frame) and moves
// its frame's top left corner to `position`, both kept inside the screen.
void placeInsideScreen(QWidget* window, const QSize& size, const QPoint& position);
// Resizes `window` to `size`, kept inside the screen; its position is left to
// the window system unless the window has been placed already, in which
// case it is kept inside too.
void resizeInsideScreen(QWidget* window, const QSize& size);
// Keeps the window's own size (as its form or layout set it) and position
// inside the screen; called before a window or dialog is shown.
void keepInsideScreen(QWidget* window);

// Tests fix the available area; an empty function restores the screens'.
void setAvailableAreaSource(std::function<QRect()> source);

}  // namespace tes
