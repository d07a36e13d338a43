#pragma once

#include "modeler/entities/sdc.h"

class TesEllipseItemBst;

// A binding site: a child of its component, drawn by a small ellipse on
// the component's rim that shows the site's running number in the molecule.
class SdcBst : public Sdc {
  Q_OBJECT

 public:
  explicit SdcBst(QObject* parent = nullptr);
  ~SdcBst() override;

  void updateDisplay() override;
  SdcMol* getSdcMol() override;
  QRectF getSceneBoundingRect() override;
  bool isEmpty() override;
  SdcBst* toSdcBst() override;
  bool isSdcBst() override;

  // Binds both directions.
  void setTesEllipseItemBst(TesEllipseItemBst* item);
  TesEllipseItemBst* getTesEllipseItemBst();
  SdcMcp* getSdcMcp();
  // The running number within the molecule, from 1 across the components
  // in order; 0 (with a debug line) without molecule or component.
  int updatePosIndex();
  void updateLabel();
  void setPinnedHighlight(bool value);
  bool isPinnedHighlight();
  // Whether the two site ellipses touch (centres closer than their mean
  // half extent plus 2).
  bool isCloseTo(SdcBst* other);
  // The component position the site's row names, as read: written back
  // while the component stores the position it had at load ("4" for a
  // component at "4.0" stays "4"), else the component's.
  void setReadComponentPosition(const QString& read, const QString& componentPosition);
  QString componentPositionToStore(const QString& componentPosition) const;

 public slots:
  // Draws the site highlighted when asked or pinned; the flag of the base is not kept.
  void setHighlight(bool status = true, bool extendable = false) override;

 private:
  TesEllipseItemBst* ellipseItem = nullptr;
  bool pinned = false;
  tes::KeptValue readComponentPosition;
};
