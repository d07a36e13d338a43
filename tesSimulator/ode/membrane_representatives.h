#pragma once
// The reaction terms of a membrane element depend only on its neighbourhood:
// its species with the places of their molecules, and the species of its
// inner and outer volume elements. The builder runs once per such
// configuration; a representative records the result with the molecule
// places relative to the element, and every later element of the same
// configuration receives a translated copy, keeping its concentrations.
// The two membrane elements facing each other across one contact gap refer
// to each other's rows, so they are built, recorded and copied together.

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
  // configuration can be expressed relative to the element). An element with
  // contact partners, met alone, is always built. The dirty byte is left to the caller;
  // the volume chemistries that gained instances are marked changed.
  void assembleMembraneTerms(MembraneChemistry& chemistry);
  // The same for the chemistries of the two membrane elements across one
  // contact gap (`a` on the interface's first side): both are copied from
  // the first pair representative they match in either orientation, else
  // built together until neither changes the other and recorded. Which
  // side is built first follows from the pair's configuration (`b` when
  // both look alike). A pair that is not each other's only contact, or has
  // a row reaching beyond the five places around it, is built without a
  // record. The dirty bytes are left clear.
  void assembleContactPairTerms(MembraneChemistry& a, MembraneChemistry& b);

  int count() const { return static_cast<int>(reps_.size()); }
  int pairCount() const { return static_cast<int>(pairReps_.size()); }
  // Off: every element is built by its own builder, nothing is recorded
  // (to compare copies with builds).
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  struct Rep;
  struct PairRep;
  const Rep* findMatch(const MembraneChemistry& chemistry) const;
  void record(const MembraneChemistry& chemistry, Rep& rep) const;
  void transfer(const Rep& rep, MembraneChemistry& chemistry) const;
  void transferPair(const PairRep& rep, MembraneChemistry& first, MembraneChemistry& second) const;

  std::vector<std::unique_ptr<Rep>> reps_;
  std::vector<std::unique_ptr<PairRep>> pairReps_;
  bool enabled_ = true;
};

}  // namespace Tessura
