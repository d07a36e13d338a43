#pragma once
// The reaction terms of a membrane element depend only on its neighbourhood:
// its species with the places of their molecules, and the species of its
// inner and outer volume elements. The builder runs once per such
// configuration; a representative records the result with the molecule
// places relative to the element, and every later element of the same
// configuration receives a translated copy, keeping its concentrations.

#include "tesSimulator/chemistry/term_kinds.h"
#include "tesSimulator/chemistry/volume_chemistry.h"

#include <memory>
#include <vector>

namespace Tessura {

class MembraneChemistry;
class VolumeElement;
struct SpeciesNode;

class MembraneRepresentatives {
 public:
  MembraneRepresentatives();
  ~MembraneRepresentatives();
  MembraneRepresentatives(const MembraneRepresentatives&) = delete;
  MembraneRepresentatives& operator=(const MembraneRepresentatives&) = delete;

  // Complete reaction terms for the chemistry: copied from the first
  // representative of its configuration, else built (and recorded when the
  // configuration can be expressed relative to the element). Elements with
  // contact partners are always built. The dirty byte is left to the caller;
  // the volume chemistries that gained instances are marked changed.
  void assembleMembraneTerms(MembraneChemistry& chemistry);

  int count() const { return static_cast<int>(reps_.size()); }

 private:
  struct Rep;
  const Rep* findMatch(const MembraneChemistry& chemistry) const;
  void record(const MembraneChemistry& chemistry, Rep& rep) const;
  void transfer(const Rep& rep, MembraneChemistry& chemistry) const;

  std::vector<std::unique_ptr<Rep>> reps_;
};

}  // namespace Tessura
