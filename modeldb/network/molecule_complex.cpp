// Construction, bonds, states, diffusion, membrane locations and the reaction
// lists of a complex species.

#include "modeldb/network/molecule_complex.h"

#include "common/diagnostics.h"
#include "modeldb/network/molecule_complex_internal.h"
#include "modeldb/model/model_records.h"

#include <cmath>
#include <cstring>

namespace {

int typeComponentCount(const ModelMol* type) { return type ? type->nMcp : 0; }

// A null type, component table or component counts as having no sites, but the component index
// itself is not range-checked.
int typeSiteCount(const ModelMol* type, int component) {
  const ModelMcp* mcp = type && type->mcp ? type->mcp[component] : nullptr;
  return mcp ? mcp->nBst : 0;
}

// Copies the name pointers, not the strings, so the model must outlive the result. Null names give
// an empty result; null values give "dont care" for each name. When values is given it must hold
// one value per name.
ComponentStates statesOfComponent(const ModelStateNames* names, const int* values) {
  ComponentStates result;
  const int count = names ? names->count : 0;
  result.names.assign(names ? names->names : nullptr, names ? names->names + count : nullptr);
  result.values.assign(static_cast<std::size_t>(count), ModelCode::StateDontCare);
  if (values) result.values.assign(values, values + count);
  return result;
}

}  // namespace

namespace complex_internal {

// Returns an empty string for a well-formed alias, else the first problem found. The constructor
// and loadAliasGraph follow these pointers with few checks of their own, so fromAlias runs this
// first.
QString aliasProblem(const ModelCpa* alias) {
  if (!alias || !alias->cpx) return QStringLiteral("the alias has no complex definition");
  const ModelCpx* cpx = alias->cpx;
  if (cpx->nMol < 1 || !cpx->mol || !cpx->bondCode) return QStringLiteral("the complex has no molecules");
  if (!alias->mcpStates) return QStringLiteral("the alias has no state values");
  for (int i = 0; i < cpx->nMol; ++i) {
    const ModelMol* type = cpx->mol[i];
    if (!type) return QStringLiteral("molecule %1 has no type").arg(i);
    for (int j = 0; j < type->nMcp; ++j) {
      if (!type->mcp || !type->mcp[j]) return QStringLiteral("molecule %1 lacks component %2").arg(i).arg(j);
      if (!alias->mcpStates[i] || !alias->mcpStates[i][j]) {
        return QStringLiteral("molecule %1 lacks the state values of component %2").arg(i).arg(j);
      }
    }
  }
  // Bonds need a pass of their own: a bond may lead to a later molecule, and the loop above has by
  // now shown that every molecule has its type and component records.
  for (int i = 0; i < cpx->nMol; ++i) {
    for (int j = 0; j < cpx->mol[i]->nMcp; ++j) {
      for (int k = 0; k < cpx->mol[i]->mcp[j]->nBst; ++k) {
        const ModelBondPartner& end = cpx->bondCode[i][j][k];
        // Only three -1 together mean a free site. A mix such as mol -1 with site 2 goes on to the
        // range test and is reported.
        if (end.mol == -1 && end.mcp == -1 && end.site == -1) continue;
        const QString where = QStringLiteral("site %1 of component %2 of molecule %3").arg(k).arg(j).arg(i);
        // The order of the tests matters: end.mol and end.mcp are each checked before they are
        // used as an index.
        if (end.mol < 0 || end.mol >= cpx->nMol || end.mcp < 0 || end.mcp >= cpx->mol[end.mol]->nMcp ||
            end.site < 0 || end.site >= cpx->mol[end.mol]->mcp[end.mcp]->nBst) {
          return where + QStringLiteral(" is bound to a site that does not exist");
        }
        // The far end must name this site in return. If site 0 of component 1 of molecule 0 names
        // molecule 2, component 0, site 0, that entry must hold molecule 0, component 1, site 0.
        const ModelBondPartner& back = cpx->bondCode[end.mol][end.mcp][end.site];
        if (back.mol != i || back.mcp != j || back.site != k) {
          return where + QStringLiteral(" is bound to a site that is not bound to it");
        }
      }
    }
  }
  return QString();
}

// Fills the tables in the molecule order of the complex definition, without canonicalising,
// placing molecules or setting the diffusion coefficient. Needs a complex definition; earlier
// contents of the tables are replaced.
void loadAliasGraph(MoleculeComplex& c, const ModelCpa* alias) {
  const ModelCpx* cpx = alias->cpx;
  const auto n = static_cast<std::size_t>(cpx->nMol);
  c.nMol = cpx->nMol;
  c.molecules.assign(cpx->mol, cpx->mol + cpx->nMol);
  c.locations.assign(n, ComplexLocation::NotPlaced);
  c.ties.assign(n, std::vector<int>(n, 0));
  c.tieCounts.assign(n, 0);
  c.bonds.assign(n, {});
  c.states.assign(n, {});
  for (int i = 0; i < c.nMol; ++i) {
    const int components = c.componentCount(i);
    c.bonds[i].resize(static_cast<std::size_t>(components));
    c.states[i].resize(static_cast<std::size_t>(components));
    for (int j = 0; j < components; ++j) {
      const int sites = c.siteCount(i, j);
      c.bonds[i][j].resize(static_cast<std::size_t>(sites));
      for (int k = 0; k < sites; ++k) {
        const ModelBondPartner& end = cpx->bondCode[i][j][k];
        // BondEnd lists site, component, molecule, the reverse of the index order of the tables. A
        // free site keeps its three -1.
        c.bonds[i][j][k] = BondEnd{end.site, end.mcp, end.mol};
      }
      const ModelMcpStateValues* values =
          alias->mcpStates && alias->mcpStates[i] ? alias->mcpStates[i][j] : nullptr;
      // Without a state record in the alias, the names come from the molecule type and each value
      // is "dont care".
      c.states[i][j] = values ? statesOfComponent(values->names, values->values)
                              : statesOfComponent(c.molecules[i]->mcp[j]->states, nullptr);
    }
  }
}

// Two null names are equal, and a null name differs from any text; strcmp runs only when both are
// present.
bool sameStateName(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

}  // namespace complex_internal

// A negative count gives an empty complex. Each molecule starts without component tables, so
// shapeMolecule or a direct fill must come before its sites are used.
MoleculeComplex::MoleculeComplex(int count) {
  nMol = count > 0 ? count : 0;
  const auto n = static_cast<std::size_t>(nMol);
  molecules.assign(n, nullptr);
  locations.assign(n, ComplexLocation::NotPlaced);
  ties.assign(n, std::vector<int>(n, 0));
  tieCounts.assign(n, 0);
  bonds.assign(n, {});
  states.assign(n, {});
}

// Members left out of the list, such as name, notation, poolIndex, forbidden and the reaction
// lists, take their defaults. The tie lists get their full size but a count of 0, so
// canonicalOrder must run on the copy before they mean anything.
MoleculeComplex::MoleculeComplex(const MoleculeComplex& source)
    : state(Copy),
      outerMembrane(source.outerMembrane),
      transMembrane(source.transMembrane),
      innerMembrane(source.innerMembrane),
      diffusionCoefficient(source.diffusionCoefficient),
      molecules(source.molecules),
      nMol(source.nMol),
      locations(source.locations),
      ties(static_cast<std::size_t>(source.nMol)),
      tieCounts(static_cast<std::size_t>(source.nMol), 0),
      bonds(source.bonds),
      states(source.states) {
  for (std::vector<int>& row : ties) row.assign(static_cast<std::size_t>(nMol), 0);
}

MoleculeComplex::MoleculeComplex(const ModelCpa* alias, std::vector<int>* order, bool skipLocations)
    : state(FromAlias) {
  if (order) order->clear();
  if (!alias || !alias->cpx || alias->cpx->nMol < 1) return;
  // A pattern can stand for several species, so it stays unnamed.
  name = aliasIsPattern(alias) ? nullptr : alias->name;
  complex_internal::loadAliasGraph(*this, alias);
  diffusionCoefficient = diffusionFromMolecules(molecules);

  // Canonicalising comes before the location rule, so that the codes are worked out for the final
  // molecule positions.
  std::vector<int> canonical = canonicalise();
  if (order) *order = std::move(canonical);

  outerMembrane = transMembrane = innerMembrane = false;
  // The rule takes any code other than NotPlaced as settled, so the codes must be reset before it
  // runs.
  locations.assign(static_cast<std::size_t>(nMol), ComplexLocation::NotPlaced);
  if (!skipLocations) applyLocationRule();
}

MoleculeComplex::~MoleculeComplex() = default;

std::unique_ptr<MoleculeComplex> MoleculeComplex::fromAlias(const ModelCpa* alias, std::vector<int>* order,
                                                            bool skipLocations) {
  const QString problem = complex_internal::aliasProblem(alias);
  if (!problem.isEmpty()) {
    // aliasProblem also reports a null alias, so both the alias and its name are tested before the
    // name is read.
    const QString aliasName = alias && alias->name ? modelText(alias->name) : QString();
    TES_ERROR_AT(QStringLiteral("complex alias \"%1\": %2").arg(aliasName, problem));
    if (order) order->clear();
    return nullptr;
  }
  return std::make_unique<MoleculeComplex>(alias, order, skipLocations);
}

// Clearing the lists frees the reaction records they own. The name, membrane flags, poolIndex and
// diffusion coefficient keep their values.
void MoleculeComplex::destroy() {
  ties.clear();
  tieCounts.clear();
  bonds.clear();
  states.clear();
  locations.clear();
  molecules.clear();
  nMol = 0;
  notation.clear();
  transformations.clear();
  decays.clear();
  bindings.clear();
}

// Meant for a molecule without bonds: partner molecules are not visited, so an older bond to
// molecule i would keep its far end. A null type leaves the molecule without components.
void MoleculeComplex::shapeMolecule(int i, ModelMol* type) {
  molecules[i] = type;
  const int components = typeComponentCount(type);
  bonds[i].assign(static_cast<std::size_t>(components), {});
  states[i].assign(static_cast<std::size_t>(components), {});
  for (int j = 0; j < components; ++j) {
    bonds[i][j].assign(static_cast<std::size_t>(typeSiteCount(type, j)), BondEnd{});
    states[i][j] = statesOfComponent(type->mcp[j]->states, nullptr);
  }
}

// --- bonds and states ---

bool MoleculeComplex::isBound(int molecule, int component, int site) const {
  return bonds[molecule][component][site].isBound();
}

// On a free site the partner is -1 three times and would index outside the tables, hence the need
// for a bound site.
void MoleculeComplex::unbind(int molecule, int component, int site) {
  const BondEnd partner = bonds[molecule][component][site];
  bonds[partner.molecule][partner.component][partner.site] = BondEnd{};
  bonds[molecule][component][site] = BondEnd{};
}

// Overwrites both entries without looking at them, so an earlier partner would go on naming a site
// that no longer names it. For example, bind(0, 1, 0, 2, 0, 0) stores {0, 0, 2} at bonds[0][1][0]
// and {0, 1, 0} at bonds[2][0][0].
void MoleculeComplex::bind(int molecule1, int component1, int site1, int molecule2, int component2, int site2) {
  bonds[molecule1][component1][site1] = BondEnd{site2, component2, molecule2};
  bonds[molecule2][component2][site2] = BondEnd{site1, component1, molecule1};
}

bool MoleculeComplex::setStateValue(int molecule, int component, const char* stateName, int expected,
                                    int newValue) {
  ComponentStates& entry = states[molecule][component];
  for (std::size_t k = 0; k < entry.names.size(); ++k) {
    // Name and value are tested together because a component may repeat a name. With two states of
    // one name and values 1 and 2, an expected value of 2 changes the second.
    if (std::strcmp(entry.names[k], stateName) == 0 && entry.values[k] == expected) {
      entry.values[k] = newValue;
      return true;
    }
  }
  return false;
}

// Tests parity only: one end without its partner gives false, while two such ends give true again.
bool MoleculeComplex::bondEndsPaired() const {
  int ends = 0;
  for (const auto& molecule : bonds)
    for (const auto& component : molecule)
      for (const BondEnd& end : component) ends += end.isBound() ? 1 : 0;
  return ends % 2 == 0;
}

// --- diffusion and locations ---

double MoleculeComplex::diffusionFromMolecules(const std::vector<ModelMol*>& types) {
  // Without this test an empty list would divide by a sum of zero.
  if (types.empty()) return 0.0;
  double sum = 0.0;
  for (const ModelMol* type : types) {
    // A molecule without a type counts as immobile and so makes the result 0.
    const double coefficient = type ? type->diffCoeff : 0.0;
    if (coefficient < 1e-10) return 0.0;  // one immobile molecule holds the whole complex
    const double inverse = 1.0 / (coefficient * 1e-12);
    sum += inverse * inverse * inverse;
  }
  // Two molecules with coefficient 1 give a sum of 2e36 and a result of about 7.94e-13, against
  // about 1e-12 for one alone.
  return 1.0 / std::pow(sum, 0.33333);
}

// Works in passes. Molecules with membrane components are placed directly, and the others take a
// place through their bonds, one or more steps further out in each pass. In a chain 0-1-2 where
// molecule 1 is bound to an outside-membrane component of molecule 2, the first pass places 2 and
// gives 1 the code Outside, and the second hands that code on to 0.
void MoleculeComplex::applyLocationRule(int outsideOnlyCode) {
  for (;;) {
    bool placedSeen = false;
    int newlyPlaced = 0;
    for (int i = 0; i < nMol; ++i) {
      if (locations[i] != ComplexLocation::NotPlaced) {
        placedSeen = true;
        continue;
      }
      bool outside = false;
      bool inside = false;
      for (int j = 0; j < componentCount(i); ++j) {
        const int location = molecules[i]->mcp[j]->location;
        outside = outside || location == ModelCode::LocationOutsideMembrane;
        inside = inside || location == ModelCode::LocationInsideMembrane;
      }
      // Set even before a code is assigned: one membrane component is enough to make another pass
      // worthwhile.
      if (outside || inside) placedSeen = true;
      if (outside && inside) {
        outerMembrane = true;
        transMembrane = true;
        innerMembrane = false;
        locations[i] = ComplexLocation::Spanning;
      } else if (outside) {
        outerMembrane = true;
        locations[i] = outsideOnlyCode;
      } else if (inside) {
        innerMembrane = true;
        locations[i] = ComplexLocation::InnerSide;
      } else {
        // A soluble molecule takes its place from the first bond that gives one.
        for (int j = 0; j < componentCount(i) && locations[i] == ComplexLocation::NotPlaced; ++j) {
          for (int k = 0; k < siteCount(i, j); ++k) {
            const BondEnd& end = bonds[i][j][k];
            if (!end.isBound()) continue;
            // Looks at the bound component, not at the whole partner. A molecule held by the
            // outside component of a spanning partner is therefore Outside, not Spanning.
            const int partnerLocation = molecules[end.molecule]->mcp[end.component]->location;
            if (partnerLocation == ModelCode::LocationOutsideMembrane) {
              locations[i] = ComplexLocation::Outside;
              break;
            }
            if (partnerLocation == ModelCode::LocationInsideMembrane) {
              locations[i] = ComplexLocation::InnerSide;
              break;
            }
            // The partner's bound component gives no side, so the partner's own code is taken
            // over. If that is still NotPlaced, the search goes on with the next site; codes set
            // earlier in this same pass already count.
            locations[i] = locations[end.molecule];
            if (locations[i] != ComplexLocation::NotPlaced) break;
          }
        }
      }
      if (locations[i] != ComplexLocation::NotPlaced) ++newlyPlaced;
    }
    bool anyUnplaced = false;
    for (int code : locations) anyUnplaced = anyUnplaced || code == ComplexLocation::NotPlaced;
    // A pass that places nothing new would repeat itself forever: molecules
    // that no bond connects to a membrane molecule stay unplaced.
    if (!placedSeen || !anyUnplaced || newlyPlaced == 0) return;
  }
}

// --- reaction lists ---

MoleculeComplex* MoleculeComplex::addDecay(std::unique_ptr<DecaySynth> record) {
  decays.push_back(std::move(record));
  return this;
}

// Takes ownership and does not look for duplicates; hasBinding can be asked first. The record must
// not be null, since hasBinding reads every one.
MoleculeComplex* MoleculeComplex::addBinding(std::unique_ptr<BindingSynth> record) {
  bindings.push_back(std::move(record));
  return this;
}

// As with bindings, the record must not be null, because intraBindingOrientations reads every one.
MoleculeComplex* MoleculeComplex::addTransformation(std::unique_ptr<TransformSynth> record) {
  transformations.push_back(std::move(record));
  return this;
}

// The partner is compared by address, so an equal species held in another object does not match. A
// record that lists the two ends the other way round does not match either.
bool MoleculeComplex::hasBinding(const MoleculeComplex* partner, int mol, int comp, int site, int partnerMol,
                                 int partnerComp, int partnerSite) const {
  for (const auto& b : bindings) {
    if (b->partner == partner && b->molecule == mol && b->component == comp && b->site == site &&
        b->partnerMolecule == partnerMol && b->partnerComponent == partnerComp && b->partnerSite == partnerSite) {
      return true;
    }
  }
  return false;
}

// A record may list the bond from either end, so both readings are tried. A cis record from one
// end and a trans record from the other together give 3.
int MoleculeComplex::intraBindingOrientations(int mol, int comp, int site, int mol2, int comp2, int site2) const {
  bool cis = false;
  bool trans = false;
  for (const auto& t : transformations) {
    if (!t->bondCreated) continue;
    const bool forward = t->molecule == mol && t->component == comp && t->site == site &&
                         t->partnerMolecule == mol2 && t->partnerComponent == comp2 && t->partnerSite == site2;
    const bool backward = t->molecule == mol2 && t->component == comp2 && t->site == site2 &&
                          t->partnerMolecule == mol && t->partnerComponent == comp && t->partnerSite == site;
    if (!forward && !backward) continue;
    cis = cis || t->orientation == ModelCode::OrientationCis;
    trans = trans || t->orientation == ModelCode::OrientationTrans;
  }
  if (cis && trans) return 3;
  if (trans) return 2;
  if (cis) return 1;
  return 0;
}

// --- free functions ---

bool aliasIsPattern(const ModelCpa* alias) {
  // An alias without a complex or state values counts as no pattern.
  if (!alias || !alias->cpx || !alias->mcpStates) return false;
  for (int i = 0; i < alias->cpx->nMol; ++i) {
    const int components = typeComponentCount(alias->cpx->mol[i]);
    for (int j = 0; j < components; ++j) {
      const ModelMcpStateValues* entry = alias->mcpStates[i] ? alias->mcpStates[i][j] : nullptr;
      // A component without a record, names or values adds nothing to the test.
      const int count = entry && entry->names && entry->values ? entry->names->count : 0;
      for (int k = 0; k < count; ++k) {
        if (entry->values[k] == ModelCode::StateDontCare) return true;
      }
    }
  }
  return false;
}

// A bond has no direction, so the ends may be listed either way, but all four pairs must be
// exchanged together. Sites 0 and 1 with components 2 and 3 do not match sites 1 and 0 with
// components 2 and 3.
bool sameBrokenBond(const BrokenBond& a, const BrokenBond& b) {
  const bool same = a.site1 == b.site1 && a.site2 == b.site2 && a.component1 == b.component1 &&
                    a.component2 == b.component2 && a.productPosition1 == b.productPosition1 &&
                    a.productPosition2 == b.productPosition2 && a.reactantMolecule1 == b.reactantMolecule1 &&
                    a.reactantMolecule2 == b.reactantMolecule2;
  const bool exchanged = a.site1 == b.site2 && a.site2 == b.site1 && a.component1 == b.component2 &&
                         a.component2 == b.component1 && a.productPosition1 == b.productPosition2 &&
                         a.productPosition2 == b.productPosition1 && a.reactantMolecule1 == b.reactantMolecule2 &&
                         a.reactantMolecule2 == b.reactantMolecule1;
  return same || exchanged;
}

// Index 2 is left out of the comparison: {1,2,3,4,5,6,7,8,9} and {1,2,0,4,5,6,7,8,9} count as the
// same, while a difference at any other index gives false.
bool sameRecordExceptThird(const std::array<int, 9>& a, const std::array<int, 9>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i != 2 && a[i] != b[i]) return false;
  }
  return true;
}
