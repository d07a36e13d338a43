// Products of the rules: transformation, binding of two complexes, a bond
// closed inside one complex, the breaking of a bond, and the two ways of
// writing an alias's state values onto a complex.

#include "modeldb/network/molecule_complex.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/molecule_complex_internal.h"

#include <algorithm>
#include <cmath>

namespace {

using complex_internal::sameStateName;

// Turns an order (new position to old index) into its reverse (old index to new position). The
// order {2, 0, 1} gives {1, 2, 0}: old molecule 2 now stands first. The input must be a
// permutation of 0..n-1, since its entries are used as indexes without a check.
std::vector<int> inverseOf(const std::vector<int>& order) {
  std::vector<int> inverse(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) inverse[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  return inverse;
}

// Null stands for "this alias says nothing here", so callers can pass an unmapped index of -1
// straight through. The component is checked against the alias molecule's own type, because
// callers count components on the complex's molecule, which may have more.
const ModelMcpStateValues* aliasStateEntry(const ModelCpa* alias, int molecule, int component) {
  if (!alias || !alias->cpx || !alias->mcpStates || molecule < 0 || molecule >= alias->cpx->nMol) return nullptr;
  // A rule map may pair molecules of different types in a damaged model.
  const ModelMol* type = alias->cpx->mol[molecule];
  if (!type || component < 0 || component >= type->nMcp || !alias->mcpStates[molecule]) return nullptr;
  return alias->mcpStates[molecule][component];
}

int aliasMoleculeCount(const ModelCpa* alias) { return alias && alias->cpx ? alias->cpx->nMol : 0; }

// Every pair of same-named states: a specified alias value is written into the complex.
void writeSpecifiedValues(MoleculeComplex& c, int molecule, const ModelCpa* alias, int aliasMolecule) {
  // States are paired by name because the two lists may differ in order or length. Where the alias
  // leaves a value at "dont care", or lacks the name, the complex keeps its own value.
  for (int j = 0; j < c.componentCount(molecule); ++j) {
    const ModelMcpStateValues* entry = aliasStateEntry(alias, aliasMolecule, j);
    if (!entry || !entry->names || !entry->values) continue;
    ComponentStates& mine = c.states[molecule][j];
    for (std::size_t x = 0; x < mine.names.size(); ++x) {
      for (int y = 0; y < entry->names->count; ++y) {
        if (sameStateName(mine.names[x], entry->names->names[y]) && entry->values[y] != ModelCode::StateDontCare) {
          mine.values[x] = entry->values[y];
        }
      }
    }
  }
}

// The result alias's record of molecule k, with its "dont care" values
// filled from the same-named states of the reactant molecule.
void mergeStates(MoleculeComplex& product, int molecule, const MoleculeComplex& reactant, int reactantMolecule,
                 const ModelCpa* result, int k) {
  for (int j = 0; j < product.componentCount(molecule); ++j) {
    const ModelMcpStateValues* entry = aliasStateEntry(result, k, j);
    // Without a record the product keeps the states that were copied from the reactant. With one,
    // the component's list is rebuilt from the alias, so a reactant state whose name the alias
    // lacks is dropped.
    if (!entry) continue;
    ComponentStates merged;
    const int count = entry->names ? entry->names->count : 0;
    for (int x = 0; x < count; ++x) {
      merged.names.push_back(entry->names->names[x]);
      merged.values.push_back(entry->values ? entry->values[x] : ModelCode::StateDontCare);
    }
    const ComponentStates& own = reactant.states[reactantMolecule][j];
    for (std::size_t x = 0; x < merged.names.size(); ++x) {
      // Values the rule sets explicitly win over the reactant's. A value stays "dont care" when
      // the reactant has no state of that name or is itself undecided there.
      if (merged.values[x] != ModelCode::StateDontCare) continue;
      for (std::size_t y = 0; y < own.names.size(); ++y) {
        if (sameStateName(merged.names[x], own.names[y])) {
          merged.values[x] = own.values[y];
          break;
        }
      }
    }
    product.states[molecule][j] = std::move(merged);
  }
}

// Recomputes the membrane flags from the molecule types. With setInner false, innerMembrane keeps
// what the caller derived from the reactants; with true it is recomputed too, and a spanning
// molecule rules it out.
void flagsFromTypes(MoleculeComplex& c, bool setInner) {
  bool outer = false;
  bool trans = false;
  bool inner = false;
  for (const ModelMol* type : c.molecules) {
    outer = outer || type->outsideFlag;
    trans = trans || type->bothSidesFlag;
    inner = inner || type->insideOnlyFlag;
  }
  c.outerMembrane = outer;
  c.transMembrane = trans;
  if (setInner) c.innerMembrane = inner && !trans;
}

// Two mobile complexes diffuse together with the cube-root combination of
// their coefficients; an immobile one holds the product.
double combinedDiffusion(double da, double db) {
  // Zero must be caught here, as the inverses below would divide by it.
  if (da == 0.0 || db == 0.0) return 0.0;
  const double ia = 1.0 / da;
  const double ib = 1.0 / db;
  // Two coefficients of 10 give inverse cubes summing to 0.002, whose root is about 0.126, so the
  // product gets about 7.94. Replacing the rounded exponent with an exact cube root would shift
  // results slightly.
  return 1.0 / std::pow(ia * ia * ia + ib * ib * ib, 0.33333);
}

// Molecules of a, then those of b, with both bond tables and the new bond.
std::unique_ptr<MoleculeComplex> joined(const MoleculeComplex& a, const MoleculeComplex& b, BondEnd endA,
                                        BondEnd endB, int state) {
  // Molecules of b are numbered from nA on in the product; a's keep their indexes, so their bond
  // tables can be copied unchanged.
  const int nA = a.nMol;
  auto p = std::make_unique<MoleculeComplex>(nA + b.nMol);
  p->state = state;
  for (int m = 0; m < nA; ++m) {
    p->molecules[m] = a.molecules[m];
    p->bonds[m] = a.bonds[m];
    p->states[m] = a.states[m];
  }
  for (int m = 0; m < b.nMol; ++m) {
    p->molecules[nA + m] = b.molecules[m];
    p->bonds[nA + m] = b.bonds[m];
    // Partner indexes in b's table still count from b's first molecule. With nA = 3, a bond to b's
    // molecule 1 must point to 4. Free ends are skipped so that their unbound marker is not
    // shifted.
    for (auto& component : p->bonds[nA + m])
      for (BondEnd& end : component)
        if (end.isBound()) end.molecule += nA;
    p->states[nA + m] = b.states[m];
  }
  p->diffusionCoefficient = combinedDiffusion(a.diffusionCoefficient, b.diffusionCoefficient);
  p->innerMembrane = a.innerMembrane || b.innerMembrane;
  p->transMembrane = a.transMembrane || b.transMembrane;
  // The two flags exclude each other: once either partner spans the membrane, the product no
  // longer counts as inner.
  if (p->transMembrane) p->innerMembrane = false;
  // endB is given in b's own numbering, hence the shift. The new bond has to come after the tables
  // are copied, or the copy would overwrite it.
  p->bind(endA.molecule, endA.component, endA.site, nA + endB.molecule, endB.component, endB.site);
  return p;
}

// Flags from the molecule types, locations afresh, canonical order; the
// position of every molecule of a and b in the product.
void finishJoined(MoleculeComplex& p, int nA, std::vector<int>* positionsA, std::vector<int>* positionsB) {
  // The inner flag is left as joined() combined it from the two complexes.
  flagsFromTypes(p, false);
  p.locations.assign(static_cast<std::size_t>(p.nMol), ComplexLocation::NotPlaced);
  p.applyLocationRule(ComplexLocation::Outside);
  // Canonicalising renumbers the molecules, so it comes last; state merging that uses the joined
  // numbering has to be done before this function is called.
  const std::vector<int> inverse = inverseOf(p.canonicalise());
  // The inverse is still indexed by joined numbering, so its first nA entries belong to a and the
  // rest to b. With nA = 2 and an inverse of {1, 2, 0}, a's molecules sit at 1 and 2, and b's at
  // 0.
  if (positionsA) positionsA->assign(inverse.begin(), inverse.begin() + nA);
  if (positionsB) positionsB->assign(inverse.begin() + nA, inverse.end());
}

// Where a molecule freed from a bond lies: from its own type first, else from
// the membrane molecules it is still bound to.
int locationAfterBreak(const MoleculeComplex& c, int molecule) {
  const ModelMol* type = c.molecules[molecule];
  // Later tests overwrite earlier ones, so a type with several flags set is placed by the
  // strongest: spanning, then outer, then inner.
  int code = ComplexLocation::NotPlaced;
  if (type->insideOnlyFlag) code = ComplexLocation::InnerSide;
  if (type->outsideFlag) code = ComplexLocation::OuterFace;
  if (type->bothSidesFlag) code = ComplexLocation::Spanning;
  if (code != ComplexLocation::NotPlaced) return code;
  // Only reached for a type without membrane flags. The bonds must already lack the broken one,
  // otherwise the lost partner would still decide the place. If several partners carry flags, the
  // last one in component and site order wins; with none, the molecule stays NotPlaced.
  for (int j = 0; j < c.componentCount(molecule); ++j) {
    for (int k = 0; k < c.siteCount(molecule, j); ++k) {
      const BondEnd& end = c.bonds[molecule][j][k];
      if (!end.isBound()) continue;
      const ModelMol* partner = c.molecules[end.molecule];
      if (partner->insideOnlyFlag) code = ComplexLocation::InnerSide;
      if (partner->outsideFlag) code = ComplexLocation::OuterFace;
      if (partner->bothSidesFlag) {
        // A spanning partner has both sides, so the side is read from the partner's component that
        // holds the bond.
        code = partner->mcp[end.component]->location == ModelCode::LocationInsideMembrane ? ComplexLocation::InnerSide
                                                                                          : ComplexLocation::Outside;
      }
    }
  }
  return code;
}

// The molecules reachable from `start` in the broken copy, as a canonical
// complex; `map` receives, per product position, the reactant molecule. The
// bond and state tables of those molecules move out of the broken copy (the
// two parts of a split share no molecule).
std::unique_ptr<MoleculeComplex> connectedPart(MoleculeComplex& broken, const MoleculeComplex& original,
                                               int start, std::vector<int>* map, int* startPosition) {
  // Members are collected in ascending index. If molecules 1 and 3 of four are reached, newIndex
  // is {-1, 0, -1, 1}, and a bond to molecule 3 is rewritten to point to 1. Partners of a member
  // are reached as well, so no bound end meets a -1.
  std::vector<int> marks(static_cast<std::size_t>(broken.nMol), 0);
  broken.markConnected(start, marks);
  std::vector<int> members;
  std::vector<int> newIndex(static_cast<std::size_t>(broken.nMol), -1);
  for (int m = 0; m < broken.nMol; ++m) {
    if (!marks[m]) continue;
    newIndex[m] = static_cast<int>(members.size());
    members.push_back(m);
  }
  auto part = std::make_unique<MoleculeComplex>(static_cast<int>(members.size()));
  part->state = MoleculeComplex::New;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const int m = members[i];
    // The start's place is read from its bonds before they move.
    part->locations[i] = m == start ? locationAfterBreak(broken, start) : original.locations[m];
    part->molecules[i] = broken.molecules[m];
    part->bonds[i] = std::move(broken.bonds[m]);
    for (auto& component : part->bonds[i])
      for (BondEnd& end : component)
        if (end.isBound()) end.molecule = newIndex[end.molecule];
    part->states[i] = std::move(broken.states[m]);
  }
  // The part may have lost its membrane molecules in the split, so all three flags, the inner one
  // included, come from the molecules that remain.
  flagsFromTypes(*part, true);
  const std::vector<int> order = part->canonicalise();
  // The coefficient of the whole complex no longer applies to a part, so it is computed anew from
  // the molecules left in it.
  part->diffusionCoefficient = MoleculeComplex::diffusionFromMolecules(part->molecules);
  map->resize(order.size());
  // Two renumberings are chained: product position to member slot, then slot to reactant molecule.
  // Members {1, 3} with order {1, 0} give the map {3, 1}; a start of 3 then has product position
  // 0.
  for (std::size_t b = 0; b < order.size(); ++b) {
    (*map)[b] = members[static_cast<std::size_t>(order[b])];
    if ((*map)[b] == start) *startPosition = static_cast<int>(b);
  }
  return part;
}

}  // namespace

// Copies the source and overwrites only the states the target alias specifies. Nothing is
// reordered here, so molecule indexes of the source stay valid in the product. Without a rule map
// the states are left as copied.
std::unique_ptr<MoleculeComplex> MoleculeComplex::transformationProduct(const MoleculeComplex& source,
                                                                        const ModelCpa* toAlias,
                                                                        const std::vector<int>& embedding,
                                                                        const int* ruleMap) {
  auto p = std::make_unique<MoleculeComplex>(source);
  p->state = TransformationProduct;
  const int toCount = aliasMoleculeCount(toAlias);
  for (int i = 0; i < toCount && i < static_cast<int>(embedding.size()); ++i) {
    const int m = embedding[i];
    if (m < 0) continue;
    int k = -1;
    // ruleMap runs from target molecule to source pattern molecule, so it is searched backwards.
    // With embedding {4, 2} and ruleMap {1, 0}, pattern molecule 0 finds k = 1, and complex
    // molecule 4 takes target record 1.
    for (int t = 0; t < toCount && k == -1; ++t) {
      if (ruleMap && ruleMap[t] == i) k = t;
    }
    if (k == -1) continue;
    for (int j = 0; j < p->componentCount(m); ++j) {
      const ModelMcpStateValues* entry = aliasStateEntry(toAlias, k, j);
      if (!entry || !entry->values) continue;
      std::vector<int>& values = p->states[m][j].values;
      // Values are paired by position here, not by name as in mergeStates(). The smaller count
      // bounds the loop when the two lists differ in length.
      const int count = std::min(static_cast<int>(values.size()), entry->names ? entry->names->count : 0);
      for (int x = 0; x < count; ++x) {
        if (entry->values[x] != ModelCode::StateDontCare) values[x] = entry->values[x];
      }
    }
  }
  return p;
}

// The inverses give, per complex molecule, the pattern molecule matched to it, or -1. The rule
// maps lead from there to the result alias's molecule, the opposite direction to the map in
// transformationProduct(). With inverseA {-1, 0} and ruleMap1 {2}, molecule 0 keeps its states and
// molecule 1 merges with result record 2.
std::unique_ptr<MoleculeComplex> MoleculeComplex::bindingProduct(const MoleculeComplex& a, const MoleculeComplex& b,
                                                                 const ModelCpa* result, const int* ruleMap1,
                                                                 const int* ruleMap2, const std::vector<int>& inverseA,
                                                                 const std::vector<int>& inverseB, BondEnd endA,
                                                                 BondEnd endB, std::vector<int>* positionsA,
                                                                 std::vector<int>* positionsB) {
  std::unique_ptr<MoleculeComplex> p = joined(a, b, endA, endB, BindingProduct);
  for (int m = 0; m < a.nMol; ++m) {
    if (inverseA[m] != -1) mergeStates(*p, m, a, m, result, ruleMap1[inverseA[m]]);
  }
  for (int m = 0; m < b.nMol; ++m) {
    if (inverseB[m] != -1) mergeStates(*p, a.nMol + m, b, m, result, ruleMap2[inverseB[m]]);
  }
  finishJoined(*p, a.nMol, positionsA, positionsB);
  return p;
}

// Takes no result alias, so both partners keep their state values and only the bond is new.
std::unique_ptr<MoleculeComplex> MoleculeComplex::plainBindingProduct(const MoleculeComplex& a,
                                                                      const MoleculeComplex& b, BondEnd endA,
                                                                      BondEnd endB, std::vector<int>* positionsA,
                                                                      std::vector<int>* positionsB) {
  std::unique_ptr<MoleculeComplex> p = joined(a, b, endA, endB, PlainBindingProduct);
  finishJoined(*p, a.nMol, positionsA, positionsB);
  return p;
}

// Both patterns lie in one complex, so no indexes are shifted and both bond ends use c's
// numbering. The diffusion coefficient is not recomputed, as the set of molecules is unchanged.
std::unique_ptr<MoleculeComplex> MoleculeComplex::intraBindingProduct(const MoleculeComplex& c,
                                                                      const ModelCpa* result, const int* ruleMap1,
                                                                      const int* ruleMap2,
                                                                      const std::vector<int>& inverse1,
                                                                      const std::vector<int>& inverse2,
                                                                      BondEnd end1, BondEnd end2,
                                                                      std::vector<int>* positions) {
  auto p = std::make_unique<MoleculeComplex>(c);
  p->state = IntraBindingProduct;
  p->bind(end1.molecule, end1.component, end1.site, end2.molecule, end2.component, end2.site);
  p->innerMembrane = c.innerMembrane && !c.transMembrane;
  p->transMembrane = c.transMembrane;
  for (int m = 0; m < c.nMol; ++m) {
    // A molecule matched by both patterns takes its record through the second map only; the first
    // is then not consulted.
    if (inverse2[m] != -1) {
      mergeStates(*p, m, c, m, result, ruleMap2[inverse2[m]]);
    } else if (inverse1[m] != -1) {
      mergeStates(*p, m, c, m, result, ruleMap1[inverse1[m]]);
    }
  }
  flagsFromTypes(*p, false);
  p->locations.assign(static_cast<std::size_t>(p->nMol), ComplexLocation::NotPlaced);
  // The location rule is given OuterFace here, whereas finishJoined() gives it Outside.
  p->applyLocationRule(ComplexLocation::OuterFace);
  const std::vector<int> inverse = inverseOf(p->canonicalise());
  if (positions) *positions = inverse;
  return p;
}

// Breaks the bond on a copy and leaves this complex untouched. The given site must be bound, since
// its partner's index is used directly. Product 1 holds `molecule`; the maps run from product
// position to reactant molecule.
MoleculeComplex::Dissociation MoleculeComplex::dissociate(int molecule, int component, int site) const {
  Dissociation result;
  const BondEnd end2 = bonds[molecule][component][site];
  MoleculeComplex broken(*this);
  broken.unbind(molecule, component, site);

  std::vector<int> marks(static_cast<std::size_t>(nMol), 0);
  broken.markConnected(molecule, marks);
  BrokenBond& bond = result.brokenBond;
  bond.site1 = site;
  bond.site2 = end2.site;
  bond.component1 = component;
  bond.component2 = end2.component;
  bond.reactantMolecule1 = molecule;
  bond.reactantMolecule2 = end2.molecule;

  // Whether the complex falls apart is decided by reachability after the break. In a chain 0-1-2,
  // cutting 0-1 leaves 1 unmarked and gives two products; in a triangle, 1 is still reached from 0
  // through 2. This test also ensures that the two calls below do not take tables from the same
  // molecule.
  if (!marks[end2.molecule]) {
    result.product1 = connectedPart(broken, *this, molecule, &result.map1, &bond.productPosition1);
    result.product2 = connectedPart(broken, *this, end2.molecule, &result.map2, &bond.productPosition2);
    return result;
  }

  // The bond lay in a ring: one product, everything else as it was.
  auto ring = std::make_unique<MoleculeComplex>(broken);
  const std::vector<int> order = ring->canonicalise();
  const std::vector<int> inverse = inverseOf(order);
  // The order already has the direction of map1, while the product positions need its inverse.
  // product2 and map2 are not filled for a ring, so callers must check for a second product.
  result.map1 = order;
  bond.productPosition1 = inverse[molecule];
  bond.productPosition2 = inverse[end2.molecule];
  result.product1 = std::move(ring);
  return result;
}

std::unique_ptr<MoleculeComplex> MoleculeComplex::specialiseAlias(const ModelCpa* alias) const {
  std::unique_ptr<MoleculeComplex> r = fromAlias(alias, nullptr, false);
  // The graphs must match before the loops run, because they pair molecule i here with molecule i
  // of the alias complex.
  if (!r || !sameGraph(*this, *r)) return nullptr;
  for (int i = 0; i < nMol; ++i) {
    for (int j = 0; j < r->componentCount(i); ++j) {
      ComponentStates& wanted = r->states[i][j];
      const ComponentStates& mine = states[i][j];
      for (std::size_t x = 0; x < wanted.names.size(); ++x) {
        // The alias's own specified values stand; only open ones are filled from this complex, and
        // they remain open if it has no decided state of that name.
        if (wanted.values[x] != ModelCode::StateDontCare) continue;
        for (std::size_t y = 0; y < mine.names.size(); ++y) {
          if (sameStateName(wanted.names[x], mine.names[y])) {
            wanted.values[x] = mine.values[y];
            break;
          }
        }
      }
    }
  }
  return r;
}

// Writes in place, without reordering. The embedding needs a valid molecule index for each alias
// molecule. On a type mismatch it returns false, but molecules handled earlier in the loop keep
// their new values. A null alias changes nothing and returns true.
bool MoleculeComplex::applyAliasStates(const ModelCpa* alias, const std::vector<int>& embedding) {
  const int count = aliasMoleculeCount(alias);
  for (int i = 0; i < count; ++i) {
    const int m = embedding[i];
    if (molecules[m] != alias->cpx->mol[i]) return false;
    writeSpecifiedValues(*this, m, alias, i);
  }
  return true;
}

std::unique_ptr<MoleculeComplex> MoleculeComplex::applyAliasStatesOnCopy(const ModelCpa* alias,
                                                                         const std::vector<int>& embedding,
                                                                         std::vector<int>* order) const {
  auto copy = std::make_unique<MoleculeComplex>(*this);
  // Canonicalising comes before the values are written, so the returned order describes the
  // complex with its old states. With o = {2, 0, 1}, an embedding entry of 2 becomes position 0 in
  // the copy.
  const std::vector<int> o = copy->canonicalise();
  const std::vector<int> moved = inverseOf(o);
  const int count = aliasMoleculeCount(alias);
  for (int i = 0; i < count; ++i) {
    // The embedding names molecules of this complex; canonicalising may have moved them.
    const int m = moved[static_cast<std::size_t>(embedding[i])];
    if (copy->molecules[m] != alias->cpx->mol[i]) return nullptr;
    writeSpecifiedValues(*copy, m, alias, i);
  }
  // Set only on success: for each position in the copy, the molecule of this complex that it came
  // from. After a type mismatch the caller's vector is left as it was.
  if (order) *order = o;
  return copy;
}

// One undecided value is enough for true; a complex without states gives false.
bool complexHasDontCare(const MoleculeComplex& complex) {
  for (const auto& molecule : complex.states)
    for (const ComponentStates& component : molecule)
      for (int value : component.values)
        if (value == ModelCode::StateDontCare) return true;
  return false;
}
