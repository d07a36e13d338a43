#pragma once
// A node of a graph over the integer grid of the compartment: links to the
// points that share a face and to the 3x3x3 block around it, a short value
// vector and a few flags. Links are not owned; a point unlinks itself from
// its neighbours when it is destroyed.

#include <vector>

namespace Tessura {

class GridPoint {
 public:
  GridPoint();
  GridPoint(int x, int y, int z, bool inside, bool onBoundary);
  GridPoint(int x, int y, int z, int index);
  GridPoint(int x, int y, int z);
  GridPoint(int x, int y, int z, double weight);
  ~GridPoint();
  GridPoint(const GridPoint&) = delete;
  GridPoint& operator=(const GridPoint&) = delete;

  static constexpr int FaceCount = 6;
  static constexpr int BlockCount = 27;
  static constexpr int NoOpenFace = 7;

  // Face 0 faces 2, 1 faces 3, 4 faces 5.
  static int oppositeFace(int face);

  // Accessors answer 0, false or null for a null point; setters then do nothing.
  static int getX(const GridPoint* p) { return p ? p->x : 0; }
  static int getY(const GridPoint* p) { return p ? p->y : 0; }
  static int getZ(const GridPoint* p) { return p ? p->z : 0; }
  static int getIndex(const GridPoint* p) { return p ? p->index : 0; }
  static bool isSelected(const GridPoint* p) { return p && p->selected; }
  static bool isMarked(const GridPoint* p) { return p && p->marked; }
  static bool isInside(const GridPoint* p) { return p && p->inside; }
  static bool isOnBoundary(const GridPoint* p) { return p && p->onBoundary; }
  static int getCounter(const GridPoint* p) { return p ? p->counter : 0; }
  static int getFaceLinkChanges(const GridPoint* p) { return p ? p->faceLinkChanges : 0; }
  static GridPoint* getFaceNeighbour(const GridPoint* p, int face);
  static int countFaceNeighbours(const GridPoint* p);

  static void setX(GridPoint* p, int v) { if (p) p->x = v; }
  static void setY(GridPoint* p, int v) { if (p) p->y = v; }
  static void setZ(GridPoint* p, int v) { if (p) p->z = v; }
  static void setMarked(GridPoint* p, bool v) { if (p) p->marked = v; }
  static void setInside(GridPoint* p, bool v) { if (p) p->inside = v; }
  static void setOnBoundary(GridPoint* p, bool v) { if (p) p->onBoundary = v; }
  static void setSelected(GridPoint* p, bool v) { if (p) p->selected = v; }
  static void select(GridPoint* p) { setSelected(p, true); }
  static void deselect(GridPoint* p) { setSelected(p, false); }
  static void incrementCounter(GridPoint* p) { if (p) ++p->counter; }
  static void updateBoundaryFlag(GridPoint* p);
  static void setIndex(GridPoint* p, int i) { if (p && i >= 0) p->index = i; }
  // The k-th open face of p (k taken modulo their number), 7 when no face is
  // open, 0 for a null point. A face is open towards a missing point or one
  // that is not inside.
  static int getOpenFace(const GridPoint* p, int k);

  double getWeight() const { return weight; }
  void setWeight(double w) { weight = w; }
  int getTag() const { return tag; }
  void setTag(int t) { tag = t; }
  double getExtraValue() const { return extraValue; }
  void setExtraValue(double v) { extraValue = v; }
  void setCoordinates(int nx, int ny, int nz) { x = nx; y = ny; z = nz; }
  void getCoordinates(int& ox, int& oy, int& oz) const { ox = x; oy = y; oz = z; }

  void setFaceNeighbour(GridPoint* p, int face);
  int getFaceNeighbourIndex(int face) const;
  void setNeighbour(GridPoint* p, int i);
  GridPoint* getNeighbour(int i) const;
  int countNeighbours() const;
  int countNeighboursExceptSelf() const;

  bool equals(const GridPoint& other) const { return equals(other.x, other.y, other.z); }
  bool equals(int ox, int oy, int oz) const { return x == ox && y == oy && z == oz; }
  void copyFrom(const GridPoint& other);

  double getValue(int i) const;
  void setValue(int i, double v);
  static void setValueCount(int n) { valueCount = n; }
  static int getValueCount() { return valueCount; }

  int x = 0, y = 0, z = 0;
  GridPoint* faceNeighbour[FaceCount] = {};
  GridPoint* neighbour[BlockCount] = {};
  std::vector<double> values;
  bool onBoundary = false;
  bool inside = false;
  bool marked = false;
  int counter = 0;
  int faceLinkChanges = 0;
  int index = -1;
  bool selected = false;
  double weight = 0.0;
  int tag = 0;
  double extraValue = 0.0;

 private:
  // A face link that may be cleared (unlinking counts as a change too).
  void setFaceNeighbourOrNull(GridPoint* p, int face);

  static int valueCount;
};

}  // namespace Tessura
