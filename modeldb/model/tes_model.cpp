#include "modeldb/model/tes_model.h"

#include <utility>

namespace {

template <typename Record>
void destroyAll(ModelTable<Record>& table) {
  for (Record* record : std::as_const(table)) delete record;
  table.clear();
}

template <typename Record>
void insertUnderOwnId(ModelTable<Record>& table, Record* record) {
  const QString id = modelText(record->orvixId);
  // A second record under the same id would be lost from the table and leak.
  Record* previous = table.value(id, nullptr);
  if (previous != record) delete previous;
  table.insert(id, record);
}

}  // namespace

TesModel::TesModel() = default;

TesModel::~TesModel() {
  ownedDb.reset();
  freeRecords();
}

void TesModel::freeRecords() {
  // Aliases size their state values through their complex and its molecules,
  // complexes size their bond code through molecules and components: those
  // go first.
  destroyAll(cpaHash);
  destroyAll(cpxHash);
  destroyAll(molHash);
  destroyAll(mcpHash);
  destroyAll(bstHash);
  destroyAll(caiHash);
  destroyAll(cadHash);
  destroyAll(trnHash);
}

void TesModel::addRecord(ModelMol* record) { insertUnderOwnId(molHash, record); }
void TesModel::addRecord(ModelMcp* record) { insertUnderOwnId(mcpHash, record); }
void TesModel::addRecord(ModelBst* record) { insertUnderOwnId(bstHash, record); }
void TesModel::addRecord(ModelCpx* record) { insertUnderOwnId(cpxHash, record); }
void TesModel::addRecord(ModelCpa* record) { insertUnderOwnId(cpaHash, record); }
void TesModel::addRecord(ModelCai* record) { insertUnderOwnId(caiHash, record); }
void TesModel::addRecord(ModelCad* record) { insertUnderOwnId(cadHash, record); }
void TesModel::addRecord(ModelTrn* record) { insertUnderOwnId(trnHash, record); }

void TesModel::adoptDb(OwnedDb owned) {
  ownedDb = std::move(owned);
  db = ownedDb.get();
}
