#include "modeler/scenes/tes_scene.h"

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_line_item_mcp_mcp.h"

TesScene::TesScene(QObject* parent) : QGraphicsScene(parent) { setSceneRect(-1000, -1000, 2000, 2000); }

TesScene::~TesScene() = default;

TesEllipseItemMcp* TesScene::addSdcMcpAtRect(const QRectF& r) {
  auto* ellipse = new TesEllipseItemMcp();
  ellipse->setRect(0, 0, r.width(), r.height());
  addItem(ellipse);
  ellipse->setPos(r.topLeft());
  return ellipse;
}

TesEllipseItemBst* TesScene::addSdcBstAtRect(const QRectF& r, TesEllipseItemMcp* component) {
  auto* site = new TesEllipseItemBst();
  site->setRect(0, 0, r.width(), r.height());
  site->setParentItem(component);
  site->setPos(r.topLeft());
  return site;
}

void TesScene::linkSdcMcpItems(TesEllipseItemMcp* item1, TesEllipseItemMcp* item2) {
  const QPointF attach = getAttachScenePoint(item1, item2);
  auto makeHalf = [&](TesEllipseItemMcp* item) {
    auto* half = new TesLineItemMcpMcp();
    addItem(half);
    half->setTesEllipseItemMcp(item);
    half->setLine(QLineF(item->rect().center(), item->mapFromScene(attach)));
    return half;
  };
  TesLineItemMcpMcp* half1 = makeHalf(item1);
  TesLineItemMcpMcp* half2 = makeHalf(item2);
  half1->setPartner(half2);
}

SdcBstBstCpx* TesScene::addSdcBstBstCpx(SdcBst* site1, SdcBst* site2) {
  if (!site1 || !site2 || !site1->getTesEllipseItemBst() || !site2->getTesEllipseItemBst()) return nullptr;
  auto* line = new TesLineItemBstBstCpx(true);
  addItem(line);
  line->addTesEllipseItemBst(site1->getTesEllipseItemBst());
  line->addTesEllipseItemBst(site2->getTesEllipseItemBst());
  line->updateBstPos();
  // The bond outlives its line (the editors hide lines, never the bond) but
  // not the drawing it belongs to.
  SdcBstBstCpx* pair = line->getSdcBstBst()->toSdcBstBstCpx();
  pair->setParent(this);
  return pair;
}
