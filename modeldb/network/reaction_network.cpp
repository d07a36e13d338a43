// Construction of the network, the closure loop, activation of dormant
// complexes, the pattern lists and the small accessors.

#include "modeldb/network/reaction_network.h"

#include "common/diagnostics.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/site_occurrence.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The network whose species fill the model's free-site lists at present.
const ReactionNetwork* g_freeSiteOwner = nullptr;

// Drains a null-terminated pointer array into a vector and frees the array with delete[]; the
// records it points to are left alone. A null array gives an empty vector. The caller must own the
// array and must not use it afterwards.
template <typename Record>
std::vector<Record*> takeList(Record** array) {
  std::vector<Record*> records;
  for (Record** p = array; p && *p; ++p) records.push_back(*p);
  delete[] array;
  return records;
}

// Compares text, not addresses. A null on either side gives false, even when both are null, so two
// unnamed records do not count as equal.
bool sameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The list lives in realloc memory, which moves occurrences as plain bytes, so SiteOccurrence must
// stay trivially copyable and the list must be released with free. Capacity grows by two: with 2
// of 2 places used, the next occurrence makes it 4. A null list with capacity 0 starts the same
// way, since realloc of null allocates.
void appendOccurrence(ModelBst* bst, const SiteOccurrence& occurrence) {
  if (bst->nFreeSites >= bst->freeSitesCapacity) {
    const int capacity = bst->freeSitesCapacity + 2;
    void* grown = std::realloc(bst->freeSites, sizeof(SiteOccurrence) * static_cast<std::size_t>(capacity));
    if (!grown) std::abort();
    bst->freeSites = static_cast<SiteOccurrence*>(grown);
    bst->freeSitesCapacity = capacity;
  }
  bst->freeSites[bst->nFreeSites++] = occurrence;
}

// Pointer, capacity and count are reset together; a capacity left standing would let the next
// appendOccurrence write through the null pointer.
void emptyFreeSites(ModelBst* bst) {
  std::free(bst->freeSites);
  bst->freeSites = nullptr;
  bst->freeSitesCapacity = 0;
  bst->nFreeSites = 0;
}

QStringList sortedQt(QStringList names) {
  names.sort(Qt::CaseSensitive);
  return names;
}

// Sorts after the conversion because std::string orders by UTF-8 bytes and QString by UTF-16 code
// units; the two orders can differ for characters outside the basic plane.
std::vector<std::string> sortedStd(const QStringList& names) {
  std::vector<std::string> result;
  for (const QString& name : names) result.push_back(name.toStdString());
  std::sort(result.begin(), result.end());
  return result;
}

QStringList keysOf(const Dictionary& dict) {
  QStringList names;
  for (const std::string& key : dict.keys()) names << QString::fromStdString(key);
  return names;
}

}  // namespace

// --- construction and destruction ---

std::unique_ptr<ReactionNetwork> ReactionNetwork::create(TesModel* model, int maxComplexSize,
                                                         const QStringList& seeds, QString* error) {
  if (maxComplexSize < 1) {
    const QString reason =
        QStringLiteral("the maximum complex size must be at least 1 (it is %1); no network was built")
            .arg(maxComplexSize);
    TES_ERROR_AT(reason);
    if (error) *error = reason;
    return nullptr;
  }
  if (!model) {
    const QString reason = QStringLiteral("no model to build a network from");
    TES_ERROR_AT(reason);
    if (error) *error = reason;
    return nullptr;
  }
  // The constructor is private and std::make_unique cannot reach it, hence the plain new. The
  // whole network is generated before this returns.
  return std::unique_ptr<ReactionNetwork>(new ReactionNetwork(model, maxComplexSize, seeds));
}

// The steps depend on their order. collectMoleculeTypes fills siteRecords_, which claimFreeSites
// empties. The claim comes before the pool exists, so it lists no species, and registerSpecies
// then adds the sites species by species. The rules are loaded before the decays and the closure
// that apply them, and the pattern lists come last, when the species are complete.
ReactionNetwork::ReactionNetwork(TesModel* model, int maxSize, const QStringList& seeds) : maxComplexSize(maxSize) {
  const std::vector<ModelCpa*> aliases = takeList(model->getCpaList());
  internStateNames(aliases);
  for (ModelCpa* alias : aliases) {
    if (alias->name) aliasDict.setPointer(alias, alias->name);
  }

  std::vector<ModelCpa*> seedAliases;
  std::vector<ModelCpa*> dormantAliases;
  for (ModelCpa* alias : aliases) {
    // Patterns and aliases without a complex are not pooled, but they stay in `aliases` and still
    // get a pattern list when they have a name.
    if (!alias->cpx || aliasIsPattern(alias)) continue;
    const bool isSeed = alias->name && seeds.contains(modelText(alias->name));
    (isSeed ? seedAliases : dormantAliases).push_back(alias);
  }

  collectMoleculeTypes(aliases);
  claimFreeSites();
  pool = std::make_unique<ComplexPool>(this, maxComplexSize);

  // Dormant complexes enter the pool before the seeds, so that a seed equal to one of them finds
  // it there. Aliases above the maximum size, or ones that fromAlias cannot turn into a complex,
  // are passed over.
  for (ModelCpa* alias : dormantAliases) {
    if (alias->cpx->nMol > maxComplexSize) continue;
    std::unique_ptr<MoleculeComplex> complex = MoleculeComplex::fromAlias(alias, nullptr, false);
    if (complex) pool->addDormant(complex);
  }
  for (ModelCpa* alias : seedAliases) {
    if (alias->cpx->nMol > maxComplexSize) continue;
    std::unique_ptr<MoleculeComplex> complex = MoleculeComplex::fromAlias(alias, nullptr, false);
    if (!complex) continue;
    MoleculeComplex* entry = pool->add(complex);
    if (!entry) continue;
    // add empties `complex` when the pool takes it over; if it is still held, an equal entry was
    // there already. A second seed with the same structure as an active one therefore falls
    // through both branches and is not listed twice.
    if (!complex) {
      registerSpecies(entry);
      initialSpecies.push_back(entry);
    } else if (entry->state == MoleculeComplex::Dormant &&
               std::find(initialSpecies.begin(), initialSpecies.end(), entry) == initialSpecies.end()) {
      // A seed equal to a dormant complex wakes it; it needs its decays like any seed.
      initialSpecies.push_back(entry);
    }
  }
  // Must be taken before generateDecays, which appends the decay products to this same vector.
  initialCount = static_cast<int>(initialSpecies.size());

  transformationRules = takeList(model->getTrnList());
  associationRules = takeList(model->getCaiList());
  dissociationRules = takeList(model->getCadList());
  for (ModelTrn* rule : transformationRules) rule->active = 1;
  for (ModelCai* rule : associationRules) rule->active = 1;
  for (ModelCad* rule : dissociationRules) rule->active = 1;

  bool madeNew = false;
  // The value of madeNew is not read, since closeNetwork starts at the smallest size class in
  // either case.
  generateDecays(initialSpecies, &madeNew);
  closeNetwork();
  buildPatternLists(aliases);
}

// Only the current owner empties the lists. If another network has claimed them since, they hold
// that network's species, and clearing them here would lose its entries.
ReactionNetwork::~ReactionNetwork() {
  if (g_freeSiteOwner == this) {
    clearFreeSites();
    g_freeSiteOwner = nullptr;
  }
}

void ReactionNetwork::internStateNames(const std::vector<ModelCpa*>& aliases) {
  // Every alias takes the state-name list of the component itself, so that
  // equal names of one component are one string everywhere. The strings stay
  // the model's: nothing in the model points into the network's memory.
  for (ModelCpa* alias : aliases) {
    if (!alias->cpx || !alias->mcpStates) continue;
    for (int i = 0; i < alias->cpx->nMol; ++i) {
      const ModelMol* type = alias->cpx->mol[i];
      if (!type || !alias->mcpStates[i]) continue;
      for (int j = 0; j < type->nMcp; ++j) {
        ModelMcpStateValues* entry = alias->mcpStates[i][j];
        ModelStateNames* own = type->mcp[j] ? type->mcp[j]->states : nullptr;
        if (!entry || !entry->names) continue;
        // Lists are merged only when the count and the name at each position agree: {u, p} and {p,
        // u} stay separate.
        if (own && own != entry->names && own->count == entry->names->count) {
          bool equal = true;
          for (int x = 0; x < own->count && equal; ++x) equal = sameText(own->names[x], entry->names->names[x]);
          if (equal) entry->names = own;
        }
        for (int x = 0; x < entry->names->count; ++x) {
          const char* name = entry->names->names[x];
          // Searches by text, so a name shared by several components is kept once. The pointer
          // stored comes from the list in use after the merge above.
          const bool known = std::any_of(stateNames.begin(), stateNames.end(),
                                         [&](const char* pooled) { return sameText(pooled, name); });
          if (!known) stateNames.push_back(name);
        }
      }
    }
  }
}

void ReactionNetwork::collectMoleculeTypes(const std::vector<ModelCpa*>& aliases) {
  for (const ModelCpa* alias : aliases) {
    if (!alias->cpx) continue;
    for (int i = 0; i < alias->cpx->nMol; ++i) {
      ModelMol* type = alias->cpx->mol[i];
      if (!type || std::find(moleculeTypes.begin(), moleculeTypes.end(), type) != moleculeTypes.end()) continue;
      // Equals the type's position in moleculeTypes, so it has to be set before the push_back.
      type->netIndex = static_cast<int>(moleculeTypes.size());
      moleculeTypes.push_back(type);
      if (type->name) moleculeDict.setPointer(type, type->name);
      bool outside = false;
      bool inside = false;
      for (int j = 0; j < type->nMcp; ++j) {
        ModelMcp* mcp = type->mcp[j];
        if (!mcp) continue;
        for (int k = 0; k < mcp->nBst; ++k) siteRecords_.push_back(mcp->bst[k]);
        outside = outside || mcp->location == ModelCode::LocationOutsideMembrane;
        inside = inside || mcp->location == ModelCode::LocationInsideMembrane;
      }
      if (type->nMcp == 0) continue;
      const bool associated = type->memAssocStatus == ModelCode::MembraneAssociated;
      // An associated type with components on both sides gets outsideFlag and bothSidesFlag; one
      // with inside components alone gets just insideOnlyFlag. A type that is not associated gets
      // none, whatever its components say. Types without components have left the loop above with
      // their flags untouched.
      type->outsideFlag = associated && outside;
      type->bothSidesFlag = associated && outside && inside;
      type->insideOnlyFlag = associated && inside && !outside;
    }
  }
}

// --- free-site lists ---

void ReactionNetwork::clearFreeSites() {
  // siteRecords_ covers the sites of the molecule types in the model's aliases, so this also
  // removes entries that another network over the same model put there.
  for (ModelBst* bst : siteRecords_) emptyFreeSites(bst);
}

void ReactionNetwork::claimFreeSites() {
  // The owner's lists are kept up to date by registerSpecies, so there is nothing to refill.
  if (g_freeSiteOwner == this) return;
  clearFreeSites();
  g_freeSiteOwner = this;
  // During construction there is no pool yet; registerSpecies lists the sites as the species
  // arrive.
  if (!pool) return;
  // Registration order is activation order, so the lists come back as they were.
  for (MoleculeComplex* species : pool->allSpecies) addFreeSites(species);
}

// Adds one entry per unbound site occurrence. A complex with two molecules of one type, both with
// the same site free, adds two entries to that site record's list, differing in the molecule index
// i.
void ReactionNetwork::addFreeSites(MoleculeComplex* complex) {
  for (int i = 0; i < complex->nMol; ++i) {
    for (int j = 0; j < complex->componentCount(i); ++j) {
      for (int k = 0; k < complex->siteCount(i, j); ++k) {
        if (complex->bonds[i][j][k].isBound()) continue;
        appendOccurrence(complex->molecules[i]->mcp[j]->bst[k], SiteOccurrence{complex, i, j, k});
      }
    }
  }
}

// Gives a species its notation text, its dictionary entry if it is named, and its free-site
// entries. While another network owns the lists the sites are not added; claimFreeSites picks them
// up later from allSpecies.
void ReactionNetwork::registerSpecies(MoleculeComplex* complex) {
  complex->notation = complex->toStdString(true);
  // Built by appending, the text holds up to twice its length; every species keeps one.
  complex->notation.shrink_to_fit();
  if (complex->name) speciesDict.setPointer(complex, complex->name);
  // A species is registered once, so its sites are never listed twice.
  if (!registered_.insert(complex).second) return;
  if (g_freeSiteOwner == this) addFreeSites(complex);
}

MoleculeComplex* ReactionNetwork::poolProduct(std::unique_ptr<MoleculeComplex> product,
                                              ComplexVector* newComplexes, bool* existing,
                                              std::initializer_list<std::vector<int>*> maps) {
  MoleculeComplex* entry = pool->add(product);
  // `product` went in by reference and comes back empty when the pool kept it, so whatever is left
  // in it means that an equal entry exists.
  if (existing) *existing = product != nullptr;
  if (!entry) return nullptr;
  if (!product) {
    registerSpecies(entry);
    newComplexes->push_back(entry);
    return entry;
  }
  // A dormant entry is reported like a new complex, so that the caller generates its decays too.
  if (entry->state == MoleculeComplex::Dormant) newComplexes->push_back(entry);
  const std::vector<int>& match = MoleculeComplex::lastMatch();
  // With match {1, 0} a map {0, 1, 1} becomes {1, 0, 0}. Each value indexes match directly and
  // must be a valid product position. lastMatch is one table for the process, so the maps have to
  // be moved before another comparison overwrites it.
  for (std::vector<int>* map : maps)
    for (int& value : *map) value = match[value];
  return entry;
}

// --- closure ---

void ReactionNetwork::closeNetwork() {
  // Works through the size classes from 1 upwards. A round that makes nothing moves on to the next
  // class. New decay products send it back to class 1, since fragments can be smaller than k;
  // other new complexes just advance k. The loop ends only at the largest class: with
  // maxComplexSize 3, class 3 is repeated until both passes come back empty.
  int k = 1;
  for (;;) {
    const ComplexVector transformed = transformationPass(pool->classList(k));
    const ComplexVector bound = bindingPass(pool->classList(k));
    if (transformed.empty() && bound.empty()) {
      if (k < maxComplexSize) {
        ++k;
        continue;
      }
      return;
    }
    // generateDecays grows the list it is given, so it works on a copy of each pass's result.
    ComplexVector work = transformed;
    bool madeNewT = false;
    generateDecays(work, &madeNewT);
    work = bound;
    bool madeNewB = false;
    generateDecays(work, &madeNewB);
    if (madeNewT || madeNewB) {
      k = 1;
    } else if (k < maxComplexSize) {
      ++k;
    }
  }
}

// Wakes one dormant complex and closes the network step by step: first its decays, then the passes
// over it and its decay products, then the size classes as in closeNetwork. A null name, an
// existing species or a name without a dormant complex returns before anything is changed.
ComplexVector ReactionNetwork::activateComplex(const char* name) {
  ComplexVector result;
  if (!name || getComplex(name)) return result;
  MoleculeComplex* sleeping = nullptr;
  for (MoleculeComplex* candidate : pool->dormant) {
    if (sameText(candidate->name, name)) {
      sleeping = candidate;
      break;
    }
  }
  if (!sleeping) return result;
  // Has to precede the passes: if another network filled the free-site lists last, sites would be
  // paired with that network's species.
  claimFreeSites();
  pool->activate(sleeping);

  // The decays of the activated complex and, transitively, of its products,
  // so that every new species comes with its own decays.
  ComplexList work(2);
  work.push(sleeping);
  ComplexVector decayList{sleeping};
  bool decayNew = false;
  for (MoleculeComplex* product : generateDecays(decayList, &decayNew)) {
    work.push(product);
    result.push_back(product);
  }

  int k = 1;
  bool first = true;
  for (;;) {
    // The first round visits only the woken complex and its decay products; later rounds go by
    // size class.
    const ComplexList& list = first ? work : pool->classList(k);
    first = false;
    const ComplexVector transformed = transformationPass(list);
    const ComplexVector bound = bindingPass(list);
    if (transformed.empty() && bound.empty()) {
      if (k < maxComplexSize) {
        ++k;
        continue;
      }
      break;
    }
    bool madeNew = false;
    for (const ComplexVector* made : {&transformed, &bound}) {
      result.insert(result.end(), made->begin(), made->end());
      // generateDecays extends the list it is handed, and `made` refers to a const result, so a
      // copy is passed. The products it makes new reach `result` through `fresh`.
      ComplexVector decays = *made;
      bool madeNewHere = false;
      const ComplexVector fresh = generateDecays(decays, &madeNewHere);
      result.insert(result.end(), fresh.begin(), fresh.end());
      madeNew = madeNew || madeNewHere;
    }
    if (madeNew) {
      k = 1;
    } else if (k < maxComplexSize) {
      ++k;
    }
  }
  // The activated complex belongs in the pattern lists even when nothing
  // else became active.
  rebuildPatternLists();
  return result;
}

// --- prepared aliases ---

const ReactionNetwork::PreparedAlias& ReactionNetwork::prepared(const ModelCpa* alias) {
  // Each alias is prepared once, failures included: an unreadable one is stored with a null graph
  // and not tried again. An unordered_map does not move its elements when it grows, so the
  // returned reference survives later insertions.
  auto found = preparedAliases_.find(alias);
  if (found != preparedAliases_.end()) return found->second;
  PreparedAlias entry;
  entry.graph = MoleculeComplex::aliasGraph(alias);
  if (entry.graph) entry.canonical = MoleculeComplex::fromAlias(alias, &entry.canonicalOrder, true);
  return preparedAliases_.emplace(alias, std::move(entry)).first->second;
}

std::vector<std::vector<int>> ReactionNetwork::aliasMatches(const MoleculeComplex& complex, const ModelCpa* alias) {
  const PreparedAlias& entry = prepared(alias);
  if (!entry.graph) return {};
  // The caches are keyed by address. A complex outside the active pool may still change, or be
  // freed and its address reused, so its matches are not kept here.
  if (!isActiveSpecies(complex)) return complex.findGraphMatches(*entry.graph, true, false);
  // The unimolecular passes match one species against every rule, once per
  // bond: the matches of the species in hand are kept until the next one.
  if (&complex != recentComplex_) {
    recentMatches_.clear();
    recentComplex_ = &complex;
  }
  for (const auto& kept : recentMatches_) {
    if (kept.first == alias) return kept.second;
  }
  recentMatches_.emplace_back(alias, complex.findGraphMatches(*entry.graph, true, false));
  return recentMatches_.back().second;
}

// The index alone is not enough: the slot must hold this very object, so a copy carrying the same
// poolIndex does not pass. The range tests come first because they guard the access to the slot.
bool ReactionNetwork::isActiveSpecies(const MoleculeComplex& complex) const {
  return pool && complex.poolIndex >= 0 && complex.poolIndex < pool->allSpecies.top() &&
         pool->allSpecies[complex.poolIndex] == &complex;
}

// Multiplying the first hash before the XOR makes the result depend on which pointer comes first;
// * binds tighter than ^ here.
std::size_t ReactionNetwork::SpeciesAliasHash::operator()(const SpeciesAlias& key) const {
  return std::hash<const void*>()(key.first) * 1000003u ^ std::hash<const void*>()(key.second);
}

const ReactionNetwork::AliasMatchList& ReactionNetwork::speciesAliasMatches(const MoleculeComplex& complex,
                                                                          const ModelCpa* alias) {
  // Species never change once pooled, so their matches are kept; any other
  // complex is matched afresh.
  if (!isActiveSpecies(complex)) {
    // push_back on a deque does not move the elements already there, so references returned
    // earlier stay valid until the deque is emptied.
    transientMatches_.push_back(aliasMatches(complex, alias));
    return transientMatches_.back();
  }
  const SpeciesAlias key{&complex, alias};
  auto found = speciesMatches_.find(key);
  if (found == speciesMatches_.end()) found = speciesMatches_.emplace(key, aliasMatches(complex, alias)).first;
  return found->second;
}

// Goes through speciesAliasMatches, so for an active species the question also leaves the matches
// cached for a later request.
bool ReactionNetwork::anyAliasMatch(const MoleculeComplex& complex, const ModelCpa* alias) {
  return !speciesAliasMatches(complex, alias).empty();
}

const ModelMol* ReactionNetwork::aliasMoleculeType(const ModelCpa* alias, int aliasMolecule) {
  const MoleculeComplex* graph = prepared(alias).graph.get();
  if (!graph || aliasMolecule < 0 || aliasMolecule >= graph->nMol) return nullptr;
  return graph->molecules[static_cast<std::size_t>(aliasMolecule)];
}

const std::vector<ReactionNetwork::RuleEnds>& ReactionNetwork::associationEnds() {
  // Built on first use and rebuilt when the sizes differ. Replacing a rule at equal length goes
  // unnoticed, so associationRules should not be altered in place once this has run. Without rules
  // both sizes are 0 and the empty table is returned.
  if (associationEnds_.size() != associationRules.size()) {
    associationEnds_.clear();
    for (const ModelCai* rule : associationRules) {
      associationEnds_.push_back(RuleEnds{rule->mcp1, rule->bst1, rule->mcp2, rule->bst2,
                                          aliasMoleculeType(rule->cpa1, rule->mol1),
                                          aliasMoleculeType(rule->cpa2, rule->mol2)});
    }
  }
  return associationEnds_;
}

// Tests the complex as a whole against the alias, so differing molecule counts end the test before
// the alias is even prepared. `order` is emptied first and cannot keep an earlier result when the
// test stops early.
bool ReactionNetwork::aliasInstance(const MoleculeComplex& complex, const ModelCpa* alias, std::vector<int>* order) {
  if (order) order->clear();
  if (!alias || !alias->cpx || alias->cpx->nMol != complex.nMol) return false;
  const PreparedAlias& entry = prepared(alias);
  return entry.canonical && complex.isCanonicalAliasInstance(*entry.canonical, entry.canonicalOrder, order);
}

// --- pattern lists ---

void ReactionNetwork::buildPatternLists(const std::vector<ModelCpa*>& aliases) {
  // patterns holds bare pointers into patternLists_, so both are emptied together. A list obtained
  // from patternList before a rebuild is gone afterwards.
  patterns.clear();
  patternLists_.clear();
  for (const ModelCpa* alias : aliases) {
    if (!alias->name) continue;
    auto list = std::make_unique<ComplexList>(5);
    const MoleculeComplex* graph = alias->cpx && alias->cpx->nMol >= 1 ? prepared(alias).graph.get() : nullptr;
    if (graph) {
      // A species with fewer molecules than the alias cannot contain it, so the search starts at
      // the alias's own size: 2 molecules and maxComplexSize 4 mean classes 2, 3 and 4. An alias
      // above the maximum gets an empty list.
      for (int size = alias->cpx->nMol; size <= maxComplexSize; ++size) {
        for (MoleculeComplex* species : pool->classList(size)) {
          if (species->matchesGraph(*graph)) list->push(species);
        }
      }
    }
    // Stored even when empty, so that a known alias without matches differs from an unknown name,
    // for which patternList returns null.
    patterns.setPointer(list.get(), alias->name);
    patternLists_.push_back(std::move(list));
  }
}

// Recovers the aliases from aliasDict, as the constructor's vector no longer exists. Unnamed
// aliases are absent there, but buildPatternLists would skip them anyway.
void ReactionNetwork::rebuildPatternLists() {
  std::vector<ModelCpa*> aliases;
  for (const std::string& key : aliasDict.keys()) aliases.push_back(static_cast<ModelCpa*>(aliasDict.lookup(key)));
  buildPatternLists(aliases);
}

const ComplexList* ReactionNetwork::patternList(const char* aliasName) const {
  return aliasName ? static_cast<const ComplexList*>(patterns.lookup(aliasName)) : nullptr;
}

const ComplexList* ReactionNetwork::patternList(const QString& aliasName) const {
  return patternList(modelTextBytes(aliasName).constData());
}

// --- accessors ---

MoleculeComplex* ReactionNetwork::getComplex(const char* name) const {
  return name ? static_cast<MoleculeComplex*>(speciesDict.lookup(name)) : nullptr;
}

MoleculeComplex* ReactionNetwork::getComplex(const QString& name) const {
  return getComplex(modelTextBytes(name).constData());
}

ModelMol* ReactionNetwork::getMolecule(const char* name) const {
  return name ? static_cast<ModelMol*>(moleculeDict.lookup(name)) : nullptr;
}

MoleculeComplex* ReactionNetwork::findSpecies(const MoleculeComplex& complex) const { return pool->find(complex); }

// Changes a copy, so the pooled species stays as it is, and then looks for an equal one. If there
// is one, the copy is dropped, null is returned and `existing` points to the species. Otherwise
// `existing` is set to null and the caller receives the copy, which has not been pooled.
std::unique_ptr<MoleculeComplex> ReactionNetwork::makeStateVariant(int molecule, int component,
                                                                   const char* stateName, int oldValue,
                                                                   int newValue, MoleculeComplex* species,
                                                                   MoleculeComplex** existing) {
  auto copy = std::make_unique<MoleculeComplex>(*species);
  copy->setStateValue(molecule, component, stateName, oldValue, newValue);
  MoleculeComplex* equal = findSpecies(*copy);
  if (existing) *existing = equal;
  if (equal) return nullptr;
  return copy;
}

// A species with two molecules of the type is listed once, as any_of stops at the first hit. A
// null typeName matches nothing, because sameText rejects null.
ComplexVector ReactionNetwork::getComplexesWithMolecule(const char* typeName) const {
  ComplexVector result;
  for (MoleculeComplex* species : pool->allSpecies) {
    const bool holds = std::any_of(species->molecules.begin(), species->molecules.end(),
                                   [&](const ModelMol* type) { return sameText(type->name, typeName); });
    if (holds) result.push_back(species);
  }
  return result;
}

ComplexVector ReactionNetwork::getComplexesWithMolecule(const std::string& typeName) const {
  return getComplexesWithMolecule(typeName.c_str());
}

// Uses the same toStdString argument as registerSpecies, so the rebuilt texts have the same form
// as the stored ones.
void ReactionNetwork::refreshNotations() {
  for (MoleculeComplex* species : pool->allSpecies) species->notation = species->toStdString(true);
}

QStringList ReactionNetwork::getMolNameList() const { return sortedQt(keysOf(moleculeDict)); }

std::vector<std::string> ReactionNetwork::getMolNameVector() const { return sortedStd(keysOf(moleculeDict)); }

// Reads aliasDict and not the pool, so a complex too large to be pooled still appears, while an
// unnamed alias does not.
QStringList ReactionNetwork::getCpxNameList() const {
  QStringList names;
  for (const std::string& key : aliasDict.keys()) {
    if (!aliasIsPattern(static_cast<const ModelCpa*>(aliasDict.lookup(key)))) names << QString::fromStdString(key);
  }
  return sortedQt(names);
}

std::vector<std::string> ReactionNetwork::getCpxNameVector() const { return sortedStd(getCpxNameList()); }

// Leaves out each complex that holds a molecule with a membrane flag. collectMoleculeTypes sets
// those flags for associated types with an outside or inside component; an associated type with
// neither does not exclude its complex. The order is the sorted one of getCpxNameList.
QStringList ReactionNetwork::getFreeCpxNameList() const {
  QStringList names;
  for (const QString& name : getCpxNameList()) {
    const auto* alias = static_cast<const ModelCpa*>(aliasDict.lookup(modelTextBytes(name).constData()));
    bool membrane = false;
    for (int i = 0; alias->cpx && i < alias->cpx->nMol; ++i) {
      const ModelMol* type = alias->cpx->mol[i];
      membrane = membrane || type->outsideFlag || type->insideOnlyFlag || type->bothSidesFlag;
    }
    if (!membrane) names << name;
  }
  return names;
}

// patterns has an entry for each named alias, fully specified ones included, so the names from
// getCpxNameList appear here as well.
QStringList ReactionNetwork::getPatternNameList() const { return sortedQt(keysOf(patterns)); }

std::vector<std::string> ReactionNetwork::getPatternNameVector() const { return sortedStd(keysOf(patterns)); }
