#pragma once
// The whole grid of the running simulation as a region of the slice window:
// every cube of the spatial structure, in the structure's order. It only
// reads the structure, so showing it registers nothing in the simulation.

#include "tesSimulator/gui/slice/slice_region.h"

namespace Tessura {

class GridSliceRegion final : public SliceRegion {
 public:
  explicit GridSliceRegion(SpatialStructure* structure) : structure_(structure) {}
  std::vector<SliceElement> elements() const override;
  SpatialStructure* structure() const override { return structure_; }
  QStringList moleculeNames() const override;
  QStringList complexNames() const override;
  QStringList patternNames() const override;
  MoleculeComplex* complexNamed(const QString& name) const override;
  double elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                         int speciesType, int orientation, int exclusion, int kind) const override;
  double faceQuantity(const VolumeElement* element, int face, const QString& name, MoleculeComplex* complex,
                      int speciesType) const override;
  QString elementInfo(const VolumeElement* element, const QString& pattern) const override;
  QStringList membraneInfos(const VolumeElement* element, const QString& pattern) const override;

 private:
  SpatialStructure* structure_;
};

}  // namespace Tessura
