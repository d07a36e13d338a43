#pragma once
// The outline and local frame of a membrane element: corners (four on the
// grid), per edge the neighbour polygon across it and that neighbour's
// index of the shared edge. Edge e joins corner e and corner e + 1.

#include "geometry/vector3d.h"

#include <array>
#include <vector>

namespace Tessura {

class MembraneElement;
struct GridVertex;

struct PolygonCorner {
  double x = 0.0, y = 0.0, z = 0.0;
  int i = 0, j = 0, k = 0;  // grid indices; copied only when the inner element is a cube
  GridVertex* gridPoint = nullptr;
};

struct MembranePolygon {
  std::vector<PolygonCorner> corners;
  std::vector<MembranePolygon*> edgeNeighbours;
  std::vector<int> edgeIndexOnNeighbour;
  tes::Vector3D<double> normal;
  std::array<tes::Vector3D<double>, 2> tangents{};
  MembraneElement* owner = nullptr;

  int cornerCount() const { return static_cast<int>(corners.size()); }
};

}  // namespace Tessura
