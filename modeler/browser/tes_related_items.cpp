/*
 * Maps pairs of entity type and dependent kind to database member functions, and reads the records
 * and names of what they find. Callers take a query from idQuery, run it on their database object
 * for a list of ids, and pass each id to record or displayName.
 */
#include "modeler/browser/tes_related_items.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

namespace tes::related {

int typeCode(Kind kind) {
  switch (kind) {
    case Kind::mli: return 3;
    case Kind::cpx: return 4;
    case Kind::cpa: return 13;
    case Kind::trn: return 6;
    case Kind::cxi: return 15;
    case Kind::cad: return 14;
  }
  return 0;
}

IdQuery idQuery(int guardedType, Kind kind) {
  using M = TesDbSqliteModel;
  // Rows: the guarded type; columns: mli, cpx, cpa, trn, cxi, cad.
  struct Row {
    int type;
    std::array<IdQuery, 6> queries;
  };
  static const std::array<Row, 4> table{{
      {molecule,
       {&M::molGetMliOrvixIds, &M::molGetCpxOrvixIds, &M::molGetCpaOrvixIds, &M::molGetTrnOrvixIds,
        &M::molGetCaiOrvixIds, &M::molGetCadOrvixIds}},
      {interaction,
       {nullptr, &M::mliGetCpxOrvixIds, &M::mliGetCpaOrvixIds, &M::mliGetTrnOrvixIds, &M::mliGetCaiOrvixIds,
        &M::mliGetCadOrvixIds}},
      {complexSpecies,
       {nullptr, nullptr, &M::cpxGetCpaOrvixIds, &M::cpxGetTrnOrvixIds, &M::cpxGetCaiOrvixIds,
        &M::cpxGetCadOrvixIds}},
      {complexAlias,
       {nullptr, nullptr, nullptr, &M::cpaGetTrnOrvixIds, &M::cpaGetCaiOrvixIds, &M::cpaGetCadOrvixIds}},
  }};
  // The numeric value of kind is the column index, so the order of Kind and of the columns must
  // stay the same. For interaction and Kind::cpa, index 2 gives mliGetCpaOrvixIds.
  for (const Row& row : table)
    if (row.type == guardedType) return row.queries.at(static_cast<std::size_t>(kind));
  return nullptr;
}

QHash<int, QString> record(TesDbSqliteModel& db, Kind kind, const QString& orvixId) {
  switch (kind) {
    case Kind::mli: return db.mliHashInfo(orvixId);
    case Kind::cpx: return db.cpxHashInfo(orvixId);
    case Kind::cpa: return db.cpaHashInfo(orvixId);
    case Kind::trn: return db.trnHashInfo(orvixId);
    case Kind::cxi: return db.caiHashInfo(orvixId);
    case Kind::cad: return db.cadHashInfo(orvixId);
  }
  return {};
}

QString displayName(TesDbSqliteModel& db, Kind kind, const QString& orvixId) {
  // Reads the full record to get one field; an absent field gives an empty name.
  return record(db, kind, orvixId).value(kind == Kind::cpa ? TesDbField::alias : TesDbField::shortName);
}

}  // namespace tes::related
