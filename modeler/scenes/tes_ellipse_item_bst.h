#pragma once

#include "modeler/scenes/tes_ellipse_item.h"

#include <QString>

class QGraphicsTextItem;
class SdcBst;

// The small ellipse of a binding site, a child of its component's ellipse,
// with a text label in which the site shows its number in the molecule.
class TesEllipseItemBst : public TesEllipseItem {
 public:
  TesEllipseItemBst();
  ~TesEllipseItemBst() override;

  // A pinned site stays highlighted whatever it is asked.
  void setHighlighted(bool on) override;

  TesEllipseItemBst* toTesEllipseItemBst() override;
  bool isTesEllipseItemBst() override;

  // Binds both directions.
  void setSdcBst(SdcBst* site);
  SdcBst* getSdcBst();
  // Fits the text to the ellipse's rectangle and centres it on the ellipse.
  void setLabelText(const QString& text);
  QGraphicsTextItem* getLabel() const { return label; }

 private:
  // Child item of this ellipse.
  QGraphicsTextItem* label = nullptr;
};
