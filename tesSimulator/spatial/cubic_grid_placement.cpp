// Operations on a built grid: centring on the origin, the cube at a point,
// graded and compressed x spacing, the diffusion-link check and the flood
// fill of the extracellular space.

#include "tesSimulator/spatial/cubic_grid.h"

#include "common/diagnostics.h"

#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/parallel_work.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <cmath>
#include <deque>

namespace Tessura {

namespace {
void setPositionX(VolumeInterface* face, double x) { face->position.setX(x); }
}  // namespace

// Each record is moved by one thread. A grid face is placed from its cubes
// (see facePosition); one whose position was set by hand goes back there.
void CubicGrid::center() {
  // The three offsets are minus half the box extent, so with nx = 4 and h = 1 every x drops by 2
  // and the middle of the box lands on 0. They are added to the current coordinates, so calling
  // this again would shift the grid once more.
  const double h = gridConstant;
  const double dx = nx * (-0.5) * h;
  const double dy = ny * (-0.5) * h;
  const double dz = nz * (-0.5) * h;
  forRangesInParallel(gridPoints.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t v = first; v < last; ++v) {
      GridVertex* vertex = gridPoints[v].get();
      vertex->x += dx;
      vertex->y += dy;
      vertex->z += dz;
    }
  });
  const Cubes all = cubes();
  forRangesInParallel(all.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t c = first; c < last; ++c) {
      Cube* cube = all[c];
      cube->x += dx;
      cube->y += dy;
      cube->z += dz;
    }
  });
  // Set after the cubes have moved and before the faces are placed: facePosition chooses the cube
  // it measures from by this flag, and the loop below needs the moved cube coordinates.
  centered = true;
  // Layer elements stay on their faces: gradients are evaluated at element
  // positions, and a layer left at the uncentred place would read the
  // profile of a point far outside the box.
  const auto& faces = interfaces();
  forRangesInParallel(faces.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t f = first; f < last; ++f) {
      VolumeInterface* face = faces[f].get();
      face->position.followGrid();
      const tes::Vector3D<double> at = face->position;
      VolumeElement* layer = face->layerElement();
      layer->x = at.x();
      layer->y = at.y();
      layer->z = at.z();
    }
  });
}

void CubicGrid::pinFacePositions() {
  // Not a no-op: assigning an explicit value turns a position derived from the cubes into one set
  // by hand. Without this, changing cube->x in the spacing methods would drag along faces that are
  // meant to stay or be moved separately.
  for (const auto& face : interfaces()) face->position = face->position.value();
}

Cube* CubicGrid::getCubeAt(double x, double y, double z) const {
  const double h = gridConstant;
  if (centered) {
    x += nx * 0.5 * h;
    y += ny * 0.5 * h;
    z += nz * 0.5 * h;
  }
  return getCube(static_cast<int>(x / h), static_cast<int>(y / h), static_cast<int>(z / h));
}

// Gives one x column its new width and centre. Only one of its two x faces is moved, the one away
// from the starting plane; the other is shared with the column treated before, or is the fixed
// starting face.
void CubicGrid::treatColumn(int column, double spacing, double centreX, int movedSide, double movedX) {
  for (int z = 0; z < nz; ++z) {
    for (int y = 0; y < ny; ++y) {
      Cube* cube = getCube(column, y, z);
      cube->x = centreX;
      // The volume must be scaled while planeEdgeLengths[0] still holds the old width: volume 8 at
      // width 2 becomes 16 at width 4.
      cube->volume = cube->volume * spacing / cube->planeEdgeLengths[0];
      cube->planeEdgeLengths[0] = spacing;
      // The y and z faces follow the column centre and have the x width as one side of their area.
      // Neighbouring cubes of the column share them, which is harmless because both write the same
      // values.
      for (int side : {2, 3, 5, 4}) {
        VolumeInterface* face = cube->interfaceAt(side);
        setPositionX(face, centreX);
        face->area = spacing * cube->planeEdgeLengths[1];
      }
      setPositionX(cube->interfaceAt(movedSide), movedX);
    }
  }
}

void CubicGrid::setGradedSpacing(double factor) {
  pinFacePositions();
  // Read before any column is treated, since the first cube's own width is about to change.
  const double h0 = cubes().front()->planeEdgeLengths[0];
  if (!centered) {
    // The edge variable carries the right border of the last finished column. With h0 = 1 and
    // factor 2 the widths are 1, 2, 4, the centres 0.5, 2, 5 and the right faces 1, 3, 7.
    double edge = 0.0;
    for (int i = 0; i < nx; ++i) {
      const double s = h0 * std::pow(factor, i);
      const double m = edge + s / 2;
      treatColumn(i, s, m, 0, m + s / 2);
      edge = m + s / 2;
    }
    return;
  }
  // The left half is laid out from x = 0 outwards, so its columns run downwards and side 1 is the
  // moved face. With nx = 4, h0 = 1 and factor 2, column 1 is centred at -0.5 and column 0 at -2,
  // with left faces at -1 and -3.
  double edge = 0.0;
  for (int k = 0; k < nx / 2; ++k) {
    const double s = h0 * std::pow(factor, k);
    const double m = edge - s / 2;
    treatColumn(nx / 2 - 1 - k, s, m, 1, m - s / 2);
    edge = m - s / 2;
  }
  edge = 0.0;
  for (int j = nx / 2; j < nx; ++j) {
    const double s = h0 * std::pow(factor, j - nx / 2);
    const double m = edge + s / 2;
    treatColumn(j, s, m, 0, m + s / 2);
    edge = m + s / 2;
  }
}

void CubicGrid::compressX(double factor) {
  pinFacePositions();
  const double h0 = cubes().front()->planeEdgeLengths[0];
  // Computed once from the old edge and assigned, not divided in place, because a y or z face is
  // reached from both its cubes and would otherwise shrink twice.
  const double area = h0 * h0 / factor;
  for (int i = 0; i < nx; ++i) {
    for (int z = 0; z < nz; ++z) {
      for (int y = 0; y < ny; ++y) {
        Cube* cube = getCube(i, y, z);
        cube->x /= factor;
        cube->volume /= factor;
        cube->planeEdgeLengths[0] /= factor;
        // Each x face must be divided exactly once. Every cube handles its side 0, and only column
        // 0 also handles side 1, the border face that no other cube reaches as its side 0.
        if (i == 0) setPositionX(cube->interfaceAt(1), cube->interfaceAt(1)->position.x() / factor);
        setPositionX(cube->interfaceAt(0), cube->interfaceAt(0)->position.x() / factor);
        for (int side : {2, 3, 5, 4}) {
          VolumeInterface* face = cube->interfaceAt(side);
          setPositionX(face, cube->x);
          face->area = area;
        }
      }
    }
  }
}

namespace {
void reportLinkError(const Cube* cube, int side) {
  tes::diag::errorAt("CubicGrid::checkDiffusionLinks",
                     QStringLiteral("the diffusion link of cube (%1, %2, %3) across side %4 does not match its membrane")
                         .arg(cube->gridX)
                         .arg(cube->gridY)
                         .arg(cube->gridZ)
                         .arg(side));
}
}  // namespace

// A membrane on this side forbids a link to the cube across, while no membrane on either side
// requires one. Each pass searches only the current cube's own list; the opposite direction is
// tested when the loop reaches the other cube. Border sides have no cube across and report
// nothing.
void CubicGrid::checkDiffusionLinks() const {
  auto linked = [](const Cube* cube, const Cube* other) {
    for (const VolumeNeighbour& n : cube->neighbourList())
      if (n.other == other) return true;
    return false;
  };
  for (const Cube* cube : cubes()) {
    for (int side = 0; side < kCubeSides; ++side) {
      const Cube* other = cube->neighbourCubes[static_cast<std::size_t>(side)];
      if (cube->membraneElementAt(side) != nullptr) {
        for (const VolumeNeighbour& n : cube->neighbourList())
          if (other != nullptr && n.other == other) reportLinkError(cube, side);
      } else if (other != nullptr && other->membraneElementAt(oppositeSide(side)) == nullptr && !linked(cube, other)) {
        reportLinkError(cube, side);
      }
    }
  }
}

int CubicGrid::floodFillExtraCellular() {
  std::deque<Cube*> queue{getCube(0, 0, 0)};
  // The start cube is counted without testing its region, so the result is at least 1.
  int count = 1;
  for (Cube* cube : cubes()) cube->visited = false;
  while (!queue.empty()) {
    Cube* cube = queue.front();
    for (Cube* next : cube->neighbourCubes) {
      if (next == nullptr || next->visited || !next->isInRegionNamed("ExtraCellular")) continue;
      queue.push_back(next);
      // Marked when queued, not when taken out, so a cube reachable by two routes is queued and
      // counted once. In an all-extracellular 2 x 2 x 1 grid, cube (1,1,0) is found from one
      // neighbour and skipped from the other, giving 4.
      next->visited = true;
      ++count;
    }
    cube->visited = true;
    queue.pop_front();
  }
  return count;
}

}  // namespace Tessura
