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
  MembraneNetwork();
  ~MembraneNetwork();

  TesModel model;
  std::unique_ptr<ReactionNetwork> network;
  MoleculeComplex* receptor = nullptr;         // T, on the membrane
  MoleculeComplex* ligand = nullptr;           // L, soluble
  MoleculeComplex* adaptor = nullptr;          // Y, soluble
  MoleculeComplex* receptorLigand = nullptr;   // TL: L in the outer volume
  MoleculeComplex* receptorAdaptor = nullptr;  // TY: Y in the inner volume
  MoleculeComplex* dimer = nullptr;            // TT
};

}  // namespace Tessura::test
