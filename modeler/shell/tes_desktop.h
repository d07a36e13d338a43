#pragma once

#include <QSize>

#include <functional>

// The size of the whole desktop, asked by the main window for its start
// geometry. Tests install a fixed size.
namespace tes {

QSize desktopSize();
// An empty function restores the screen's own size.
void setDesktopSizeSource(std::function<QSize()> source);

}  // namespace tes
