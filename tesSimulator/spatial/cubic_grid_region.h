#pragma once
// Regions whose volume elements are cubes of one cubic grid, and the cell
// (or nucleus) region that owns a closed membrane of one element per
// boundary face of its cubes. A linked membrane (smoothing range 1 or more)
// records the neighbour across every element edge and fits its geometry to
// circles through nearby elements; a faceted one (range 0) keeps the square
// faces and links lateral neighbours by their shared corners.

#include "tesSimulator/spatial/spatial_region.h"

#include "geometry/vector3d.h"

#include <vector>

namespace tes {
class RandomSource;
}

namespace Tessura {

class Cube;
class MembraneElement;
class PottsParameters;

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

  // --- cell-shape moves: admissibility ---
  // May the region take the neighbour of boundary cube X on side d? Sets
  // contact when the face carries membrane on both sides (the cube belongs
  // to another cell), even when the growth is refused.
  bool canGrowInto(int side, Cube* cube, bool* contact);
  // Change of V - E + F of the membrane if the region took that neighbour.
  int eulerChangeOnGrowth(int side, Cube* cube);
  // True when losing the cube would split the region or leave two of its
  // cubes joined only along an edge.
  bool isCubeFixed(Cube* cube);
  int countJoinedNeighbours(const Cube* cube) const;
  bool hasSingleJoinedNeighbour(const Cube* cube) const;

  // --- cell-shape moves: transfer of one cube ---
  // Takes the neighbour of X on side d, rebuilding and relinking the
  // membrane around it; returns that cube (X when there is no membrane).
  Cube* growInto(int side, Cube* cube);
  // Gives the cube to the receiving region.
  void releaseCube(Cube* cube);
  // A random boundary cube and one of its membrane sides; no cube and side
  // 255 when there is none.
  Cube* pickBoundarySide(tes::RandomSource& random, int* side) const;

  bool alwaysFalse() const { return false; }
  void releaseChemistries();
  bool listsElement(const VolumeElement* element) const;
  // The 3 x 3 x 3 block around the cube, "X" in the region and "O" not, as one diagnostics line.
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

  int redistributionType() const;
  std::vector<MembraneElement*> nearList(Cube* cube, int side, const Cube* target) const;
  void link(MembraneElement* a, MembraneElement* b);
  // Hands the local concentrations of the elements that leave the membrane
  // to the survivors or the new elements (growth and shrink alike).
  void redistributeRemoved(const std::vector<MembraneElement*>& removed, MembraneElement* enclosed,
                           const std::vector<MembraneElement*>& ring, const std::vector<MembraneElement*>& created, bool flagRing);
  void fillEnclosedNew(const std::vector<MembraneElement*>& created);
  void deleteElement(MembraneElement* element);
};

class CubicGridCell : public CubicGridRegion {
 public:
  // `cubes` ends with a null entry; a null list counts as empty.
  CubicGridCell(const QString& name, const QString& typeName, const QString& membraneName,
                SpatialStructure* structure, Cube* const* cubes, int relaxedVolume, int smoothingRange);
  ~CubicGridCell() override;

  // Mean grid index of the cubes; a cell without cubes keeps its centre.
  void updateCentre();

  // One cell-shape update: trials in proportion to the membrane, then the
  // membrane is refitted and relinked and the centre recomputed.
  void pottsStep(tes::RandomSource& random);
  void tryMove(tes::RandomSource& random, Cube* cube, int side);
  double gainCost(int side, Cube* cube);
  double lossCost(Cube* cube);
  double volumeGainCost() const;
  double volumeLossCost() const;
  double surfaceGainCost(const Cube* target) const;
  double surfaceLossCost(const Cube* cube) const;
  double directionGainCost(const Cube* target) const;
  double directionLossCost(const Cube* cube) const;
  double bindingEnergy(const Cube* cube) const { return bindingEnergyExcept(cube, nullptr); }
  double bindingEnergyExcept(const Cube* cube, const MembraneElement* except) const;
  struct Taker {
    CubicGridCell* cell;
    int side;
  };
  std::vector<Taker> collectTakers(Cube* cube);

  // Acceptance of an energy change: always when not positive, otherwise
  // with probability 0.5 exp(-E / 10) (one draw).
  static bool accept(tes::RandomSource& random, double energy);
  // One draw of the 0..32767 integer range as (r - 1) / 32767.
  static double draw(tes::RandomSource& random);
  // Coherence weight of a cube with n joined neighbours.
  static double coherenceWeight(int joined);

  int relaxedVolume;
  int relaxedSurface = 0;
  double coherenceScale = 3.0e6;
  tes::Vector3D<float> centre{0.0f, 0.0f, 0.0f};
};

}  // namespace Tessura
