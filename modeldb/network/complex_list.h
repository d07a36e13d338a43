#pragma once
// A list of complexes in insertion order, as the network generator keeps its
// pool classes, its list of all species and its dormant complexes. The list
// links its complexes; only releaseAll destroys them.

#include <vector>

struct MoleculeComplex;

class ComplexList {
 public:
  explicit ComplexList(int capacity = 1);
  ComplexList(const ComplexList&) = delete;
  ComplexList& operator=(const ComplexList&) = delete;

  int top() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  MoleculeComplex* operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<MoleculeComplex*>& items() const { return items_; }
  std::vector<MoleculeComplex*>::const_iterator begin() const { return items_.begin(); }
  std::vector<MoleculeComplex*>::const_iterator end() const { return items_.end(); }

  // Destroys every complex held, then empties the list.
  void releaseAll();
  // Empties the list; the complexes stay.
  void clear();
  void push(MoleculeComplex* complex);
  // Removes the first entry that is this very complex; the last entry takes
  // its place. Nothing happens when the complex is not listed.
  void remove(const MoleculeComplex* complex);
  bool contains(const MoleculeComplex* complex) const;
  // The first entry that MoleculeComplex::isSame finds equal to the complex,
  // or null.
  MoleculeComplex* findEqual(const MoleculeComplex& complex) const;
  // The first equal entry (appended false), or the complex itself after it
  // has been appended (appended true).
  MoleculeComplex* findOrAppend(MoleculeComplex* complex, bool* appended);

 private:
  std::vector<MoleculeComplex*> items_;
};
