#include "tesSimulator/chemistry/term_kinds.h"

#include "tesSimulator/chemistry/volume_chemistry.h"

#include <algorithm>
#include <cstring>

namespace Tessura {

namespace {
using K = TermKindId;
using P = TermPlace;
using E = TermEffect;
using F = FactorRule;
using H = HeldTest;
using C = BindingConversion;
using Parts = std::array<TermParticipant, kMaxTermParticipants>;

constexpr TermParticipant none{nullptr, P::Own, E::None, false, F::Unity, H::Never, 0};

constexpr int countOf(const Parts& parts) {
  int n = 0;
  while (n < kMaxTermParticipants && parts[static_cast<std::size_t>(n)].field != nullptr) ++n;
  return n;
}

constexpr std::array<int, kMaxTermParticipants> inFieldOrder{0, 1, 2, 3, 4, 5};

// --- participants ---
// A reactant whose concentration enters the flux, one that loses without
// entering it (the contact half of a shared reactant), and a product.
constexpr TermParticipant reads(const char* f, P place, F factor, H held, int node) {
  return {f, place, E::Loses, true, factor, held, node};
}
constexpr TermParticipant loses(const char* f, P place, F factor, H held, int node) {
  return {f, place, E::Loses, false, factor, held, node};
}
constexpr TermParticipant gains(const char* f, P place, F factor, H held, int node) {
  return {f, place, E::Gains, false, factor, held, node};
}
// Membrane participants on this element (1/0) and on the contact element (r).
constexpr TermParticipant ownReads(const char* f, int node, F factor = F::Unity) {
  return reads(f, P::Own, factor, H::NodeHeld, node);
}
constexpr TermParticipant ownGains(const char* f, int node, F factor = F::Unity) {
  return gains(f, P::Own, factor, H::NodeHeld, node);
}
constexpr TermParticipant contactLoses(const char* f, int node, F factor = F::AreaRatio) {
  return loses(f, P::Contact, factor, H::NodeHeld, node);
}
constexpr TermParticipant contactReads(const char* f, int node, F factor = F::AreaRatio) {
  return reads(f, P::Contact, factor, H::NodeHeld, node);
}
constexpr TermParticipant contactGains(const char* f, int node, F factor = F::AreaRatio) {
  return gains(f, P::Contact, factor, H::NodeHeld, node);
}

// --- kinds ---
struct KindShape {
  FluxShape shape;
  bool hasFactors;
  bool scaled;
  C conversion;
  P volumeSide;
  int minFree;
  int step;
};
constexpr KindShape volumeReaction(FluxShape shape, bool held) { return {shape, held, false, C::None, P::Own, 2, 2}; }
constexpr KindShape reaction(FluxShape shape, bool factors = true) {
  return {shape, factors, false, C::None, P::Own, 2, 2};
}
constexpr KindShape binding(C conversion, P side = P::Own) {
  return {FluxShape::SecondOrder, true, true, conversion, side, 2, 2};
}

constexpr TermKind kind(K id, const char* list, KindShape shape, K heldTwin, const Parts& parts,
                        int compiledCount = -1, std::array<int, kMaxTermParticipants> fixedOrder = inFieldOrder) {
  return {id,
          list,
          shape.shape,
          shape.hasFactors,
          heldTwin,
          shape.scaled,
          shape.conversion,
          shape.volumeSide,
          compiledCount < 0 ? countOf(parts) : compiledCount,
          shape.minFree,
          shape.step,
          countOf(parts),
          parts,
          fixedOrder};
}

// A participant of a volume reaction: lives in the owner's chemistry, held
// by a concentration rule of the owner's regions.
constexpr TermParticipant volumeReactant(const char* field, int node) {
  return reads(field, P::Own, F::Unity, H::ConcentrationRule, node);
}
constexpr TermParticipant volumeProduct(const char* field, int node) {
  return gains(field, P::Own, F::Unity, H::ConcentrationRule, node);
}

constexpr Parts volumeTransform{volumeReactant("source", 0), volumeProduct("product", 1), none, none, none, none};
constexpr Parts volumeDecay{volumeReactant("source", 0), volumeProduct("product1", 1), volumeProduct("product2", 2),
                            none, none, none};
constexpr Parts volumeBinding{volumeReactant("source", 0), volumeReactant("partner", 1), volumeProduct("product", 2),
                              none, none, none};

constexpr Parts localDecay{ownReads("source", 0), ownGains("product1", 1), ownGains("product2", 2), none, none, none};
// A product released from an own source into a volume: the volume's rule holds it.
constexpr TermParticipant released(const char* f, P side, int node) {
  return gains(f, side, F::Release, H::VolumeRule, node);
}
// ... and from a shared source: its node's held mark does.
constexpr TermParticipant sharedReleased(P side, int node) {
  return gains("released", side, F::Release, H::NodeHeld, node);
}
constexpr Parts decayVolumeOwn(P side) {
  return {ownReads("source", 0), released("product1", side, 1), ownGains("product2", 2), none, none, none};
}
constexpr Parts decayOwnVolume(P side) {
  return {ownReads("source", 0), ownGains("product1", 1), released("product2", side, 2), none, none, none};
}
// Shared source; `releasedNode` is the product that goes into the volume.
constexpr Parts sharedDecayVolume(P side, int releasedNode, int keptNode) {
  return {ownReads("source", 0),      contactLoses("sourceContact", 0), sharedReleased(side, releasedNode),
          ownGains("kept", keptNode), contactGains("keptContact", keptNode), none};
}
constexpr Parts sharedDecaySplit(int ownNode, F ownRule, int contactNode, F contactRule) {
  return {ownReads("source", 0), contactLoses("sourceContact", 0), ownGains("ownProduct", ownNode, ownRule),
          contactGains("contactProduct", contactNode, contactRule), none, none};
}
constexpr Parts sharedDecaySharedShared{ownReads("source", 0),           contactLoses("sourceContact", 0),
                                        ownGains("product1", 1),         contactGains("product1Contact", 1),
                                        ownGains("product2", 2),         contactGains("product2Contact", 2)};
constexpr Parts sharedDecayWithSingle(int singleNode, bool singleOnContact) {
  const int sharedNode = singleNode == 1 ? 2 : 1;
  return {ownReads("source", 0),
          contactLoses("sourceContact", 0),
          ownGains("shared", sharedNode),
          contactGains("sharedContact", sharedNode),
          singleOnContact ? contactGains("single", singleNode) : ownGains("single", singleNode),
          none};
}

constexpr Parts localBinding{ownReads("source", 0, F::BindingK), ownReads("partner", 1, F::BindingK),
                             ownGains("product", 2, F::BindingK), none, none, none};
constexpr Parts bindingOwnShared{ownReads("source", 0, F::BindingK),           ownReads("partner", 1, F::BindingK),
                                 contactLoses("partnerContact", 1, F::AreaRatioK), ownGains("product", 2, F::BindingK),
                                 contactGains("productContact", 2, F::AreaRatioK), none};
constexpr Parts bindingSharedOwn{ownReads("source", 0, F::BindingK),
                                 contactLoses("sourceContact", 0, F::AreaRatioK),
                                 ownReads("partner", 1, F::BindingK),
                                 ownGains("product", 2, F::BindingK),
                                 contactGains("productContact", 2, F::AreaRatioK),
                                 none};
constexpr Parts bindingSharedShared{ownReads("source", 0, F::BindingK),
                                    contactLoses("sourceContact", 0, F::AreaRatioK),
                                    ownReads("partner", 1, F::BindingK),
                                    contactLoses("partnerContact", 1, F::AreaRatioK),
                                    ownGains("product", 2, F::BindingK),
                                    contactGains("productContact", 2, F::AreaRatioK)};
// A volume species as binding partner: held by its volume's rule.
constexpr TermParticipant volumePartner(P side) { return reads("partner", side, F::Unity, H::VolumeRule, 1); }
constexpr Parts bindingOwnVolume(P side) {
  return {ownReads("source", 0, F::Uptake), volumePartner(side), ownGains("product", 2, F::Uptake), none, none, none};
}
constexpr Parts bindingSharedVolume(P side) {
  return {ownReads("source", 0, F::Uptake),     contactLoses("sourceContact", 0, F::UptakeContact),
          volumePartner(side),                  ownGains("product", 2, F::Uptake),
          contactGains("productContact", 2, F::UptakeContact), none};
}
constexpr Parts bindingOwnContact{ownReads("source", 0, F::BindingK), contactReads("partnerContact", 1, F::AreaRatioK),
                                  ownGains("product", 2, F::BindingK),
                                  contactGains("productContact", 2, F::AreaRatioK), none, none};
constexpr Parts bindingSharedContact{ownReads("source", 0, F::BindingK),
                                     contactLoses("sourceContact", 0, F::AreaRatioK),
                                     contactReads("partnerContact", 1, F::AreaRatioK),
                                     ownGains("product", 2, F::BindingK),
                                     contactGains("productContact", 2, F::AreaRatioK),
                                     none};
constexpr Parts localTransform{ownReads("source", 0), ownGains("product", 1), none, none, none, none};
constexpr Parts sharedTransform{ownReads("source", 0), contactLoses("sourceContact", 0), ownGains("product", 1),
                                contactGains("productContact", 1), none, none};

// Exchange terms: the flux goes to the own row only.
constexpr TermParticipant exchangeOwn(const char* f) { return {f, P::Own, E::Gains, true, F::Unity, H::Never, 0}; }
constexpr TermParticipant exchangeRead(const char* f, P place) {
  return {f, place, E::None, true, F::Unity, H::Never, 0};
}
constexpr TermParticipant carried(const char* f, P place) { return {f, place, E::None, false, F::Unity, H::Never, 0}; }
constexpr Parts lateralDiffusion{exchangeOwn("own"), exchangeRead("neighbour", P::MembraneNeighbour), none, none, none,
                                 none};
constexpr Parts sharedDiffusion{exchangeOwn("own"), exchangeRead("neighbour", P::MembraneNeighbour),
                                carried("contact", P::Contact), carried("contactNeighbour", P::ContactNeighbour),
                                none, none};
constexpr Parts poreTransport{reads("from", P::PoreVolume, F::InverseVolume, H::VolumeRule, 0),
                              gains("to", P::PoreVolume, F::InverseVolume, H::VolumeRule, 0), none, none, none, none};

constexpr KindShape kExchange{FluxShape::Exchange, false, false, C::None, P::Own, 2, 1};
constexpr KindShape kVolumeExchange{FluxShape::Exchange, false, false, C::None, P::Own, 2, 1};
constexpr KindShape kPore{FluxShape::FirstOrder, true, false, C::None, P::Own, 1, 5};
constexpr FluxShape first = FluxShape::FirstOrder;

// Indexed by TermKindId.
constexpr std::array<TermKind, kTermKindCount> kKinds{{
    kind(K::VolumeTransform, "transformTerms", volumeReaction(first, false), K::VolumeHeldTransform, volumeTransform),
    kind(K::VolumeHeldTransform, "heldTransformTerms", volumeReaction(first, true), K::VolumeHeldTransform,
         volumeTransform),
    kind(K::VolumeDecay, "decayTerms", volumeReaction(first, false), K::VolumeHeldDecay, volumeDecay),
    kind(K::VolumeHeldDecay, "heldDecayTerms", volumeReaction(first, true), K::VolumeHeldDecay, volumeDecay),
    kind(K::VolumeBinding, "bindingTerms", volumeReaction(FluxShape::SecondOrder, false), K::VolumeHeldBinding,
         volumeBinding),
    kind(K::VolumeHeldBinding, "heldBindingTerms", volumeReaction(FluxShape::SecondOrder, true),
         K::VolumeHeldBinding, volumeBinding),
    // Added to the local species only; the neighbour keeps its own term for
    // the other direction. A species held here gets no term at all.
    kind(K::VolumeDiffusion, "diffusionTerms", kVolumeExchange, K::VolumeDiffusion,
         Parts{exchangeOwn("local"), exchangeRead("remote", P::VolumePartner), none, none, none, none}, -1,
         {1, 0, 2, 3, 4, 5}),

    kind(K::LocalDecay, "localDecayTerms", reaction(first, false), K::HeldLocalDecay, localDecay),
    kind(K::HeldLocalDecay, "heldLocalDecayTerms", reaction(first), K::HeldLocalDecay, localDecay),
    kind(K::DecayInnerOwn, "decayInnerOwnTerms", reaction(first), K::DecayInnerOwn, decayVolumeOwn(P::Inner)),
    kind(K::DecayOwnInner, "decayOwnInnerTerms", reaction(first), K::DecayOwnInner, decayOwnVolume(P::Inner)),
    kind(K::DecayOuterOwn, "decayOuterOwnTerms", reaction(first), K::DecayOuterOwn, decayVolumeOwn(P::Outer)),
    kind(K::DecayOwnOuter, "decayOwnOuterTerms", reaction(first), K::DecayOwnOuter, decayOwnVolume(P::Outer)),
    kind(K::SharedDecayInnerShared, "sharedDecayInnerSharedTerms", reaction(first), K::SharedDecayInnerShared,
         sharedDecayVolume(P::Inner, 1, 2)),
    kind(K::SharedDecaySharedInner, "sharedDecaySharedInnerTerms", reaction(first), K::SharedDecaySharedInner,
         sharedDecayVolume(P::Inner, 2, 1)),
    kind(K::SharedDecayOuterShared, "sharedDecayOuterSharedTerms", reaction(first), K::SharedDecayOuterShared,
         sharedDecayVolume(P::Outer, 1, 2)),
    kind(K::SharedDecaySharedOuter, "sharedDecaySharedOuterTerms", reaction(first), K::SharedDecaySharedOuter,
         sharedDecayVolume(P::Outer, 2, 1)),
    kind(K::SharedDecayOwnContact, "sharedDecayOwnContactTerms", reaction(first), K::SharedDecayOwnContact,
         sharedDecaySplit(1, F::AreaOverProduct1Element, 2, F::AreaOverProduct2Element)),
    kind(K::SharedDecayContactOwn, "sharedDecayContactOwnTerms", reaction(first), K::SharedDecayContactOwn,
         sharedDecaySplit(2, F::AreaOverProduct2Element, 1, F::AreaOverProduct1Element)),
    kind(K::SharedDecaySharedShared, "sharedDecaySharedSharedTerms", reaction(first), K::SharedDecaySharedShared,
         sharedDecaySharedShared, -1, {0, 1, 2, 4, 3, 5}),
    kind(K::SharedDecayOwnShared, "sharedDecayOwnSharedTerms", reaction(first), K::SharedDecayOwnShared,
         sharedDecayWithSingle(1, false)),
    kind(K::SharedDecaySharedOwn, "sharedDecaySharedOwnTerms", reaction(first), K::SharedDecaySharedOwn,
         sharedDecayWithSingle(2, false)),
    kind(K::SharedDecayContactShared, "sharedDecayContactSharedTerms", reaction(first), K::SharedDecayContactShared,
         sharedDecayWithSingle(1, true)),
    kind(K::SharedDecaySharedContact, "sharedDecaySharedContactTerms", reaction(first), K::SharedDecaySharedContact,
         sharedDecayWithSingle(2, true)),
    kind(K::LocalBinding, "localBindingTerms", binding(C::Membrane), K::LocalBinding, localBinding),
    kind(K::BindingOwnShared, "bindingOwnSharedTerms", binding(C::Membrane), K::BindingOwnShared, bindingOwnShared),
    kind(K::BindingSharedOwn, "bindingSharedOwnTerms", binding(C::Membrane), K::BindingSharedOwn, bindingSharedOwn),
    kind(K::BindingSharedShared, "bindingSharedSharedTerms", binding(C::Membrane), K::BindingSharedShared,
         bindingSharedShared),
    kind(K::BindingOwnInner, "bindingOwnInnerTerms", binding(C::Volume, P::Inner), K::BindingOwnInner,
         bindingOwnVolume(P::Inner)),
    kind(K::BindingOwnOuter, "bindingOwnOuterTerms", binding(C::Volume, P::Outer), K::BindingOwnOuter,
         bindingOwnVolume(P::Outer)),
    kind(K::BindingSharedInner, "bindingSharedInnerTerms", binding(C::Volume, P::Inner), K::BindingSharedInner,
         bindingSharedVolume(P::Inner)),
    kind(K::BindingSharedOuter, "bindingSharedOuterTerms", binding(C::Volume, P::Outer), K::BindingSharedOuter,
         bindingSharedVolume(P::Outer)),
    kind(K::BindingOwnContact, "bindingOwnContactTerms", binding(C::Gap), K::BindingOwnContact, bindingOwnContact),
    kind(K::BindingSharedContact, "bindingSharedContactTerms", binding(C::Gap), K::BindingSharedContact,
         bindingSharedContact),
    kind(K::LocalTransform, "localTransformTerms", reaction(first, false), K::HeldLocalTransform, localTransform),
    kind(K::HeldLocalTransform, "heldLocalTransformTerms", reaction(first), K::HeldLocalTransform, localTransform),
    kind(K::SharedTransform, "sharedTransformTerms", reaction(first), K::SharedTransform, sharedTransform, -1,
         {0, 2, 1, 3, 4, 5}),
    kind(K::LateralDiffusion, "lateralDiffusionTerms", kExchange, K::LateralDiffusion, lateralDiffusion, -1,
         {1, 0, 2, 3, 4, 5}),
    kind(K::PoreTransport, "poreTransportTerms", kPore, K::PoreTransport, poreTransport, -1, {1, 0, 2, 3, 4, 5}),
    // Only the own and the neighbour row are compiled.
    kind(K::SharedDiffusion, "sharedDiffusionTerms", kExchange, K::SharedDiffusion, sharedDiffusion, 2,
         {1, 0, 2, 3, 4, 5}),
}};

constexpr bool tableInKindOrder() {
  for (int i = 0; i < kTermKindCount; ++i)
    if (static_cast<int>(kKinds[static_cast<std::size_t>(i)].id) != i) return false;
  return true;
}
static_assert(tableInKindOrder(), "the kind table must list the kinds in TermKindId order");
}  // namespace

const TermKind& termKind(TermKindId id) { return kKinds[static_cast<std::size_t>(id)]; }

namespace {
// A chained multiply-xorshift over the fields that evaluation reads, a
// machine word at a time: the revision only has to tell different contents
// apart, and every append pays for it.
template <typename T, std::size_t N>
void mixWords(std::uint64_t& hash, const std::array<T, N>& fields) {
  static_assert(sizeof(fields) % sizeof(std::uint64_t) == 0, "whole words");
  std::array<std::uint64_t, sizeof(fields) / sizeof(std::uint64_t)> words;
  std::memcpy(words.data(), fields.data(), sizeof(fields));
  for (std::uint64_t word : words) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
}
}  // namespace

namespace {
template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
const double kUnitFactor = 1.0;
const double kZeroFactor = 0.0;
constexpr std::uint8_t kAllIntegratedBit = 1u << 3;
constexpr std::uint8_t kPointerIsRuleBit = 1u << 7;
constexpr std::uint8_t fixedBit(std::size_t p) { return static_cast<std::uint8_t>(1u << p); }
constexpr std::uint8_t unitFactorBit(std::size_t p) { return static_cast<std::uint8_t>(1u << (4 + p)); }
constexpr std::size_t kCompactParticipants = CompactVolumeTerm::kParticipants;
}  // namespace

bool CompactVolumeTerm::represents(const Term& term) {
  for (std::size_t p = 0; p < term.index.size(); ++p) {
    const bool kept = p < kCompactParticipants;
    if (!kept && (term.index[p] != 0 || !sameBits(term.factor[p], kZeroFactor))) return false;
    if (kept && !sameBits(term.factor[p], kZeroFactor) && !sameBits(term.factor[p], kUnitFactor)) return false;
    if (p != 1 && term.chemistry[p] != nullptr) return false;
  }
  return representsCompiled(term) && !(term.chemistry[1] != nullptr && term.rule != nullptr) &&
         sameBits(term.scaledRate, 0.0) && term.contactElement == nullptr && term.product1Element == nullptr &&
         term.product2Element == nullptr && term.twoDimensionalRate == 0 && !term.innerLeaflet;
}

bool CompactVolumeTerm::representsCompiled(const Term& term) {
  for (std::size_t p = 0; p < term.variable.size(); ++p) {
    if (p < kCompactParticipants) {
      if (term.fixed[p] > 1) return false;
    } else if (term.variable[p] != term.variable[kCompactParticipants] || term.fixed[p] != 0) {
      return false;
    }
  }
  return true;
}

CompactVolumeTerm CompactVolumeTerm::of(const Term& term) {
  CompactVolumeTerm compact{};
  std::uint8_t described = 0;
  for (std::size_t p = 0; p < kCompactParticipants; ++p) {
    compact.index[p] = term.index[p];
    if (sameBits(term.factor[p], kUnitFactor)) described |= unitFactorBit(p);
  }
  if (term.rule != nullptr) {
    compact.pointer = term.rule;
    described |= kPointerIsRuleBit;
  } else {
    compact.pointer = term.chemistry[1];
  }
  compact.rate = term.rate;
  compact.flags = described;
  compact.setCompiled(term);
  return compact;
}

void CompactVolumeTerm::setCompiled(const Term& term) {
  std::uint8_t compiled = 0;
  for (std::size_t p = 0; p < kCompactParticipants; ++p) {
    variable[p] = term.variable[p];
    if (term.fixed[p] != 0) compiled |= fixedBit(p);
  }
  if (term.allIntegrated) compiled |= kAllIntegratedBit;
  variableRest = term.variable[kCompactParticipants];
  flags = static_cast<std::uint8_t>((flags & ~(kAllIntegratedBit | fixedBit(0) | fixedBit(1) | fixedBit(2))) | compiled);
}

Term CompactVolumeTerm::expanded() const {
  Term term;
  term.variable.fill(variableRest);
  for (std::size_t p = 0; p < kCompactParticipants; ++p) {
    term.index[p] = index[p];
    term.variable[p] = variable[p];
    term.factor[p] = (flags & unitFactorBit(p)) != 0 ? kUnitFactor : kZeroFactor;
    term.fixed[p] = (flags & fixedBit(p)) != 0 ? 1 : 0;
  }
  if ((flags & kPointerIsRuleBit) != 0)
    term.rule = pointer;
  else
    term.chemistry[1] = const_cast<void*>(pointer);
  term.rate = rate;
  term.allIntegrated = (flags & kAllIntegratedBit) != 0;
  return term;
}

namespace {
// Flags in the high byte of a pair term's first index.
constexpr std::uint32_t kPairIndexMask = CompactPairTerm::kIndexLimit - 1;
constexpr int kPairFlagShift = 24;
constexpr std::uint8_t kPairFixed0 = 1u << 0, kPairFixed1 = 1u << 1, kPairAllIntegrated = 1u << 2,
                       kPairUnit0 = 1u << 3, kPairUnit1 = 1u << 4, kPairRule = 1u << 5,
                       kPairRestMinusOne = 1u << 6,  // every position past the second is -1, else 0
                       kPairThirdMinusOne = 1u << 7;  // the third index is -1, else 0
constexpr std::size_t kPairParticipants = CompactPairTerm::kParticipants;

bool allEqualFrom(const std::array<int, kMaxTermParticipants>& values, std::size_t first, int value) {
  for (std::size_t p = first; p < values.size(); ++p)
    if (values[p] != value) return false;
  return true;
}
}  // namespace

bool CompactPairTerm::represents(const Term& term) {
  for (std::size_t p = 0; p < kMaxTermParticipants; ++p) {
    if (p < kPairParticipants) {
      if (term.index[p] < 0 || term.index[p] >= kIndexLimit) return false;
      if (!sameBits(term.factor[p], kZeroFactor) && !sameBits(term.factor[p], kUnitFactor)) return false;
    } else {
      if (term.index[p] != 0 && !(p == kPairParticipants && term.index[p] == -1)) return false;
      if (!sameBits(term.factor[p], kZeroFactor)) return false;
    }
    if (p != 1 && term.chemistry[p] != nullptr) return false;
  }
  return representsCompiled(term) && !(term.chemistry[1] != nullptr && term.rule != nullptr) &&
         sameBits(term.scaledRate, 0.0) && term.contactElement == nullptr && term.product1Element == nullptr &&
         term.product2Element == nullptr && term.twoDimensionalRate == 0 && !term.innerLeaflet;
}

bool CompactPairTerm::representsCompiled(const Term& term) {
  for (std::size_t p = 0; p < kMaxTermParticipants; ++p)
    if (term.fixed[p] > (p < kPairParticipants ? 1 : 0)) return false;
  return allEqualFrom(term.variable, kPairParticipants, 0) || allEqualFrom(term.variable, kPairParticipants, -1);
}

CompactPairTerm CompactPairTerm::of(const Term& term) {
  CompactPairTerm compact{};
  std::uint8_t described = 0;
  for (std::size_t p = 0; p < kPairParticipants; ++p) compact.index[p] = static_cast<std::uint32_t>(term.index[p]);
  if (sameBits(term.factor[0], kUnitFactor)) described |= kPairUnit0;
  if (sameBits(term.factor[1], kUnitFactor)) described |= kPairUnit1;
  if (term.index[kPairParticipants] == -1) described |= kPairThirdMinusOne;
  if (term.rule != nullptr) {
    compact.pointer = term.rule;
    described |= kPairRule;
  } else {
    compact.pointer = term.chemistry[1];
  }
  compact.rate = term.rate;
  compact.index[0] |= static_cast<std::uint32_t>(described) << kPairFlagShift;
  compact.setCompiled(term);
  return compact;
}

void CompactPairTerm::setCompiled(const Term& term) {
  std::uint8_t compiled = 0;
  for (std::size_t p = 0; p < kPairParticipants; ++p) variable[p] = term.variable[p];
  if (term.fixed[0] != 0) compiled |= kPairFixed0;
  if (term.fixed[1] != 0) compiled |= kPairFixed1;
  if (term.allIntegrated) compiled |= kPairAllIntegrated;
  if (term.variable[kPairParticipants] == -1) compiled |= kPairRestMinusOne;
  constexpr std::uint8_t kCompiledFlags = kPairFixed0 | kPairFixed1 | kPairAllIntegrated | kPairRestMinusOne;
  const auto flags = static_cast<std::uint8_t>(index[0] >> kPairFlagShift);
  index[0] = (index[0] & kPairIndexMask) |
             static_cast<std::uint32_t>((flags & ~kCompiledFlags) | compiled) << kPairFlagShift;
}

Term CompactPairTerm::expanded() const {
  const auto flags = static_cast<std::uint8_t>(index[0] >> kPairFlagShift);
  Term term;
  term.variable.fill((flags & kPairRestMinusOne) != 0 ? -1 : 0);
  for (std::size_t p = 0; p < kPairParticipants; ++p) {
    term.index[p] = static_cast<int>(index[p] & kPairIndexMask);
    term.variable[p] = variable[p];
  }
  if ((flags & kPairThirdMinusOne) != 0) term.index[kPairParticipants] = -1;
  term.factor[0] = (flags & kPairUnit0) != 0 ? kUnitFactor : kZeroFactor;
  term.factor[1] = (flags & kPairUnit1) != 0 ? kUnitFactor : kZeroFactor;
  term.fixed[0] = (flags & kPairFixed0) != 0 ? 1 : 0;
  term.fixed[1] = (flags & kPairFixed1) != 0 ? 1 : 0;
  if ((flags & kPairRule) != 0)
    term.rule = pointer;
  else
    term.chemistry[1] = const_cast<void*>(pointer);
  term.rate = rate;
  term.allIntegrated = (flags & kPairAllIntegrated) != 0;
  return term;
}

TermRange::operator std::vector<Term>() const {
  std::vector<Term> copy;
  copy.reserve(size());
  for (Term term : *this) copy.push_back(term);
  return copy;
}

bool TermList::representsCompactly(const Term& term) const {
  return holdsPairs() ? CompactPairTerm::represents(term) : CompactVolumeTerm::represents(term);
}

bool TermList::representsCompiledCompactly(const Term& term) const {
  return holdsPairs() ? CompactPairTerm::representsCompiled(term) : CompactVolumeTerm::representsCompiled(term);
}

namespace {
// The slotted form: header word with the partner count in bits 0-7 and the
// rate count in bits 8-15, then the partners, the rates and the records.
constexpr int kPartnerSlotShift = 24;
constexpr int kRateSlotShift = 28;
constexpr std::uint32_t kSlotMask = SlottedPairTerm::kSlots - 1;
static_assert(SlottedPairTerm::kSlots == 16, "two slots of four bits in the high byte of an index");
// Room made for the tables when an empty list is reserved: six partners and
// six rates, a cube's diffusion list with up to six diffusing species.
constexpr std::size_t kUsualTableWords = 1 + 6 + 6;

std::uint64_t wordOf(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }
std::uint64_t wordOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The slot of `value` among `count` words from `first`, or -1.
int slotOf(const std::uint64_t* first, std::size_t count, std::uint64_t value) {
  for (std::size_t k = 0; k < count; ++k)
    if (first[k] == value) return static_cast<int>(k);
  return -1;
}
}  // namespace

// --- the linked form ---

namespace {
constexpr std::size_t kLinkedHeaderWords = 2;  // counts, owner
}

const void* TermList::linkedOwner() const {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(compactWords_[1]));
}

const void* TermList::linkedPartner(int link) const {
  return reinterpret_cast<const void*>(
      static_cast<std::uintptr_t>(compactWords_[kLinkedHeaderWords + static_cast<std::size_t>(link)]));
}

double TermList::linkedPerVolume(int link) const {
  double value = 0.0;
  const std::size_t at = kLinkedHeaderWords + static_cast<std::size_t>(linkedPartnerCount() + link);
  std::memcpy(&value, &compactWords_[at], sizeof value);
  return value;
}

int TermList::linkedPosition(int species) const {
  const std::size_t at = kLinkedHeaderWords + 2 * static_cast<std::size_t>(linkedPartnerCount());
  std::int32_t position = 0;
  std::memcpy(&position, reinterpret_cast<const char*>(&compactWords_[at]) + sizeof position * species,
              sizeof position);
  return position;
}

Term TermList::linkedEntry(int i) const {
  const int species = linkedSpeciesCount();
  const int link = i / species;
  return VolumeChemistry::linkedDiffusionTerm(*static_cast<const VolumeChemistry*>(linkedOwner()),
                                              *static_cast<const VolumeChemistry*>(linkedPartner(link)),
                                              linkedPerVolume(link), linkedPosition(i % species));
}

void TermList::setLinked(const LinkedDiffusion& made) {
  const std::size_t links = made.partners.size(), species = made.positions.size();
  const std::size_t words = kLinkedHeaderWords + 2 * links + (species + 1) / 2;
  // Emptied lists keep their storage: a list built again in the same form fits.
  if (compactWords_.capacity() < words || compactWords_.capacity() > 2 * words)
    CompactVector<std::uint64_t>().swap(compactWords_);
  compactWords_.assign(words, 0);
  compactWords_[0] = links | species << 16;
  compactWords_[1] = wordOf(made.owner);
  for (std::size_t l = 0; l < links; ++l) {
    compactWords_[kLinkedHeaderWords + l] = wordOf(made.partners[l]);
    compactWords_[kLinkedHeaderWords + links + l] = wordOf(made.perVolume[l]);
  }
  std::memcpy(&compactWords_[kLinkedHeaderWords + 2 * links], made.positions.data(),
              species * sizeof(std::int32_t));
  linked_ = true;
  // The revision follows what the entries are made of: these words and the
  // partners' indices of the species (rates follow from the species and the
  // couplings). Hashing every entry whole would chain seventeen words a term.
  std::uint64_t hash = contents_ ^ 0xcbf29ce484222325ull;
  auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  };
  for (std::uint64_t word : compactWords_) mix(word);
  const auto& own = *static_cast<const VolumeChemistry*>(made.owner);
  for (const void* partner : made.partners)
    for (int position : made.positions)
      mix(static_cast<std::uint32_t>(own.partnerIndexOf(*static_cast<const VolumeChemistry*>(partner), position)));
  contents_ = hash;
}

void TermList::unlink() {
  if (!linked_) return;
  const int entries = count();
  std::vector<Term> terms;
  terms.reserve(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) terms.push_back(linkedEntry(i));
  // A partner that has lost a species since the build gives index -1, which
  // no slotted record can hold: such a list takes full records.
  for (const Term& term : terms) {
    if (!representsCompactly(term)) {
      expand();
      return;
    }
  }
  linked_ = false;
  slotted_ = true;
  compactWords_.clear();
  for (const Term& term : terms) appendCompact(term);
}

Term TermList::slottedEntry(int i) const {
  const std::uint64_t* words = compactWords_.data();
  const std::size_t partners = words[0] & 0xFF;
  SlottedPairTerm record;
  std::memcpy(&record, words + tableWords() + static_cast<std::size_t>(i) * recordWords(), sizeof record);
  CompactPairTerm pair{};
  pair.index = {record.index[0], record.index[1] & kPairIndexMask};
  pair.variable = record.variable;
  const std::uint32_t slots = record.index[1] >> kPartnerSlotShift;
  pair.pointer = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(words[1 + (slots & kSlotMask)]));
  std::memcpy(&pair.rate, &words[1 + partners + (slots >> (kRateSlotShift - kPartnerSlotShift))], sizeof pair.rate);
  return pair.expanded();
}

void TermList::setSlottedEntry(int i, const Term& term) {
  std::uint64_t* words = compactWords_.data() + tableWords() + static_cast<std::size_t>(i) * recordWords();
  SlottedPairTerm record;
  std::memcpy(&record, words, sizeof record);
  CompactPairTerm pair{};
  pair.index = {record.index[0], 0};
  pair.setCompiled(term);
  record.index[0] = pair.index[0];
  record.variable = pair.variable;
  std::memcpy(words, &record, sizeof record);
}

bool TermList::appendSlotted(const Term& term) {
  const CompactPairTerm pair = CompactPairTerm::of(term);
  const bool first = compactWords_.empty();
  std::uint64_t header = first ? 0 : compactWords_[0];
  const std::size_t partners = header & 0xFF, rates = (header >> 8) & 0xFF;
  const std::uint64_t partner = wordOf(pair.pointer), rate = wordOf(pair.rate);
  int p = first ? -1 : slotOf(compactWords_.data() + 1, partners, partner);
  int r = first ? -1 : slotOf(compactWords_.data() + 1 + partners, rates, rate);
  if ((p < 0 && partners == SlottedPairTerm::kSlots) || (r < 0 && rates == SlottedPairTerm::kSlots)) return false;
  // Room for the new table entries and the record, made exactly: the
  // record room reserved before stays as it was.
  const std::size_t needed = compactWords_.size() + (first ? 1 : 0) + (p < 0 ? 1 : 0) + (r < 0 ? 1 : 0) +
                             sizeof(SlottedPairTerm) / sizeof(std::uint64_t);
  if (compactWords_.capacity() < needed) compactWords_.reserve(needed);
  if (first) compactWords_.resize(1, 0);
  if (p < 0) {
    compactWords_.insert(compactWords_.begin() + static_cast<std::ptrdiff_t>(1 + partners), partner);
    p = static_cast<int>(partners);
    header += 1;
  }
  if (r < 0) {
    compactWords_.insert(compactWords_.begin() + static_cast<std::ptrdiff_t>(1 + (header & 0xFF) + rates), rate);
    r = static_cast<int>(rates);
    header += 1u << 8;
  }
  compactWords_[0] = header;
  SlottedPairTerm record;
  record.index = {pair.index[0], pair.index[1] | static_cast<std::uint32_t>(p) << kPartnerSlotShift |
                                     static_cast<std::uint32_t>(r) << kRateSlotShift};
  record.variable = pair.variable;
  std::array<std::uint64_t, sizeof(SlottedPairTerm) / sizeof(std::uint64_t)> words;
  std::memcpy(words.data(), &record, sizeof record);
  compactWords_.insert(compactWords_.end(), words.begin(), words.end());
  return true;
}

void TermList::unslot() {
  const int entries = count();
  const int room = capacity();
  std::vector<Term> terms;
  terms.reserve(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) terms.push_back(slottedEntry(i));
  slotted_ = false;
  CompactVector<std::uint64_t> words;
  words.reserve(static_cast<std::size_t>(std::max(room, entries + 1)) * recordWords());
  compactWords_.swap(words);
  for (const Term& term : terms) appendCompact(term);
}

const void* TermList::secondChemistry(int i) const {
  if (!compact_) return entries_[static_cast<std::size_t>(i)].chemistry[1];
  if (linked_) return linkedPartner(i / linkedSpeciesCount());
  const std::uint64_t* words = compactWords_.data() + tableWords() + static_cast<std::size_t>(i) * recordWords();
  std::uint32_t first = 0;
  std::memcpy(&first, words, sizeof first);
  if (slotted_ || holdsPairs()) {
    if (((first >> kPairFlagShift) & kPairRule) != 0) return nullptr;
    if (!slotted_) return compactEntry(i).chemistry[1];
    std::uint32_t second = 0;
    std::memcpy(&second, reinterpret_cast<const char*>(words) + sizeof first, sizeof second);
    const std::uint64_t partner = compactWords_[1 + ((second >> kPartnerSlotShift) & kSlotMask)];
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(partner));
  }
  return compactEntry(i).chemistry[1];
}

bool TermList::mayNameSecondChemistry(const void* chemistry) const {
  if (!compact_ || !slotted_) return count() > 0;
  if (compactWords_.empty()) return false;
  if (linked_) {
    for (int l = 0; l < linkedPartnerCount(); ++l)
      if (linkedPartner(l) == chemistry) return true;
    return false;
  }
  return slotOf(compactWords_.data() + 1, compactWords_[0] & 0xFF, wordOf(chemistry)) >= 0;
}

// Compact records are copied in and out of the word storage whole.
Term TermList::compactEntry(int i) const {
  if (linked_) return linkedEntry(i);
  if (slotted_) return slottedEntry(i);
  const std::uint64_t* words = compactWords_.data() + static_cast<std::size_t>(i) * recordWords();
  if (holdsPairs()) {
    CompactPairTerm record;
    std::memcpy(&record, words, sizeof record);
    return record.expanded();
  }
  CompactVolumeTerm record;
  std::memcpy(&record, words, sizeof record);
  return record.expanded();
}

void TermList::setCompactEntry(int i, const Term& term) {
  if (slotted_) {
    setSlottedEntry(i, term);
    return;
  }
  std::uint64_t* words = compactWords_.data() + static_cast<std::size_t>(i) * recordWords();
  if (holdsPairs()) {
    CompactPairTerm record;
    std::memcpy(&record, words, sizeof record);
    record.setCompiled(term);
    std::memcpy(words, &record, sizeof record);
    return;
  }
  CompactVolumeTerm record;
  std::memcpy(&record, words, sizeof record);
  record.setCompiled(term);
  std::memcpy(words, &record, sizeof record);
}

void TermList::appendCompact(const Term& term) {
  if (slotted_) {
    if (appendSlotted(term)) return;
    unslot();
  }
  std::array<std::uint64_t, sizeof(CompactVolumeTerm) / sizeof(std::uint64_t)> words{};
  if (holdsPairs()) {
    const CompactPairTerm record = CompactPairTerm::of(term);
    std::memcpy(words.data(), &record, sizeof record);
  } else {
    const CompactVolumeTerm record = CompactVolumeTerm::of(term);
    std::memcpy(words.data(), &record, sizeof record);
  }
  compactWords_.insert(compactWords_.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(recordWords()));
}

void TermList::mixTerm(std::uint64_t& contents, const Term& term) {
  std::uint64_t hash = contents ^ 0xcbf29ce484222325ull;
  mixWords(hash, term.index);
  mixWords(hash, term.chemistry);
  mixWords(hash, term.factor);
  mixWords(hash, std::array<double, 2>{term.rate, term.scaledRate});
  contents = hash;
}

void TermList::append(const Term& term) {
  unlink();
  mixTerm(contents_, term);
  if (compact_ && !representsCompactly(term)) expand();
  const TermKind& k = kind();
  if (capacity() - count() < minFree()) reserveEntries(static_cast<std::size_t>(capacity() + k.growthStep));
  if (compact_)
    appendCompact(term);
  else
    entries_.push_back(term);
}

void TermList::reserveEntries(std::size_t n) {
  unlink();
  if (compact_ && slotted_)
    compactWords_.reserve(std::max(tableWords(), kUsualTableWords) + n * recordWords());
  else if (compact_)
    compactWords_.reserve(n * recordWords());
  else
    entries_.reserve(n);
}

void TermList::reserveAppends(int n) {
  // The growth rule looks at the free entries before each append: with
  // minFree - 1 to spare after the last one it never fires.
  const int target = count() + n + minFree() - 1;
  if (n > 0 && capacity() < target) reserveEntries(static_cast<std::size_t>(target));
}

void TermList::shrinkToFit() {
  if (compact_) {
    if (compactWords_.capacity() != compactWords_.size()) CompactVector<std::uint64_t>(compactWords_).swap(compactWords_);
  } else if (entries_.capacity() != entries_.size()) {
    CompactVector<Term>(entries_).swap(entries_);
  }
}

void TermList::removeSwappingLast(int i) {
  ++writes_;
  unlink();
  const auto at = static_cast<std::size_t>(i);
  if (compact_) {
    const std::size_t words = recordWords();
    const std::size_t first = tableWords() + at * words;
    if (first + words != compactWords_.size())
      std::copy(compactWords_.end() - static_cast<std::ptrdiff_t>(words), compactWords_.end(),
                compactWords_.begin() + static_cast<std::ptrdiff_t>(first));
    compactWords_.erase(compactWords_.end() - static_cast<std::ptrdiff_t>(words), compactWords_.end());
  } else {
    entries_[at] = entries_.back();
    entries_.pop_back();
  }
}

void TermList::setCompiled(int i, const Term& term) {
  // A linked list is compiled from its links and keeps no compiled fields.
  if (linked_) return;
  const auto at = static_cast<std::size_t>(i);
  if (compact_ && !representsCompiledCompactly(term)) expand();
  if (compact_) {
    setCompactEntry(i, term);
    return;
  }
  Term& entry = entries_[at];
  entry.variable = term.variable;
  entry.fixed = term.fixed;
  entry.allIntegrated = term.allIntegrated;
}

void TermList::expand() const {
  if (!compact_) return;
  const int entries = count();
  CompactVector<Term> full;
  full.reserve(static_cast<std::size_t>(capacity()));
  for (int i = 0; i < entries; ++i) full.push_back(compactEntry(i));
  entries_.swap(full);
  CompactVector<std::uint64_t>().swap(compactWords_);
  compact_ = false;
  linked_ = false;
}

bool TermList::sameEntriesAs(const TermList& other) const {
  if (kind_ != other.kind_ || compact_ != other.compact_ || slotted_ != other.slotted_ || count() != other.count())
    return false;
  if (compact_)
    return std::equal(compactWords_.begin(), compactWords_.end(), other.compactWords_.begin(), other.compactWords_.end());
  // Term records carry no padding: their bytes are their fields.
  return entries_.empty() ||
         std::memcmp(entries_.data(), other.entries_.data(), entries_.size() * sizeof(Term)) == 0;
}

void TermList::release() {
  contents_ = 0;
  CompactVector<Term>().swap(entries_);
  CompactVector<std::uint64_t>().swap(compactWords_);
  compact_ = holdsVolumeTerms();
  slotted_ = holdsSlotted();
  linked_ = false;
}

}  // namespace Tessura
