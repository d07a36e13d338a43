#pragma once

#include <QBrush>
#include <QPen>

namespace tes {

// The pen the scene items start with: black, solid and 0 wide (one device
// pixel at every zoom). A pen of width w widens an item's bounding
// rectangle by w/2 on every side; the stored graphics information holds
// bounding rectangles, so any other start width would grow every ellipse
// at each save and load.
inline QPen hairlinePen() { return QPen(QBrush(Qt::black), 0); }

}  // namespace tes
