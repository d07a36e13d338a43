// The unimolecular passes: dissociations (a bond breaks into two products),
// ring openings (a bond inside a ring breaks, one product) and
// transformations (states change, one bond may be made or broken).

#include "modeldb/network/reaction_network.h"

#include "modeldb/model/model_records.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace {

// Finds what a single species can turn into and stores it on that species as decays or
// transformations. generateDecays works through a growing list; decaysOfComplex cuts each bond
// once, and dissociateBond sends the result to the two-product rules or the ring-opening rules,
// depending on whether a second product exists. transformationPass runs separately and applies the
// state-changing rules. Products are brought into canonical order and then pooled, and the
// molecule maps have to follow each renumbering. The sets decayed_, decayedWithReaction_ and
// transformed_ remember visited species across calls.
std::vector<int> inverseOf(const std::vector<int>& order) {
  std::vector<int> inverse(order.size());
  // The input must be a permutation of 0 to n-1, since its values are used as indices. {2, 0, 1}
  // becomes {1, 2, 0}.
  for (std::size_t i = 0; i < order.size(); ++i) inverse[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  return inverse;
}

void printNoDecayBanner(const MoleculeComplex& complex) {
  std::printf("%s\n", "\n********************* complex has no decay ********************");
  // The string made by toStdString is a temporary, but it lives until the end of the whole printf
  // statement, so its c_str pointer is still valid there.
  std::printf("%s", complex.notation.empty() ? complex.toStdString(true).c_str() : complex.notation.c_str());
  std::printf("\n");
  // Flushed at once so that the banner shows even when the output is buffered.
  std::fflush(stdout);
}

int aliasMoleculeCount(const ModelCpa* alias) { return alias && alias->cpx ? alias->cpx->nMol : 0; }

bool containsValue(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// A bond change of a transformation rule, in from-alias numbering.
struct BondChange {
  // The value -1 means that no change was found, and these defaults are what an empty result
  // carries into a record.
  int molecule = -1;
  int component = -1;
  int site = -1;
  int partnerMolecule = -1;
  int partnerComponent = -1;
  int partnerSite = -1;
  bool found() const { return molecule != -1; }
};

// Nothing is checked here: the alias must have a complex and the indices must fit it. The
// reference points into the alias's own table.
const ModelBondPartner& aliasBond(const ModelCpa* alias, int molecule, int component, int site) {
  return alias->cpx->bondCode[molecule][component][site];
}

}  // namespace

// Serves ring closures, ring openings and rule transformations alike. The map takes a reactant
// molecule to its position in the product, and the ends are given in reactant numbering.
std::unique_ptr<TransformSynth> ReactionNetwork::bondChangeRecord(MoleculeComplex* product, double rate,
                                                                  std::vector<int> map, int orientation, BondEnd own,
                                                                  BondEnd partner, bool bondBroken, bool bondCreated) {
  auto record = std::make_unique<TransformSynth>();
  record->product = product;
  record->rate = rate;
  record->map = std::move(map);
  record->orientation = orientation;
  record->site = own.site;
  record->component = own.component;
  record->molecule = own.molecule;
  record->partnerSite = partner.site;
  record->partnerComponent = partner.component;
  record->partnerMolecule = partner.molecule;
  record->bondBroken = bondBroken;
  record->bondCreated = bondCreated;
  return record;
}

namespace {
// The from-alias molecule of to-alias molecule t when both are of one type
// (a damaged model may map elsewhere); else -1.
int mappedMolecule(const ModelTrn* rule, int t) {
  const int f = rule->molMap ? rule->molMap[t] : -1;
  // molMap is indexed by to-alias molecule and gives from-alias molecules. With two from-alias
  // molecules only 0 and 1 pass; a missing map has already become -1.
  if (f < 0 || f >= aliasMoleculeCount(rule->cpaFrom)) return -1;
  return rule->cpaFrom->cpx->mol[f] == rule->cpaTo->cpx->mol[t] ? f : -1;
}
}  // namespace

// The first site bound in the from-alias and free in the to-alias.
BondChange findBrokenBond(const ModelTrn* rule) {
  // The search walks the to-alias, because the map runs from there, but the result is given in
  // from-alias numbering, the one the embeddings use.
  const int toCount = aliasMoleculeCount(rule->cpaTo);
  for (int t = 0; t < toCount; ++t) {
    const int f = mappedMolecule(rule, t);
    if (f == -1) continue;
    // Both molecules are of this one type, so its component and site counts are good for reading
    // either bond table.
    const ModelMol* type = rule->cpaFrom->cpx->mol[f];
    for (int j = 0; j < type->nMcp; ++j) {
      for (int k = 0; k < type->mcp[j]->nBst; ++k) {
        const ModelBondPartner& from = aliasBond(rule->cpaFrom, f, j, k);
        const ModelBondPartner& to = aliasBond(rule->cpaTo, t, j, k);
        // The partner is read from the from-alias and needs no translation.
        if (from.mol != -1 && to.mol == -1) return BondChange{f, j, k, from.mol, from.mcp, from.site};
      }
    }
  }
  return {};
}

// The first site free in the from-alias and bound in the to-alias.
BondChange findCreatedBond(const ModelTrn* rule) {
  const int toCount = aliasMoleculeCount(rule->cpaTo);
  for (int t = 0; t < toCount; ++t) {
    const int f = mappedMolecule(rule, t);
    if (f == -1) continue;
    const ModelMol* type = rule->cpaFrom->cpx->mol[f];
    for (int j = 0; j < type->nMcp; ++j) {
      for (int k = 0; k < type->mcp[j]->nBst; ++k) {
        const ModelBondPartner& from = aliasBond(rule->cpaFrom, f, j, k);
        const ModelBondPartner& to = aliasBond(rule->cpaTo, t, j, k);
        // The partner is known only in to-alias numbering and has to go through the map: with
        // molMap {1, 0}, to-alias partner 1 becomes from-alias molecule 0. The mappedMolecule test
        // comes first so that the lookup below is in range.
        if (from.mol == -1 && to.mol != -1 && mappedMolecule(rule, to.mol) != -1)
          return BondChange{f, j, k, rule->molMap[to.mol], to.mcp, to.site};
      }
    }
  }
  return {};
}

ComplexVector ReactionNetwork::generateDecays(ComplexVector& list, bool* madeNew) {
  ComplexVector result;
  if (madeNew) *madeNew = false;
  // The list grows inside the loop and its size is read again each time, so new products are
  // broken down in the same call until no further species appear.
  for (std::size_t index = 0; index < list.size(); ++index) {
    // The pointer is copied out of the list, because the insertion at the end of the loop may move
    // the list's storage.
    MoleculeComplex* complex = list[index];
    // A single molecule has no partner to separate from, and a species that already has decays is
    // finished.
    if (complex->nMol == 1 || !complex->decays.empty()) continue;
    // Ring openings leave the decay list empty; they are made once all the same.
    if (decayed_.count(complex)) {
      // Visited before but without any reaction: the banner is printed again each time such a
      // species is met.
      if (!decayedWithReaction_.count(complex)) printNoDecayBanner(*complex);
      continue;
    }
    ComplexVector fresh;
    bool freshNew = false;
    const bool reacted = decaysOfComplex(complex, &freshNew, &fresh);
    if (!reacted) printNoDecayBanner(*complex);
    list.insert(list.end(), fresh.begin(), fresh.end());
    result.insert(result.end(), fresh.begin(), fresh.end());
    if (!fresh.empty() && madeNew) *madeNew = true;
  }
  return result;
}

bool ReactionNetwork::decaysOfComplex(MoleculeComplex* complex, bool* madeNew, ComplexVector* newComplexes) {
  // Marked before the work starts, so a species that yields nothing also counts as visited.
  decayed_.insert(complex);
  bool madeReaction = false;
  // A bond is stored at both of its ends. When the first end is met, the other is noted here and
  // skipped later: a bond between (0,0,0) and (1,0,0) is cut at molecule 0 and passed over at
  // molecule 1.
  std::set<std::array<int, 3>> partnerEnds;
  const std::size_t before = newComplexes->size();
  for (int i = 0; i < complex->nMol; ++i) {
    for (int j = 0; j < complex->componentCount(i); ++j) {
      for (int k = 0; k < complex->siteCount(i, j); ++k) {
        const BondEnd end = complex->bonds[i][j][k];
        if (!end.isBound() || partnerEnds.count({i, j, k})) continue;
        partnerEnds.insert({end.molecule, end.component, end.site});
        dissociateBond(complex, i, j, k, newComplexes, &madeReaction);
      }
    }
  }
  if (madeReaction) decayedWithReaction_.insert(complex);
  // The vector may already hold species from the caller, so growth is measured against the size at
  // entry.
  if (madeNew) *madeNew = newComplexes->size() > before;
  return madeReaction;
}

void ReactionNetwork::dissociateBond(MoleculeComplex* complex, int molecule, int component, int site,
                                     ComplexVector* newComplexes, bool* madeReaction) {
  const BondEnd end1{site, component, molecule};
  // end1 is the end met first in the scan, not the rule's first end, which is why the rule
  // functions below try both assignments.
  const BondEnd end2 = complex->bonds[molecule][component][site];
  MoleculeComplex::Dissociation split = complex->dissociate(molecule, component, site);
  // Without a second product the molecules still hang together by another path, so the bond was
  // part of a ring.
  if (split.product2) {
    applyDissociationRules(complex, end1, end2, split, newComplexes, madeReaction);
  } else {
    applyRingOpeningRules(complex, end1, end2, split, newComplexes, madeReaction);
  }
}

void ReactionNetwork::applyDissociationRules(MoleculeComplex* r, BondEnd end1, BondEnd end2,
                                             MoleculeComplex::Dissociation& split, ComplexVector* newComplexes,
                                             bool* madeReaction) {
  const MoleculeComplex& p1 = *split.product1;
  const MoleculeComplex& p2 = *split.product2;
  // alias1 and alias2 are source-alias molecules, not reactant molecules. With reverse set, end1
  // takes the rule's second end and end2 its first.
  const auto fitsEnds = [&](const ModelCad* d, int alias1, int alias2, bool reverse) {
    if (!reverse) {
      return alias1 == d->molSrc1 && alias2 == d->molSrc2 && end1.site == d->bst1 && end2.site == d->bst2 &&
             end1.component == d->mcp1 && end2.component == d->mcp2;
    }
    return alias1 == d->molSrc2 && alias2 == d->molSrc1 && end1.site == d->bst2 && end2.site == d->bst1 &&
           end1.component == d->mcp2 && end2.component == d->mcp1;
  };

  for (const ModelCad* d : dissociationRules) {
    // Rules within one complex belong to ring openings and are left to applyRingOpeningRules.
    if (d->type == ModelCode::IntraComplex) continue;
    std::vector<int> order;
    if (aliasInstance(*r, d->cpaSrc, &order)) {
      // Exact case: the reactant is the source alias's graph itself.
      for (bool reverse : {false, true}) {
        if (!fitsEnds(d, order[end1.molecule], order[end2.molecule], reverse)) continue;
        std::vector<int> sourceOfP1;
        // Two steps: position in product 1 to reactant molecule, then to source-alias molecule.
        // With map1 {2, 0} and order {1, 2, 0} the list becomes {0, 1}.
        for (int b = 0; b < p1.nMol; ++b) sourceOfP1.push_back(order[split.map1[b]]);
        bool firstIsAlias1 = false;
        for (int a = 0; a < aliasMoleculeCount(d->cpa1) && !firstIsAlias1; ++a) {
          // One molecule of product alias 1 found in product 1 settles which alias belongs to
          // which half; if there is none, the aliases are exchanged.
          firstIsAlias1 = containsValue(sourceOfP1, d->molMap1[a]);
        }
        std::unique_ptr<MoleculeComplex> u1 = p1.specialiseAlias(firstIsAlias1 ? d->cpa1 : d->cpa2);
        std::unique_ptr<MoleculeComplex> u2 = p2.specialiseAlias(firstIsAlias1 ? d->cpa2 : d->cpa1);
        if (!u1 || !u2) continue;
        // specialiseAlias keeps the positions of the products.
        recordDecay(r, std::move(u1), split.map1, std::move(u2), split.map2, split.brokenBond, d->rate,
                    newComplexes);
        *madeReaction = true;
      }
      // An exact reactant never goes on to the pattern case, whether or not the ends fitted.
      continue;
    }
    if (!d->active) continue;

    // Pattern case: every embedding of the source alias.
    for (const std::vector<int>& q : aliasMatches(*r, d->cpaSrc)) {
      for (bool reverse : {false, true}) {
        // q runs from source-alias molecule to reactant molecule, the opposite of order in the
        // exact case, so the comparison is made in reactant numbering here.
        const bool holds = reverse ? (q[d->molSrc2] == end1.molecule && q[d->molSrc1] == end2.molecule &&
                                      end1.site == d->bst2 && end2.site == d->bst1 &&
                                      end1.component == d->mcp2 && end2.component == d->mcp1)
                                   : (q[d->molSrc1] == end1.molecule && q[d->molSrc2] == end2.molecule &&
                                      end1.site == d->bst1 && end2.site == d->bst2 &&
                                      end1.component == d->mcp1 && end2.component == d->mcp2);
        if (!holds) continue;
        // Pair product 1 with the product alias whose molecules land in it.
        bool firstIsAlias1 = false;
        for (int a = 0; a < aliasMoleculeCount(d->cpa1) && !firstIsAlias1; ++a) {
          // The same pairing as in the exact case, but carried through q, because split.map1 holds
          // reactant molecules.
          firstIsAlias1 = containsValue(split.map1, q[d->molMap1[a]]);
        }
        const ModelCpa* alias1 = firstIsAlias1 ? d->cpa1 : d->cpa2;
        const ModelCpa* alias2 = firstIsAlias1 ? d->cpa2 : d->cpa1;
        // The rule maps have to change places together with the aliases, as each is indexed by the
        // molecules of its own alias.
        const int* ruleMap1 = firstIsAlias1 ? d->molMap1 : d->molMap2;
        const int* ruleMap2 = firstIsAlias1 ? d->molMap2 : d->molMap1;
        // Each alias molecule, through its rule map and the embedding, onto its product.
        const auto embed = [&](const ModelCpa* alias, const int* ruleMap, const std::vector<int>& productMap,
                               std::vector<int>* embedding) {
          for (int a = 0; a < aliasMoleculeCount(alias); ++a) {
            const int reactant = q[ruleMap[a]];
            // The position in the product map is the molecule's number in that product: with a
            // product map {3, 1}, reactant molecule 1 is product molecule 1. A molecule missing
            // here lies in the other half, and the embedding is given up.
            const auto found = std::find(productMap.begin(), productMap.end(), reactant);
            if (found == productMap.end()) return false;
            embedding->push_back(static_cast<int>(found - productMap.begin()));
          }
          return true;
        };
        std::vector<int> embedding1;
        std::vector<int> embedding2;
        if (!embed(alias1, ruleMap1, split.map1, &embedding1) || !embed(alias2, ruleMap2, split.map2, &embedding2)) {
          // An embedding whose forward orientation fails here is dropped.
          if (!reverse) break;
          continue;
        }
        std::vector<int> order1;
        std::vector<int> order2;
        // Works on a copy because p1 and p2 are needed again for other embeddings and rules. The
        // order vectors tell which old position each new one came from.
        std::unique_ptr<MoleculeComplex> u1 = p1.applyAliasStatesOnCopy(alias1, embedding1, &order1);
        std::unique_ptr<MoleculeComplex> u2 = p2.applyAliasStatesOnCopy(alias2, embedding2, &order2);
        if (!u1 || !u2) continue;
        std::vector<int> reactantOf1(order1.size());
        std::vector<int> reactantOf2(order2.size());
        // Joins the two renumberings into one map from new position to reactant molecule: order1
        // {1, 0} with map1 {4, 2} gives {2, 4}.
        for (std::size_t b = 0; b < order1.size(); ++b) reactantOf1[b] = split.map1[order1[b]];
        for (std::size_t b = 0; b < order2.size(); ++b) reactantOf2[b] = split.map2[order2[b]];
        // The broken bond goes in by value, since recordDecay writes product positions into its
        // own copy while the split serves further rules.
        recordDecay(r, std::move(u1), reactantOf1, std::move(u2), reactantOf2, split.brokenBond, d->rate,
                    newComplexes);
        *madeReaction = true;
      }
    }
  }
}

void ReactionNetwork::recordDecay(MoleculeComplex* r, std::unique_ptr<MoleculeComplex> u1,
                                  std::vector<int> reactantOf1, std::unique_ptr<MoleculeComplex> u2,
                                  std::vector<int> reactantOf2, BrokenBond bond, double rate,
                                  ComplexVector* newComplexes) {
  auto record = std::make_unique<DecaySynth>();
  const auto settle = [&](std::unique_ptr<MoleculeComplex>& u, std::vector<int>& reactantOf, int reactantEnd,
                          int* position) -> MoleculeComplex* {
    // Canonical ordering moves the molecules, so the map is rebuilt from the returned order, which
    // gives the old position for each new one.
    const std::vector<int> order = u->canonicalise();
    std::vector<int> map(order.size());
    for (std::size_t b = 0; b < order.size(); ++b) map[b] = reactantOf[order[b]];
    for (std::size_t b = 0; b < map.size(); ++b) {
      // Finds where the molecule that held this end of the bond now sits in the product.
      if (map[b] == reactantEnd) *position = static_cast<int>(b);
    }
    bool existing = false;
    // No maps are passed along here, so a match with an existing species has to be followed by
    // hand below.
    MoleculeComplex* pooled = poolProduct(std::move(u), newComplexes, &existing);
    if (existing) {
      // An existing species: move everything onto its positions.
      const std::vector<int>& match = MoleculeComplex::lastMatch();
      // match leads from a position in the fresh product to one in the pooled species. With match
      // {1, 0} a map {5, 7} becomes {7, 5}, and the bond position is carried over in the same way.
      std::vector<int> moved(map.size());
      for (std::size_t a = 0; a < map.size(); ++a) moved[match[a]] = map[a];
      map = std::move(moved);
      *position = match[*position];
    }
    reactantOf = std::move(map);
    return pooled;
  };
  // The first product is settled completely before the second, because lastMatch is shared and
  // speaks of the latest comparison.
  record->product1 = settle(u1, reactantOf1, bond.reactantMolecule1, &bond.productPosition1);
  record->product2 = settle(u2, reactantOf2, bond.reactantMolecule2, &bond.productPosition2);
  // Stored only after both products are settled, since these steps fill in the product positions
  // of the bond.
  record->brokenBond = bond;
  // settle has replaced these vectors with the final ones. They run from product position to
  // reactant molecule, the reverse of the map in a transformation record.
  record->map1 = std::move(reactantOf1);
  record->map2 = std::move(reactantOf2);
  record->rate = rate;
  r->addDecay(std::move(record));
}

void ReactionNetwork::applyRingOpeningRules(MoleculeComplex* r, BondEnd end1, BondEnd end2,
                                            MoleculeComplex::Dissociation& split, ComplexVector* newComplexes,
                                            bool* madeReaction) {
  const MoleculeComplex& opened = *split.product1;
  const std::vector<int> positionOf = inverseOf(split.map1);  // reactant molecule -> position in `opened`
  const auto aliasEmbedding = [&](const ModelCpa* alias, const int* ruleMap, const std::vector<int>& q) {
    std::vector<int> embedding;
    // The chain runs from product-alias molecule to source-alias molecule, then to reactant
    // molecule, then to position in the opened complex. With ruleMap[0] = 1, q[1] = 3 and
    // positionOf[3] = 0, alias molecule 0 lands on position 0.
    for (int a = 0; a < aliasMoleculeCount(alias); ++a) embedding.push_back(positionOf[q[ruleMap[a]]]);
    return embedding;
  };

  for (const ModelCad* d : dissociationRules) {
    if (d->type != ModelCode::IntraComplex) continue;
    const bool sameKind = end1.site == end2.site && end1.component == end2.component;
    for (bool exchanged : {false, true}) {
      // With equal site and component at both ends, the exchanged test would ask the same question
      // again and record the opening twice.
      if (exchanged && sameKind) break;
      const bool fits = exchanged ? (end1.site == d->bst2 && end2.site == d->bst1 && end1.component == d->mcp2 &&
                                     end2.component == d->mcp1)
                                  : (end1.site == d->bst1 && end2.site == d->bst2 && end1.component == d->mcp1 &&
                                     end2.component == d->mcp2);
      if (!fits) continue;
      for (const std::vector<int>& q : aliasMatches(*r, d->cpaSrc)) {
        // The test before compared only sites and components, so the molecules are checked here,
        // and either assignment of the two ends is accepted.
        const bool forward = q[d->molSrc1] == end1.molecule && q[d->molSrc2] == end2.molecule;
        const bool backward = q[d->molSrc1] == end2.molecule && q[d->molSrc2] == end1.molecule;
        if (!forward && !backward) continue;
        // A fresh copy for each embedding, so that states set for one do not carry over to the
        // next.
        auto product = std::make_unique<MoleculeComplex>(opened);
        const std::vector<int> e1 = aliasEmbedding(d->cpa1, d->molMap1, q);
        const std::vector<int> e2 = aliasEmbedding(d->cpa2, d->molMap2, q);
        if (forward) {
          product->applyAliasStates(d->cpa1, e1);
          product->applyAliasStates(d->cpa2, e2);
        } else {
          product->applyAliasStates(d->cpa2, e2);
          product->applyAliasStates(d->cpa1, e1);
        }
        const std::vector<int> settled = inverseOf(product->canonicalise());
        std::vector<int> map(static_cast<std::size_t>(r->nMol));
        // Joins the move into the opened complex with the canonical renumbering: with
        // positionOf[2] = 0 and settled[0] = 1, reactant molecule 2 ends at position 1.
        for (int m = 0; m < r->nMol; ++m) map[m] = settled[positionOf[m]];
        MoleculeComplex* pooled = poolProduct(std::move(product), newComplexes, nullptr, {&map});
        // Without a pooled species there is neither a record nor a reaction to report.
        if (!pooled) continue;
        *madeReaction = true;
        r->addTransformation(
            bondChangeRecord(pooled, d->rate, std::move(map), d->orientation, end1, end2, true, false));
      }
    }
  }
}

ComplexVector ReactionNetwork::transformationPass(const ComplexList& list) {
  ComplexVector made;
  for (int index = 0; index < list.top(); ++index) {
    MoleculeComplex* complex = list[index];
    // A species for which no rule fits keeps an empty list, so transformed_ is what prevents a
    // second visit there.
    if (!complex->transformations.empty() || transformed_.count(complex)) continue;
    transformComplex(complex, &made);
  }
  return made;
}

void ReactionNetwork::transformComplex(MoleculeComplex* r, ComplexVector* newComplexes) {
  // The rules make the same products at every visit, so one visit is enough.
  transformed_.insert(r);
  for (const ModelTrn* t : transformationRules) {
    // The bond searches below read both alias complexes without a check, so a rule that lacks
    // either has to be left out here.
    if (!t->active || !t->cpaFrom || !t->cpaTo || !t->cpaFrom->cpx || !t->cpaTo->cpx) continue;
    const std::vector<std::vector<int>> embeddings = aliasMatches(*r, t->cpaFrom);
    if (embeddings.empty()) continue;
    BondChange change = findBrokenBond(t);
    const bool breaks = change.found();
    // A rule changes at most one bond, and a broken one takes precedence: a created bond is looked
    // for only if none is broken.
    if (!breaks) change = findCreatedBond(t);
    const bool makes = !breaks && change.found();
    bool markedBroken = false;
    bool markedCreated = false;

    for (const std::vector<int>& q : embeddings) {
      // The product is made from a copy; only a bond change needs one of its own first.
      std::optional<MoleculeComplex> changed;
      if (breaks || makes) changed.emplace(*r);
      // Without a bond change the reactant itself is read and no copy is made.
      const MoleculeComplex& source = changed ? *changed : *r;
      int molecule = -1;
      int partner = -1;
      if (breaks || makes) {
        MoleculeComplex& copy = *changed;
        // The change is in from-alias numbering; the embedding turns it into molecules of this
        // reactant, so the same rule can act at several places.
        molecule = q[change.molecule];
        partner = q[change.partnerMolecule];
        const bool bound = copy.isBound(molecule, change.component, change.site);
        if (breaks) {
          // Where the reactant has no bond at this site there is nothing to break, and the
          // embedding gives no reaction.
          if (!bound) continue;
          copy.unbind(molecule, change.component, change.site);
          markedBroken = true;
        } else {
          // A site that is already taken, at either end, cannot take the new bond.
          if (bound || copy.isBound(partner, change.partnerComponent, change.partnerSite)) continue;
          copy.bind(molecule, change.component, change.site, partner, change.partnerComponent, change.partnerSite);
          markedCreated = true;
        }
      }
      std::unique_ptr<MoleculeComplex> product = MoleculeComplex::transformationProduct(source, t->cpaTo, q, t->molMap);
      // The inverse leads from the position before ordering to the final one. It serves as the
      // reactant's map only as long as transformationProduct keeps the reactant's molecule
      // numbering.
      std::vector<int> map = inverseOf(product->canonicalise());
      MoleculeComplex* pooled = poolProduct(std::move(product), newComplexes, nullptr, {&map});
      if (!pooled) continue;
      // For a pure change of states both ends hold -1 throughout and both flags are false.
      r->addTransformation(bondChangeRecord(pooled, t->rate, std::move(map), t->orientation,
                                            BondEnd{change.site, change.component, molecule},
                                            BondEnd{change.partnerSite, change.partnerComponent, partner},
                                            markedBroken, markedCreated));
    }
  }
}
