#pragma once
// The structure of a box-shaped compartment cut into nx x ny x nz equal
// cubes of edge h: cubes, one interface (with its thin layer element) per
// cube face, the grid vertices and edges that outline the faces, the
// neighbour relations and the diffusion links between all of them. Every
// cube starts in the region "Whole Structure".
//
// Index order: cube (x, y, z) is volume element x + nx (y + ny z); grid
// vertex (x, y, z) is grid point x + (nx + 1)(y + (ny + 1) z).

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/spatial_structure.h"

namespace Tessura {

class PottsParameters;

class CubicGrid : public SpatialStructure {
 public:
  // Thickness of the layer element of every face (metres).
  static constexpr double kLayerThickness = 3e-8;

  CubicGrid(double gridConstant, int nx, int ny, int nz);
  ~CubicGrid() override;

  // Regions of the grid: smoothing range 2, registered in the structure.
  CubicGridRegion* createRegion(const QString& name) override;

  // No bounds test: the indices must lie inside the box.
  Cube* getCube(int x, int y, int z) const { return cubes()[static_cast<std::size_t>(x + nx * (y + ny * z))]; }
  // Null for indices outside the box.
  Cube* getInnerCube(int x, int y, int z) const;
  GridVertex* getGridVertex(int x, int y, int z) const {
    return gridPoints[static_cast<std::size_t>(x + (nx + 1) * (y + (ny + 1) * z))].get();
  }
  const std::vector<std::unique_ptr<GridVertex>>& gridVertices() const { return gridPoints; }
  // The grid edges in the order they were made: three per vertex (x, y, z).
  class Edges {
   public:
    using const_iterator = ViewIterator<Edges, GridEdge*>;
    explicit Edges(std::vector<GridEdge>& edges) : edges_(&edges) {}
    std::size_t size() const { return edges_->size(); }
    bool empty() const { return edges_->empty(); }
    GridEdge* operator[](std::size_t edge) const { return &(*edges_)[edge]; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    std::vector<GridEdge>* edges_;
  };
  Edges gridEdgeList() const { return Edges(edges_); }
  // The cubes in index order: the grid makes them as the structure's first
  // volume elements, so they need no list of their own.
  class Cubes {
   public:
    using const_iterator = ViewIterator<Cubes, Cube*>;
    Cubes(const std::vector<std::unique_ptr<VolumeElement>>& elements, std::size_t count)
        : elements_(&elements), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Cube* operator[](std::size_t cube) const { return static_cast<Cube*>((*elements_)[cube].get()); }
    Cube* front() const { return (*this)[0]; }
    Cube* back() const { return (*this)[count_ - 1]; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, count_}; }

   private:
    const std::vector<std::unique_ptr<VolumeElement>>* elements_;
    std::size_t count_;
  };
  Cubes cubes() const { return Cubes(volumeElements(), cubeCount_); }

  // What the grid defines of the face on `side` of a cube: its corners once
  // around it, its edges (edge e joins corners e and e + 1 mod 4) and, in
  // slot `direction`, the face on the same side of the neighbour cube there
  // (none along the face's own axis or past the border).
  GridVertex* faceCorner(const Cube* cube, int side, int corner) const;
  GridEdge* faceEdge(const Cube* cube, int side, int edge) const;
  VolumeInterface* adjacentFace(const Cube* cube, int side, int direction) const;
  // How many of those faces exist: one per neighbour of the cube within the
  // face's plane.
  int adjacentFaceCount(const Cube* cube, int side) const;
  // The unit normal of the faces on `side`, along its axis (+x, +y or +z).
  static tes::Vector3D<double> faceNormal(int side);
  // The face on `side` of a cube lies half an edge from one of its two
  // cubes: before centring from the lower one, which made it, after
  // centring from the upper one, which moved it (the cube on the border if
  // there is only one).
  tes::Vector3D<double> facePosition(const Cube* cube, int side) const;

  // --- placement and spacing ---
  // Moves the box centre to the origin (vertices, cubes, interfaces and
  // their layer elements).
  void center();
  // The cube whose indices the point truncates to; no bounds test.
  Cube* getCubeAt(double x, double y, double z) const;
  // x spacing of the columns grows geometrically by factor, from the left
  // border or, on a centred grid, from the middle plane outwards.
  void setGradedSpacing(double factor);
  void compressX(double factor);
  // One line "\ndifferr" per cube side whose diffusion link disagrees with
  // the membrane elements there.
  void checkDiffusionLinks() const;

  // Cubes reached from cube (0,0,0) through face neighbours in a region named
  // "ExtraCellular", the start cube included; they keep Cube::visited.
  int floodFillExtraCellular();

  double gridConstant;
  bool centered = false;
  CubicGridRegion* wholeStructure = nullptr;
  int nx, ny, nz;
  PottsParameters* pottsParameters = nullptr;  // not owned; set by the driver

 private:
  void createCube(int x, int y, int z);
  void reserveStorage(std::size_t cubeCount, std::size_t faceCount, std::size_t vertexCount) const;
  void createGridVertex(int x, int y, int z);
  void linkGridVertex(GridVertex* vertex, GridVertex* toX, GridVertex* toY, GridVertex* toZ);
  VolumeInterface* createFace(Cube* side1, Cube* side2, int side);
  void createFacesOf(Cube* cube);
  void defineLayerLinks(VolumeElement* layer, const Cube* cube, int side) const;
  void markLinkedChemistries();
  // Every face keeps the position it has now, whatever the cubes do next.
  void pinFacePositions();
  void treatColumn(int column, double spacing, double centreX, int movedSide, double movedX);

  std::size_t cubeCount_ = 0;  // nx ny nz, once all are made
  // One array, filled to its reserved size once: the vertices and faces keep
  // pointers into it, and a pointer per edge beside the records would cost
  // a quarter of a large grid's edge memory.
  mutable std::vector<GridEdge> edges_;
};

}  // namespace Tessura
