/*
 * Draws a small square whose pen and brush show a state's mode, and can swap that look for a ghost
 * and back. The pen's colour is the lasting one: setStateMode derives the fill from it, while
 * setColor repaints without touching the mode.
 */
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"

TesRectItemMcpSticky::TesRectItemMcpSticky() {
  setRect(0, 0, 4, 4);
  QPen outline = pen();
  outline.setWidthF(0.6);
  setPen(outline);
  // The colour comes before the mode, because mode 0 copies the outline's colour into the fill.
  setColor(Qt::lightGray, true);
  setStateMode(0);
  ghostPen = QPen(QBrush(Qt::lightGray), 0.6, Qt::DotLine);
  ghostBrush = QBrush(Qt::NoBrush);
  normalLook = true;
}

TesRectItemMcpSticky::~TesRectItemMcpSticky() = default;

TesRectItemMcpSticky* TesRectItemMcpSticky::toTesRectItemMcpSticky() { return this; }
bool TesRectItemMcpSticky::isTesRectItemMcpSticky() { return true; }

void TesRectItemMcpSticky::setStateName(const QString& name) {
  stateName = name;
  setToolTip(QStringLiteral("State: ") + name);
}

QString TesRectItemMcpSticky::getStateName() const { return stateName; }

void TesRectItemMcpSticky::setStateMode(int newMode) {
  mode = newMode;
  QPen outline = pen();
  QBrush fill = brush();
  fill.setStyle(Qt::SolidPattern);
  switch (mode) {
    case 0:
      outline.setStyle(Qt::SolidLine);
      fill.setColor(outline.color());
      break;
    case 1:
      outline.setStyle(Qt::SolidLine);
      fill.setColor(Qt::white);
      break;
    case 2:
      outline.setStyle(Qt::DotLine);
      fill.setColor(Qt::white);
      break;
    // An unknown mode is stored but keeps the outline and the fill colour.
    default:
      break;
  }
  setPen(outline);
  setBrush(fill);
}

int TesRectItemMcpSticky::getStateMode() const { return mode; }

void TesRectItemMcpSticky::setColor(const QColor& colour, bool fill) {
  QPen outline = pen();
  outline.setColor(colour);
  setPen(outline);
  setBrush(QBrush(fill ? colour : QColor(Qt::white), Qt::SolidPattern));
}

QColor TesRectItemMcpSticky::getColor() const { return pen().color(); }

void TesRectItemMcpSticky::setNormalLook(bool on) {
  // A second "off" must stop here, or the ghost would be saved as the look to restore.
  if (on == normalLook) return;
  if (!on) {
    savedPen = pen();
    savedBrush = brush();
    setPen(ghostPen);
    setBrush(ghostBrush);
  } else {
    setPen(savedPen);
    setBrush(savedBrush);
  }
  normalLook = on;
}

bool TesRectItemMcpSticky::isNormalLook() const { return normalLook; }
