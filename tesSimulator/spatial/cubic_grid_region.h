#pragma once
// Regions whose volume elements are cubes of one cubic grid, and the cell
// (or nucleus) region that owns a closed membrane of one element per
// boundary face of its cubes. A linked membrane (smoothing range 1 or more)
// records the neighbour across every element edge and fits its geometry to
// circles through nearby elements; a faceted one (range 0) keeps the square
// faces and links lateral neighbours by their shared corners.

#include "tesSimulator/spatial/spatial_region.h"

#include "geometry/vector3d.h"

namespace Tessura {

class Cube;
class MembraneElement;

class CubicGridRegion : public SpatialRegion {
 public:
  // Registers the region in the structure, which owns it.
  CubicGridRegion(const QString& name, SpatialStructure* structure, int smoothingRange);
  ~CubicGridRegion() override;

  void addCube(Cube* cube);
  void removeCube(Cube* cube);
  // Every cube gets this region as owner, and so do cubes added later.
  void claimCubes();

  void buildMembrane(const QString& membraneName);
  void linkLateralNeighbours();
  void buildFacetedMembrane(const QString& membraneName);
  // Refits area, normal, curvature and lateral lengths of every element of
  // the membrane; nothing at all with smoothing range 0.
  void fitMembraneGeometry();

  bool alwaysFalse() const { return false; }
  void releaseChemistries();
  bool listsElement(const VolumeElement* element) const;
  // The 3 x 3 x 3 block around the cube: "X" in the region, "O" not.
  static void printNeighbourhood(const SpatialRegion* region, const Cube* cube);

  int smoothingRange;

 private:
  // Steps 1-3 of both membrane builders: one element per face towards a
  // cube outside the region (or the grid border).
  void createBoundaryElements(const QString& membraneName);
  template <typename Link>
  void forEachEdgePartner(Link link);
  void fitElement(MembraneElement* element, int range);
  void fitDirection(MembraneElement* element, int direction, int range);
};

class CubicGridCell : public CubicGridRegion {
 public:
  // `cubes` ends with a null entry; a null list counts as empty.
  CubicGridCell(const QString& name, const QString& typeName, const QString& membraneName,
                SpatialStructure* structure, Cube* const* cubes, int relaxedVolume, int smoothingRange);
  ~CubicGridCell() override;

  // Mean grid index of the cubes; a cell without cubes keeps its centre.
  void updateCentre();

  int relaxedVolume;
  int relaxedSurface = 0;
  double coherenceScale = 3.0e6;
  tes::Vector3D<float> centre{0.0f, 0.0f, 0.0f};
};

}  // namespace Tessura
