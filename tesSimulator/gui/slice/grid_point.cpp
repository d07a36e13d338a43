/*
 * Keeps the links between grid points consistent from both ends and answers questions about them.
 * A face link is stored with the face number and its counterpart sits in the neighbour under
 * oppositeFace; a block link in slot i has its counterpart in slot 26 - i. The destructor and
 * copyFrom rely on this pairing to find the slot that refers back.
 */
#include "tesSimulator/gui/slice/grid_point.h"

namespace Tessura {

// Shared by all points and consulted only when a value vector has to grow.
int GridPoint::valueCount = 8;

GridPoint::GridPoint() = default;

GridPoint::GridPoint(int px, int py, int pz, bool isInside, bool isOnBoundary)
    : x(px), y(py), z(pz), onBoundary(isOnBoundary), inside(isInside) {}

// The type of the fourth argument selects the overload: 4 is taken as an index, 4.0 as a weight.
GridPoint::GridPoint(int px, int py, int pz, int pointIndex) : x(px), y(py), z(pz), inside(true), index(pointIndex) {}

GridPoint::GridPoint(int px, int py, int pz) : x(px), y(py), z(pz), inside(true) {}

GridPoint::GridPoint(int px, int py, int pz, double pointWeight)
    : x(px), y(py), z(pz), inside(true), weight(pointWeight) {}

// Clears the slots that refer back, so no neighbour keeps a pointer to this point. Block slot 0 is
// paired with 26, and the middle slot 13 with itself.
GridPoint::~GridPoint() {
  for (int f = 0; f < FaceCount; ++f)
    if (faceNeighbour[f]) faceNeighbour[f]->setFaceNeighbourOrNull(nullptr, oppositeFace(f));
  for (int i = 0; i < BlockCount; ++i)
    if (neighbour[i]) neighbour[i]->neighbour[BlockCount - 1 - i] = nullptr;
}

int GridPoint::oppositeFace(int face) {
  static const int opposite[FaceCount] = {2, 3, 0, 1, 5, 4};
  return (face >= 0 && face < FaceCount) ? opposite[face] : -1;
}

GridPoint* GridPoint::getFaceNeighbour(const GridPoint* p, int face) {
  if (!p || face < 0 || face >= FaceCount) return nullptr;
  return p->faceNeighbour[face];
}

int GridPoint::countFaceNeighbours(const GridPoint* p) {
  if (!p) return 0;
  int n = 0;
  for (const GridPoint* f : p->faceNeighbour)
    if (f) ++n;
  return n;
}

// Fewer than six linked faces make a boundary point; unlike in getOpenFace, the neighbours' inside
// flags play no part.
void GridPoint::updateBoundaryFlag(GridPoint* p) {
  if (p) p->onBoundary = countFaceNeighbours(p) <= 5;
}

// With faces 1 and 4 open, k = 5 becomes 5 % 2 = 1 and yields face 4. k must not be negative.
int GridPoint::getOpenFace(const GridPoint* p, int k) {
  if (!p) return 0;
  int open[FaceCount];
  int n = 0;
  for (int f = 0; f < FaceCount; ++f)
    if (!p->faceNeighbour[f] || !p->faceNeighbour[f]->inside) open[n++] = f;
  if (n == 0) return NoOpenFace;
  if (k >= n) k %= n;
  return open[k];
}

// Null is ignored, so an existing link cannot be cleared through this method.
void GridPoint::setFaceNeighbour(GridPoint* p, int face) {
  if (!p) return;
  setFaceNeighbourOrNull(p, face);
}

void GridPoint::setFaceNeighbourOrNull(GridPoint* p, int face) {
  if (face < 0 || face >= FaceCount) return;
  faceNeighbour[face] = p;
  ++faceLinkChanges;
}

// The answer -1 also comes from a linked neighbour whose index was never set.
int GridPoint::getFaceNeighbourIndex(int face) const {
  const GridPoint* f = getFaceNeighbour(this, face);
  return f ? f->index : -1;
}

void GridPoint::setNeighbour(GridPoint* p, int i) {
  if (i >= 0 && i < BlockCount) neighbour[i] = p;
}

GridPoint* GridPoint::getNeighbour(int i) const { return (i >= 0 && i < BlockCount) ? neighbour[i] : nullptr; }

int GridPoint::countNeighbours() const {
  int n = 0;
  for (const GridPoint* p : neighbour)
    if (p) ++n;
  return n;
}

int GridPoint::countNeighboursExceptSelf() const { return countNeighbours() - (neighbour[13] ? 1 : 0); }

// Takes over the face links and redirects the neighbours' counterparts to this point. Block links,
// values, weight, tag and boundary flag are not copied.
void GridPoint::copyFrom(const GridPoint& other) {
  x = other.x;
  y = other.y;
  z = other.z;
  inside = other.inside;
  selected = other.selected;
  counter = other.counter;
  faceLinkChanges = other.faceLinkChanges;
  index = other.index;
  for (int f = 0; f < FaceCount; ++f) {
    faceNeighbour[f] = other.faceNeighbour[f];
    if (faceNeighbour[f]) faceNeighbour[f]->setFaceNeighbour(this, oppositeFace(f));
  }
  marked = false;
}

double GridPoint::getValue(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= values.size()) return 0.0;
  return values[static_cast<std::size_t>(i)];
}

// The first write sizes the vector for all values: with a count of 8, setting index 2 creates
// eight entries, the others 0, while index 8 is dropped.
void GridPoint::setValue(int i, double v) {
  if (i < 0) return;
  const auto at = static_cast<std::size_t>(i);
  if (at >= values.size()) {
    if (i >= valueCount) return;
    values.resize(static_cast<std::size_t>(valueCount), 0.0);
  }
  values[at] = v;
}

}  // namespace Tessura
