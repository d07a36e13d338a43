/*
 * Builds a graph of linked model records directly in memory, without a database. Each creating
 * call allocates a record, finds the records it refers to by id in the model's tables, links them
 * and hands the new record to the model, where later calls can find it. An unknown id throws, so
 * records must be created before anything names them. Positions of components, sites and molecules
 * follow the order in which they were added or listed, and bonds, states and rules rely on those
 * positions. The last function uses the builder to assemble the receptor fixture.
 */
#include "modeldb/tests/model/model_builder.h"

#include <stdexcept>

namespace tes::test {

namespace {

// Grows the array to exactly count + 1 elements. A null array with count 0 works, since nothing is
// copied and deleting null does nothing. The old array is freed, so a pointer to the array itself
// goes stale, while the records its elements point to stay where they are.
template <typename T>
void append(T*& array, int& count, T value) {
  T* grown = new T[count + 1];
  std::copy(array, array + count, grown);
  grown[count] = value;
  delete[] array;
  array = grown;
  ++count;
}

template <typename Record>
Record* find(const ModelTable<Record>& table, const QString& id) {
  Record* record = table.value(id, nullptr);
  if (!record) throw std::logic_error("fixture names an unknown id: " + id.toStdString());
  return record;
}

}  // namespace

ModelMol* ModelBuilder::molecule(const QString& id, const QString& name, double diffCoeff, int category,
                                 int memAssocStatus) {
  auto* mol = new ModelMol;
  mol->orvixId = newModelText(id);
  mol->name = newModelText(name);
  mol->diffCoeff = diffCoeff;
  mol->category = category;
  mol->memAssocStatus = memAssocStatus;
  model_.addRecord(mol);
  return mol;
}

ModelMcp* ModelBuilder::component(const QString& molId, const QString& id, const QString& name, int location,
                                  const QStringList& states) {
  ModelMol* mol = find(model_.molHash, molId);
  auto* mcp = new ModelMcp;
  mcp->orvixId = newModelText(id);
  mcp->name = newModelText(name);
  mcp->location = location;
  mcp->states = new ModelStateNames(states);
  mcp->mol = mol;
  // The place in this array is the component's position: "ext", added first to mol-1, is 0 and
  // "kin" is 1.
  append(mol->mcp, mol->nMcp, mcp);
  model_.addRecord(mcp);
  return mcp;
}

ModelBst* ModelBuilder::site(const QString& mcpId, const QString& id, const QString& name) {
  ModelMcp* mcp = find(model_.mcpHash, mcpId);
  auto* bst = new ModelBst;
  bst->orvixId = newModelText(id);
  bst->name = newModelText(name);
  bst->mcp = mcp;
  append(mcp->bst, mcp->nBst, bst);
  model_.addRecord(bst);
  return bst;
}

void ModelBuilder::interaction(const QString& bstId1, const QString& bstId2, double assocRate, double dissocRate,
                               int orientation) {
  ModelBst* first = find(model_.bstHash, bstId1);
  ModelBst* second = find(model_.bstHash, bstId2);
  auto addPossibility = [&](ModelBst* site, ModelBst* partner) {
    // Each side owns a separate binding object, so the rates are held twice and a later change to
    // one side does not reach the other.
    auto* binding = new ModelBinding{partner, assocRate, dissocRate, orientation};
    append(site->binding, site->nBinding, binding);
  };
  addPossibility(first, second);
  // For bst-2 with itself a second call would list the same possibility twice, giving nBinding 2
  // instead of 1.
  if (first != second) addPossibility(second, first);
}

ModelCpx* ModelBuilder::complex(const QString& id, const QString& name, const QStringList& molIds,
                                const QStringList& states) {
  auto* cpx = new ModelCpx;
  cpx->orvixId = newModelText(id);
  cpx->name = newModelText(name);
  cpx->states = new ModelStateNames(states);
  cpx->nMol = molIds.size();
  // An id may repeat: the dimer's {"mol-1", "mol-1"} gives two entries pointing to one ModelMol,
  // so only the place tells the copies apart.
  cpx->mol = new ModelMol*[cpx->nMol];
  for (int i = 0; i < cpx->nMol; ++i) cpx->mol[i] = find(model_.molHash, molIds[i]);
  cpx->initBondCode();
  model_.addRecord(cpx);
  return cpx;
}

// The partner is written as site, component, molecule, the reverse of the index order. For cpx-4,
// {0, 0, 1} and {1, 0, 1} give bondCode[0][0][1] = {1, 0, 1} and bondCode[1][0][1] = {1, 0, 0}.
// Both positions must exist in the complex.
void ModelBuilder::bond(const QString& cpxId, SitePosition first, SitePosition second) {
  ModelCpx* cpx = find(model_.cpxHash, cpxId);
  cpx->bondCode[first.mol][first.mcp][first.bst] = ModelBondPartner{second.bst, second.mcp, second.mol};
  cpx->bondCode[second.mol][second.mcp][second.bst] = ModelBondPartner{first.bst, first.mcp, first.mol};
}

ModelCpa* ModelBuilder::alias(const QString& id, const QString& name, const QString& cpxId, int cpxState) {
  auto* cpa = new ModelCpa;
  cpa->orvixId = newModelText(id);
  cpa->name = name.isEmpty() ? nullptr : newModelText(name);
  cpa->cpx = find(model_.cpxHash, cpxId);
  cpa->cpxState = cpxState;
  // Needs cpx set first, because the state entries take their shape from the complex's molecules
  // and their components.
  cpa->initMcpStates();
  model_.addRecord(cpa);
  return cpa;
}

void ModelBuilder::aliasStates(const QString& cpaId, int molPos, int mcpPos, const QVector<int>& values) {
  ModelMcpStateValues* entry = find(model_.cpaHash, cpaId)->mcpStates[molPos][mcpPos];
  // The values go in the order of the component's state names, one for each; a longer list would
  // be copied past the end of the entry.
  if (!entry->names || values.size() != entry->names->count) {
    throw std::logic_error("fixture gives a wrong number of state values");
  }
  std::copy(values.begin(), values.end(), entry->values);
}

// Leaves the site positions and molecule maps to the caller, who sets them through the returned
// pointer; the table holds the same record, so those later writes show there too.
ModelCai* ModelBuilder::association(const QString& id, const QString& cpa1, const QString& cpa2,
                                    const QString& result, double rate, int type, int orientation) {
  auto* cai = new ModelCai;
  cai->orvixId = newModelText(id);
  cai->cpa1 = find(model_.cpaHash, cpa1);
  cai->cpa2 = find(model_.cpaHash, cpa2);
  cai->cpaResult = find(model_.cpaHash, result);
  cai->rate = rate;
  cai->type = type;
  cai->orientation = orientation;
  model_.addRecord(cai);
  return cai;
}

ModelCad* ModelBuilder::dissociation(const QString& id, const QString& source, const QString& cpa1,
                                     const QString& cpa2, double rate, int type, int orientation) {
  auto* cad = new ModelCad;
  cad->orvixId = newModelText(id);
  cad->cpaSrc = find(model_.cpaHash, source);
  cad->cpa1 = find(model_.cpaHash, cpa1);
  cad->cpa2 = find(model_.cpaHash, cpa2);
  cad->rate = rate;
  cad->type = type;
  cad->orientation = orientation;
  model_.addRecord(cad);
  return cad;
}

// molMap has one entry per molecule of the to-alias, naming its place in the from-alias.
ModelTrn* ModelBuilder::transformation(const QString& id, const QString& from, const QString& to, double rate,
                                       const QVector<int>& molMap, bool sameSpecies, int orientation) {
  auto* trn = new ModelTrn;
  trn->orvixId = newModelText(id);
  trn->cpaFrom = find(model_.cpaHash, from);
  trn->cpaTo = find(model_.cpaHash, to);
  trn->rate = rate;
  trn->molMap = newModelIntArray(molMap);
  trn->sameSpecies = sameSpecies;
  trn->orientation = orientation;
  model_.addRecord(trn);
  return trn;
}

// The loader tests compare these records field by field with those loaded from the database
// fixture, so ids, order and values must change in both together.
void buildReceptorModel(TesModel& model) {
  using namespace ModelCode;
  ModelBuilder b(model);
  b.molecule("mol-1", "EGFR", 0.1, 1, MembraneAssociated);
  b.molecule("mol-2", "EGF", 1.5e-05, 0, FreelyDiffusing);
  b.component("mol-1", "mcp-1", "ext", LocationOutsideMembrane);
  b.component("mol-1", "mcp-2", "kin", LocationInsideMembrane, {"unphos", "phos"});
  b.component("mol-2", "mcp-3", "rb", LocationNotStated);
  b.site("mcp-1", "bst-1", "L");
  b.site("mcp-1", "bst-2", "D");
  b.site("mcp-3", "bst-3", "R");
  b.interaction("bst-1", "bst-3", 1e6, 0.01, OrientationNone);
  b.interaction("bst-2", "bst-2", 1000, 0.1, OrientationTrans);

  b.complex("cpx-1", "EGFR", {"mol-1"});
  b.complex("cpx-2", "EGF", {"mol-2"});
  b.complex("cpx-3", "EGF:EGFR", {"mol-1", "mol-2"}, {"open", "closed"});
  b.bond("cpx-3", {0, 0, 0}, {1, 0, 0});
  b.complex("cpx-4", "EGFR dimer", {"mol-1", "mol-1"});
  b.bond("cpx-4", {0, 0, 1}, {1, 0, 1});

  b.alias("cpa-1", "EGFR", "cpx-1");
  // Position 1 is "kin", so the two values stand for "unphos" and "phos", in that order.
  b.aliasStates("cpa-1", 0, 1, {StateOn, StateOff});
  b.alias("cpa-2", "EGF", "cpx-2");
  b.alias("cpa-3", "EGF:EGFR", "cpx-3", 0);
  b.aliasStates("cpa-3", 0, 1, {StateOn, StateOff});
  b.alias("cpa-4", "", "cpx-1");
  b.alias("cpa-5", "pEGFR", "cpx-1");
  b.aliasStates("cpa-5", 0, 1, {StateOff, StateOn});
  b.alias("cpa-6", "dimer", "cpx-4");
  b.aliasStates("cpa-6", 0, 1, {StateOn, StateOff});
  b.aliasStates("cpa-6", 1, 1, {StateOn, StateOff});

  // EGF binds the receptor's ligand site "L" with its site "R".
  ModelCai* ligand = b.association("cai-1", "cpa-1", "cpa-2", "cpa-3", 1e6, Assoc3D, OrientationNone);
  // EGF stands at place 1 of cpx-3. Entry i of a map gives the place in the result of the alias's
  // molecule i, so EGFR goes to 0 and EGF to 1.
  ligand->molResult2 = 1;
  ligand->molMap1 = newModelIntArray({0});
  ligand->molMap2 = newModelIntArray({1});
  // Two receptors in opposite membranes bind through their sites "D".
  ModelCai* dimer = b.association("cai-2", "cpa-1", "cpa-1", "cpa-6", 0.001, Assoc2D, OrientationTrans);
  dimer->bst1 = dimer->bst2 = 1;
  dimer->molResult2 = 1;
  dimer->molMap1 = newModelIntArray({0});
  // The second receptor must take the other place; {0} here would put both on place 0 and leave
  // place 1 of the dimer unfilled.
  dimer->molMap2 = newModelIntArray({1});

  // The ligand leaves; the rule names EGF's site first, so its product comes first.
  ModelCad* release = b.dissociation("cad-1", "cpa-3", "cpa-2", "cpa-1", 0.01, DissocBetweenComplexes,
                                     OrientationNone);
  // cpa-2, the first product, is EGF, which stands at place 1 of the source, hence the map {1} for
  // it and {0} for the receptor.
  release->molSrc1 = 1;
  release->molMap1 = newModelIntArray({1});
  release->molMap2 = newModelIntArray({0});
  ModelCad* split = b.dissociation("cad-2", "cpa-6", "cpa-1", "cpa-1", 0.1, DissocBetweenComplexes,
                                   OrientationTrans);
  split->bst1 = split->bst2 = 1;
  split->molSrc2 = 1;
  split->molMap1 = newModelIntArray({0});
  split->molMap2 = newModelIntArray({1});

  b.transformation("trn-1", "cpa-1", "cpa-5", 0.5, {0}, true, OrientationUnknown);
  // Only the receptor, place 0 of cpa-3, carries over; no entry names EGF at place 1, and the
  // complex changes, so sameSpecies is false.
  b.transformation("trn-2", "cpa-3", "cpa-1", 0.002, {0}, false, OrientationNone);
}

}  // namespace tes::test
