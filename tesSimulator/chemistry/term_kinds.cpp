#include "tesSimulator/chemistry/term_kinds.h"

namespace Tessura {

namespace {
using K = TermKindId;
using P = TermPlace;
using E = TermEffect;
using F = FactorRule;
using H = HeldTest;

constexpr TermParticipant none{nullptr, P::Own, E::None, false, F::Unity, H::Never};

// A participant of a volume reaction: lives in the owner's chemistry, held
// by a concentration rule of the owner's regions.
constexpr TermParticipant volumeReactant(const char* field) {
  return {field, P::Own, E::Loses, true, F::Unity, H::ConcentrationRule};
}
constexpr TermParticipant volumeProduct(const char* field) {
  return {field, P::Own, E::Gains, false, F::Unity, H::ConcentrationRule};
}

constexpr std::array<int, kMaxTermParticipants> inFieldOrder{0, 1, 2, 3, 4, 5};

// Indexed by TermKindId.
constexpr std::array<TermKind, kTermKindCount> kKinds{{
    {K::VolumeTransform, "transformTerms", FluxShape::FirstOrder, false, K::VolumeHeldTransform, false, 2, 2, 2,
     {volumeReactant("source"), volumeProduct("product"), none, none, none, none}, inFieldOrder},
    {K::VolumeHeldTransform, "heldTransformTerms", FluxShape::FirstOrder, true, K::VolumeHeldTransform, false, 2, 2,
     2, {volumeReactant("source"), volumeProduct("product"), none, none, none, none}, inFieldOrder},
    {K::VolumeDecay, "decayTerms", FluxShape::FirstOrder, false, K::VolumeHeldDecay, false, 2, 2, 3,
     {volumeReactant("source"), volumeProduct("product1"), volumeProduct("product2"), none, none, none},
     inFieldOrder},
    {K::VolumeHeldDecay, "heldDecayTerms", FluxShape::FirstOrder, true, K::VolumeHeldDecay, false, 2, 2, 3,
     {volumeReactant("source"), volumeProduct("product1"), volumeProduct("product2"), none, none, none},
     inFieldOrder},
    {K::VolumeBinding, "bindingTerms", FluxShape::SecondOrder, false, K::VolumeHeldBinding, false, 2, 2, 3,
     {volumeReactant("source"), volumeReactant("partner"), volumeProduct("product"), none, none, none},
     inFieldOrder},
    {K::VolumeHeldBinding, "heldBindingTerms", FluxShape::SecondOrder, true, K::VolumeHeldBinding, false, 2, 2, 3,
     {volumeReactant("source"), volumeReactant("partner"), volumeProduct("product"), none, none, none},
     inFieldOrder},
    // Added to the local species only; the neighbour keeps its own term for
    // the other direction. A species held here gets no term at all.
    {K::VolumeDiffusion, "diffusionTerms", FluxShape::Exchange, false, K::VolumeDiffusion, false, 2, 1, 2,
     {TermParticipant{"local", P::Own, E::Gains, true, F::Unity, H::Never},
      TermParticipant{"remote", P::VolumePartner, E::None, true, F::Unity, H::Never}, none, none, none, none},
     {1, 0, 2, 3, 4, 5}},
}};

constexpr bool tableInKindOrder() {
  for (int i = 0; i < kTermKindCount; ++i)
    if (static_cast<int>(kKinds[static_cast<std::size_t>(i)].id) != i) return false;
  return true;
}
static_assert(tableInKindOrder(), "the kind table must list the kinds in TermKindId order");
}  // namespace

const TermKind& termKind(TermKindId id) { return kKinds[static_cast<std::size_t>(id)]; }

Term& TermList::append(const Term& term) {
  const TermKind& k = kind();
  if (capacity() - count() < k.minFree) entries_.reserve(static_cast<std::size_t>(capacity() + k.growthStep));
  entries_.push_back(term);
  return entries_.back();
}

void TermList::removeSwappingLast(int i) {
  entries_[static_cast<std::size_t>(i)] = entries_.back();
  entries_.pop_back();
}

void TermList::release() { std::vector<Term>().swap(entries_); }

}  // namespace Tessura
