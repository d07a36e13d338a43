// Links of a membrane element: shared polygon edges, lateral neighbours on
// the same membrane and contact partners across the interface. Each
// operation changes only the element it is called on (callers link both
// ways), except clearContacts.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <algorithm>

namespace Tessura {

namespace {
constexpr int kLinkedEdges = 4;  // the grid's elements are squares
}

// Edge e runs from corner e to corner e + 1, so two shared corners name an edge on each polygon.
// This takes for granted that the two corners are adjacent on both polygons; own corners 1 and 2
// give edge 1, corners 0 and 3 of a square give the closing edge 3. The outputs are written only
// on success.
bool MembraneElement::sharedEdgeWith(const MembraneElement* other, int* ownEdge, int* otherEdge) const {
  const int n = polygon.cornerCount();
  const int m = other->polygon.cornerCount();
  int j1 = -1, k1 = -1;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < m; ++k) {
      if (polygon.corners[static_cast<std::size_t>(j)].gridPoint !=
          other->polygon.corners[static_cast<std::size_t>(k)].gridPoint)
        continue;
      if (j1 < 0) {
        j1 = j;
        k1 = k;
        continue;
      }
      // Second match: edge n - 1 closes the polygon between corners n - 1 and 0.
      *ownEdge = (j1 == 0 && j == n - 1) ? n - 1 : j1;
      // j only grows, so j1 is already the lower own corner, but the other polygon may run the
      // opposite way along the edge and its corners need sorting: k1 = 3 and k = 2 give edge 2.
      const int lo = std::min(k1, k);
      const int hi = std::max(k1, k);
      *otherEdge = (lo == 0 && hi == m - 1) ? m - 1 : lo;
      return true;
    }
  }
  return false;
}

void MembraneElement::linkSharedEdge(MembraneElement* other) {
  int own = -1, theirs = -1;
  if (!sharedEdgeWith(other, &own, &theirs)) return;
  polygon.edgeNeighbours[static_cast<std::size_t>(own)] = &other->polygon;
  // The index on the other polygon is kept so that a walk crossing this edge knows by which edge
  // it enters there and can leave by the opposite one.
  polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(own)] = theirs;
}

void MembraneElement::setEdgeLink(MembraneElement* other, int edge, int otherEdge) {
  MembranePolygon*& link = polygon.edgeNeighbours[static_cast<std::size_t>(edge)];
  if (link != nullptr) link = &other->polygon;
  polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(edge)] = otherEdge;
}

void MembraneElement::removeEdgeLink(MembraneElement* other) {
  // An empty polygon, such as the placeholder's, gives 0 edges and the loop does not run.
  const int edges = std::min(kLinkedEdges, polygon.cornerCount());
  for (int e = 0; e < edges; ++e) {
    if (polygon.edgeNeighbours[static_cast<std::size_t>(e)] != &other->polygon) continue;
    polygon.edgeNeighbours[static_cast<std::size_t>(e)] = nullptr;
    polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(e)] = -1;
    return;
  }
}

void MembraneElement::addLateralNeighbour(MembraneElement* partner, double distance, double length, int ownEdge,
                                          int partnerEdge) {
  // LateralNeighbour lists the partner's edge before the own one, the reverse of this method's
  // parameters. The distance must not be 0, as the coupling divides by it: length 2e-7 over
  // distance 1e-7 gives 2.
  lateralNeighbours.push_back({partner, distance, length / distance, partnerEdge, ownEdge});
  markChemistryChanged();
}

// Takes the edge pair from links that are already set, so linking has to come first. Without a
// link to the partner the neighbour is still added, with -1 for both edges.
void MembraneElement::addLateralNeighbourByLink(MembraneElement* partner, double distance, double length) {
  int ownEdge = -1, partnerEdge = -1;
  const int edges = std::min(kLinkedEdges, polygon.cornerCount());
  for (int e = 0; e < edges && ownEdge < 0; ++e) {
    if (polygon.edgeNeighbours[static_cast<std::size_t>(e)] != &partner->polygon) continue;
    ownEdge = e;
    partnerEdge = polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(e)];
  }
  addLateralNeighbour(partner, distance, length, ownEdge, partnerEdge);
}

// Finds the edge pair from the corners' grid points and so does not depend on edge links being
// set; with fewer than two common corners both edges are -1.
void MembraneElement::addLateralNeighbourByCorners(MembraneElement* partner, double distance, double length) {
  int ownEdge = -1, partnerEdge = -1;
  if (!sharedEdgeWith(partner, &ownEdge, &partnerEdge)) ownEdge = partnerEdge = -1;
  addLateralNeighbour(partner, distance, length, ownEdge, partnerEdge);
}

void MembraneElement::dropLateralTermsWith(MembraneElement* partner) {
  // No term names a chemistry that was never made.
  if (!chemistry_ || partner->existingChemistry() == nullptr) return;
  MembraneChemistry* theirs = partner->existingChemistry();
  chemistry_->removeDiffusionTermsWith(theirs);
  chemistry_->removeTripleTermsWithFirst(theirs);
  // A triple term can also name the lateral partner as its third element, reached through a
  // contact of this element, so the contacts' chemistries have to be searched too.
  for (const ContactPartner& contact : contactPartners)
    if (contact.partner->chemistry() != nullptr) contact.partner->chemistry()->removeTripleTermsWithThird(theirs);
}

void MembraneElement::removeLateralNeighbour(MembraneElement* partner) {
  for (std::size_t i = 0; i < lateralNeighbours.size();) {
    if (lateralNeighbours[i].partner != partner) {
      ++i;
      continue;
    }
    // The last entry fills the gap and i stays put, so the entry moved in is tested next. The
    // order of the list is not kept.
    lateralNeighbours[i] = lateralNeighbours.back();
    lateralNeighbours.pop_back();
    dropLateralTermsWith(partner);
  }
}

void MembraneElement::clearLateralNeighbours() {
  for (auto link = lateralNeighbours.rbegin(); link != lateralNeighbours.rend(); ++link)
    dropLateralTermsWith(link->partner);
  lateralNeighbours.clear();
}

void MembraneElement::addContact(MembraneElement* partner, double thickness) {
  contactPartners.push_back({partner, thickness});
  markChemistryChanged();
}

bool MembraneElement::hasContactPartner(const MembraneElement* partner) const {
  return std::any_of(contactPartners.begin(), contactPartners.end(),
                     [partner](const ContactPartner& c) { return c.partner == partner; });
}

// Uses chemistry_ unchecked, so callers must have called chemistry() first, as removeContact and
// clearContacts do. Lateral neighbours are visited because their triple terms can name the partner
// as third element.
void MembraneElement::dropContactTermsWith(MembraneElement* partner) {
  MembraneChemistry* theirs = partner->chemistry();
  chemistry_->removeTripleTermsWithSecond(theirs);
  for (const LateralNeighbour& link : lateralNeighbours)
    if (link.partner->chemistry() != nullptr) link.partner->chemistry()->removeTripleTermsWithThird(theirs);
  chemistry_->releaseContactInstances(theirs);
}

void MembraneElement::removeContact(MembraneElement* partner) {
  for (std::size_t i = 0; i < contactPartners.size();) {
    if (contactPartners[i].partner != partner) {
      ++i;
      continue;
    }
    // Made when missing: an empty chemistry still takes the shared rows apart.
    if (chemistry() != nullptr) {
      dropContactTermsWith(partner);
      chemistry_->setDirty();
    }
    contactPartners[i] = contactPartners.back();
    contactPartners.pop_back();
  }
}

void MembraneElement::clearContacts() {
  for (const ContactPartner& contact : contactPartners) {
    MembraneElement* partner = contact.partner;
    if (chemistry() != nullptr) {
      chemistry_->setDirty();
      if (partner->chemistry() != nullptr) {
        dropContactTermsWith(partner);
        partner->markChemistryChanged();
      }
    }
    // The partner's entry for this element goes as well, so it keeps no one-sided link. Only the
    // partner's list shrinks inside the loop; the own list is being iterated and is cleared at the
    // end.
    auto& theirs = partner->contactPartners;
    auto back = std::find_if(theirs.begin(), theirs.end(), [this](const ContactPartner& c) { return c.partner == this; });
    if (back != theirs.end()) {
      *back = theirs.back();
      theirs.pop_back();
    }
  }
  contactPartners.clear();
}

}  // namespace Tessura
