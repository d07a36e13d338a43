#pragma once
// The reaction-term builder of one membrane chemistry, internal to the
// chemistry: the pass loop, the working values of a reactant row, the
// placement of products and the decay, binding and transformation rules.
// Builders append while they iterate, so they hold indices and copies,
// never references into instance arrays that a placement may move.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include <vector>

struct BindingSynth;
struct MoleculeComplex;

namespace Tessura {

struct SpeciesTerm;
class VolumeChemistry;

class MembraneReactionBuilder {
 public:
  explicit MembraneReactionBuilder(MembraneChemistry& chemistry);
  // Passes until one places nothing.
  void run();

 private:
  // Working values of one reactant row.
  struct Reactant {
    int instance;
    SpeciesNode* node;
    std::vector<int> codes;
    int slot;
    int foreign = -1;
    bool hasForeign = false;
    MembraneElement* contact = nullptr;  // the row is shared when set
    int sourceContact = -1;
    bool shared() const { return contact != nullptr; }
  };
  // Where a product lies.
  struct Placement {
    bool onOwn = false;
    bool onContact = false;
    VolumeElement* volume = nullptr;
    bool ownOnly() const { return onOwn && !onContact; }
    bool contactOnly() const { return onContact && !onOwn; }
    bool shared() const { return onOwn && onContact; }
    bool released() const { return volume != nullptr; }
  };

  bool pass();
  Reactant reactantOf(int instance, int row) const;
  int firstForeignCode(const std::vector<int>& codes) const;
  bool isLocalCode(int code) const;
  MembraneElement* contactWithCode(int code) const;
  MembraneElement* contactWithCodeOrInner(int code) const;

  // Placement: the slot of P's row `codes` in `target`, created when missing.
  int place(MembraneChemistry& target, SpeciesNode* node, const std::vector<int>& codes, bool exact);
  // The product's instance here, also when orientation then drops the pair.
  void ensureInstance(SpeciesNode* node);
  int placeInVolume(VolumeElement* element, SpeciesNode* node);
  MembraneChemistry& chemistryOf(MembraneElement* element);
  Placement classify(const MoleculeComplex* complex, const std::vector<int>& codes, bool searchContact,
                     int* productContactCode) const;

  void handleDecay(const Reactant& reactant, const SpeciesTerm& decay);
  void handleTransform(const Reactant& reactant, const SpeciesTerm& transformation);
  int transformContactSlot(const Reactant& reactant, SpeciesNode* product, int ownSlot, const std::vector<int>& codes,
                           bool ownAdded);
  void handleBinding(const Reactant& reactant, const SpeciesTerm& binding);
  void bindMembranePartners(const Reactant& reactant, const SpeciesTerm& binding, int site, bool innerLeaflet);
  void bindVolumePartner(const Reactant& reactant, const SpeciesTerm& binding, VolumeElement* element, double rate);
  void bindAcrossGap(const Reactant& reactant, const SpeciesTerm& binding, int site);

  MembraneChemistry& chem_;
  MembraneElement& owner_;
  int own_;
  int inner_;
  int outer_;  // -1 without an outer element
  bool changed_ = false;
};

}  // namespace Tessura
