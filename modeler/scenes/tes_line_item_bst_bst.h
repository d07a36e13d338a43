#pragma once

#include "modeler/scenes/tes_line_item.h"

#include <QList>

class SdcBstBst;
class TesEllipseItemBst;

// The line of a binding-site pair; its ends follow the two site ellipses.
// Its entity is the pair, which it feeds the sites of the ellipses it is
// given. Deleting the line leaves the pair alone.
class TesLineItemBstBst : public TesLineItem {
  Q_OBJECT

 public:
  TesLineItemBstBst();
  ~TesLineItemBstBst() override;

  TesLineItemBstBst* toTesLineItemBstBst() override;
  bool isTesLineItemBstBst() override;

  virtual QList<TesEllipseItemBst*> getListTesEllipseItemBst();
  // From rim to rim (ends just outside the ellipses) or from centre to centre;
  // nothing unless both sites are drawn in this line's scene.
  virtual void fitToSites(bool centreToCentre);
  virtual void setSdcBstBst(SdcBstBst* pair);
  virtual SdcBstBst* getSdcBstBst();
  virtual void addTesEllipseItemBst(TesEllipseItemBst* s);

 public slots:
  virtual void updateBstPos();
};

// A bond inside a complex: solid blue, from centre to centre.
class TesLineItemBstBstCpx : public TesLineItemBstBst {
  Q_OBJECT

 public:
  explicit TesLineItemBstBstCpx(bool createSdc);
  ~TesLineItemBstBstCpx() override;

  TesLineItemBstBstCpx* toTesLineItemBstBstCpx() override;
  bool isTesLineItemBstBstCpx() override;

 public slots:
  void updateBstPos() override;
};

// The join of an association: dashed green.
class TesLineItemBstBstCxi : public TesLineItemBstBst {
  Q_OBJECT

 public:
  explicit TesLineItemBstBstCxi(bool createSdc);
  ~TesLineItemBstBstCxi() override;

  TesLineItemBstBstCxi* toTesLineItemBstBstCxi() override;
  bool isTesLineItemBstBstCxi() override;
};

// The site pair of a molecule interaction: the default pen.
class TesLineItemBstBstMli : public TesLineItemBstBst {
 public:
  explicit TesLineItemBstBstMli(bool createSdc);
  ~TesLineItemBstBstMli() override;

  TesLineItemBstBstMli* toTesLineItemBstBstMli() override;
  bool isTesLineItemBstBstMli() override;
};
