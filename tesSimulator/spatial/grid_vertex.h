#pragma once
// Vertices and edges of the cubic grid: plain records that the structure owns.
// A membrane element's polygon corner points at the vertex it stands for, so
// working counters of the shape step live on the grid's own vertices.

namespace Tessura {

struct GridEdge;

struct GridVertex {
  double x = 0.0, y = 0.0, z = 0.0;  // metres
  int i = 0, j = 0, k = 0;           // grid indices
  GridVertex* gridPoint = this;      // the vertex this record stands for: itself
  GridEdge* edgeX = nullptr;
  GridEdge* edgeY = nullptr;
  GridEdge* edgeZ = nullptr;
  int counter = 0;
};

struct GridEdge {
  GridVertex* from = nullptr;
  GridVertex* to = nullptr;  // none where the edge leaves the box
  int counter = 0;
};

}  // namespace Tessura
