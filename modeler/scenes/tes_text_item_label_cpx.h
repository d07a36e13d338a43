#pragma once

#include "modeler/scenes/tes_text_item_label.h"

class Sdc;
class SdcCpx;

// The name label of a complex, centred over its component ellipses.
class TesTextItemLabelCpx : public TesTextItemLabel {
 public:
  explicit TesTextItemLabelCpx(Sdc* complex);
  ~TesTextItemLabelCpx() override;

  TesTextItemLabelCpx* toTesTextItemLabelCpx() override;
  // Bold, 16 points.
  QFont getDefaultFont() override;

  void setSdc(Sdc* entity);
  Sdc* getSdc() const { return sdc; }
  SdcCpx* getSdcCpx();
  // The complex's short name; an empty name hides the label.
  void updateText();
  // Centres the label on the complex's component ellipses.
  void updatePosition();

 private:
  Sdc* sdc = nullptr;
};
