#pragma once

#include "modeler/scenes/tes_graphics_view_zoom.h"

class QEvent;
class QMouseEvent;

// The view of one side of a transformation. Every zoom step is applied to
// the partner view too, so the two complexes keep one magnification and can
// be compared molecule by molecule. The partner is not owned; the link is
// one-way, so coupling two views sets each as the other's partner.
class TesGraphicsViewTrn : public TesGraphicsViewZoom {
 public:
  explicit TesGraphicsViewTrn(QWidget* parent = nullptr);
  ~TesGraphicsViewTrn() override;

  // Null removes the coupling.
  void setPartnerView(TesGraphicsViewTrn* partner) { partnerView = partner; }
  TesGraphicsViewTrn* getPartnerView() const { return partnerView; }

  // This view's step, then the partner's, each refused on its own scale;
  // the partner gets the plain step, so nothing comes back here.
  void scaleView(qreal factor) override;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  TesGraphicsViewTrn* partnerView = nullptr;
};
