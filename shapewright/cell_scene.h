#pragma once

#include "geometry/compartment.h"

#include <vtkFloatArray.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>
#include <vtkUnstructuredGrid.h>

#include <utility>
#include <vector>

namespace tes {

// What the compartment panel says about drawing the compartment.
struct CellSceneState {
  // One entry per cell panel: whether its cell is drawn. Empty while the
  // panels are being rebuilt; then no cell is drawn.
  std::vector<bool> cellVisible;
  // (cell, protrusion) drawn in the light colour; (-1, -1) for none.
  std::pair<int, int> highlight{-1, -1};
  int regionEditCell = -1;
  int nucleusEditCell = -1;
};

// The surfaces of the 3-D view, built from the compartment and the panel
// state without any rendering: one surface per cell made of the voxel faces
// that separate the cell from another owner, the regions of the region-edit
// cell and the nucleus of the nucleus-edit cell. Every face has four points
// of its own, each carrying the scalar colourEntry / 23 into the 24-entry
// palette.
class CellScene {
 public:
  CellScene();

  // Sizes the voxel maps for a grid of width x length x height (plus a ring
  // of one voxel on every side).
  void resize(int width, int length, int height);
  // The bytes resize() takes for such a grid, worked out without overflow for
  // any sizes, so that a caller can refuse a grid before asking for it.
  static double mapBytes(int width, int length, int height);
  // Rebuilds every surface. The layer surfaces stay the same objects (the
  // view's mappers keep them); the cell surfaces are new at every build.
  void build(const Compartment& compartment, const CellSceneState& state);
  // Empties the layers and drops the cell surfaces.
  void clear();

  const std::vector<vtkSmartPointer<vtkUnstructuredGrid>>& cellSurfaces() const { return cellSurfaces_; }
  vtkUnstructuredGrid* regionSurface() const { return regionSurface_; }
  vtkUnstructuredGrid* nucleusSurface() const { return nucleusSurface_; }
  // The edit-mode cells of the last build, -1 when the panel named no cell
  // of the compartment.
  int regionEditCell() const { return regionEditCell_; }
  int nucleusEditCell() const { return nucleusEditCell_; }

  // The palette scalar of a colour entry (0 to 23).
  static float scalarOf(int colorEntry) { return static_cast<float>(colorEntry / 23.0); }

 private:
  struct Layer {
    vtkSmartPointer<vtkUnstructuredGrid> surface;
    vtkSmartPointer<vtkPoints> points;
    vtkSmartPointer<vtkFloatArray> scalars;
  };

  static Layer newLayer(vtkSmartPointer<vtkUnstructuredGrid> surface);
  static void resetLayer(Layer& layer);
  static void finishLayer(Layer& layer);
  static void addCubeFaces(float x, float y, float z, int colorEntry, unsigned faceMask, Layer& layer);

  std::size_t index(int x, int y, int z) const;
  void fillMaps(const Compartment& compartment, int highlightCell);
  void addFaces(const Compartment& compartment, const CellSceneState& state, std::vector<Layer>& cells);

  int width_ = 0;
  int length_ = 0;
  int height_ = 0;
  // Per voxel of the padded grid: (owner cell or -1, owner's dominant protrusion).
  std::vector<std::pair<int, int>> ownerMap_;
  // Region of the region-edit cell, -1 for none.
  std::vector<int> regionMap_;
  // 1 inside the nucleus of the nucleus-edit cell.
  std::vector<char> nucleusMap_;

  int regionEditCell_ = -1;
  int nucleusEditCell_ = -1;
  std::vector<vtkSmartPointer<vtkUnstructuredGrid>> cellSurfaces_;
  vtkSmartPointer<vtkUnstructuredGrid> regionSurface_;
  vtkSmartPointer<vtkUnstructuredGrid> nucleusSurface_;
  Layer regionLayer_;
  Layer nucleusLayer_;
};

}  // namespace tes
