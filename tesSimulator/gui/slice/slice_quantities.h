#pragma once
// What the slice pixel widget asks of the simulation: the display quantity
// of an element, membrane areas, the complex of a name and the concentration
// rules of a region. The simulation's own answers come from
// SimulationSliceQuantities; tests give the widget a fake.

#include "tesSimulator/simulation/display_quantities.h"

#include <QString>

struct MoleculeComplex;

namespace Tessura {

class SpatialRegion;
class SpatialStructure;
class VolumeElement;

class SliceQuantities {
 public:
  virtual ~SliceQuantities() = default;
  virtual double elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                 int speciesType, int orientation, int exclusion, int kind,
                                 const CountedElements& counted) const = 0;
  virtual double membraneArea(const VolumeElement* element, int orientation, int exclusion) const = 0;
  // The area of the membrane element on one face, or a negative value when
  // the face holds none.
  virtual double faceArea(const VolumeElement* element, int face) const = 0;
  virtual bool isFaceExcluded(int orientation, int face, int exclusion) const = 0;
  // The network's complex of that name; null when there is none (yet).
  virtual MoleculeComplex* complexNamed(const QString& name) const = 0;
  virtual void setConstantConcentration(SpatialRegion* region, const QString& name, double concentration) = 0;
  virtual void setLinearGradient(SpatialRegion* region, const QString& name, double c1, double c2,
                                 VolumeElement* e1, VolumeElement* e2) = 0;
};

// The answers of a running simulation.
class SimulationSliceQuantities final : public SliceQuantities {
 public:
  explicit SimulationSliceQuantities(SpatialStructure* structure) : structure_(structure) {}
  double elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                         int speciesType, int orientation, int exclusion, int kind,
                         const CountedElements& counted) const override;
  double membraneArea(const VolumeElement* element, int orientation, int exclusion) const override;
  double faceArea(const VolumeElement* element, int face) const override;
  bool isFaceExcluded(int orientation, int face, int exclusion) const override;
  MoleculeComplex* complexNamed(const QString& name) const override;
  void setConstantConcentration(SpatialRegion* region, const QString& name, double concentration) override;
  void setLinearGradient(SpatialRegion* region, const QString& name, double c1, double c2, VolumeElement* e1,
                         VolumeElement* e2) override;

 private:
  SpatialStructure* structure_;
};

}  // namespace Tessura
