#pragma once

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_scene.h"

#include <QBrush>
#include <QRectF>
#include <QString>

namespace tes::test {

// Builds molecules in a scene the way the editors do: each component an
// ellipse at a scene rectangle, each site an ellipse inside its component,
// both bound to their entities.
class MoleculeDrawing {
 public:
  explicit MoleculeDrawing(TesScene& scene) : scene_(scene) {}

  SdcMcp* addComponent(SdcMol* mol, const QRectF& sceneRect, const QString& shortName = QString()) {
    TesEllipseItemMcp* ellipse = scene_.addSdcMcpAtRect(sceneRect);
    ellipse->setBrush(QBrush(Qt::yellow));
    auto* mcp = new SdcMcp();
    mcp->setTesEllipseItemMcp(ellipse);
    mol->addSdcMcp(mcp);
    if (!shortName.isEmpty()) mcp->setProperty(SdcKey::shortName, shortName);
    return mcp;
  }

  // rectInComponent: the site's rectangle relative to the component's top-left corner.
  SdcBst* addSite(SdcMcp* mcp, const QRectF& rectInComponent, const QString& shortName = QString()) {
    TesEllipseItemBst* ellipse = scene_.addSdcBstAtRect(rectInComponent, mcp->getTesEllipseItemMcp());
    ellipse->setBrush(QBrush(Qt::yellow));
    auto* bst = new SdcBst();
    bst->setTesEllipseItemBst(ellipse);
    mcp->addSdcBst(bst);
    if (!shortName.isEmpty()) bst->setProperty(SdcKey::shortName, shortName);
    return bst;
  }

 private:
  TesScene& scene_;
};

}  // namespace tes::test
