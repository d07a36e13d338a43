// Fills a TesModel from a model database in one pass: every entity read
// through the loader's view of the entity operations (loader_reads.h, the
// columns Runwright reads), the stored texts turned into the records' codes
// (model_text_codes.h), the records linked by pointer.
#include "common/diagnostics.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_value_check.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/model/loader_reads.h"
#include "modeldb/model/model_text_codes.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSqlDatabase>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>

using namespace tes::model;

namespace {

const QString kLoaderSignature = QStringLiteral("void TesModel::loadDataFromSqlite()");
const QString kMissingComponentLine =
    QStringLiteral("Error found at TesModel::loadDataFromSqlite when loading mcp to mol");
const QString kAliasComponentLine =
    QStringLiteral("Error found at TesModel::loadDateFromSqlite for get orvixId from mcp ptr");
const QString kRuleMapLine =
    QStringLiteral("Error found at void TesModel::loadDataFromSqlite() association for molmapping");
const QString kTrnMapLine =
    QStringLiteral("Error found at void TesModel::loadDataFromSqlite() association for trn molmapping");

QString idOf(const char* orvixId) { return modelText(orvixId); }

// "Error found at void TesModel::loadDataFromSqlite(): <detail>"
void loaderError(const QString& detail) {
  tes::diag::line(QStringLiteral("Error found at %1: %2").arg(kLoaderSignature, detail));
}

// An id as the diagnostics show it: empty ids stay visible.
QString quoted(const QString& id) { return QStringLiteral("\"%1\"").arg(id); }

// Molecules of the alias's complex; -1 when the alias or its complex is unknown.
int moleculeCount(const ModelCpa* alias) { return alias && alias->cpx ? alias->cpx->nMol : -1; }

// Whether (molecule, component, site) names a site of the complex; reported
// when not. A complex that is not known cannot be checked.
bool siteFits(const ModelCpx* cpx, int mol, int mcp, int site) {
  if (!cpx) return true;
  const ModelMol* molecule = mol >= 0 && mol < cpx->nMol ? cpx->mol[mol] : nullptr;
  const ModelMcp* component = molecule && mcp >= 0 && mcp < molecule->nMcp ? molecule->mcp[mcp] : nullptr;
  if (component && site >= 0 && site < component->nBst) return true;
  loaderError(QStringLiteral("molecule %1, component %2, site %3 is no site of complex %4")
                  .arg(mol)
                  .arg(mcp)
                  .arg(site)
                  .arg(idOf(cpx->orvixId)));
  return false;
}

// A rule's site given as positions: zeroed when it is no site of the complex,
// so that no reader indexes outside the complex.
void checkSite(const ModelCpx* cpx, int& mol, int& mcp, int& site) {
  if (!siteFits(cpx, mol, mcp, site)) mol = mcp = site = 0;
}

// A molecule position within the alias's complex; 0 (reported) when outside.
void checkMolecule(const ModelCpa* alias, int& mol) {
  const int count = moleculeCount(alias);
  if (count < 0 || (mol >= 0 && mol < count)) return;
  loaderError(QStringLiteral("molecule position %1 is outside complex %2").arg(mol).arg(idOf(alias->cpx->orvixId)));
  mol = 0;
}

class ModelLoader {
 public:
  ModelLoader(TesModel& model, TesDbSqliteModel& db) : model_(model), db_(db), file_(db) {}

  std::optional<ModelLoadFailure> run() {
    if (auto failure = refuseUnreadableValues()) return failure;
    loadSites();
    loadBindings();
    loadComponents();
    if (auto failure = loadMolecules()) return failure;
    loadComplexes();
    if (auto failure = loadAliases()) return failure;
    loadAssociations();
    loadDissociations();
    loadTransformations();
    return std::nullopt;
  }

 private:
  // The ids of a table in ascending text order, so that every load of the
  // same content takes the same path and writes its lines in the same order.
  QStringList ids(const QString& table) {
    QStringList list = db_.getOrvixIdList(table);
    std::sort(list.begin(), list.end());
    return list;
  }

  static std::optional<ModelLoadFailure> stop(const QString& line, const QString& reason) {
    tes::diag::line(line);
    return ModelLoadFailure{line, 1, reason};
  }

  // A value outside its column's declared kind (a rate, a position or a
  // code that cannot be read, a reference to a row that is not there, a
  // position naming no part, a state its component or complex lacks) would
  // give the model other rates or another reaction network than the file
  // holds: the file is refused, naming the row, before any record is made.
  std::optional<ModelLoadFailure> refuseUnreadableValues() {
    const std::optional<tes::db::StoredValueFault> fault =
        tes::db::StoredValueCheck(file_).firstFaultOfModel(tes::db::Program::runwright);
    if (!fault) return std::nullopt;
    // An entry of a map code that does not convert has a line of its own.
    if (fault->column.endsWith(QLatin1String("MolMapCode")))
      tes::diag::line(fault->table == QLatin1String("trn") ? kTrnMapLine : kRuleMapLine);
    return stop(QStringLiteral("Error found at %1: %2").arg(kLoaderSignature, fault->reason()), fault->reason());
  }

  void loadSites() {
    for (const QString& id : ids(QStringLiteral("bst"))) {
      auto* site = new ModelBst;
      site->orvixId = newModelText(id);
      site->name = newModelText(db_.bstHashInfo(id).value(TesDbField::shortName));
      model_.addRecord(site);
    }
  }

  void loadBindings() {
    for (ModelBst* site : std::as_const(model_.bstHash)) {
      const QString id = idOf(site->orvixId);
      const QStringList partners = db_.bstGetPartnerBstOrvixIds(id);
      site->binding = partners.isEmpty() ? nullptr : new ModelBinding*[partners.size()];
      for (const QString& partnerId : partners) {
        const QHash<int, QString> interaction = db_.mliHashInfoOfBstPair(id, partnerId);
        ModelBst* partner = model_.bstHash.value(partnerId, nullptr);
        // A possibility without its partner site could never be paired.
        if (!partner) {
          loaderError(QStringLiteral("table mli: interaction %1 pairs binding site %2 with %3, which is not in "
                                     "table bst; the binding possibility is left out")
                          .arg(interaction.value(TesDbField::orvixId), id, quoted(partnerId)));
          continue;
        }
        auto rate = [&interaction](int field) {
          return storedNumber(interaction.value(field), tes::db::RateColumn::ofInteraction);
        };
        site->binding[site->nBinding++] =
            new ModelBinding{partner, rate(TesDbField::assocRate), rate(TesDbField::dissocRate),
                             bindingOrientationCode(interaction.value(TesDbField::orientation))};
      }
    }
  }

  void loadComponents() {
    for (const QString& id : ids(QStringLiteral("mcp"))) {
      const QHash<int, QString> record = db_.mcpHashInfo(id);
      auto* component = new ModelMcp;
      component->orvixId = newModelText(id);
      component->name = newModelText(record.value(TesDbField::shortName));
      component->location = locationCode(record.value(TesDbField::location));
      component->states = new ModelStateNames(db_.mcpGetStateNames(id));
      // A site id without a record (an empty id) cannot be linked; the
      // component lists the sites that exist.
      QVector<ModelBst*> sites;
      for (const QString& siteId : db_.mcpGetBstOrvixIds(id))
        if (ModelBst* site = model_.bstHash.value(siteId, nullptr)) sites << site;
      component->nBst = sites.size();
      component->bst = sites.isEmpty() ? nullptr : new ModelBst*[sites.size()];
      for (int k = 0; k < sites.size(); ++k) {
        component->bst[k] = sites[k];
        sites[k]->mcp = component;
      }
      model_.addRecord(component);
    }
  }

  std::optional<ModelLoadFailure> loadMolecules() {
    for (const QString& id : ids(QStringLiteral("mol"))) {
      const QHash<int, QString> record = db_.molHashInfo(id);
      auto* molecule = new ModelMol;
      molecule->orvixId = newModelText(id);
      molecule->name = newModelText(record.value(TesDbField::shortName));
      molecule->diffCoeff = storedNumber(record.value(TesDbField::diffCoeff));
      molecule->category = categoryCode(record.value(TesDbField::category));
      molecule->memAssocStatus = memAssocStatusCode(record.value(TesDbField::memAssocStatus), record.value(TesDbField::category));
      model_.addRecord(molecule);
      const QStringList componentIds = db_.molGetMcpOrvixIdsByIndex(id);
      molecule->mcp = componentIds.isEmpty() ? nullptr : new ModelMcp*[componentIds.size()]();
      for (const QString& componentId : componentIds) {
        ModelMcp* component = model_.mcpHash.value(componentId, nullptr);
        if (!component)
          return stop(kMissingComponentLine,
                      QStringLiteral("molecule %1 lists the component %2, which is not in the file")
                          .arg(id, quoted(componentId)));
        molecule->mcp[molecule->nMcp++] = component;
        component->mol = molecule;
      }
    }
    return std::nullopt;
  }

  void loadComplexes() {
    for (const QString& id : ids(QStringLiteral("cpx"))) {
      const QHash<int, QString> record = db_.cpxHashInfo(id);
      auto* complex = new ModelCpx;
      complex->orvixId = newModelText(id);
      complex->name = newModelText(record.value(TesDbField::shortName));
      const QString states = record.value(TesDbField::states);
      complex->states =
          new ModelStateNames(states.isEmpty() ? QStringList() : states.split(QLatin1Char(';'), Qt::KeepEmptyParts));
      QStringList moleculeIds, positions;
      for (const QStringList& row : db_.cpxGetMolRows(id)) {
        moleculeIds << row.value(0);
        positions << row.value(1);
      }
      // A molecule row of an earlier version names no molecule: the
      // complex's drawing places one at its position.
      if (moleculeIds.contains(QString()))
        moleculeIds = TesModelXml::complexMoleculeIds(db_.cpxGraphicsInfo(id), moleculeIds, positions);
      moleculePositions_.insert(id, positions);
      complex->nMol = moleculeIds.size();
      complex->mol = new ModelMol*[moleculeIds.size()];
      for (int i = 0; i < moleculeIds.size(); ++i) complex->mol[i] = model_.molHash.value(moleculeIds[i], nullptr);
      // A molecule without its type gives the complex no shape to read:
      // the complex is left out, and with it what refers to it.
      const auto unknown = std::find_if(moleculeIds.cbegin(), moleculeIds.cend(),
                                        [&](const QString& molId) { return !model_.molHash.contains(molId); });
      if (unknown != moleculeIds.cend()) {
        loaderError(QStringLiteral("table cpxMol: complex %1 names molecule %2, which is not in table mol; the "
                                   "complex is left out")
                        .arg(id, quoted(*unknown)));
        complex->nMol = 0;  // no bond code to release
        delete complex;
        continue;
      }
      complex->initBondCode();
      model_.addRecord(complex);
      fillBondCode(complex, db_.cpxGetBstBstList(id), positions);
      dropOneSidedBonds(complex);
    }
  }

  // Every bond names a site that names it back; a bond row that does not
  // (its partner site belongs to another molecule type, say) leaves its site free.
  static void dropOneSidedBonds(ModelCpx* complex) {
    for (int i = 0; i < complex->nMol; ++i) {
      const ModelMol* molecule = complex->mol[i];
      for (int j = 0; j < molecule->nMcp; ++j) {
        for (int k = 0; k < molecule->mcp[j]->nBst; ++k) {
          ModelBondPartner& end = complex->bondCode[i][j][k];
          if (end.mol == -1) continue;
          const ModelBondPartner& back = complex->bondCode[end.mol][end.mcp][end.site];
          if (back.mol == i && back.mcp == j && back.site == k) continue;
          loaderError(QStringLiteral("table cpxBstBst: in complex %1, site %2 of component %3 of molecule %4 is "
                                     "bound to a site that is not bound to it; the site is left free")
                          .arg(idOf(complex->orvixId))
                          .arg(k)
                          .arg(j)
                          .arg(i));
          end = ModelBondPartner{};
        }
      }
    }
  }

  // The index of the complex's molecule that rows name by its stored
  // position (molecules stored at 0 and 2 are the complex's 0 and 1).
  int moleculeIndex(const QString& complexId, const QString& position) const {
    return tes::db::indexAtPosition(moleculePositions_.value(complexId), position);
  }

  // The partner of every site of every molecule position, from the bond rows
  // (complex id, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId,
  // annotation), whose positions are those of the molecule rows.
  void fillBondCode(ModelCpx* complex, const QList<QStringList>& bonds, const QStringList& positions) {
    auto index = [&](const QString& position) { return tes::db::indexAtPosition(positions, position); };
    for (int i = 0; i < complex->nMol; ++i) {
      const ModelMol* molecule = complex->mol[i];
      for (int j = 0; molecule && j < molecule->nMcp; ++j) {
        const ModelMcp* component = molecule->mcp[j];
        for (int k = 0; k < component->nBst; ++k) {
          const QString site = idOf(component->bst[k]->orvixId);
          const auto bond = std::find_if(bonds.cbegin(), bonds.cend(), [&](const QStringList& row) {
            return (row.value(2) == site && index(row.value(1)) == i) ||
                   (row.value(4) == site && index(row.value(3)) == i);
          });
          if (bond == bonds.cend()) continue;
          const bool fromFirst = bond->value(2) == site && index(bond->value(1)) == i;
          const QString partnerSite = fromFirst ? bond->value(4) : bond->value(2);
          ModelBondPartner code{-1, -1, index(fromFirst ? bond->value(3) : bond->value(1))};
          sitePositions(partnerSite, code.site, code.mcp);
          // A partner outside the complex would send every reader of the
          // code out of its arrays: the site stays free.
          if (siteFits(complex, code.mol, code.mcp, code.site)) complex->bondCode[i][j][k] = code;
        }
      }
    }
  }

  std::optional<ModelLoadFailure> loadAliases() {
    for (const QString& id : ids(QStringLiteral("cpxAlias"))) {
      const QHash<int, QString> record = db_.cpaHashInfo(id);
      auto alias = std::make_unique<ModelCpa>();
      alias->orvixId = newModelText(id);
      const QString name = record.value(TesDbField::alias);
      alias->name = name.isEmpty() ? nullptr : newModelText(name);
      const QString complexId = record.value(TesDbField::cpxOrvixId);
      alias->cpx = model_.cpxHash.value(complexId, nullptr);
      if (!alias->cpx) {
        loaderError(QStringLiteral("table cpxAlias: alias %1 names complex %2, which is not in the model; the alias "
                                   "is left out")
                        .arg(id, quoted(complexId)));
        continue;
      }
      const QString complexState = record.value(TesDbField::cpxState);
      if (!complexState.isEmpty()) {
        const int index = db_.cpxHashInfo(complexId)
                              .value(TesDbField::states)
                              .split(QLatin1Char(';'), Qt::KeepEmptyParts)
                              .indexOf(complexState);
        if (index >= 0)
          alias->cpxState = index;
        else
          tes::diag::line(QStringLiteral("Error found at void TesModel::loadDataFromSqlite(): not found cpx state"));
      }
      // An alias whose state code cannot be read stands for no known state:
      // it is left out, as the editor's alias filter leaves it out, and with
      // it the rules that name it. Reading it as all "don't care" would make
      // another species of it.
      const QString stateCode = record.value(TesDbField::mcpStateCode);
      const QString problem = TesModelXml::stateCodeProblem(stateCode);
      if (!problem.isEmpty()) {
        loaderError(QStringLiteral("table cpxAlias: alias %1 cannot be used, %2; the alias is left out")
                        .arg(id, problem));
        continue;
      }
      alias->initMcpStates();  // every component "don't care" until the state code says otherwise
      if (auto failure = applyStateCode(alias.get(), stateCode)) return failure;
      model_.addRecord(alias.release());
    }
    return std::nullopt;
  }

  // The n-th "mol" element (by ascending "pos") describes the molecule at
  // position n, its r-th "mcp" element component r of that molecule.
  // Elements beyond the complex are reported and skipped.
  std::optional<ModelLoadFailure> applyStateCode(ModelCpa* alias, const QString& code) {
    const ModelCpx* complex = alias->cpx;
    if (!complex) return std::nullopt;
    // A code that cannot be read never comes here (loadAliases); an empty
    // one has no elements, so every state stays "don't care".
    const QDomDocument document = TesModelXml::read(code);
    int n = 0;
    for (const auto& [molPos, molElement] : TesModelXml::childrenByPosition(document.documentElement(), QStringLiteral("mol"))) {
      if (n >= complex->nMol) {
        loaderError(QStringLiteral("the state code of alias %1 describes more molecules than complex %2 has")
                        .arg(idOf(alias->orvixId), idOf(complex->orvixId)));
        break;
      }
      const ModelMol* molecule = complex->mol[n];
      int r = 0;
      for (const auto& [mcpPos, mcpElement] : TesModelXml::childrenByPosition(molElement, QStringLiteral("mcp"))) {
        if (!molecule || r >= molecule->nMcp) {
          loaderError(QStringLiteral("the state code of alias %1 describes more components than molecule %2 has")
                          .arg(idOf(alias->orvixId))
                          .arg(n));
          break;
        }
        const ModelMcp* component = molecule->mcp[r];
        if (!component || model_.mcpHash.value(idOf(component->orvixId), nullptr) != component)
          return stop(kAliasComponentLine,
                      QStringLiteral("complex alias %1 gives states to a component that molecule %2 of its "
                                     "complex does not have")
                          .arg(idOf(alias->orvixId), idOf(molecule->orvixId)));
        applyComponentStates(alias->mcpStates[n][r], mcpElement.attribute(QStringLiteral("states")));
        ++r;
      }
      ++n;
    }
    return std::nullopt;
  }

  // One entry per state name in the component's order; a missing entry reads
  // as the name marked "don't care".
  static void applyComponentStates(ModelMcpStateValues* values, const QString& states) {
    const ModelStateNames* names = values->names;
    if (!names || names->count == 0) return;
    const std::vector<int> read = TesModelXml::componentStateValues(states, names->count);
    std::copy(read.cbegin(), read.cend(), values->values);
  }

  ModelCpa* alias(const QHash<int, QString>& record, int key) const {
    return model_.cpaHash.value(record.value(key), nullptr);
  }

  // A rule that names an alias the model does not hold is left out whole:
  // no part of it can be applied without a guess.
  bool aliasesKnown(const QString& table, const QString& id, const QHash<int, QString>& record,
                    std::initializer_list<int> keys) const {
    for (int key : keys) {
      if (alias(record, key)) continue;
      loaderError(QStringLiteral("table %1: rule %2 names alias %3, which is not in the model; the rule is left out")
                      .arg(table, id, quoted(record.value(key))));
      return false;
    }
    return true;
  }

  // The index of a site among its component's sites and of the component
  // among its molecule's, as the records link them: the rows name them by
  // stored positions ("4.0", or 0 and 2 for two components), which the
  // component and molecule records hold in position order. A site that no
  // component lists is read by its stored positions.
  void sitePositions(const QString& siteId, int& site, int& component) const {
    const ModelBst* record = model_.bstHash.value(siteId, nullptr);
    const ModelMcp* owner = record ? record->mcp : nullptr;
    const ModelMol* molecule = owner ? owner->mol : nullptr;
    if (molecule) {
      component = static_cast<int>(std::find(molecule->mcp, molecule->mcp + molecule->nMcp, owner) - molecule->mcp);
      site = static_cast<int>(std::find(owner->bst, owner->bst + owner->nBst, record) - owner->bst);
      return;
    }
    const QHash<int, QString> stored = db_.bstHashInfo(siteId);
    site = storedPosition(stored.value(TesDbField::posIndex));
    component = storedPosition(stored.value(TesDbField::mcpPosIndex));
  }

  static int* molMap(const QString& code, const ModelCpa* from, const ModelCpa* to, const QString& nonNumericLine) {
    return newModelIntArray(molMapEntries(code, moleculeCount(from), moleculeCount(to), nonNumericLine));
  }

  void loadAssociations() {
    for (const QString& id : ids(QStringLiteral("cxi"))) {
      const QHash<int, QString> record = db_.caiHashInfo(id);
      if (!aliasesKnown(QStringLiteral("cxi"), id, record,
                        {TesDbField::cpxAlias1OrvixId, TesDbField::cpxAlias2OrvixId, TesDbField::cpxAliasResultOrvixId}))
        continue;
      auto* rule = new ModelCai;
      rule->orvixId = newModelText(id);
      model_.addRecord(rule);
      rule->cpa1 = alias(record, TesDbField::cpxAlias1OrvixId);
      rule->cpa2 = alias(record, TesDbField::cpxAlias2OrvixId);
      rule->cpaResult = alias(record, TesDbField::cpxAliasResultOrvixId);
      const QString complex1 = db_.getCpxOrvixIdFromAlias(record.value(TesDbField::cpxAlias1OrvixId));
      const QString complex2 = db_.getCpxOrvixIdFromAlias(record.value(TesDbField::cpxAlias2OrvixId));
      const QString result = db_.getCpxOrvixIdFromAlias(record.value(TesDbField::cpxAliasResultOrvixId));
      rule->rate = storedNumber(record.value(TesDbField::assocRate));
      if (const std::optional<int> type = assocTypeCode(record.value(TesDbField::assocType))) rule->type = *type;
      rule->orientation = ruleOrientationCode(record.value(TesDbField::orientation));

      const QString site1 = record.value(TesDbField::bst1OrvixId);
      const QString site2 = record.value(TesDbField::bst2OrvixId);
      const QString molPos1 = record.value(TesDbField::bst1MolPosIndex);
      const QString molPos2 = record.value(TesDbField::bst2MolPosIndex);
      sitePositions(site1, rule->bst1, rule->mcp1);
      sitePositions(site2, rule->bst2, rule->mcp2);
      rule->mol1 = moleculeIndex(complex1, molPos1);
      rule->mol2 = moleculeIndex(complex2, molPos2);
      const QString resultPos1 = db_.cpxMapMolPosIndexAcrossBond(complex1, site1, molPos1, result);
      rule->molResult1 = moleculeIndex(result, resultPos1);
      rule->molResult2 = moleculeIndex(result, db_.cpxMapMolPosIndexAcrossBond(complex2, site2, molPos2, result));
      // Two partners of the same shape (a symmetric dimer) both match the
      // first end of the new bond; the second partner is the other end.
      if (rule->molResult1 == rule->molResult2 && rule->type != ModelCode::IntraComplex) {
        const QStringList partner = db_.cpxGetBstPartners(result, site1, resultPos1);
        if (partner.size() >= 2 && partner[0] == site2) rule->molResult2 = moleculeIndex(result, partner[1]);
      }

      checkSite(rule->cpa1 ? rule->cpa1->cpx : nullptr, rule->mol1, rule->mcp1, rule->bst1);
      checkSite(rule->cpa2 ? rule->cpa2->cpx : nullptr, rule->mol2, rule->mcp2, rule->bst2);
      checkMolecule(rule->cpaResult, rule->molResult1);
      checkMolecule(rule->cpaResult, rule->molResult2);
      rule->molMap1 = molMap(record.value(TesDbField::cpx1MolMapCode), rule->cpa1, rule->cpaResult, kRuleMapLine);
      rule->molMap2 = molMap(record.value(TesDbField::cpx2MolMapCode), rule->cpa2, rule->cpaResult, kRuleMapLine);
    }
  }

  void loadDissociations() {
    for (const QString& id : ids(QStringLiteral("cad"))) {
      const QHash<int, QString> record = db_.cadHashInfo(id);
      if (!aliasesKnown(QStringLiteral("cad"), id, record,
                        {TesDbField::cpxAliasSrcOrvixId, TesDbField::cpxAliasR1OrvixId, TesDbField::cpxAliasR2OrvixId}))
        continue;
      auto* rule = new ModelCad;
      rule->orvixId = newModelText(id);
      model_.addRecord(rule);
      rule->cpaSrc = alias(record, TesDbField::cpxAliasSrcOrvixId);
      rule->cpa1 = alias(record, TesDbField::cpxAliasR1OrvixId);
      rule->cpa2 = alias(record, TesDbField::cpxAliasR2OrvixId);
      const QString source = db_.getCpxOrvixIdFromAlias(record.value(TesDbField::cpxAliasSrcOrvixId));
      QString product1 = db_.getCpxOrvixIdFromAlias(record.value(TesDbField::cpxAliasR1OrvixId));
      QString product2 = db_.getCpxOrvixIdFromAlias(record.value(TesDbField::cpxAliasR2OrvixId));
      rule->rate = storedNumber(record.value(TesDbField::dissocRate));
      rule->type = dissocTypeCode(record.value(TesDbField::dissocType));
      rule->orientation = ruleOrientationCode(record.value(TesDbField::orientation));

      // The broken bond: the rule's site and its partner inside the source.
      const QString site1 = record.value(TesDbField::bst1OrvixId);
      const QString molPos1 = record.value(TesDbField::bst1MolPosIndex);
      const QStringList partner = db_.cpxGetBstPartners(source, site1, molPos1);
      if (partner.size() < 2)
        loaderError(QStringLiteral("site %1 at molecule %2 of dissociation %3 is bound to nothing in its source")
                        .arg(site1, molPos1, id));
      const QString site2 = partner.value(0);
      const QString molPos2 = partner.value(1);
      sitePositions(site1, rule->bst1, rule->mcp1);
      sitePositions(site2, rule->bst2, rule->mcp2);
      rule->molSrc1 = moleculeIndex(source, molPos1);
      rule->molSrc2 = moleculeIndex(source, molPos2);

      QString code1 = record.value(TesDbField::cpx1MolMapCode);
      QString code2 = record.value(TesDbField::cpx2MolMapCode);
      QString position1 = db_.cpxMapMolPosIndex(source, site1, molPos1, product1);
      QString position2 = db_.cpxMapMolPosIndex(source, site2, molPos2, product2);
      if (position1.isEmpty()) {
        // The first product does not hold the first site's molecule: the
        // products are taken the other way round.
        position1 = db_.cpxMapMolPosIndex(source, site1, molPos1, product2);
        position2 = db_.cpxMapMolPosIndex(source, site2, molPos2, product1);
        std::swap(rule->cpa1, rule->cpa2);
        std::swap(code1, code2);
        std::swap(product1, product2);
      }
      rule->mol1 = moleculeIndex(product1, position1);
      rule->mol2 = moleculeIndex(product2, position2);

      const ModelCpx* sourceComplex = rule->cpaSrc ? rule->cpaSrc->cpx : nullptr;
      checkSite(sourceComplex, rule->molSrc1, rule->mcp1, rule->bst1);
      checkSite(sourceComplex, rule->molSrc2, rule->mcp2, rule->bst2);
      checkMolecule(rule->cpa1, rule->mol1);
      checkMolecule(rule->cpa2, rule->mol2);
      rule->molMap1 = molMap(code1, rule->cpa1, rule->cpaSrc, kRuleMapLine);
      rule->molMap2 = molMap(code2, rule->cpa2, rule->cpaSrc, kRuleMapLine);
    }
  }

  void loadTransformations() {
    for (const QString& id : ids(QStringLiteral("trn"))) {
      const QHash<int, QString> record = db_.trnHashInfo(id);
      if (!aliasesKnown(QStringLiteral("trn"), id, record,
                        {TesDbField::fromCpxAliasOrvixId, TesDbField::toCpxAliasOrvixId}))
        continue;
      auto* rule = new ModelTrn;
      rule->orvixId = newModelText(id);
      model_.addRecord(rule);
      rule->cpaFrom = alias(record, TesDbField::fromCpxAliasOrvixId);
      rule->cpaTo = alias(record, TesDbField::toCpxAliasOrvixId);
      rule->rate = storedNumber(record.value(TesDbField::transformationRate));
      rule->molMap = molMap(record.value(TesDbField::toCpxMolMapCode), rule->cpaTo, rule->cpaFrom, kTrnMapLine);
      rule->sameSpecies = record.value(TesDbField::isSameCpxSpecies) != QLatin1String("N");
      rule->orientation = rule->sameSpecies ? ModelCode::OrientationUnknown
                                            : ruleOrientationCode(record.value(TesDbField::orientation));
    }
  }

  TesModel& model_;
  LoaderReads db_;  // what the loader reads of the file
  TesDbSqliteModel& file_;
  QHash<QString, QStringList> moleculePositions_;  // complex id -> its molecule rows' positions, in order
};

// The file the shared model connection is on; empty when there is none.
QString sharedConnectionFile() {
  const QString name = TesDbSqliteModel().getConnectionName();
  if (!QSqlDatabase::contains(name)) return QString();
  const QString file = QSqlDatabase::database(name, false).databaseName();
  // A file read as it stands is named by an SQLite URI.
  return file.startsWith(QLatin1String("file:")) ? QUrl(file).toLocalFile() : file;
}

}  // namespace

int TesModel::loadFromFile(const QString& path) {
  // A settle of the file stopped midway left a whole copy of the model beside it.
  tes::db::removeStoppedSettles(path);
  tes::db::JournalSettlement settlement;
  const int check = TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::refuse, &settlement);
  fileCheckText_.clear();
  if (check == TesModelFileCheck::interruptedReadOnly) fileCheckText_ = TesDbSqliteModel::interruptedReadOnlyText();
  if (check == TesModelFileCheck::interruptedCannotComplete)
    fileCheckText_ = TesDbSqliteModel::interruptedCannotCompleteText(settlement.reason);
  if (check == TesModelFileCheck::unfitJournal)
    fileCheckText_ = settlement.what.isEmpty()
                         ? TesDbSqliteModel::unfitJournalText()
                         : TesDbSqliteModel::entryUnderJournalNameText(settlement.journal, settlement.what);
  if (check == TesModelFileCheck::damagedBesideJournal)
    fileCheckText_ = TesDbSqliteModel::damagedBesideJournalText(settlement.journal);
  if (check == TesModelFileCheck::journalUnreadable)
    fileCheckText_ = TesDbSqliteModel::unreadableJournalText(settlement.journal, settlement.reason);
  if (check == TesModelFileCheck::journalIncomplete)
    fileCheckText_ = TesDbSqliteModel::incompleteJournalText(settlement.journal);
  if (check != TesModelFileCheck::current) return check;
  const QString previousFile = sharedConnectionFile();
  OwnedDb own(new TesDbSqliteModel, [](TesDbSqliteModel* database) { delete database; });
  own->openDbFile(path);
  adoptDb(std::move(own));
  const bool loaded = loadDataFromSqlite();
  // The other model database objects of the program work on the connection
  // this load moved: it goes back to their file.
  if (!previousFile.isEmpty() && previousFile != path) TesDbSqliteModel().openDbFile(previousFile);
  return loaded ? check : LoadFailed;
}

bool TesModel::loadFromDb(TesDbSqliteModel* database) {
  // The previous object is not closed: every model database object works on
  // the one shared connection, so closing it would cut off `database` (and
  // the editor's object) as well. An object of the model's own is destroyed,
  // which leaves the connection open.
  if (ownedDb && ownedDb.get() != database) ownedDb.reset();
  db = database;
  return loadDataFromSqlite();
}

bool TesModel::loadDataFromSqlite() {
  if (!db) return true;
  freeRecords();
  {
    // One read transaction: every table comes from the same state of the
    // file, even while another program saves into it.
    tes::db::Transaction snapshot(db->connection());
    loadFailure_ = ModelLoader(*this, *db).run();
  }
  // A model that stopped half-way breaks the links its readers rely on.
  if (loadFailure_) freeRecords();
  return !loadFailure_;
}
