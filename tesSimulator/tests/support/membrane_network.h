#pragma once
// A small receptor model and its network for the simulator's tests.
//
// T spans the membrane: component "ext" (outside) with site "x" binds the
// soluble ligand L (site "l") from the outer volume; component "cyt"
// (inside) with site "y" binds the soluble adaptor Y (site "r") from the
// inner volume; "x" also binds "x" of another T (the dimer TT, two equivalent
// molecules on the membrane). All four complexes and their dissociations are
// in the network.

#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

#include <memory>

namespace Tessura::test {

struct MembraneNetwork {
  // Complexes of up to `maxComplexSize` molecules. From 3 on the network
  // also holds YTT: a dimer with Y on one of its inside sites, which bridges
  // a contact pair with a partner in one cell's inner volume.
  explicit MembraneNetwork(int maxComplexSize = 2);
  ~MembraneNetwork();

  TesModel model;
  std::unique_ptr<ReactionNetwork> network;
  MoleculeComplex* receptor = nullptr;         // T, on the membrane
  MoleculeComplex* ligand = nullptr;           // L, soluble
  MoleculeComplex* adaptor = nullptr;          // Y, soluble
  MoleculeComplex* receptorLigand = nullptr;   // TL: L in the outer volume
  MoleculeComplex* receptorAdaptor = nullptr;  // TY: Y in the inner volume
  MoleculeComplex* dimer = nullptr;            // TT
  MoleculeComplex* dimerAdaptor = nullptr;     // YTT, null below size 3
};

// A receptor R on the outer leaflet with two outer sites, "a" and "b", each
// binding the same site of another R: RRa (bound at a) and, up to three
// molecules, RRR (an RRa whose free b site has bound a third R). Across a
// contact pair RRa bridges the gap and still has a free outer site on
// either side.
struct TwoSiteReceptorNetwork {
  TwoSiteReceptorNetwork();
  ~TwoSiteReceptorNetwork();

  TesModel model;
  std::unique_ptr<ReactionNetwork> network;
  MoleculeComplex* receptor = nullptr;  // R
  MoleculeComplex* pairA = nullptr;     // RRa
  MoleculeComplex* pairB = nullptr;     // RRb
  MoleculeComplex* chain = nullptr;     // RRR: R-a-R-b-R
};

}  // namespace Tessura::test
