#pragma once

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/tests/molecule_drawing.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

namespace tes::test {

// Builds complexes in a scene: molecules of one component each, whose sites
// are 10 by 10 ellipses, joined by bonds the scene draws. Molecules and
// their sites carry the type's ids; several molecules may share a type.
class ComplexDrawing {
 public:
  explicit ComplexDrawing(TesScene& scene) : scene_(scene), draw_(scene) {}

  // A 40 by 40 component at topLeft; site k sits at siteOffsets[k] inside
  // it, or at (12k, 0) when no offsets are given.
  SdcMol* addMolecule(SdcCpx& complex, const QString& molId, const QPointF& topLeft, const QStringList& siteIds,
                      const QList<QPointF>& siteOffsets = {}) {
    auto* mol = new SdcMol();
    mol->setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw_.addComponent(mol, QRectF(topLeft, QSizeF(40, 40)));
    for (int k = 0; k < siteIds.size(); ++k) {
      const QPointF at = k < siteOffsets.size() ? siteOffsets.at(k) : QPointF(12 * k, 0);
      SdcBst* site = draw_.addSite(mcp, QRectF(at, QSizeF(10, 10)));
      site->setProperty(SdcKey::orvixId, siteIds.at(k));
    }
    complex.addChildSdc(mol, true);
    return mol;
  }

  static SdcBst* site(SdcMol* mol, const QString& siteId) { return mol->getSdcBstByOrvixId(siteId); }

  SdcBstBstCpx* bond(SdcCpx& complex, SdcMol* a, const QString& siteA, SdcMol* b, const QString& siteB) {
    SdcBstBstCpx* pair = scene_.addSdcBstBstCpx(site(a, siteA), site(b, siteB));
    complex.addSdcBstBstCpx(pair);
    return pair;
  }

 private:
  TesScene& scene_;
  MoleculeDrawing draw_;
};

}  // namespace tes::test
