#pragma once
// The reaction records that hang on a complex species: decays into two
// products, transformations into one product and bindings with a partner.
// The complex that carries a record owns it together with its molecule maps;
// products and partners are species of the network and are only linked.

#include <array>
#include <vector>

struct MoleculeComplex;

// The bond that a dissociation broke: both ends as site and component, the
// positions of the two end molecules in their products (both in the single
// product when the bond lay in a ring) and their indices in the reactant.
struct BrokenBond {
  int site1 = -1;
  int site2 = -1;
  int component1 = -1;
  int component2 = -1;
  int productPosition1 = -1;
  int productPosition2 = -1;
  int reactantMolecule1 = -1;
  int reactantMolecule2 = -1;
};

// Equal field by field, or equal once end 1 and end 2 are exchanged in every pair.
bool sameBrokenBond(const BrokenBond& a, const BrokenBond& b);
// Two records of nine integers that agree in every field but the third.
bool sameRecordExceptThird(const std::array<int, 9>& a, const std::array<int, 9>& b);

// A reaction that splits the carrier into two products.
struct DecaySynth {
  MoleculeComplex* product1 = nullptr;  // holds the first end of the broken bond
  MoleculeComplex* product2 = nullptr;  // holds the second end; may be null
  BrokenBond brokenBond;
  std::vector<int> map1;  // per molecule of product 1: the reactant molecule it comes from
  std::vector<int> map2;  // the same for product 2
  double rate = 0.0;
};

// A unimolecular conversion of the carrier into one product: a transformation,
// a bond closed inside the complex or a bond opened inside a ring.
// The flags come last: a network holds many of these records, and in this
// order they fit in a smaller allocation.
struct TransformSynth {
  MoleculeComplex* product = nullptr;
  double rate = 0.0;
  std::vector<int> map;  // per reactant molecule: its position in the product
  int orientation = 1;   // 1 none, 2 cis, 3 trans
  // Ends of the changed bond; -1 when no bond changes.
  int site = -1;
  int partnerSite = -1;
  int component = -1;
  int partnerComponent = -1;
  int molecule = -1;
  int partnerMolecule = -1;
  bool bondBroken = false;
  bool bondCreated = false;
};

// A binding of the carrier with a partner complex into one product. Every
// binding between two species has a mirrored sister record on the partner; a
// binding of two copies of one species is its own sister.
struct BindingSynth {
  MoleculeComplex* partner = nullptr;
  MoleculeComplex* product = nullptr;
  BindingSynth* sister = nullptr;  // link, owned by the partner
  int site = -1;
  int partnerSite = -1;
  int component = -1;
  int partnerComponent = -1;
  int molecule = -1;
  int partnerMolecule = -1;
  int productMolecule = -1;
  int partnerProductMolecule = -1;
  std::vector<int> map;         // per carrier molecule: its position in the product
  std::vector<int> partnerMap;  // per partner molecule: its position in the product
  int orientation = 1;          // 1 none, 2 cis, 3 trans
  double rate = 0.0;
  int twoDimensional = 0;  // 1 for a "2D" association rule
  bool written = false;    // scratch flag of the ODE text writer
};
