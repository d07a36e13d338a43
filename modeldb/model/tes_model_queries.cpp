// The record lists that the network generator, the simulator's dialogs and
// the self-report take from a model. Tables are ordered by id, so every list
// comes out in the same order in every run.
#include "modeldb/model/tes_model.h"

#include <cstring>
#include <vector>

namespace {

// Hands a list out as the null-terminated new[] array the callers expect.
template <typename Record>
Record** nullTerminated(const std::vector<Record*>& records) {
  auto** array = new Record*[records.size() + 1];
  std::copy(records.begin(), records.end(), array);
  array[records.size()] = nullptr;
  return array;
}

template <typename Record>
std::vector<Record*> allOf(const ModelTable<Record>& table) {
  return std::vector<Record*>(table.cbegin(), table.cend());
}

bool orientationMatches(int ruleOrientation, int wanted) {
  return wanted == ModelCode::NoFilter || ruleOrientation == wanted;
}

bool hasStateValue(const ModelCpa* alias, int value) {
  const ModelCpx* cpx = alias->cpx;
  if (!cpx || !alias->mcpStates) return false;
  for (int i = 0; i < cpx->nMol; ++i) {
    const int components = cpx->mol[i] ? cpx->mol[i]->nMcp : 0;
    for (int j = 0; j < components; ++j) {
      const ModelMcpStateValues* states = alias->mcpStates[i][j];
      if (!states || !states->values || !states->names) continue;
      for (int k = 0; k < states->names->count; ++k) {
        if (states->values[k] == value) return true;
      }
    }
  }
  return false;
}

// Component and site at the given positions of the alias's complex; false
// when a position lies outside it.
bool siteInAlias(const ModelCpa* alias, int mol, int mcp, int bst, ModelMcp** component, ModelBst** site) {
  const ModelCpx* cpx = alias ? alias->cpx : nullptr;
  if (!cpx || mol < 0 || mol >= cpx->nMol || !cpx->mol[mol]) return false;
  const ModelMol* molecule = cpx->mol[mol];
  if (mcp < 0 || mcp >= molecule->nMcp || !molecule->mcp[mcp]) return false;
  ModelMcp* found = molecule->mcp[mcp];
  if (bst < 0 || bst >= found->nBst || !found->bst[bst]) return false;
  *component = found;
  *site = found->bst[bst];
  return true;
}

bool sameOrMirrored(const ModelBindingPair& a, const ModelBindingPair& b) {
  const bool same = a.component1 == b.component1 && a.site1 == b.site1 && a.component2 == b.component2 &&
                    a.site2 == b.site2;
  const bool mirrored = a.component1 == b.component2 && a.site1 == b.site2 && a.component2 == b.component1 &&
                        a.site2 == b.site1;
  return same || mirrored;
}

// The pair that a rule binds or breaks, from the two aliases holding its sites.
template <typename Rule>
bool pairOfRule(const Rule* rule, ModelBindingPair* pair) {
  pair->component1Pos = rule->mcp1;
  pair->site1Pos = rule->bst1;
  pair->component2Pos = rule->mcp2;
  pair->site2Pos = rule->bst2;
  return siteInAlias(rule->cpa1, rule->mol1, rule->mcp1, rule->bst1, &pair->component1, &pair->site1) &&
         siteInAlias(rule->cpa2, rule->mol2, rule->mcp2, rule->bst2, &pair->component2, &pair->site2);
}

}  // namespace

ModelCpa** TesModel::getCpaList() const { return nullTerminated(allOf(cpaHash)); }
ModelTrn** TesModel::getTrnList() const { return nullTerminated(allOf(trnHash)); }
ModelCai** TesModel::getCaiList() const { return nullTerminated(allOf(caiHash)); }
ModelCad** TesModel::getCadList() const { return nullTerminated(allOf(cadHash)); }
ModelCpx** TesModel::getCpxList() const { return nullTerminated(allOf(cpxHash)); }

// Reads the loaded rules rather than the database: after loadFromFile the
// shared model connection may be back on another file, and the records are
// what the network is generated from.
QStringList TesModel::getCpaOrvixIdsByOrientation(int orientation) const {
  QStringList ids;
  if (orientation == ModelCode::NoFilter) return ids;
  auto take = [&](const ModelCpa* alias, int ruleOrientation) {
    if (!alias || ruleOrientation != orientation) return;
    const QString id = modelText(alias->orvixId);
    if (!id.isEmpty() && !ids.contains(id)) ids.append(id);
  };
  // Results of associations first, then sources of dissociations.
  for (const ModelCai* cai : caiHash) take(cai->cpaResult, cai->orientation);
  for (const ModelCad* cad : cadHash) take(cad->cpaSrc, cad->orientation);
  return ids;
}

ModelCpa** TesModel::getCpaListByOrientation(int orientation) const {
  std::vector<ModelCpa*> aliases;
  for (const QString& id : getCpaOrvixIdsByOrientation(orientation)) {
    // An id without a record is skipped: a null entry would end the array early.
    if (ModelCpa* alias = cpaHash.value(id, nullptr)) aliases.push_back(alias);
  }
  return nullTerminated(aliases);
}

ModelCpa** TesModel::getCpaList_except(int stateValue, int orientation) const {
  const QStringList excluded = getCpaOrvixIdsByOrientation(orientation);
  std::vector<ModelCpa*> aliases;
  for (auto it = cpaHash.cbegin(); it != cpaHash.cend(); ++it) {
    if (excluded.contains(it.key())) continue;
    ModelCpa* alias = it.value();
    if (stateValue != ModelCode::NoFilter && hasStateValue(alias, stateValue)) continue;
    aliases.push_back(alias);
  }
  return nullTerminated(aliases);
}

ModelBindingPair** TesModel::getBindingBetweenMolecules(int orientation) const {
  std::vector<ModelBindingPair*> kept;
  auto keep = [&](const ModelBindingPair& pair) {
    for (const ModelBindingPair* other : kept) {
      if (sameOrMirrored(*other, pair)) return;
    }
    kept.push_back(new ModelBindingPair(pair));
  };
  for (const ModelCai* cai : caiHash) {
    ModelBindingPair pair;
    if (orientationMatches(cai->orientation, orientation) && pairOfRule(cai, &pair)) keep(pair);
  }
  for (const ModelCad* cad : cadHash) {
    ModelBindingPair pair;
    if (orientationMatches(cad->orientation, orientation) && pairOfRule(cad, &pair)) keep(pair);
  }
  return nullTerminated(kept);
}

bool TesModel::isCpaMembraneAssociated(const ModelCpa* alias) {
  const ModelCpx* cpx = alias ? alias->cpx : nullptr;
  if (!cpx) return false;
  for (int i = 0; i < cpx->nMol; ++i) {
    if (cpx->mol[i] && cpx->mol[i]->memAssocStatus != ModelCode::FreelyDiffusing) return true;
  }
  return false;
}

ModelCpx* TesModel::getCpxByName(const char* name) const {
  if (!name) return nullptr;
  for (ModelCpx* cpx : cpxHash) {
    if (cpx->name && std::strcmp(cpx->name, name) == 0) return cpx;
  }
  return nullptr;
}

ModelTrn** TesModel::getTrnListOfFromCpx(const ModelCpx* complex) const {
  std::vector<ModelTrn*> rules;
  for (ModelTrn* trn : trnHash) {
    if (trn->cpaFrom && trn->cpaFrom->cpx == complex) rules.push_back(trn);
  }
  return nullTerminated(rules);
}

ModelTrn** TesModel::getTrnListOfToCpx(const ModelCpx* complex) const {
  std::vector<ModelTrn*> rules;
  for (ModelTrn* trn : trnHash) {
    if (trn->cpaTo && trn->cpaTo->cpx == complex) rules.push_back(trn);
  }
  return nullTerminated(rules);
}

ModelCai* TesModel::getCaiOfCpaPair(const ModelCpa* a, const ModelCpa* b) const {
  for (ModelCai* cai : caiHash) {
    if ((cai->cpa1 == a && cai->cpa2 == b) || (cai->cpa1 == b && cai->cpa2 == a)) return cai;
  }
  return nullptr;
}

ModelCad** TesModel::getCadListOfSrcCpa(const ModelCpa* alias) const {
  std::vector<ModelCad*> rules;
  for (ModelCad* cad : cadHash) {
    if (cad->cpaSrc == alias) rules.push_back(cad);
  }
  return nullTerminated(rules);
}
