#pragma once

#include "modeler/scenes/tes_ellipse_item.h"

#include <QList>
#include <QString>

class QAbstractGraphicsShapeItem;
class SdcMcp;
class TesLineItemMcpMcp;
class TesRectItemMcpSticky;

// The ellipse of a molecule component. It carries this component's half of
// each link to another component and the component's state tags, both as
// child items; the lists only refer to them.
class TesEllipseItemMcp : public TesEllipseItem {
  Q_OBJECT

 public:
  TesEllipseItemMcp();
  ~TesEllipseItemMcp() override;

  // Passes the move on to the ellipses of the component's sites, so bonds follow.
  void notifyPosChanged() override;

  TesEllipseItemMcp* toTesEllipseItemMcp() override;
  bool isTesEllipseItemMcp() override;

  // Binds both directions.
  void setSdcMcp(SdcMcp* component);
  SdcMcp* getSdcMcp();
  // Size (at the origin) and brush of a template ellipse.
  void copyShapeOf(QAbstractGraphicsShapeItem* reference);

  void addTesLineItemMcpMcp(TesLineItemMcpMcp* line);
  QList<TesLineItemMcpMcp*> getListTesLineItemMcpMcp();
  // The partner ellipses of the link lines, in list order.
  QList<TesEllipseItemMcp*> getListLinkedTesEllipseItemMcp();
  // Each link: two halves from the components' centres to their attach point.
  void updateLinkLines();

  // Without relayout the tag keeps its place in the scene.
  void addTesRectItemMcpSticky(TesRectItemMcpSticky* tag, bool relayout);
  void removeTesRectItemMcpSticky(TesRectItemMcpSticky* tag);
  // A centred row of tags, 1 unit apart, all of the first tag's size.
  void layoutTesRectItemMcpSticky();
  QList<TesRectItemMcpSticky*> getListTesRectItemMcpSticky();
  TesRectItemMcpSticky* getTesRectItemMcpSticky(const QString& stateName);

 private:
  QList<TesLineItemMcpMcp*> linkLines;
  QList<TesRectItemMcpSticky*> stateTags;
};
