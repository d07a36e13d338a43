/*
 * Keeps bare pointers to complexes in one vector and searches it from the front, by address in
 * remove and contains, through MoleculeComplex::isSame in findEqual and findOrAppend.
 */
#include "modeldb/network/complex_list.h"

#include "modeldb/network/molecule_complex.h"

#include <algorithm>

// A capacity below 1 is raised to 1, since a negative int cast to std::size_t would ask for an
// enormous reservation.
ComplexList::ComplexList(int capacity) { items_.reserve(static_cast<std::size_t>(std::max(capacity, 1))); }

void ComplexList::releaseAll() {
  for (MoleculeComplex* complex : items_) delete complex;
  items_.clear();
}

void ComplexList::clear() { items_.clear(); }

void ComplexList::push(MoleculeComplex* complex) { items_.push_back(complex); }

void ComplexList::remove(const MoleculeComplex* complex) {
  const auto found = std::find(items_.begin(), items_.end(), complex);
  if (found == items_.end()) return;
  *found = items_.back();
  // With entries A, B, C, removing A leaves C, B. A match in the last place is copied onto itself
  // and dropped here.
  items_.pop_back();
}

bool ComplexList::contains(const MoleculeComplex* complex) const {
  return std::find(items_.begin(), items_.end(), complex) != items_.end();
}

MoleculeComplex* ComplexList::findEqual(const MoleculeComplex& complex) const {
  for (MoleculeComplex* entry : items_) {
    if (MoleculeComplex::isSame(*entry, complex)) return entry;
  }
  return nullptr;
}

MoleculeComplex* ComplexList::findOrAppend(MoleculeComplex* complex, bool* appended) {
  if (MoleculeComplex* equal = findEqual(*complex)) {
    if (appended) *appended = false;
    return equal;
  }
  items_.push_back(complex);
  if (appended) *appended = true;
  return complex;
}
