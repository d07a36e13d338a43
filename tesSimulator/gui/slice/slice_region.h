#pragma once
// What the slice selection window needs of the region it shows: its volume
// elements with centre and edges, which of them belong to a cell, the names
// the network offers, the display quantities and the information texts.
// CellSliceRegion answers for a region of the running simulation; tests give
// a fake.

#include <QString>
#include <QStringList>

#include <vector>

struct MoleculeComplex;

namespace Tessura {

class CubicGridCell;
class SliceQuantities;
class SpatialStructure;
class VolumeElement;

struct SliceElement {
  VolumeElement* element = nullptr;
  double x = 0.0, y = 0.0, z = 0.0;              // centre
  double sizeX = 0.0, sizeY = 0.0, sizeZ = 0.0;  // edges
  bool inCell = false;                           // region type "CellType1" or "CellType2"
};

class SliceRegion {
 public:
  virtual ~SliceRegion() = default;
  virtual std::vector<SliceElement> elements() const = 0;
  virtual SpatialStructure* structure() const = 0;
  // The answers the slice pixel widget uses; null for those of structure().
  virtual SliceQuantities* pixelQuantities() const { return nullptr; }
  virtual QStringList moleculeNames() const = 0;
  virtual QStringList complexNames() const = 0;
  virtual QStringList patternNames() const = 0;
  // Null when the network holds no complex of that name (yet).
  virtual MoleculeComplex* complexNamed(const QString& name) const = 0;
  virtual double elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                 int speciesType, int orientation, int exclusion, int kind) const = 0;
  // Concentration on the membrane element of the face; 0 without one.
  virtual double faceQuantity(const VolumeElement* element, int face, const QString& name,
                              MoleculeComplex* complex, int speciesType) const = 0;
  virtual QString elementInfo(const VolumeElement* element, const QString& pattern) const = 0;
  // One text per face slot that holds a membrane element, in face order.
  virtual QStringList membraneInfos(const VolumeElement* element, const QString& pattern) const = 0;
};

// A cell (or the whole structure) of the running simulation.
class CellSliceRegion final : public SliceRegion {
 public:
  explicit CellSliceRegion(CubicGridCell* cell) : cell_(cell) {}
  CubicGridCell* cell() const { return cell_; }

  std::vector<SliceElement> elements() const override;
  SpatialStructure* structure() const override;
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
  CubicGridCell* cell_;
};

}  // namespace Tessura
