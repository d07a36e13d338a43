#pragma once
// One complex species of the generated reaction network: molecules (instances
// of the model's molecule types) joined by bonds between binding sites, with
// the on/off value of every named component state.
//
// Molecules, components and sites are addressed by position. Every complex
// that joins the network's pool is in canonical molecule order: two complexes
// that are the same species then hold the same molecule sequence up to the
// molecules that their tie lists declare interchangeable.
//
// The complex owns all of its tables and its reaction records; the molecule
// types and state-name strings belong to the model, the species that the
// reaction records name belong to the network.

#include "modeldb/model/model_records.h"
#include "modeldb/network/reaction_records.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ModelMol;
struct ModelCpa;

// The other end of the bond of one binding site; -1 three times for a free site.
struct BondEnd {
  int site = -1;
  int component = -1;
  int molecule = -1;

  bool isBound() const { return molecule != -1; }
  friend bool operator==(const BondEnd& a, const BondEnd& b) {
    return a.site == b.site && a.component == b.component && a.molecule == b.molecule;
  }
  friend bool operator!=(const BondEnd& a, const BondEnd& b) { return !(a == b); }
};

// Named state values of one component: the names are the model's strings, in
// the component's definition order; one value per name.
struct ComponentStates {
  std::vector<const char*> names;
  std::vector<int> values;  // 0 "dont care", 1 on, 2 off
};

// Location codes of molecules.
namespace ComplexLocation {
constexpr int NotPlaced = 0;
constexpr int OuterFace = 1;
constexpr int InnerSide = 2;
constexpr int Spanning = 3;
constexpr int Outside = 4;
}  // namespace ComplexLocation

struct MoleculeComplex {
  // How the complex was made (`state`); only Dormant is read by the generator.
  enum Origin : int {
    New = 0,
    Copy = 1,
    FromAlias = 2,
    TransformationProduct = 3,
    BindingProduct = 4,
    IntraBindingProduct = 5,
    PlainBindingProduct = 6,
    Dormant = 100
  };

  int state = New;
  bool outerMembrane = false;
  bool transMembrane = false;
  bool innerMembrane = false;
  std::string notation;        // full notation; empty until the generator sets it
  const char* name = nullptr;  // the alias's name, not owned; null for unnamed species
  double diffusionCoefficient = 0.0;
  std::vector<ModelMol*> molecules;  // molecule type of each molecule
  int nMol = 0;
  std::vector<int> locations;  // ComplexLocation code of each molecule
  // ties[i] has room for nMol entries; the first tieCounts[i] are the molecules
  // that the canonical order cannot tell apart from molecule i.
  std::vector<std::vector<int>> ties;
  std::vector<int> tieCounts;
  std::vector<std::vector<std::vector<BondEnd>>> bonds;  // [molecule][component][site]
  std::vector<std::vector<ComponentStates>> states;      // [molecule][component]
  int poolIndex = -1;
  bool forbidden = false;
  std::vector<std::unique_ptr<DecaySynth>> decays;
  std::vector<std::unique_ptr<BindingSynth>> bindings;
  std::vector<std::unique_ptr<TransformSynth>> transformations;

  // Empty complex with room for nMol molecules: no types, no bonds, no states
  // yet (the builders fill them; shapeMolecule gives a molecule its tables).
  explicit MoleculeComplex(int nMol);
  // A new unregistered complex with the same molecules, bonds, states,
  // location codes, flags and diffusion coefficient: state Copy, no name, no
  // notation, no reactions, empty tie lists.
  MoleculeComplex(const MoleculeComplex& source);
  // The complex of an alias, canonicalised; `order` (may be null) receives the
  // canonical order (new position -> molecule of the alias's complex). The
  // alias must be well formed (see fromAlias); an alias without a complex
  // definition gives a complex without molecules.
  MoleculeComplex(const ModelCpa* alias, std::vector<int>* order, bool skipLocations);
  MoleculeComplex& operator=(const MoleculeComplex&) = delete;
  ~MoleculeComplex();

  // The alias constructor for model input: null, with an error line, when the
  // alias has no complex definition, no molecules, a molecule without type or
  // a bond that names no site or is not listed at both ends.
  static std::unique_ptr<MoleculeComplex> fromAlias(const ModelCpa* alias, std::vector<int>* order,
                                                    bool skipLocations);

  // Releases the tables and reaction records; the record is left empty.
  void destroy();

  // Sets molecule i's type and gives it free sites and the type's state names,
  // all "dont care".
  void shapeMolecule(int i, ModelMol* type);

  // --- bonds and states ---
  bool isBound(int molecule, int component, int site) const;
  // Frees the site and its partner site; the site must be bound.
  void unbind(int molecule, int component, int site);
  // Makes the two sites name each other; both must be free.
  void bind(int molecule1, int component1, int site1, int molecule2, int component2, int site2);
  // Sets the first state of the component with this name and the expected
  // value to newValue; false when there is none.
  bool setStateValue(int molecule, int component, const char* stateName, int expected, int newValue);
  // True when the number of bound site ends is even.
  bool bondEndsPaired() const;

  // --- diffusion and locations ---
  // The cube-root rule over the molecule types: 0 when some coefficient is
  // below 1e-10, else 1 / (sum of (1 / (D * 1e-12))^3)^0.33333.
  static double diffusionFromMolecules(const std::vector<ModelMol*>& types);
  // Places the molecules relative to the membrane from their components and
  // bonds and sets the membrane flags on the way; codes must start at 0. A
  // molecule with only an "Outside-membrane" component gets outsideOnlyCode
  // (1, or 4 in the products of binding two complexes). Stops when a pass
  // places no new molecule, so a disconnected complex ends too.
  void applyLocationRule(int outsideOnlyCode = ComplexLocation::OuterFace);

  // --- canonical order and identity ---
  // The canonical order of the complex as it stands (new position -> current
  // molecule); rewrites the tie lists, moves no molecule.
  std::vector<int> canonicalOrder();
  // Computes the canonical order and moves the molecules into it.
  std::vector<int> canonicalise();
  // Every molecule map allowed by the tie lists (identity first), one entry
  // per molecule; with a base order, molecule k starts from base[k] and uses
  // the tie list of base[k]. Grows with the product of (tie count + 1).
  std::vector<std::vector<int>> tiePermutations(const std::vector<int>* base = nullptr) const;

  // Species identity of a stored complex and a candidate. On true the molecule
  // correspondence (candidate molecule -> stored position) is in lastMatch().
  static bool isSame(const MoleculeComplex& stored, const MoleculeComplex& candidate);
  // The correspondence of the last isSame call. One table for the whole
  // process: identity tests and the reads after them must not interleave
  // between threads (network generation is not reentrant). Starts every
  // isSame call as the identity over the stored complex's molecules.
  static const std::vector<int>& lastMatch();
  // Same molecule types and bond ends position by position; states ignored.
  static bool sameGraph(const MoleculeComplex& a, const MoleculeComplex& b);
  // A hash of the complex that does not depend on the molecule order: equal
  // species always share it, so a pool can look up candidates by it before
  // running isSame.
  std::uint64_t speciesKey() const;

  // --- alias matching ---
  // Every embedding of the alias into the complex (alias molecule -> complex
  // molecule), one per set of complex molecules; empty when there is none.
  // Each map has max(alias molecules, nMol) entries, -1 beyond the alias.
  std::vector<std::vector<int>> findAliasMatches(const ModelCpa* alias, bool rejectComplexDontCare,
                                                 bool exact) const;
  bool matchesAlias(const ModelCpa* alias) const;
  // The same three queries against an alias prepared once: `graph` is the
  // alias's graph in the order of its complex definition (aliasGraph),
  // `canonical` and `canonicalOrder` its canonical complex without location
  // codes and the order fromAlias gives it. Callers that match one alias
  // against many complexes prepare it once.
  static std::unique_ptr<MoleculeComplex> aliasGraph(const ModelCpa* alias);
  std::vector<std::vector<int>> findGraphMatches(const MoleculeComplex& graph, bool rejectComplexDontCare,
                                                 bool exact) const;
  bool matchesGraph(const MoleculeComplex& graph) const;
  bool isCanonicalAliasInstance(const MoleculeComplex& canonical, const std::vector<int>& canonicalOrder,
                                std::vector<int>* order) const;
  // The same with a complex as the pattern; every passing map is returned.
  static std::vector<std::vector<int>> findComplexMatches(const MoleculeComplex& pattern,
                                                          const MoleculeComplex& target,
                                                          bool rejectFirstDontCare, bool rejectSecondDontCare);
  bool aliasStatesHold(const ModelCpa* alias, const std::vector<int>& map, int count) const;
  // The complex is exactly the alias's molecule graph; on true `order` (may be
  // null) receives the alias's canonical order.
  bool isAliasInstance(const ModelCpa* alias, std::vector<int>* order) const;

  // --- products of rules ---
  // The rule passes never edit a species: they build each product afresh from
  // the reactants and the rule's aliases. Ends are (molecule, component, site)
  // positions written as BondEnd. Inverse matches give, per reactant molecule,
  // the reactant-alias molecule it plays (-1 outside the match); rule maps
  // give, per reactant-alias molecule, its result-alias molecule; position
  // maps receive, per reactant molecule, its position in the product.

  // The source (a copy on which the rule's bond change is already made) with
  // the to-alias's specified states written onto the molecules of the match;
  // `embedding` maps from-alias molecules to source molecules, `ruleMap`
  // to-alias molecules to from-alias molecules. Not canonicalised.
  static std::unique_ptr<MoleculeComplex> transformationProduct(const MoleculeComplex& source,
                                                                const ModelCpa* toAlias,
                                                                const std::vector<int>& embedding,
                                                                const int* ruleMap);
  // Two complexes joined by one new bond, with the result alias's states
  // merged onto the matched molecules; canonical.
  static std::unique_ptr<MoleculeComplex> bindingProduct(const MoleculeComplex& a, const MoleculeComplex& b,
                                                         const ModelCpa* result, const int* ruleMap1,
                                                         const int* ruleMap2, const std::vector<int>& inverseA,
                                                         const std::vector<int>& inverseB, BondEnd endA,
                                                         BondEnd endB, std::vector<int>* positionsA,
                                                         std::vector<int>* positionsB);
  // The same without an alias: every molecule keeps its own states.
  static std::unique_ptr<MoleculeComplex> plainBindingProduct(const MoleculeComplex& a, const MoleculeComplex& b,
                                                              BondEnd endA, BondEnd endB,
                                                              std::vector<int>* positionsA,
                                                              std::vector<int>* positionsB);
  // One new bond between two free sites of one complex (a ring closure).
  static std::unique_ptr<MoleculeComplex> intraBindingProduct(const MoleculeComplex& c, const ModelCpa* result,
                                                              const int* ruleMap1, const int* ruleMap2,
                                                              const std::vector<int>& inverse1,
                                                              const std::vector<int>& inverse2, BondEnd end1,
                                                              BondEnd end2, std::vector<int>* positions);

  // What breaking one bond leaves: two canonical products with their maps
  // (product position -> reactant molecule), or, when the bond lay in a ring,
  // product 1 alone (product 2 null, map 2 empty).
  struct Dissociation {
    std::unique_ptr<MoleculeComplex> product1;
    std::unique_ptr<MoleculeComplex> product2;
    std::vector<int> map1;
    std::vector<int> map2;
    BrokenBond brokenBond;
  };
  // Breaks the bond at the given bound site on a copy; this complex is unchanged.
  Dissociation dissociate(int molecule, int component, int site) const;

  // The alias's complex with its "dont care" values taken from this complex,
  // when both are the same molecule graph position by position; else null.
  std::unique_ptr<MoleculeComplex> specialiseAlias(const ModelCpa* alias) const;
  // Writes the alias's specified values onto the molecules the embedding
  // names (alias molecule -> molecule). False when a molecule is not of the
  // alias's type; the molecules handled before it stay changed.
  bool applyAliasStates(const ModelCpa* alias, const std::vector<int>& embedding);
  // The same on a canonicalised copy, found through the copy's canonical
  // order (returned in `order`, may be null); null on a type mismatch.
  std::unique_ptr<MoleculeComplex> applyAliasStatesOnCopy(const ModelCpa* alias, const std::vector<int>& embedding,
                                                          std::vector<int>* order) const;

  // --- notation and queries ---
  // Full notation (with the partner of every site) when withBonds, else the short form.
  std::string toStdString(bool withBonds = true) const;
  QString toQString(bool withBonds = true) const;
  QByteArray toCString(bool withBonds = true) const;  // UTF-8 bytes
  QString getName() const;                            // null when the complex has no name
  int countMol(const char* typeName) const;
  int countMolType(const ModelMol* type) const;
  // Sets marks[m] to 1 for the start molecule and every molecule reachable
  // from it through bonds; molecules already marked are not entered.
  void markConnected(int molecule, std::vector<int>& marks) const;

  // --- reaction lists ---
  MoleculeComplex* addDecay(std::unique_ptr<DecaySynth> record);
  MoleculeComplex* addBinding(std::unique_ptr<BindingSynth> record);
  MoleculeComplex* addTransformation(std::unique_ptr<TransformSynth> record);
  // A binding record with exactly this partner and these ends, in this orientation.
  bool hasBinding(const MoleculeComplex* partner, int mol, int comp, int site, int partnerMol, int partnerComp,
                  int partnerSite) const;
  // Over the bond-creating transformation records with these two ends (either
  // order): 0 none or only orientation 1, 1 cis only, 2 trans only, 3 both.
  int intraBindingOrientations(int mol, int comp, int site, int mol2, int comp2, int site2) const;

  int componentCount(int molecule) const;
  int siteCount(int molecule, int component) const;
};

// Inline: every walk over a complex's sites asks these at each step.
inline int MoleculeComplex::componentCount(int molecule) const {
  const ModelMol* type = molecules[static_cast<std::size_t>(molecule)];
  return type ? type->nMcp : 0;
}

inline int MoleculeComplex::siteCount(int molecule, int component) const {
  const ModelMol* type = molecules[static_cast<std::size_t>(molecule)];
  const ModelMcp* mcp = type && type->mcp ? type->mcp[component] : nullptr;
  return mcp ? mcp->nBst : 0;
}

// True when some state value of the alias is "dont care": the alias is a pattern.
bool aliasIsPattern(const ModelCpa* alias);
// True when some component state value of the complex is "dont care".
bool complexHasDontCare(const MoleculeComplex& complex);
// The two maps hit the same molecules (as multisets) over their first `length` entries.
bool sameMoleculeSet(const std::vector<int>& map1, const std::vector<int>& map2, int length);
