#pragma once
// Reaction term lists shared by the volume chemistries whose lists came out
// equal. The like cubes of a region hold the same species in the same order,
// so their decays, bindings and transformations are the same entries in
// their own concentration numbering: one copy serves them all. A shared
// copy is never written; a chemistry that changes its lists takes its own
// copy first (see VolumeChemistry).

#include "tesSimulator/chemistry/term_kinds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessura {

struct SharedReactionLists {
  // The plain transformation, decay and binding lists, in the order of the
  // volume lists.
  using Lists = std::array<TermList, 3>;
  static constexpr std::array<TermKindId, 3> kKinds{TermKindId::VolumeTransform, TermKindId::VolumeDecay,
                                                    TermKindId::VolumeBinding};

  Lists lists{TermList(kKinds[0]), TermList(kKinds[1]), TermList(kKinds[2])};
  std::uint64_t key = 0;  // digest of the lists' revisions and counts

  // The shared lists equal to `lists` bit for bit: those some chemistry
  // holds already, else these (their spare room dropped). Safe to call from
  // several threads.
  static std::shared_ptr<const SharedReactionLists> intern(Lists&& lists);
  // Distinct shared lists alive.
  static std::size_t liveCount();
  // On by default; off, every chemistry keeps its own lists (to compare a
  // run against one without sharing). Applies to lists built afterwards.
  static void setSharing(bool on);
  static bool sharing();
  // Heap bytes of the three lists.
  std::size_t storageBytes() const;
};

}  // namespace Tessura
