#pragma once
// Vertices and edges of the cubic grid: plain records that the structure owns.
// A membrane element's polygon corner points at the vertex it stands for, so
// working counters of the shape step live on the grid's own vertices.

#include "tesSimulator/spatial/element_pool.h"

#include <cstddef>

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

  // Pooled: a grid has one vertex per cube.
  static void* operator new(std::size_t size) { return ElementPool<GridVertex, sizeof(GridVertex)>::allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept {
    ElementPool<GridVertex, sizeof(GridVertex)>::release(memory, size);
  }
};

struct GridEdge {
  GridVertex* from = nullptr;
  GridVertex* to = nullptr;  // none where the edge leaves the box
  int counter = 0;

  // Pooled: a grid has three edges per cube.
  static void* operator new(std::size_t size) { return ElementPool<GridEdge, sizeof(GridEdge)>::allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept {
    ElementPool<GridEdge, sizeof(GridEdge)>::release(memory, size);
  }
};

}  // namespace Tessura
