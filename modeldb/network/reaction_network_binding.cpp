// The binding pass: every free site of a species against every free site of
// a partner kind among all species, with the membrane and size rules, the
// association rules applied to each pair, and ring closures inside one complex.

#include "modeldb/network/reaction_network.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/site_occurrence.h"

#include <algorithm>
#include <functional>

namespace {

// Turns pairs of free sites into product species and the reaction records that lead to them.
// bindingPass hands the listed species to bindComplex, which filters site pairs by rule ends, size
// and membrane side before bindSitePair looks at the rules. A rule is tried as an exact match of
// both reactants first and then, through ruleLoop, as a pattern inside larger species. Products go
// through poolProduct before a record may point to them; two-reactant bindings end in
// recordBinding, ring closures become transformations of the one species. bindingKeys_ and
// ringClosures_ outlive a single call and keep a reaction from being recorded again.
constexpr int kOuterFace = ComplexLocation::OuterFace;
constexpr int kInnerSide = ComplexLocation::InnerSide;
constexpr int kSpanning = ComplexLocation::Spanning;
constexpr int kOutside = ModelCode::LocationOutsideMembrane;
constexpr int kInside = ModelCode::LocationInsideMembrane;

// A null alias, or one without a complex, counts as zero molecules, so loops bounded by this
// number simply do not run.
int aliasMoleculeCount(const ModelCpa* alias) { return alias && alias->cpx ? alias->cpx->nMol : 0; }

// Per complex molecule, the alias molecule the embedding puts there; -1 elsewhere.
std::vector<int> inverseEmbedding(const std::vector<int>& embedding, int aliasMolecules, int complexMolecules) {
  // Embedding {2, 0} in a complex of three molecules gives {1, -1, 0}: alias molecule 0 sits at 2,
  // alias molecule 1 at 0, and nothing covers molecule 1.
  std::vector<int> inverse(static_cast<std::size_t>(complexMolecules), -1);
  // There is no range check, so the embedding needs at least aliasMolecules entries, all of them
  // valid molecule indices of the complex.
  for (int x = 0; x < aliasMolecules; ++x) inverse[embedding[x]] = x;
  return inverse;
}

bool shareMolecule(const std::vector<int>& qa, int countA, const std::vector<int>& qb, int countB) {
  // The counts, not the vector sizes, bound the search; with a count of zero there is no overlap.
  for (int x = 0; x < countA; ++x)
    for (int y = 0; y < countB; ++y)
      if (qa[x] == qb[y]) return true;
  return false;
}

// The molecule at the end is of the type (null: not known, the full test decides).
bool typeFits(const MoleculeComplex& complex, BondEnd end, const ModelMol* type) {
  // Molecule types are compared by address, so two type records with equal contents still count as
  // different types.
  return !type || complex.molecules[static_cast<std::size_t>(end.molecule)] == type;
}

std::array<int, 6> unorderedPair(BondEnd a, BondEnd b) {
  // Both orders of the two ends are written out and the lexicographically smaller one is kept.
  // Ends (0,1,0) and (2,0,0), as molecule, component, site, give {0,1,0,2,0,0} whichever is passed
  // first.
  std::array<int, 6> first{a.molecule, a.component, a.site, b.molecule, b.component, b.site};
  std::array<int, 6> second{b.molecule, b.component, b.site, a.molecule, a.component, a.site};
  return std::min(first, second);
}

}  // namespace

// std::less is used because the built-in comparison of unrelated pointers has no guaranteed order,
// while the key needs one that stays the same throughout the run.
ReactionNetwork::BindingKey ReactionNetwork::BindingKey::of(const MoleculeComplex* carrier,
                                                            const MoleculeComplex* partner, BondEnd own,
                                                            BondEnd partnerEnd) {
  // Two species always get a record and its mirror together, so the key
  // names them in one fixed order; two copies of one species keep theirs.
  if (std::less<const MoleculeComplex*>()(partner, carrier)) {
    // The ends must be swapped together with the species; otherwise a key would attach a site to
    // the wrong complex and the mirrored lookup would miss.
    std::swap(carrier, partner);
    std::swap(own, partnerEnd);
  }
  return BindingKey{carrier, partner,
                    {own.molecule, own.component, own.site, partnerEnd.molecule, partnerEnd.component,
                     partnerEnd.site}};
}

// The hash below must go on using no field that this comparison ignores, or equal keys could land
// in different buckets.
bool ReactionNetwork::BindingKey::operator==(const BindingKey& other) const {
  return carrier == other.carrier && partner == other.partner && std::equal(ends, ends + 6, other.ends);
}

std::size_t ReactionNetwork::BindingKeyHash::operator()(const BindingKey& key) const {
  std::size_t hash = std::hash<const void*>()(key.carrier);
  hash = hash * 1000003u ^ std::hash<const void*>()(key.partner);
  // Adding one maps an index of -1 to 0 before the conversion to an unsigned type. Multiplying
  // before each xor makes the position of a value count, so swapped ends normally hash
  // differently.
  for (int value : key.ends) hash = hash * 1000003u ^ static_cast<std::size_t>(value + 1);
  return hash;
}

// A cheap filter on component and site indices alone. Molecule types are not looked at, so true
// means that a rule may apply, while false rules out all association rules for these ends.
bool ReactionNetwork::someRuleHasEnds(BondEnd own, BondEnd partner) {
  for (const RuleEnds& ends : associationEnds()) {
    if (own.site == ends.site1 && own.component == ends.component1 && partner.site == ends.site2 &&
        partner.component == ends.component2) {
      return true;
    }
    // The same rule with its roles exchanged: the own end plays end 2 and the partner end 1.
    if (own.site == ends.site2 && own.component == ends.component2 && partner.site == ends.site1 &&
        partner.component == ends.component1) {
      return true;
    }
  }
  return false;
}

bool ReactionNetwork::hasBinding(const MoleculeComplex* carrier, const MoleculeComplex* partner, BondEnd own,
                                 BondEnd partnerEnd) const {
  // For two different species the answer is the same from either side, since the key is put in a
  // fixed order. For two copies of one species, (own, partner) and (partner, own) are separate
  // questions.
  return bindingKeys_.count(BindingKey::of(carrier, partner, own, partnerEnd)) > 0;
}

ComplexVector ReactionNetwork::bindingPass(const ComplexList& list) {
  ComplexVector made;
  // top() is read again at each turn, so a species appended to the list while the pass runs is
  // visited as well.
  for (int index = 0; index < list.top(); ++index) bindComplex(list[index], &made);
  return made;
}

bool ReactionNetwork::bindingMembraneForbidden(const MoleculeComplex* a, BondEnd own, const MoleculeComplex* b,
                                               BondEnd partner) const {
  // A location belongs to a molecule within its complex, while the component location read below
  // belongs to the molecule type. The component matters only for a spanning molecule, which has
  // parts on both sides; otherwise the molecule's own location decides.
  const int locA = a->locations[own.molecule];
  const int locB = b->locations[partner.molecule];
  const int compA = a->molecules[own.molecule]->mcp[own.component]->location;
  const int compB = b->molecules[partner.molecule]->mcp[partner.component]->location;
  // Seen from the inner side only: an inner-anchored complex does not reach
  // what sits on the outer face.
  if (a->innerMembrane) {
    if (b->transMembrane && (locB == kOuterFace || (locB == kSpanning && compB == kOutside))) return true;
    if (!b->transMembrane && b->outerMembrane) return true;
  }
  // Here a is anchored on the outer face without crossing the membrane, so it cannot meet an end
  // of b on the inner side, be that a whole molecule or the inside component of a spanning one.
  if (!a->transMembrane && a->outerMembrane && b->transMembrane &&
      (locB == kInnerSide || (locB == kSpanning && compB == kInside))) {
    return true;
  }
  // The same rule as the test before, with the roles of a and b exchanged.
  if (a->transMembrane && !b->transMembrane && b->outerMembrane &&
      (locA == kInnerSide || (locA == kSpanning && compA == kInside))) {
    return true;
  }
  // When both complexes cross the membrane, the two ends have to lie on one side. Two spanning
  // molecules are refused only if one component is inside and the other outside; any other
  // component location lets the pair through.
  if (a->transMembrane && b->transMembrane) {
    if (locA == kOuterFace && locB == kInnerSide) return true;
    if (locA == kInnerSide && locB == kOuterFace) return true;
    if (locA == kSpanning && locB == kSpanning &&
        ((compA == kInside && compB == kOutside) || (compA == kOutside && compB == kInside))) {
      return true;
    }
    if (locA == kSpanning && locB == kOuterFace && compA == kInside) return true;
    if (locA == kSpanning && locB == kInnerSide && compA == kOutside) return true;
  }
  return false;
}

// The tests run from cheap to expensive: bound sites, partner kinds without free sites, rule ends,
// size, membrane, and only then the bond lookups and the rules themselves.
void ReactionNetwork::bindComplex(MoleculeComplex* a, ComplexVector* newComplexes) {
  for (int i = 0; i < a->nMol; ++i) {
    for (int j = 0; j < a->componentCount(i); ++j) {
      for (int k = 0; k < a->siteCount(i, j); ++k) {
        if (a->bonds[i][j][k].isBound()) continue;
        // BondEnd is filled in the order site, component, molecule, the reverse of the
        // bonds[i][j][k] index order.
        const BondEnd own{k, j, i};
        const ModelBst* site = a->molecules[i]->mcp[j]->bst[k];
        for (int p = 0; p < site->nBinding; ++p) {
          const ModelBst* partnerSite = site->binding[p]->partner;
          if (!partnerSite) continue;  // an interaction whose partner site is not in the model
          // Every occurrence of a site record sits at the same component and
          // site of its molecule type: when no rule has these ends, no pair
          // of them makes anything.
          if (partnerSite->nFreeSites == 0) continue;
          const SiteOccurrence& first = partnerSite->freeSites[0];
          if (!someRuleHasEnds(own, BondEnd{first.site, first.component, first.molecule})) continue;
          // By index: products of this very loop add occurrences that are paired too.
          for (int o = 0; o < partnerSite->nFreeSites; ++o) {
            // Taken as a copy, because products made further down can add to this very list while
            // the occurrence is still in use.
            const SiteOccurrence occurrence = partnerSite->freeSites[o];
            MoleculeComplex* b = occurrence.complex;
            const BondEnd partner{occurrence.site, occurrence.component, occurrence.molecule};
            // Binding adds the molecule counts. With a maximum of 10, complexes of 6 and 4
            // molecules may join, and 6 and 5 may not. For b == a the sum stands for two copies of
            // the species.
            const bool tooBig = a->nMol + b->nMol > maxComplexSize;
            // Only ring closures may join ends beyond the maximum size, and
            // those need both ends in one complex.
            if (tooBig && b != a) continue;
            if (bindingMembraneForbidden(a, own, b, partner)) continue;
            // Ring closure is a question only within one species; for different species the value
            // is 0, and the lookup of existing bindings alone decides whether the pair is still to
            // be done.
            const int closures = b == a ? a->intraBindingOrientations(i, j, k, partner.molecule,
                                                                      partner.component, partner.site)
                                        : 0;
            // For two different species an existing binding ends the matter, since neither branch
            // below is then taken.
            const bool existing = hasBinding(a, b, own, partner);
            if (!existing && closures == 0) {
              bindSitePair(a, own, b, partner, newComplexes, tooBig, false, false);
            } else if (b == a) {
              // Only ring closures are left to make between two sites of one species.
              if (closures == 0) bindSitePair(a, own, b, partner, newComplexes, true, false, false);
              // In these calls tooBig is passed as true to shut off the joining of two copies,
              // whatever the real size. A value of 1 leaves out cis rules, 2 leaves out trans
              // rules, and a higher value leads to no call.
              if (closures == 1) bindSitePair(a, own, b, partner, newComplexes, true, false, true);
              if (closures == 2) bindSitePair(a, own, b, partner, newComplexes, true, true, false);
            }
          }
        }
      }
    }
  }
}

void ReactionNetwork::bindSitePair(MoleculeComplex* a, BondEnd own, MoleculeComplex* b, BondEnd partner,
                                   ComplexVector* newComplexes, bool tooBig, bool skipTrans, bool skipCis) {
  transientMatches_.clear();
  // This list runs parallel to associationRules: entry v holds the ends of rule v, so the two must
  // keep the same order and length.
  const std::vector<RuleEnds>& allEnds = associationEnds();
  for (std::size_t v = 0; v < associationRules.size(); ++v) {
    // Neither case of a rule applies anything unless the pair's ends are the
    // rule's ends in one of the two orientations.
    const RuleEnds& ends = allEnds[v];
    // Forward and reverse can both hold when the two ends of a rule have the same site and
    // component.
    const bool endsForward = own.site == ends.site1 && own.component == ends.component1 &&
                             partner.site == ends.site2 && partner.component == ends.component2;
    const bool endsReverse = own.site == ends.site2 && own.component == ends.component2 &&
                             partner.site == ends.site1 && partner.component == ends.component1;
    if (!endsForward && !endsReverse) continue;
    const ModelCai* rule = associationRules[v];
    // The skip flags touch only rules marked cis or trans; a rule with another orientation value
    // still goes on.
    if (rule->orientation == ModelCode::OrientationCis && skipCis) continue;
    if (rule->orientation == ModelCode::OrientationTrans && skipTrans) continue;
    const bool intra = rule->type == ModelCode::IntraComplex;
    bool applied = false;

    // Exact case: both reactants are the rule's reactant aliases themselves.
    if (!intra && !tooBig) {
      // This case does not ask for rule->active; that flag governs the pattern case alone.
      std::vector<int> orderA;
      std::vector<int> orderB;
      if (aliasInstance(*a, rule->cpa1, &orderA) && aliasInstance(*b, rule->cpa2, &orderB)) {
        // The orders run from complex molecule to alias molecule, the opposite direction of an
        // embedding. Once both aliases match in these roles, the exchanged roles are not tried
        // here, even if the ends do not fit.
        if (orderA[own.molecule] == rule->mol1 && orderB[partner.molecule] == rule->mol2 &&
            own.site == rule->bst1 && partner.site == rule->bst2 && own.component == rule->mcp1 &&
            partner.component == rule->mcp2) {
          applied = true;
          std::vector<int> mapA;
          std::vector<int> mapB;
          std::unique_ptr<MoleculeComplex> product =
              MoleculeComplex::bindingProduct(*a, *b, rule->cpaResult, rule->molMap1, rule->molMap2, orderA, orderB,
                                              own, partner, &mapA, &mapB);
          MoleculeComplex* pooled = poolProduct(std::move(product), newComplexes, nullptr, {&mapA, &mapB});
          // The maps are moved only now because poolProduct was given pointers to them. Without a
          // pooled species no record is made, yet applied stays true and the pattern case is
          // skipped too.
          if (pooled) recordBinding(a, own, b, partner, pooled, std::move(mapA), std::move(mapB), rule);
        }
      } else if (aliasInstance(*a, rule->cpa2, &orderA) && aliasInstance(*b, rule->cpa1, &orderB)) {
        // With exchanged roles b is passed first to bindingProduct, so that molMap1 still goes
        // with reactant alias 1. The output maps are swapped as well, which lets recordBinding
        // receive a and mapA as before.
        if (orderA[own.molecule] == rule->mol2 && orderB[partner.molecule] == rule->mol1 &&
            own.site == rule->bst2 && partner.site == rule->bst1 && own.component == rule->mcp2 &&
            partner.component == rule->mcp1) {
          applied = true;
          std::vector<int> mapA;
          std::vector<int> mapB;
          std::unique_ptr<MoleculeComplex> product =
              MoleculeComplex::bindingProduct(*b, *a, rule->cpaResult, rule->molMap1, rule->molMap2, orderB, orderA,
                                              partner, own, &mapB, &mapA);
          MoleculeComplex* pooled = poolProduct(std::move(product), newComplexes, nullptr, {&mapA, &mapB});
          if (pooled) recordBinding(a, own, b, partner, pooled, std::move(mapA), std::move(mapB), rule);
        }
      }
    }

    // Pattern case: every pair of embeddings of the reactant aliases.
    if (!rule->active || applied) continue;
    // A ring closure adds no molecules, so the size limit does not hold it back.
    if (!intra && tooBig) continue;
    // The rule loop applies nothing unless the pair's ends are the rule's ends
    // on molecules of the rule's types. The reverse roles are tried only when
    // the forward aliases do not both match, so their matches are still
    // looked at when only the reverse roles could apply.
    const bool forwardFits = endsForward && typeFits(*a, own, ends.type1) && typeFits(*b, partner, ends.type2);
    const bool reverseFits = endsReverse && typeFits(*a, own, ends.type2) && typeFits(*b, partner, ends.type1);
    if (!forwardFits && !reverseFits) continue;
    if (!forwardFits) {
      if (anyAliasMatch(*a, rule->cpa1) && anyAliasMatch(*b, rule->cpa2)) continue;
    } else {
      const AliasMatchList& forwardA = speciesAliasMatches(*a, rule->cpa1);
      if (!forwardA.empty()) {
        // forwardA is still held by reference during this second lookup, so speciesAliasMatches
        // must not move or drop a list it has just handed out.
        const AliasMatchList& forwardB = speciesAliasMatches(*b, rule->cpa2);
        if (!forwardB.empty()) {
          ruleLoop(a, own, b, partner, rule, static_cast<int>(v), false, forwardA, forwardB, &applied,
                   newComplexes);
          // When both species match the forward aliases, the exchanged roles are left alone, even
          // if ruleLoop found no embedding that puts the two ends in place.
          continue;
        }
      }
    }
    if (applied || !reverseFits) continue;
    const AliasMatchList& reverseA = speciesAliasMatches(*a, rule->cpa2);
    if (reverseA.empty()) continue;
    const AliasMatchList& reverseB = speciesAliasMatches(*b, rule->cpa1);
    if (!reverseB.empty()) {
      ruleLoop(a, own, b, partner, rule, static_cast<int>(v), true, reverseA, reverseB, &applied, newComplexes);
    }
  }
}

void ReactionNetwork::ruleLoop(MoleculeComplex* a, BondEnd own, MoleculeComplex* b, BondEnd partner,
                               const ModelCai* rule, int ruleIndex, bool reverse,
                               const std::vector<std::vector<int>>& embeddingsA,
                               const std::vector<std::vector<int>>& embeddingsB, bool* applied,
                               ComplexVector* newComplexes) {
  const bool intra = rule->type == ModelCode::IntraComplex;
  // With the reverse roles, A plays reactant alias 2 and B reactant alias 1.
  const ModelCpa* aliasA = reverse ? rule->cpa2 : rule->cpa1;
  // From here on the loop no longer needs to know the direction: whatever ends in A describes the
  // role that complex a plays. Only the product calls look at the flag again, because they expect
  // alias 1 first.
  const ModelCpa* aliasB = reverse ? rule->cpa1 : rule->cpa2;
  const int molA = reverse ? rule->mol2 : rule->mol1;
  const int molB = reverse ? rule->mol1 : rule->mol2;
  const int siteA = reverse ? rule->bst2 : rule->bst1;
  const int siteB = reverse ? rule->bst1 : rule->bst2;
  const int compA = reverse ? rule->mcp2 : rule->mcp1;
  const int compB = reverse ? rule->mcp1 : rule->mcp2;
  const int countA = aliasMoleculeCount(aliasA);
  const int countB = aliasMoleculeCount(aliasB);
  std::vector<std::array<int, 6>> handled;

  for (const std::vector<int>& qa : embeddingsA) {
    for (const std::vector<int>& qb : embeddingsB) {
      if (intra) {
        // Both aliases have to lie in the same complex on separate molecules; a molecule used by
        // both would play two reactants at once.
        if (b != a || shareMolecule(qa, countA, qb, countB)) continue;
        bool alreadyBound = false;
        // A closure is refused if another site of the same component already holds the partner
        // molecule.
        for (int s = 0; s < a->siteCount(own.molecule, own.component); ++s) {
          alreadyBound = alreadyBound || a->bonds[own.molecule][own.component][s].molecule == partner.molecule;
        }
        if (alreadyBound) continue;
      }
      // An embedding gives the complex molecule for an alias molecule, so this asks whether the
      // aliases place their binding molecules exactly on the two ends of this call.
      if (qa[molA] != own.molecule || qb[molB] != partner.molecule || own.site != siteA ||
          partner.site != siteB || own.component != compA || partner.component != compB) {
        continue;
      }
      const std::array<int, 6> pair = unorderedPair(own, partner);
      // The two ends are fixed for the call, so at most one pair of embeddings gets past this
      // point. If an alias has a further molecule that fits in two places, the first embedding
      // found is the one used.
      if (std::find(handled.begin(), handled.end(), pair) != handled.end()) continue;
      handled.push_back(pair);
      *applied = true;

      // The product functions take maps from complex to alias molecule, as the exact case has
      // them, so the embeddings are turned round first.
      const std::vector<int> inverseA = inverseEmbedding(qa, countA, a->nMol);
      const std::vector<int> inverseB = inverseEmbedding(qb, countB, b->nMol);
      // The stored pair has no direction, so meeting the closure again from its other end finds
      // the same entry. The entry is made before the product is built, so a closure that yields no
      // pooled species is not tried again.
      if (intra) {
        // A ring closure is one reaction of the species, recorded once.
        if (!ringClosures_.insert({a, ruleIndex, pair}).second) continue;
        std::vector<int> map;
        std::unique_ptr<MoleculeComplex> product =
            reverse ? MoleculeComplex::intraBindingProduct(*a, rule->cpaResult, rule->molMap1, rule->molMap2,
                                                           inverseB, inverseA, partner, own, &map)
                    : MoleculeComplex::intraBindingProduct(*a, rule->cpaResult, rule->molMap1, rule->molMap2,
                                                           inverseA, inverseB, own, partner, &map);
        MoleculeComplex* pooled = poolProduct(std::move(product), newComplexes, nullptr, {&map});
        if (!pooled) continue;
        // There is only one reactant, so the closure is stored as a transformation, with the flags
        // for no bond broken and one bond created.
        a->addTransformation(bondChangeRecord(pooled, rule->rate, std::move(map), rule->orientation, own, partner,
                                              false, true));
        continue;
      }
      std::vector<int> mapA;
      std::vector<int> mapB;
      std::unique_ptr<MoleculeComplex> product =
          reverse ? MoleculeComplex::bindingProduct(*b, *a, rule->cpaResult, rule->molMap1, rule->molMap2, inverseB,
                                                    inverseA, partner, own, &mapB, &mapA)
                  : MoleculeComplex::bindingProduct(*a, *b, rule->cpaResult, rule->molMap1, rule->molMap2, inverseA,
                                                    inverseB, own, partner, &mapA, &mapB);
      MoleculeComplex* pooled = poolProduct(std::move(product), newComplexes, nullptr, {&mapA, &mapB});
      if (pooled) recordBinding(a, own, b, partner, pooled, std::move(mapA), std::move(mapB), rule);
    }
  }
}

void ReactionNetwork::recordBinding(MoleculeComplex* a, BondEnd own, MoleculeComplex* b, BondEnd partner,
                                    MoleculeComplex* product, std::vector<int> mapA, std::vector<int> mapB,
                                    const ModelCai* rule) {
  auto record = std::make_unique<BindingSynth>();
  record->partner = b;
  record->product = product;
  record->site = own.site;
  record->partnerSite = partner.site;
  record->component = own.component;
  record->partnerComponent = partner.component;
  record->molecule = own.molecule;
  record->partnerMolecule = partner.molecule;
  record->map = std::move(mapA);
  record->partnerMap = std::move(mapB);
  // Read from the record, because mapA has been moved away. The map takes a reactant molecule to
  // its position in the product, so this is where the bound molecule ends up.
  record->productMolecule = record->map[own.molecule];
  record->partnerProductMolecule = record->partnerMap[partner.molecule];
  record->orientation = rule->orientation;
  record->rate = rule->rate;
  record->twoDimensional = rule->type == ModelCode::Assoc2D ? 1 : 0;
  // The plain pointer stays valid after the unique_ptr is moved into the species, since the record
  // itself does not move. The sister links are such non-owning pointers.
  BindingSynth* carrierRecord = record.get();
  // One key stands for the record and its mirror.
  bindingKeys_.insert(BindingKey::of(a, b, own, partner));
  // With two copies of one species a mirror would land on the same species as a second record of
  // the same event, so the record serves as its own sister.
  if (b == a) {
    carrierRecord->sister = carrierRecord;
    a->addBinding(std::move(record));
    return;
  }
  auto mirror = std::make_unique<BindingSynth>();
  mirror->partner = a;
  mirror->product = product;
  mirror->site = partner.site;
  mirror->partnerSite = own.site;
  mirror->component = partner.component;
  mirror->partnerComponent = own.component;
  mirror->molecule = partner.molecule;
  mirror->partnerMolecule = own.molecule;
  // Copied from the first record rather than from the parameters, which are empty by now. The two
  // maps change places because the mirror sees the reaction from the partner's side.
  mirror->map = carrierRecord->partnerMap;
  mirror->partnerMap = carrierRecord->map;
  mirror->productMolecule = carrierRecord->partnerProductMolecule;
  mirror->partnerProductMolecule = carrierRecord->productMolecule;
  mirror->orientation = carrierRecord->orientation;
  mirror->rate = carrierRecord->rate;
  mirror->twoDimensional = carrierRecord->twoDimensional;
  mirror->sister = carrierRecord;
  // The links are set in both directions before either record is handed over, so neither species
  // holds a half-linked one.
  carrierRecord->sister = mirror.get();
  a->addBinding(std::move(record));
  b->addBinding(std::move(mirror));
}
