#pragma once
// Vertices and edges of the cubic grid: plain records that the structure owns.
// A membrane element's polygon corner points at the vertex it stands for, so
// working counters of the shape step live on the grid's own vertices.

#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/membrane_polygon.h"

#include <cstddef>

namespace Tessura {

struct GridEdge;

struct GridVertex {
  double x = 0.0, y = 0.0, z = 0.0;  // metres
  int i = 0, j = 0, k = 0;           // grid indices
  // In the gap before the pointer: the fields a polygon corner shares with
  // the vertex keep their places, and the record is 8 bytes smaller.
  int counter = 0;
  GridVertex* gridPoint = this;  // the vertex this record stands for: itself
  GridEdge* edgeX = nullptr;
  GridEdge* edgeY = nullptr;
  GridEdge* edgeZ = nullptr;

  // Pooled: a grid has one vertex per cube.
  static void* operator new(std::size_t size) { return PoolOf<GridVertex>::allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept {
    PoolOf<GridVertex>::release(memory, size);
  }
};

struct GridEdge {
  GridVertex* from = nullptr;
  GridVertex* to = nullptr;  // none where the edge leaves the box
  int counter = 0;

  // Pooled: a grid has three edges per cube.
  static void* operator new(std::size_t size) { return PoolOf<GridEdge>::allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept {
    PoolOf<GridEdge>::release(memory, size);
  }
};

// A polygon corner and the vertex it copies share their first fields.
static_assert(offsetof(GridVertex, gridPoint) == offsetof(PolygonCorner, gridPoint) &&
                  offsetof(GridVertex, k) == offsetof(PolygonCorner, k),
              "a grid vertex begins like a polygon corner");

}  // namespace Tessura
