// Moving one cube into or out of a cell: whether the move keeps the cell one
// connected body under one closed membrane of unchanged topology, and the
// move itself with the rebuilding of the membrane around the cube and the
// hand-over of membrane and volume contents.

#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <algorithm>
#include <array>

namespace Tessura {

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Collects the four sides whose axis differs from that of `side`, in ascending order. The array
// has room for exactly four because just the side and its opposite are skipped. The grid numbers
// +z as 2 and -z as 3, so perpendicular(2) gives 0, 1, 4, 5.
std::array<int, 4> perpendicular(int side) {
  std::array<int, 4> result{};
  int n = 0;
  for (int k = 0; k < kCubeSides; ++k)
    if (k != side && k != oppositeSide(side)) result[at(n++)] = k;
  return result;
}

Cube* neighbourOf(const Cube* cube, int side) { return cube->neighbourCubes[at(side)]; }

// Finds the element the cube itself carries on that side, not one carried by the cube across.
// Elements of another membrane count as none. A null cube or membrane gives null, so callers can
// pass a neighbour beyond the grid border without testing it first.
MembraneElement* memberAt(const Cube* cube, int side, const Membrane* membrane) {
  if (cube == nullptr || membrane == nullptr) return nullptr;
  MembraneElement* element = cube->membraneElementAt(side);
  return element != nullptr && element->isInMembrane(membrane) ? element : nullptr;
}

bool contains(const std::vector<MembraneElement*>& list, const MembraneElement* element) {
  return std::find(list.begin(), list.end(), element) != list.end();
}

// The face is compared by identity on both of its sides, so it does not matter which of the two
// cubes carries the element.
bool touches(const MembraneElement* element, const Cube* cube) {
  const VolumeInterface* face = element->sourceInterface;
  return face != nullptr && (face->side1Element == cube || face->side2Element == cube);
}

// Returns a copy, so callers can cut links or move content while walking the partners without
// disturbing the list they iterate.
std::vector<MembraneElement*> partnersOf(const MembraneElement* element) {
  std::vector<MembraneElement*> partners;
  partners.reserve(element->lateralNeighbours.size());
  for (const LateralNeighbour& link : element->lateralNeighbours) partners.push_back(link.partner);
  return partners;
}

// A partner list that is not empty and lies wholly inside `group`.
bool enclosedBy(const MembraneElement* element, const std::vector<MembraneElement*>& group) {
  // all_of is true for an empty list, so an element without any partners has to be ruled out
  // first; otherwise it would count as enclosed.
  if (element->lateralNeighbours.empty()) return false;
  return std::all_of(element->lateralNeighbours.begin(), element->lateralNeighbours.end(),
                     [&group](const LateralNeighbour& link) { return contains(group, link.partner); });
}

// The counters are scratch values stored on the grid's own corners and edges, which neighbouring
// faces share. Whoever uses them must clear them first, and clearing one face also wipes what a
// neighbouring face has just counted on a common corner.
void resetCountersOf(const VolumeInterface* face) {
  for (GridVertex* corner : face->cornerPoints)
    if (corner != nullptr) corner->counter = 0;
  for (GridEdge* edge : face->edges)
    if (edge != nullptr) edge->counter = 0;
}

void setCountersOf(const VolumeInterface* face, int value) {
  for (GridVertex* corner : face->cornerPoints)
    if (corner != nullptr) corner->counter = value;
  for (GridEdge* edge : face->edges)
    if (edge != nullptr) edge->counter = value;
}

// For these two types new elements are flagged fresh, and the hand-over by neighbours in
// redistributeRemoved and fillEnclosedNew is skipped.
bool isFresh(int type) { return type == ReconstituteKeepNeighbors || type == Reconstitute; }
}  // namespace

// Falls back to NextNeighbors when the structure is not a cubic grid or has no Potts parameters.
int CubicGridRegion::redistributionType() const {
  const auto* grid = dynamic_cast<const CubicGrid*>(structure);
  return grid != nullptr && grid->pottsParameters != nullptr ? grid->pottsParameters->theRedistributionType
                                                             : NextNeighbors;
}

// A neighbour counts as joined only if it is in the region and the cube carries no element of any
// membrane on the side between them.
int CubicGridRegion::countJoinedNeighbours(const Cube* cube) const {
  int joined = 0;
  for (int side = 0; side < kCubeSides; ++side) {
    const Cube* other = neighbourOf(cube, side);
    if (other != nullptr && other->isInRegion(this) && cube->membraneElementAt(side) == nullptr) ++joined;
  }
  return joined;
}

// Looks for a region neighbour that itself has exactly one neighbour in the region. If the given
// cube is in the region, that one neighbour is the cube itself, so such a neighbour hangs on it
// alone. Membranes between the cubes are not considered here.
bool CubicGridRegion::hasSingleJoinedNeighbour(const Cube* cube) const {
  for (const Cube* other : cube->neighbourCubes) {
    if (other == nullptr || !other->isInRegion(this)) continue;
    int inRegion = 0;
    for (const Cube* next : other->neighbourCubes)
      if (next != nullptr && next->isInRegion(this)) ++inRegion;
    if (inRegion == 1) return true;
  }
  return false;
}

// X's element on the side towards T, its lateral partners and, around each
// of them, the partners (two deep) whose faces touch T.
std::vector<MembraneElement*> CubicGridRegion::nearList(Cube* cube, int side, const Cube* target) const {
  // The walk follows lateral links instead of testing T's six sides, so it yields elements at most
  // three links away along the membrane. A part of the membrane that merely passes close to T from
  // elsewhere is not found. Elements can appear more than once, so the result serves for
  // membership tests, not for counting.
  std::vector<MembraneElement*> list;
  MembraneElement* start = cube->membraneElementAt(side);
  if (start == nullptr) return list;
  list.push_back(start);
  for (const LateralNeighbour& e : start->lateralNeighbours) {
    list.push_back(e.partner);
    for (const LateralNeighbour& f : e.partner->lateralNeighbours) {
      if (touches(f.partner, target)) list.push_back(f.partner);
      for (const LateralNeighbour& g : f.partner->lateralNeighbours)
        if (touches(g.partner, target)) list.push_back(g.partner);
    }
  }
  return list;
}

// Computes the change of V - E + F of the membrane surface if T were added; 0 means unchanged
// topology. T must not be in the region yet, or all its faces would count as touched. Over a flat
// surface one face is shared and five are new: four corners and eight edges appear, so 4 - 8 + (5
// - 1) = 0. With T between two region cubes on opposite sides, it is 0 - 4 + (4 - 2) = -2.
int CubicGridRegion::eulerChangeOnGrowth(int side, Cube* cube) {
  Cube* target = neighbourOf(cube, side);
  if (target == nullptr) return 0;
  const Membrane* own = membrane.get();
  int newFaces = 0, sharedFaces = 0;
  for (int s = 0; s < kCubeSides; ++s) {
    if (memberAt(neighbourOf(target, s), oppositeSide(s), own) != nullptr)
      ++sharedFaces;
    else
      ++newFaces;
  }
  // Earlier calls leave their marks in these counters, so they are cleared on all faces of both
  // cubes and on the faces adjacent to them before anything is counted.
  for (const Cube* c : {target, cube}) {
    for (int s = 0; s < kCubeSides; ++s) {
      VolumeInterface* face = c->interfaceAt(s);
      if (face == nullptr) continue;
      face->workingCounter = 0;
      resetCountersOf(face);
      for (VolumeInterface* adjacent : face->adjacentSlots()) {
        if (adjacent == nullptr) continue;
        adjacent->workingCounter = 0;
        resetCountersOf(adjacent);
      }
    }
  }
  auto countFace = [](VolumeInterface* face) {
    // The working counter marks a face as already counted. The face between the two cubes may come
    // up in the loop below and again after it, and must not raise its corners and edges twice.
    if (face->workingCounter != 0) return;
    face->workingCounter = 1;
    for (GridVertex* corner : face->cornerPoints)
      if (corner != nullptr) ++corner->counter;
    for (GridEdge* edge : face->edges)
      if (edge != nullptr) ++edge->counter;
  };
  for (int s = 0; s < kCubeSides; ++s) {
    VolumeInterface* face = target->interfaceAt(s);
    if (face == nullptr) continue;
    const VolumeElement* a = face->side1Element;
    const VolumeElement* b = face->side2Element;
    if ((a != nullptr && a->isInRegion(this)) || (b != nullptr && b->isInRegion(this))) countFace(face);
  }
  countFace(cube->interfaceAt(side));  // the face between X and T, counted once

  int dV = 0, dE = 0;
  for (int s = 0; s < kCubeSides; ++s) {
    const VolumeInterface* face = target->interfaceAt(s);
    if (face == nullptr) continue;
    for (std::size_t c = 0; c < face->cornerPoints.size() && c < face->edges.size(); ++c) {
      if (GridVertex* corner = face->cornerPoints[c]) {
        // An untouched corner is new to the surface, while one where three touched faces meet
        // disappears inside the body. Each corner lies on three faces of T, so it is met three
        // times; the values -1 and 2 written here keep it from being counted again.
        if (corner->counter == 0) {
          ++dV;
          corner->counter = -1;
        } else if (corner->counter > 2) {
          --dV;
          corner->counter = 2;
        }
      }
      if (GridEdge* edge = face->edges[c]) {
        // The same for edges, with a limit of one, since an edge between two touched faces is
        // swallowed. With two touched faces side by side, five edges appear and one vanishes, so
        // dE is 4, and with two new corners the sum is 2 - 4 + (4 - 2) = 0.
        if (edge->counter == 0) {
          ++dE;
          edge->counter = -1;
        } else if (edge->counter > 1) {
          --dE;
          edge->counter = 1;
        }
      }
    }
  }
  return dV - dE + (newFaces - sharedFaces);
}

// Tests the move without making it. `contact` is only ever set to true, also when the move is then
// refused, so the caller has to initialise it. The tests use the same scratch counters as
// eulerChangeOnGrowth, one after another.
bool CubicGridRegion::canGrowInto(int side, Cube* cube, bool* contact) {
  Cube* target = neighbourOf(cube, side);
  if (target == nullptr) return false;
  bool allow = true;
  const VolumeInterface* between = cube->interfaceAt(side);
  if (between->side1Membrane != nullptr && between->side2Membrane != nullptr) {
    *contact = true;
    // With membranes on both sides of the face, T has to be given up by its owner. That is allowed
    // only if the owner is a region of this kind and T is not fixed in it; the result is held back
    // until the remaining tests have passed.
    allow = false;
    if (auto* owner = dynamic_cast<CubicGridRegion*>(target->ownerCell)) allow = !owner->isCubeFixed(target);
  }
  if (target->isInRegion(this)) return false;
  if (eulerChangeOnGrowth(side, cube) != 0) return false;

  const Membrane* own = membrane.get();
  const std::vector<MembraneElement*> near = nearList(cube, side, target);
  for (int s = 0; s < kCubeSides; ++s)
    for (VolumeInterface* adjacent : target->interfaceAt(s)->adjacentSlots())
      if (adjacent != nullptr) adjacent->workingCounter = 0;
  std::vector<MembraneElement*> shared;
  for (int s = 0; s < kCubeSides; ++s) {
    // Only elements that face T and also lie near the cube along the membrane are shared. Each
    // lateral partner's face is then counted once per shared element it borders, for the test
    // further down.
    MembraneElement* far = memberAt(neighbourOf(target, s), oppositeSide(s), own);
    if (far == nullptr || !contains(near, far)) continue;
    shared.push_back(far);
    for (const LateralNeighbour& link : far->lateralNeighbours)
      if (link.partner->sourceInterface != nullptr) ++link.partner->sourceInterface->workingCounter;
  }
  // T touches the region on a face away from X.
  for (int k = 0; k < kCubeSides; ++k) {
    const Cube* other = neighbourOf(target, k);
    // A region neighbour that carries no element towards T is refused as well, because the null is
    // never in the shared list.
    if (other != nullptr && other->isInRegion(this) && !contains(shared, other->membraneElementAt(oppositeSide(k))))
      return false;
  }
  for (int s = 0; s < kCubeSides; ++s)
    for (const VolumeInterface* adjacent : target->interfaceAt(s)->adjacentSlots())
      if (adjacent != nullptr && adjacent->workingCounter > 1) return false;

  // T must not touch the region along an edge or at a corner outside the
  // shared faces.
  if (const auto* grid = dynamic_cast<const CubicGrid*>(structure)) {
    // Up to 27 cubes, fewer at the grid border. The passes must stay separate, because
    // neighbouring cubes share corners and edges: first everything is cleared, then all that
    // belongs to region cubes is set to 1, then the shared faces are set back to 0. A region cube
    // that meets T only along one edge leaves that edge and its two corners at 1, so the move is
    // refused.
    std::vector<const Cube*> block;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
          if (const Cube* c = grid->getInnerCube(target->gridX + dx, target->gridY + dy, target->gridZ + dz))
            block.push_back(c);
    for (const Cube* c : block)
      for (int s = 0; s < kCubeSides; ++s) resetCountersOf(c->interfaceAt(s));
    for (const Cube* c : block)
      if (c->isInRegion(this))
        for (int s = 0; s < kCubeSides; ++s) setCountersOf(c->interfaceAt(s), 1);
    for (const MembraneElement* element : shared) setCountersOf(element->sourceInterface, 0);
    for (int s = 0; s < kCubeSides; ++s) {
      const VolumeInterface* face = target->interfaceAt(s);
      for (const GridVertex* corner : face->cornerPoints)
        if (corner != nullptr && corner->counter != 0) return false;
      for (const GridEdge* edge : face->edges)
        if (edge != nullptr && edge->counter != 0) return false;
    }
  }
  return allow;
}

// Returns true if the cube has to stay because removing it could split the region or leave parts
// of it meeting only along an edge. It overwrites the marks of the region's volume elements.
bool CubicGridRegion::isCubeFixed(Cube* cube) {
  const Membrane* own = membrane.get();
  // A passage is open only if the cube across is in the region and the starting cube carries no
  // element of the region's own membrane there. Being neighbours is not enough.
  auto open = [this, own](const Cube* from, int side) {
    const Cube* other = neighbourOf(from, side);
    return other != nullptr && other->isInRegion(this) && memberAt(from, side, own) == nullptr;
  };
  // Looks for a path of two open steps away from the cube that does not lead back to it. Without
  // one the cube counts as fixed, which covers a region of one or two cubes. Finding one also
  // guarantees an open neighbour, so the queue below cannot be empty when its front is read.
  bool pairFound = false;
  for (int i = 0; i < kCubeSides && !pairFound; ++i) {
    if (!open(cube, i)) continue;
    const Cube* next = neighbourOf(cube, i);
    for (int j = 0; j < kCubeSides && !pairFound; ++j)
      pairFound = neighbourOf(next, j) != cube && open(next, j);
  }
  if (!pairFound) return true;

  // Breadth-first search over the region's cubes without X.
  for (VolumeElement* element : volumeElements) element->mark = false;
  std::vector<Cube*> queue;
  queue.reserve(volumeElements.size());
  for (int i = 0; i < kCubeSides && queue.empty(); ++i)
    if (open(cube, i)) queue.push_back(neighbourOf(cube, i));
  queue.front()->mark = true;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const Cube* from = queue[head];
    for (int j = 0; j < kCubeSides; ++j) {
      Cube* next = neighbourOf(from, j);
      // The cube under test is never entered, so the search reaches only what stays connected
      // without it. Marking on insertion keeps a cube from being queued twice.
      if (next == nullptr || next == cube || next->mark || !open(from, j)) continue;
      next->mark = true;
      queue.push_back(next);
    }
  }
  // The cube is subtracted only if it belongs to the region. In a region of five cubes including
  // this one, the search must reach four; if it finds three, the cube is what holds the rest
  // together.
  const std::size_t others = volumeElements.size() - (cube->isInRegion(this) ? 1 : 0);
  if (queue.size() < others) return true;

  for (int i = 0; i < kCubeSides; ++i) {
    const Cube* beside = neighbourOf(cube, i);
    if (beside == nullptr || !beside->isInRegion(this)) continue;
    for (int k : perpendicular(i)) {
      const Cube* other = neighbourOf(cube, k);
      if (other == nullptr || !other->isInRegion(this)) continue;
      // Two region cubes beside the cube at right angles need the fourth cube around their common
      // edge. If it is not in the region, taking this cube away would leave the two touching along
      // that edge only.
      const Cube* diagonal = neighbourOf(beside, k);
      if (diagonal == nullptr || !diagonal->isInRegion(this)) return true;
    }
  }
  return false;
}

// Placeholder lateral values: the step relinks from the refitted geometry.
void CubicGridRegion::link(MembraneElement* a, MembraneElement* b) {
  // Callers pass the results of memberAt directly, so a missing element on either end means there
  // is nothing to link.
  if (a == nullptr || b == nullptr) return;
  a->addLateralNeighbourByCorners(b, 1.0, 1.0);
  b->addLateralNeighbourByCorners(a, 1.0, 1.0);
  a->linkSharedEdge(b);
  b->linkSharedEdge(a);
}

// Must run after the new elements are linked and before the removed ones are deleted, because it
// finds its targets through the lateral links of both. `ring` holds the surviving partners of the
// removed elements.
void CubicGridRegion::redistributeRemoved(const std::vector<MembraneElement*>& removed, MembraneElement* enclosed,
                                          const std::vector<MembraneElement*>& ring,
                                          const std::vector<MembraneElement*>& created, bool flagRing) {
  const int type = redistributionType();
  if (isFresh(type)) {
    if (!created.empty()) {
      // Scales by the ratio of new to removed elements: one removed and five created gives 5, two
      // removed and four created gives 2.
      const double share = static_cast<double>(created.size()) / static_cast<double>(removed.size());
      for (MembraneElement* element : removed)
        element->distributeFraction(created.data(), static_cast<int>(created.size()), share, false);
    }
    if (type == ReconstituteKeepNeighbors && flagRing) {
      for (MembraneElement* element : ring) {
        element->fresh = true;
        for (const LateralNeighbour& link : element->lateralNeighbours) link.partner->fresh = true;
      }
    }
    return;
  }
  for (MembraneElement* element : removed) {
    // The caller has already passed the enclosed element's content to its removed partners, so it
    // travels on with theirs.
    if (element == enclosed) continue;
    std::vector<MembraneElement*> targets;
    for (const LateralNeighbour& link : element->lateralNeighbours) {
      MembraneElement* survivor = link.partner;
      if (!contains(ring, survivor)) continue;
      // With NextNeighbors the surviving partner itself receives content; for every non-fresh type
      // the first new element linked to that survivor does.
      if (type == NextNeighbors) targets.push_back(survivor);
      for (const LateralNeighbour& next : survivor->lateralNeighbours) {
        if (!contains(created, next.partner)) continue;
        targets.push_back(next.partner);
        break;
      }
    }
    // Without a target the element's content is lost with it.
    if (!targets.empty()) element->distributeFraction(targets.data(), static_cast<int>(targets.size()), 1.0, true);
  }
}

void CubicGridRegion::fillEnclosedNew(const std::vector<MembraneElement*>& created) {
  if (isFresh(redistributionType())) return;
  for (MembraneElement* element : created) {
    // A new element with only new partners has no survivor beside it and so gets nothing from
    // redistributeRemoved. On a flat surface this is the face of T opposite the cube.
    if (!enclosedBy(element, created)) continue;
    // Each partner shares evenly between its own neighbours and itself: one with four lateral
    // neighbours gives up a fifth. The partners must have received their content before this.
    for (MembraneElement* partner : partnersOf(element))
      partner->transferFraction(element, 1.0 / static_cast<double>(partner->lateralNeighbours.size() + 1));
    return;
  }
}

// Cuts the links from both ends, then takes the element out of the membrane, the region and its
// cube. The structure comes last, since the steps before it and the arguments of that call still
// read the element.
void CubicGridRegion::deleteElement(MembraneElement* element) {
  for (MembraneElement* partner : partnersOf(element)) partner->removeLateralNeighbour(element);
  element->clearLateralNeighbours();
  membrane->removeElement(element);
  removeMembraneElement(element);
  if (element->innerElement != nullptr) element->innerElement->removeMembraneElement(element);
  structure->removeMembraneElement(element, element->sourceInterface);
}

// Makes the move without testing it, so canGrowInto has to have allowed it. Returns null without a
// cube on that side, the starting cube if the region has no membrane, and otherwise the cube
// gained.
Cube* CubicGridRegion::growInto(int side, Cube* cube) {
  Cube* target = neighbourOf(cube, side);
  if (target == nullptr) return nullptr;
  addCube(target);
  if (!membrane) return cube;
  Membrane* own = membrane.get();
  const bool fresh = isFresh(redistributionType());

  const std::vector<MembraneElement*> near = nearList(cube, side, target);
  std::vector<MembraneElement*> removed;
  std::vector<int> newSides;
  std::vector<VolumeElement*> outside;
  for (int s = 0; s < kCubeSides; ++s) {
    Cube* across = neighbourOf(target, s);
    MembraneElement* far = across != nullptr ? across->membraneElementAt(oppositeSide(s)) : nullptr;
    // The same choice as in canGrowInto: own elements near the cube along the membrane disappear,
    // and every other side of T gets a new element.
    if (far != nullptr && far->isInMembrane(own) && contains(near, far)) {
      removed.push_back(far);
      continue;
    }
    newSides.push_back(s);
    if (far == nullptr && across != nullptr) outside.push_back(across);
  }
  // T enters empty: its content stays outside (or is lost with no outside).
  target->distributeContent(outside.data(), static_cast<int>(outside.size()));

  std::vector<MembraneElement*> ring;
  MembraneElement* enclosed = nullptr;
  for (MembraneElement* element : removed) {
    for (const LateralNeighbour& link : element->lateralNeighbours)
      if (!contains(removed, link.partner)) ring.push_back(link.partner);
    if (enclosedBy(element, removed)) enclosed = element;
  }
  // Has to happen while the removed partners still hold their content and links, so that
  // redistributeRemoved can pass this share on to the survivors.
  if (!fresh && enclosed != nullptr) {
    const std::vector<MembraneElement*> partners = partnersOf(enclosed);
    enclosed->distributeFraction(partners.data(), static_cast<int>(partners.size()), 1.0, true);
  }
  // Only the edge links are cut here. The lateral links stay until deleteElement, because
  // redistributeRemoved still follows them.
  for (MembraneElement* element : removed)
    for (const LateralNeighbour& link : element->lateralNeighbours) link.partner->removeEdgeLink(element);

  std::vector<MembraneElement*> created;
  // All new elements are made before any is linked, so that afterwards a side of T without an
  // element reliably means a side joined to the region.
  for (int s : newSides) {
    MembraneElement* element = structure->createMembraneElement(target->interfaceAt(s), target);
    element->fresh = fresh;
    created.push_back(element);
    own->addElement(element);
    addMembraneElement(element);
    target->addMembraneElement(element, s);
  }
  for (std::size_t n = 0; n < created.size(); ++n) {
    MembraneElement* element = created[n];
    const int s = newSides[n];
    for (int w : perpendicular(s)) {
      const Cube* beside = neighbourOf(target, w);
      // Across a joined side the surface either runs on flat, on the same side of the neighbour,
      // or turns up a concave corner onto the cube diagonal to T.
      if (beside != nullptr && beside->isInRegion(this) && target->membraneElementAt(w) == nullptr) {
        link(element, memberAt(beside, s, own));
        const Cube* diagonal = neighbourOf(beside, s);
        if (diagonal != nullptr && beside->membraneElementAt(s) == nullptr)
          link(element, memberAt(diagonal, oppositeSide(w), own));
      }
      // Two new elements on T meet at a convex edge and would find each other from both ends. With
      // new sides 0 and 2, the pair is linked while handling 0 and skipped while handling 2.
      const bool handledBefore = std::find(newSides.begin(), newSides.begin() + static_cast<long>(n), w) !=
                                 newSides.begin() + static_cast<long>(n);
      if (!handledBefore) link(element, memberAt(target, w, own));
    }
  }
  // Concave edges around T between faces of the cube diagonal to it.
  for (int v = 0; v < kCubeSides; ++v) {
    const Cube* first = neighbourOf(target, v);
    if (first == nullptr || !first->isInRegion(this) || target->membraneElementAt(v) != nullptr) continue;
    for (int w : perpendicular(v)) {
      // Each pair of sides is taken once, from the lower side number.
      if (w <= v) continue;
      MembraneElement* a = memberAt(first, w, own);
      const Cube* second = neighbourOf(target, w);
      if (a == nullptr || second == nullptr || !second->isInRegion(this) || target->membraneElementAt(w) != nullptr)
        continue;
      link(a, memberAt(second, v, own));
    }
  }
  redistributeRemoved(removed, enclosed, ring, created, true);
  for (MembraneElement* element : removed) deleteElement(element);
  fillEnclosedNew(created);
  return target;
}

// The reverse of growInto: the cube's elements are removed, and each region neighbour that was
// joined to it gets a new element towards it. The content goes to the region neighbours first,
// while the cube still belongs to the region. There is no test here; isCubeFixed answers whether
// the cube can go.
void CubicGridRegion::releaseCube(Cube* cube) {
  cube->distributeContentToRegionNeighbours(this);
  Membrane* own = membrane.get();
  if (own == nullptr) {
    removeCube(cube);
    return;
  }
  const bool fresh = isFresh(redistributionType());
  std::vector<MembraneElement*> old;
  for (int s = 0; s < kCubeSides; ++s)
    if (MembraneElement* element = memberAt(cube, s, own)) old.push_back(element);
  for (MembraneElement* element : old)
    if (!element->contactPartners.empty()) element->clearContacts();

  // Concave edges around X vanish with it.
  for (int l = 0; l < kCubeSides; ++l) {
    const Cube* first = neighbourOf(cube, l);
    if (first == nullptr || !first->isInRegion(this) || cube->membraneElementAt(l) != nullptr) continue;
    for (int i : perpendicular(l)) {
      MembraneElement* a = memberAt(first, i, own);
      const Cube* second = neighbourOf(cube, i);
      if (a == nullptr || second == nullptr || !second->isInRegion(this) || cube->membraneElementAt(i) != nullptr)
        continue;
      MembraneElement* b = memberAt(second, l, own);
      if (b == nullptr) continue;
      a->removeLateralNeighbour(b);
      b->removeLateralNeighbour(a);
      a->removeEdgeLink(b);
      b->removeEdgeLink(a);
    }
  }
  MembraneElement* enclosed = nullptr;
  for (MembraneElement* element : old) {
    if (!enclosedBy(element, old)) continue;
    enclosed = element;
    break;
  }
  // As in growInto, the enclosed element empties into its partners before those are redistributed.
  if (!fresh && enclosed != nullptr) {
    const std::vector<MembraneElement*> partners = partnersOf(enclosed);
    enclosed->distributeFraction(partners.data(), static_cast<int>(partners.size()), 1.0, true);
  }
  std::vector<MembraneElement*> ring;
  for (MembraneElement* element : old)
    for (const LateralNeighbour& link : element->lateralNeighbours)
      if (link.partner->innerElement != cube) ring.push_back(link.partner);
  for (MembraneElement* element : old)
    for (const LateralNeighbour& link : element->lateralNeighbours) link.partner->removeEdgeLink(element);

  std::vector<MembraneElement*> created;
  std::vector<Cube*> carriers;
  for (int g = 0; g < kCubeSides; ++g) {
    Cube* beside = neighbourOf(cube, g);
    // The new element sits on the cube's old face but is carried by the neighbour, since that is
    // the cube left inside. A neighbour that already has an own element there was separated and
    // needs none.
    if (beside == nullptr || !beside->isInRegion(this) || memberAt(beside, oppositeSide(g), own) != nullptr) continue;
    MembraneElement* element = structure->createMembraneElement(cube->interfaceAt(g), beside);
    element->fresh = fresh;
    beside->addMembraneElement(element, oppositeSide(g));
    ring.push_back(element);
    created.push_back(element);
    carriers.push_back(beside);
  }
  for (std::size_t n = 0; n < created.size(); ++n) {
    MembraneElement* element = created[n];
    // New elements join the membrane one at a time, and memberAt ignores those that have not
    // joined yet. A pair of new elements is therefore linked only once, from the later of the two.
    own->addElement(element);
    addMembraneElement(element);
    const Cube* carrier = carriers[n];
    int side = 0;
    while (carrier->membraneElementAt(side) != element) ++side;
    // The same three cases as in growInto, seen from the neighbour that carries the element: flat,
    // concave over the diagonal cube, and convex on the carrier itself.
    for (int a : perpendicular(side)) {
      const Cube* beside = neighbourOf(carrier, a);
      if (beside != nullptr && beside->isInRegion(this) && carrier->membraneElementAt(a) == nullptr) {
        link(element, memberAt(beside, side, own));
        const Cube* diagonal = neighbourOf(beside, side);
        if (diagonal != nullptr && beside->membraneElementAt(side) == nullptr)
          link(element, memberAt(diagonal, oppositeSide(a), own));
      }
      link(element, memberAt(carrier, a, own));
    }
  }
  if (redistributionType() == ReconstituteKeepNeighbors) {
    // Flags two rings of partners around the old elements. This needs their lateral links, so it
    // has to come before they are deleted, and it is why redistributeRemoved is told not to flag
    // the ring.
    for (MembraneElement* element : old)
      for (const LateralNeighbour& link : element->lateralNeighbours) {
        link.partner->fresh = true;
        for (const LateralNeighbour& next : link.partner->lateralNeighbours) next.partner->fresh = true;
      }
  }
  redistributeRemoved(old, enclosed, ring, created, false);
  fillEnclosedNew(created);
  // The old elements may go only now that their content has been handed over; the cube leaves the
  // region last, with its chemistry cleared.
  for (MembraneElement* element : old) deleteElement(element);
  cube->clearChemistry();
  removeCube(cube);
}

}  // namespace Tessura
