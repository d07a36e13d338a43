// Fills a TesModel from a model database: the records are built from the
// one reading of the file (tes::db::ModelReading, the columns Runwright
// reads), which gives each row's declared value or refuses the file naming
// the row; the records linked by pointer.
#include "common/diagnostics.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_reading.h"
#include "modeldb/db/stored_codes.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QSqlDatabase>
#include <QUrl>

#include <algorithm>
#include <array>
#include <iterator>

namespace reading = tes::db::reading;

namespace {

const QString kLoaderSignature = QStringLiteral("void TesModel::loadDataFromSqlite()");
const QString kRuleMapLine =
    QStringLiteral("Error found at void TesModel::loadDataFromSqlite() association for molmapping");
const QString kTrnMapLine =
    QStringLiteral("Error found at void TesModel::loadDataFromSqlite() association for trn molmapping");

// The records' codes of the words of a coded column, in the order of its
// words (tes::db::CodeWords), and of an empty text.
template <std::size_t N>
int codeOfWord(int word, const std::array<int, N>& codes, int empty) {
  return word >= 0 && static_cast<std::size_t>(word) < N ? codes[static_cast<std::size_t>(word)] : empty;
}

// "no", "cis", "trans"; an empty text is none.
int orientationCode(int word) {
  return codeOfWord(word, std::array<int, 3>{ModelCode::OrientationNone, ModelCode::OrientationCis, ModelCode::OrientationTrans},
                    ModelCode::OrientationNone);
}

// "Outside-membrane", "Inside-membrane", "In-membrane"; an empty text is not stated.
int locationCode(int word) {
  static_assert(tes::db::kLocations.size() == 3);
  return codeOfWord(word,
                    std::array<int, 3>{ModelCode::LocationOutsideMembrane, ModelCode::LocationInsideMembrane,
                                       ModelCode::LocationInMembrane},
                    ModelCode::LocationNotStated);
}

// "2D", "3D", "Intra Complex"; an empty text is none.
int assocTypeCode(int word) {
  return codeOfWord(word, std::array<int, 3>{ModelCode::Assoc2D, ModelCode::Assoc3D, ModelCode::IntraComplex},
                    ModelCode::TypeUnset);
}

// "Intra Complex"; an empty text is one between complexes.
int dissocTypeCode(int word) {
  return codeOfWord(word, std::array<int, 1>{ModelCode::IntraComplex}, ModelCode::DissocBetweenComplexes);
}

// The records hold an alias's state values as the one reader of state
// lists gives them.
static_assert(ModelCode::StateDontCare == TesModelXml::kDontCare && ModelCode::StateOn == TesModelXml::kActive &&
              ModelCode::StateOff == TesModelXml::kInactive);

class ModelLoader {
 public:
  explicit ModelLoader(TesModel& model) : model_(model) {}

  std::optional<ModelLoadFailure> run(TesDbSqliteModel& db) {
    const tes::db::ModelReading reading(db, tes::db::Program::runwright);
    // A value outside its column's declared kind would give the model other
    // rates or another reaction network than the file holds: the file is
    // refused, naming the row, and no record is made.
    if (!reading.refusals().isEmpty()) return refusal(reading.refusals().first());
    loadSites(reading);
    loadComponents(reading);
    loadMolecules(reading);
    loadBindings(reading);
    loadComplexes(reading);
    loadAliases(reading);
    loadAssociations(reading);
    loadDissociations(reading);
    loadTransformations(reading);
    return std::nullopt;
  }

 private:
  static std::optional<ModelLoadFailure> refusal(const tes::db::StoredValueFault& fault) {
    // A map code has a line of its own.
    if (fault.column.endsWith(QLatin1String("MolMapCode")))
      tes::diag::line(fault.table == QLatin1String("trn") ? kTrnMapLine : kRuleMapLine);
    const QString line = QStringLiteral("Error found at %1: %2").arg(kLoaderSignature, fault.reason());
    tes::diag::line(line);
    return ModelLoadFailure{line, 1, fault.reason()};
  }

  void loadSites(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.sites()) {
      auto* site = new ModelBst;
      site->orvixId = newModelText(id);
      site->name = newModelText(read.name);
      model_.addRecord(site);
    }
  }

  void loadComponents(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.components()) {
      auto* component = new ModelMcp;
      component->orvixId = newModelText(id);
      component->name = newModelText(read.name);
      component->location = locationCode(read.location);
      component->states = new ModelStateNames(read.states);
      component->nBst = read.sites.size();
      component->bst = read.sites.isEmpty() ? nullptr : new ModelBst*[read.sites.size()];
      for (int k = 0; k < read.sites.size(); ++k) {
        component->bst[k] = model_.bstHash.value(read.sites.at(k));
        component->bst[k]->mcp = component;
      }
      model_.addRecord(component);
    }
  }

  void loadMolecules(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.molecules()) {
      auto* molecule = new ModelMol;
      molecule->orvixId = newModelText(id);
      molecule->name = newModelText(read.name);
      molecule->diffCoeff = read.diffCoeff;
      molecule->category = std::max(read.category, 0);  // "Other" for none
      molecule->memAssocStatus = read.membraneAssociated ? ModelCode::MembraneAssociated : ModelCode::FreelyDiffusing;
      molecule->mcp = read.components.isEmpty() ? nullptr : new ModelMcp*[read.components.size()]();
      for (const QString& componentId : read.components) {
        ModelMcp* component = model_.mcpHash.value(componentId);
        molecule->mcp[molecule->nMcp++] = component;
        component->mol = molecule;
      }
      model_.addRecord(molecule);
    }
  }

  void loadBindings(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.sites()) {
      ModelBst* site = model_.bstHash.value(id);
      site->binding = read.bindings.empty() ? nullptr : new ModelBinding*[read.bindings.size()];
      for (const reading::Binding& binding : read.bindings) {
        const auto interaction = reading.interactions().find(binding.interaction);
        const bool found = interaction != reading.interactions().end();
        site->binding[site->nBinding++] =
            new ModelBinding{model_.bstHash.value(binding.partner), found ? interaction->second.assocRate : 0.0,
                             found ? interaction->second.dissocRate : 0.0,
                             orientationCode(found ? interaction->second.orientation : reading::kNoWord)};
      }
    }
  }

  // The index of a site among its component's sites and of the component
  // among its molecule's, as the records link them (every site read is on a
  // component of its molecule).
  void sitePositions(const QString& siteId, int& site, int& component) const {
    const ModelBst* record = model_.bstHash.value(siteId);
    const ModelMcp* owner = record->mcp;
    const ModelMol* molecule = owner->mol;
    component = static_cast<int>(std::find(molecule->mcp, molecule->mcp + molecule->nMcp, owner) - molecule->mcp);
    site = static_cast<int>(std::find(owner->bst, owner->bst + owner->nBst, record) - owner->bst);
  }

  void loadComplexes(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.complexes()) {
      auto* complex = new ModelCpx;
      complex->orvixId = newModelText(id);
      complex->name = newModelText(read.name);
      complex->states = new ModelStateNames(read.states);
      complex->nMol = read.molecules.size();
      complex->mol = new ModelMol*[read.molecules.size()];
      for (int i = 0; i < read.molecules.size(); ++i) complex->mol[i] = model_.molHash.value(read.molecules.at(i));
      complex->initBondCode();
      model_.addRecord(complex);
      // Each bond names a site that names it back.
      for (const auto& [end1, end2] : read.bonds) {
        bindEnd(complex, end1, end2);
        bindEnd(complex, end2, end1);
      }
    }
  }

  void bindEnd(ModelCpx* complex, const reading::BondEnd& end, const reading::BondEnd& partner) const {
    int site = 0, component = 0;
    sitePositions(end.site, site, component);
    ModelBondPartner code{-1, -1, partner.molecule};
    sitePositions(partner.site, code.site, code.mcp);
    complex->bondCode[end.molecule][component][site] = code;
  }

  void loadAliases(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.aliases()) {
      auto* alias = new ModelCpa;
      alias->orvixId = newModelText(id);
      alias->name = read.name.isEmpty() ? nullptr : newModelText(read.name);
      alias->cpx = model_.cpxHash.value(read.complexId);
      alias->cpxState = read.complexState;
      alias->initMcpStates();  // every component "don't care" until the state code says otherwise
      for (std::size_t n = 0; n < read.states.size(); ++n)
        for (std::size_t r = 0; r < read.states[n].size(); ++r) {
          ModelMcpStateValues* values = alias->mcpStates[n][r];
          if (values->values) std::copy(read.states[n][r].cbegin(), read.states[n][r].cend(), values->values);
        }
      model_.addRecord(alias);
    }
  }

  void loadAssociations(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.associations()) {
      auto* rule = new ModelCai;
      rule->orvixId = newModelText(id);
      rule->cpa1 = model_.cpaHash.value(read.alias1);
      rule->cpa2 = model_.cpaHash.value(read.alias2);
      rule->cpaResult = model_.cpaHash.value(read.result);
      rule->rate = read.rate;
      rule->type = assocTypeCode(read.type);
      rule->orientation = orientationCode(read.orientation);
      sitePositions(read.site1, rule->bst1, rule->mcp1);
      sitePositions(read.site2, rule->bst2, rule->mcp2);
      rule->mol1 = read.molecule1;
      rule->mol2 = read.molecule2;
      rule->molResult1 = read.resultMolecule1;
      rule->molResult2 = read.resultMolecule2;
      rule->molMap1 = newModelIntArray(read.map1);
      rule->molMap2 = newModelIntArray(read.map2);
      model_.addRecord(rule);
    }
  }

  void loadDissociations(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.dissociations()) {
      auto* rule = new ModelCad;
      rule->orvixId = newModelText(id);
      rule->cpaSrc = model_.cpaHash.value(read.source);
      rule->cpa1 = model_.cpaHash.value(read.product1);
      rule->cpa2 = model_.cpaHash.value(read.product2);
      rule->rate = read.rate;
      rule->type = dissocTypeCode(read.type);
      rule->orientation = orientationCode(read.orientation);
      sitePositions(read.end1.site, rule->bst1, rule->mcp1);
      sitePositions(read.end2.site, rule->bst2, rule->mcp2);
      rule->molSrc1 = read.end1.molecule;
      rule->molSrc2 = read.end2.molecule;
      rule->mol1 = read.molecule1;
      rule->mol2 = read.molecule2;
      rule->molMap1 = newModelIntArray(read.map1);
      rule->molMap2 = newModelIntArray(read.map2);
      model_.addRecord(rule);
    }
  }

  void loadTransformations(const tes::db::ModelReading& reading) {
    for (const auto& [id, read] : reading.transformations()) {
      auto* rule = new ModelTrn;
      rule->orvixId = newModelText(id);
      rule->cpaFrom = model_.cpaHash.value(read.from);
      rule->cpaTo = model_.cpaHash.value(read.to);
      rule->rate = read.rate;
      rule->molMap = newModelIntArray(read.map);
      // "N" says another species; "Y" and not stated, the same one.
      rule->sameSpecies = read.sameSpecies != 1;
      rule->orientation = rule->sameSpecies ? ModelCode::OrientationUnknown : orientationCode(read.orientation);
      model_.addRecord(rule);
    }
  }

  TesModel& model_;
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
    loadFailure_ = ModelLoader(*this).run(*db);
  }
  // A model that stopped half-way breaks the links its readers rely on.
  if (loadFailure_) freeRecords();
  return !loadFailure_;
}
