#pragma once

#include "modeler/scenes/tes_rect_item.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QString>

// The state tag: a small square on a component's ellipse standing for one
// state of the component. Modes: 0 active (filled), 1 inactive (white),
// 2 don't care (dotted outline, white).
class TesRectItemMcpSticky : public TesRectItem {
 public:
  TesRectItemMcpSticky();
  ~TesRectItemMcpSticky() override;

  TesRectItemMcpSticky* toTesRectItemMcpSticky() override;
  bool isTesRectItemMcpSticky() override;

  // Also sets the tooltip "State: <name>".
  void setStateName(const QString& name);
  QString getStateName() const;
  void setStateMode(int newMode);
  int getStateMode() const;
  // The pen takes the colour; the brush is solid white, or solid in the colour with fill.
  void setColor(const QColor& colour, bool fill);
  QColor getColor() const;
  // Off shows a dotted light grey ghost; on restores the pen and brush it had.
  void setNormalLook(bool on);
  bool isNormalLook() const;

 private:
  QString stateName;
  int mode = 0;
  bool normalLook = true;
  QPen ghostPen;
  QBrush ghostBrush;
  QPen savedPen;
  QBrush savedBrush;
};
