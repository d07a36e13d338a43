#pragma once
// The reaction-network generator: turns the rules of an in-memory model into
// explicit complex species and the reactions between them. Starting from
// seed complexes it applies the transformation, association and dissociation
// rules to every species until nothing new arises, never letting a species
// grow beyond the maximum complex size. Reactions hang on their reactant
// species as DecaySynth, TransformSynth and BindingSynth records.
//
// The network owns every complex it made. It writes into the model's records
// (molecule indices and membrane flags, free-site lists of the binding sites,
// the rules' active flags) and leaves nothing there that points into its own
// memory once it is destroyed. The model must outlive the network. One
// network is used by one thread at a time, and generation is not reentrant
// (MoleculeComplex::lastMatch is one table for the process).

#include "modeldb/network/complex_pool.h"
#include "modeldb/network/dictionary.h"
#include "modeldb/network/molecule_complex.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TesModel;
struct ModelCpa;
struct ModelMol;
struct ModelTrn;
struct ModelCai;
struct ModelCad;
struct ModelBst;

using ComplexVector = std::vector<MoleculeComplex*>;

class ReactionNetwork {
 public:
  // Builds the complete network, or refuses a maximum complex size below 1
  // (null, with the reason in `error` and on the error output). Seeds are
  // complex-alias names; names that name no fully specified alias are ignored.
  static std::unique_ptr<ReactionNetwork> create(TesModel* model, int maxComplexSize, const QStringList& seeds,
                                                 QString* error = nullptr);
  ~ReactionNetwork();
  ReactionNetwork(const ReactionNetwork&) = delete;
  ReactionNetwork& operator=(const ReactionNetwork&) = delete;

  // Makes the dormant complex of that name active and closes the network over
  // it. Returns the complexes that became new besides it (empty when the name
  // is already a species, names no dormant complex, or nothing else arose).
  ComplexVector activateComplex(const char* name);

  MoleculeComplex* getComplex(const char* name) const;
  // The same for a name as the windows and files hold it.
  MoleculeComplex* getComplex(const QString& name) const;
  ModelMol* getMolecule(const char* name) const;
  MoleculeComplex* findSpecies(const MoleculeComplex& complex) const;
  // A copy of the species with one state value changed, or the equal species
  // when there is one (isNew 0); the caller owns a new copy (isNew 1).
  std::unique_ptr<MoleculeComplex> makeStateVariant(int molecule, int component, const char* stateName,
                                                    int oldValue, int newValue, MoleculeComplex* species,
                                                    MoleculeComplex** existing);
  // Species holding at least one molecule of the type, in pool order.
  ComplexVector getComplexesWithMolecule(const char* typeName) const;
  ComplexVector getComplexesWithMolecule(const std::string& typeName) const;
  void refreshNotations();
  QStringList getMessages() const { return reportLines; }

  // Names sorted by character code.
  QStringList getMolNameList() const;
  std::vector<std::string> getMolNameVector() const;
  QStringList getCpxNameList() const;
  std::vector<std::string> getCpxNameVector() const;
  QStringList getFreeCpxNameList() const;
  QStringList getPatternNameList() const;
  std::vector<std::string> getPatternNameVector() const;
  // The active species that match the complex alias of that name; null for
  // an unknown name.
  const ComplexList* patternList(const char* aliasName) const;
  const ComplexList* patternList(const QString& aliasName) const;

  // The network as mass-action ODE text; sorts the size classes by notation.
  QString getOdeText();
  // Appends the findings of the consistency check to reportLines.
  void checkConsistency();

  // --- used by the passes ---
  // A transformation into a product that differs from its reactant in one
  // bond, made or broken between the two ends.
  static std::unique_ptr<TransformSynth> bondChangeRecord(MoleculeComplex* product, double rate,
                                                          std::vector<int> map, int orientation, BondEnd own,
                                                          BondEnd partner, bool bondBroken, bool bondCreated);
  void registerSpecies(MoleculeComplex* complex);
  // Decays of every complex of the list that has none yet, the list growing
  // by every new product; returns the complexes made new.
  ComplexVector generateDecays(ComplexVector& list, bool* madeNew);
  bool decaysOfComplex(MoleculeComplex* complex, bool* madeNew, ComplexVector* newComplexes);
  void dissociateBond(MoleculeComplex* complex, int molecule, int component, int site, ComplexVector* newComplexes,
                      bool* madeReaction);
  ComplexVector transformationPass(const ComplexList& list);
  void transformComplex(MoleculeComplex* complex, ComplexVector* newComplexes);
  ComplexVector bindingPass(const ComplexList& list);
  void bindComplex(MoleculeComplex* a, ComplexVector* newComplexes);
  void bindSitePair(MoleculeComplex* a, BondEnd own, MoleculeComplex* b, BondEnd partner,
                    ComplexVector* newComplexes, bool tooBig, bool skipTrans, bool skipCis);
  bool hasBinding(const MoleculeComplex* carrier, const MoleculeComplex* partner, BondEnd own,
                  BondEnd partnerEnd) const;

  // --- the network's records, read by the simulator ---
  std::vector<ModelTrn*> transformationRules;
  std::vector<ModelCai*> associationRules;
  std::vector<ModelCad*> dissociationRules;
  // Distinct state names of the model's aliases: the model's own strings.
  std::vector<const char*> stateNames;
  // The seeds that became species, followed by their decay products;
  // initialCount counts the seeds alone.
  ComplexVector initialSpecies;
  int initialCount = 0;
  std::vector<ModelMol*> moleculeTypes;
  Dictionary patterns{5};  // alias name -> const ComplexList*
  int maxComplexSize = 0;
  QStringList reportLines;
  Dictionary moleculeDict{5};  // name -> ModelMol*
  Dictionary speciesDict{5};   // name -> MoleculeComplex*
  Dictionary aliasDict{5};     // name -> ModelCpa*
  std::unique_ptr<ComplexPool> pool;

 private:
  ReactionNetwork(TesModel* model, int maxComplexSize, const QStringList& seeds);

  void internStateNames(const std::vector<ModelCpa*>& aliases);
  void collectMoleculeTypes(const std::vector<ModelCpa*>& aliases);
  void closeNetwork();
  void buildPatternLists(const std::vector<ModelCpa*>& aliases);
  void rebuildPatternLists();
  // The model's free-site lists are shared by every network over the model;
  // the one that filled them last owns them. A network refills them from its
  // own species before it pairs sites, and empties them when it goes while
  // it owns them, so the model never keeps pointers into a released network.
  void clearFreeSites();
  void claimFreeSites();
  void addFreeSites(MoleculeComplex* complex);

  // Pools a product: a new species is registered, and what counts as new
  // (a new species, or a formerly dormant one) is listed. `existing` tells
  // whether an equal entry took the product's place; lastMatch then maps the
  // product's molecules onto it. Position maps given in `maps` (values are
  // product positions) are moved onto the pooled entry.
  MoleculeComplex* poolProduct(std::unique_ptr<MoleculeComplex> product, ComplexVector* newComplexes,
                               bool* existing, std::initializer_list<std::vector<int>*> maps = {});

  void applyDissociationRules(MoleculeComplex* r, BondEnd end1, BondEnd end2, MoleculeComplex::Dissociation& split,
                              ComplexVector* newComplexes, bool* madeReaction);
  void applyRingOpeningRules(MoleculeComplex* r, BondEnd end1, BondEnd end2, MoleculeComplex::Dissociation& split,
                             ComplexVector* newComplexes, bool* madeReaction);
  void recordDecay(MoleculeComplex* r, std::unique_ptr<MoleculeComplex> u1, std::vector<int> reactantOf1,
                   std::unique_ptr<MoleculeComplex> u2, std::vector<int> reactantOf2, BrokenBond bond, double rate,
                   ComplexVector* newComplexes);
  void recordBinding(MoleculeComplex* a, BondEnd own, MoleculeComplex* b, BondEnd partner,
                     MoleculeComplex* product, std::vector<int> mapA, std::vector<int> mapB, const ModelCai* rule);
  bool bindingMembraneForbidden(const MoleculeComplex* a, BondEnd own, const MoleculeComplex* b,
                                BondEnd partner) const;
  void ruleLoop(MoleculeComplex* a, BondEnd own, MoleculeComplex* b, BondEnd partner, const ModelCai* rule,
                int ruleIndex, bool reverse, const std::vector<std::vector<int>>& embeddingsA,
                const std::vector<std::vector<int>>& embeddingsB, bool* applied, ComplexVector* newComplexes);

  // Rule aliases prepared once for the many matches against species.
  struct PreparedAlias {
    std::unique_ptr<MoleculeComplex> graph;      // definition order; null for an unreadable alias
    std::unique_ptr<MoleculeComplex> canonical;  // canonical, without location codes
    std::vector<int> canonicalOrder;
  };
  const PreparedAlias& prepared(const ModelCpa* alias);
  std::vector<std::vector<int>> aliasMatches(const MoleculeComplex& complex, const ModelCpa* alias);
  bool aliasInstance(const MoleculeComplex& complex, const ModelCpa* alias, std::vector<int>* order);
  // aliasMatches of an active species, kept for the many pairs of the
  // binding pass; matches of any other complex live until the next site pair.
  using AliasMatchList = std::vector<std::vector<int>>;
  const AliasMatchList& speciesAliasMatches(const MoleculeComplex& complex, const ModelCpa* alias);
  // An active species of the pool: it never changes again.
  bool isActiveSpecies(const MoleculeComplex& complex) const;
  // Whether aliasMatches would find at least one match.
  bool anyAliasMatch(const MoleculeComplex& complex, const ModelCpa* alias);
  // The type of an alias molecule, which an embedding can only put on a
  // molecule of that type; null when the alias or the molecule cannot be
  // read, so that the full test decides.
  const ModelMol* aliasMoleculeType(const ModelCpa* alias, int aliasMolecule);
  // The two ends of every association rule (component, site and molecule
  // type), in rule order: read for every rule at every site pair.
  struct RuleEnds {
    int component1;
    int site1;
    int component2;
    int site2;
    const ModelMol* type1;
    const ModelMol* type2;
  };
  const std::vector<RuleEnds>& associationEnds();
  std::vector<RuleEnds> associationEnds_;
  // Some association rule has these two ends, in either orientation.
  bool someRuleHasEnds(BondEnd own, BondEnd partner);
  std::unordered_map<const ModelCpa*, PreparedAlias> preparedAliases_;
  using SpeciesAlias = std::pair<const MoleculeComplex*, const ModelCpa*>;
  struct SpeciesAliasHash {
    std::size_t operator()(const SpeciesAlias& key) const;
  };
  // Node-based, so references handed out stay valid while entries are added.
  std::unordered_map<SpeciesAlias, AliasMatchList, SpeciesAliasHash> speciesMatches_;
  std::deque<AliasMatchList> transientMatches_;
  // aliasMatches keeps the matches of the last active species it was asked
  // about, which the unimolecular passes ask once per bond and rule.
  const MoleculeComplex* recentComplex_ = nullptr;
  std::vector<std::pair<const ModelCpa*, AliasMatchList>> recentMatches_;

  // Identity of a binding record, for the duplicate test of the binding pass.
  struct BindingKey {
    const MoleculeComplex* carrier;
    const MoleculeComplex* partner;
    int ends[6];
    // The key of a record, the same for its mirror.
    static BindingKey of(const MoleculeComplex* carrier, const MoleculeComplex* partner, BondEnd own,
                         BondEnd partnerEnd);
    bool operator==(const BindingKey& other) const;
  };
  struct BindingKeyHash {
    std::size_t operator()(const BindingKey& key) const;
  };
  std::unordered_set<BindingKey, BindingKeyHash> bindingKeys_;
  // Ring closures already recorded, by complex, rule and unordered site pair,
  // so that a revisit of the size class does not record them again.
  std::set<std::tuple<const MoleculeComplex*, int, std::array<int, 6>>> ringClosures_;
  // Complexes whose decays, or whose transformations, have been generated.
  std::unordered_set<const MoleculeComplex*> decayed_;
  std::unordered_set<const MoleculeComplex*> decayedWithReaction_;
  std::unordered_set<const MoleculeComplex*> transformed_;
  std::unordered_set<const MoleculeComplex*> registered_;
  // Binding-site records whose free-site lists this network filled.
  std::vector<ModelBst*> siteRecords_;
  std::vector<std::unique_ptr<ComplexList>> patternLists_;
};

// Sorts the list in place by notation text, ascending by character code;
// complexes with equal texts keep their order.
void sortByNotation(ComplexList& list);
