/*
 * Maps an entity type code to the database table behind it, in order to hand out new ids and to
 * check short names. Two switches hold the mapping, one for id counters and one for short names,
 * and the database model then does the work on the table. The overloads without a database
 * argument pass on the pointer kept here, so setModelDb has to run before them. An unmapped code
 * or an unset database is logged and ends in an empty id or false.
 */
#include "modeldb/share/tes_share.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_property.h"

#include <optional>

namespace {

// Not owned: nothing here deletes it, so the database must outlive these calls or be replaced
// through setModelDb.
TesDbSqliteModel* currentModelDb = nullptr;

constexpr int kIdDigits = 6;

struct IdCounter {
  QString prefix;
  const char* table;
  const char* column;
};

// The entity type codes of the editor and the counter that numbers each kind.
// The two association codes share one counter; the initial-assignment kinds
// have fixed prefixes without a hyphen.
std::optional<IdCounter> counterFor(int tesSdcType) {
  auto prefixed = [](tes::TesPropertyId key, const char* table) {
    return IdCounter{tes::getProperty(key), table, "orvixId"};
  };
  switch (tesSdcType) {
    case 0: return prefixed(tes::BstTagOrvix, "bst");
    case 1: return prefixed(tes::McpTagOrvix, "mcp");
    case 2: return prefixed(tes::MolTagOrvix, "mol");
    case 3: return prefixed(tes::MliTagOrvix, "mli");
    case 4: return prefixed(tes::CpxTagOrvix, "cpx");
    case 5:
    case 12: return prefixed(tes::CxiTagOrvix, "cxi");
    case 6: return prefixed(tes::TrnTagOrvix, "trn");
    case 7: return prefixed(tes::CelTagOrvix, "cel");
    case 8: return prefixed(tes::BdiTagOrvix, "bstbstmli");
    case 9: return prefixed(tes::CbiTagOrvix, "bstbstcxi");
    case 13: return prefixed(tes::CpxAliasTagOrvix, "cpxAlias");
    case 14: return prefixed(tes::CadTagOrvix, "cad");
    case 16: return IdCounter{QStringLiteral("ina"), "ina", "orvixId"};
    // The one counter whose column is not orvixId, which is why IdCounter carries the column name.
    case 17: return IdCounter{QStringLiteral("ict"), "inaCpt", "cptOrvixId"};
    default: return std::nullopt;
  }
}

// The table whose short names must stay unique within one entity kind.
const char* shortNameTableFor(int tesSdcType) {
  // Codes 16 and 17 get ids from counterFor but have no case here, so a non-empty short name for
  // them is logged and answered with false.
  switch (tesSdcType) {
    case 0: return "bst";
    case 1: return "mcp";
    case 2: return "mol";
    case 3: return "mli";
    case 4: return "cpx";
    case 5:
    case 12: return "cxi";
    case 6: return "trn";
    case 7: return "cel";
    case 8: return "bstbstmli";
    case 9: return "bstbstcxi";
    case 13: return "cpxAlias";
    case 14: return "cad";
    default: return nullptr;
  }
}

}  // namespace

void TesShare::setModelDb(TesDbSqliteModel* db) { currentModelDb = db; }

TesDbSqliteModel* TesShare::modelDb() { return currentModelDb; }

QString TesShare::getNewSdcOrvixId(int tesSdcType) {
  if (!currentModelDb) {
    TES_ERROR_AT(QStringLiteral("no model database"));
    return QString();
  }
  return getNewSdcOrvixId(*currentModelDb, tesSdcType);
}

QString TesShare::getNewSdcOrvixId(TesDbSqliteModel& db, int tesSdcType) {
  const std::optional<IdCounter> counter = counterFor(tesSdcType);
  if (!counter) {
    TES_ERROR_AT(QStringLiteral("tesSdcType = %1").arg(tesSdcType));
    return QString();
  }
  // Code 2, for example, asks for the next key of column orvixId in table mol, with the
  // MolTagOrvix property as prefix and six digits.
  return db.getNewTableKeyString(QString::fromLatin1(counter->table), QString::fromLatin1(counter->column),
                                 counter->prefix, kIdDigits);
}

bool TesShare::isUniqueShortName(int tesSdcType, const QString& shortName, const QString& orvixId) {
  // Tested before the database pointer, so an empty name counts as unique even while no database
  // is set.
  if (shortName.isEmpty()) return true;
  if (!currentModelDb) {
    TES_ERROR_AT(QStringLiteral("no model database"));
    return false;
  }
  return isUniqueShortName(*currentModelDb, tesSdcType, shortName, orvixId);
}

bool TesShare::isUniqueShortName(TesDbSqliteModel& db, int tesSdcType, const QString& shortName,
                                 const QString& orvixId) {
  // Repeated for callers that bring their own database; it also precedes the table lookup, so an
  // empty name with an unmapped code gives true and logs nothing.
  if (shortName.isEmpty()) return true;
  const char* table = shortNameTableFor(tesSdcType);
  if (!table) {
    TES_ERROR_AT(QStringLiteral("tesSdcType = %1").arg(tesSdcType));
    return false;
  }
  return db.isUniqueShortName(QString::fromLatin1(table), shortName, orvixId);
}
