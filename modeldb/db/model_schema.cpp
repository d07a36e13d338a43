#include "modeldb/db/model_schema.h"

#include <QtGlobal>

#include <vector>

namespace tes::db {
namespace {

struct TableColumns {
  QString table;
  QStringList columns;
};

// Must match sql/initialize_schema_modeler.sql (a test compares them).
const std::vector<TableColumns>& catalog() {
  static const std::vector<TableColumns> tables = {
      {"tableKey", {"tableName", "col", "mKey"}},
      {"modelMeta", {"keyName", "valueContent"}},
      {"iconImage", {"orvixId", "tesType", "size", "imageData"}},
      {"dbReference", {"tableName", "orvixId", "referenceType", "referenceText"}},
      {"mol",
       {"orvixId", "shortName", "fullName", "type", "category", "diffCoeff", "memAssocStatus", "annotation", "color",
        "graphicsInfo"}},
      {"mcp", {"orvixId", "molOrvixId", "posIndex", "shortName", "fullName", "location", "annotation"}},
      {"mcpState", {"mcpOrvixId", "state", "posIndex", "color"}},
      {"mcpMcp", {"molOrvixId", "mcp1PosIndex", "mcp2PosIndex"}},
      {"bst", {"orvixId", "molOrvixId", "mcpPosIndex", "posIndex", "shortName", "fullName", "annotation"}},
      {"mli",
       {"orvixId", "shortName", "fullName", "mol1OrvixId", "bst1OrvixId", "mol2OrvixId", "bst2OrvixId", "orientation",
        "assocRate", "dissocRate", "annotation", "graphicsInfo"}},
      {"cpx",
       {"orvixId", "shortName", "fullName", "states", "annotation", "fingerPrint", "graphicsInfo", "molCode",
        "ringType"}},
      {"cpxMol", {"cpxOrvixId", "molOrvixId", "molPosIndex"}},
      {"cpxBstBst", {"cpxOrvixId", "bst1MolPosIndex", "bst1OrvixId", "bst2MolPosIndex", "bst2OrvixId", "annotation"}},
      {"cpxAlias", {"orvixId", "alias", "cpxOrvixId", "cpxState", "mcpStateCode", "fingerPrint", "annotation"}},
      {"cxi",
       {"orvixId", "shortName", "fullName", "cpxAlias1OrvixId", "bst1OrvixId", "bst1MolPosIndex", "cpx1MolMapCode",
        "cpxAlias2OrvixId", "bst2OrvixId", "bst2MolPosIndex", "cpx2MolMapCode", "assocRate", "assocType",
        "cpxAliasResultOrvixId", "orientation", "annotation", "graphicsInfo"}},
      {"cad",
       {"orvixId", "shortName", "fullName", "cpxAliasSrcOrvixId", "bst1OrvixId", "bst1MolPosIndex",
        "cpxAliasR1OrvixId", "cpx1MolMapCode", "cpxAliasR2OrvixId", "cpx2MolMapCode", "dissocRate", "dissocType",
        "orientation", "annotation"}},
      {"trn",
       {"orvixId", "shortName", "fullName", "fromCpxAliasOrvixId", "toCpxAliasOrvixId", "toCpxMolMapCode",
        "transformationRate", "isSameCpxSpecies", "orientation", "annotation"}},
      {"ina", {"orvixId", "name", "maxComplexSize", "annotation"}},
      {"inaCpt", {"inaOrvixId", "cptOrvixId", "name", "annotation"}},
      {"inaCpa", {"inaOrvixId", "cpaOrvixId", "concentration", "unitType", "annotation"}},
  };
  return tables;
}

const TableColumns* find(const QString& name) {
  for (const TableColumns& entry : catalog())
    if (entry.table.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

}  // namespace

const QStringList& ModelSchema::tableNames() {
  static const QStringList names = [] {
    QStringList result;
    for (const TableColumns& entry : catalog()) result << entry.table;
    return result;
  }();
  return names;
}

QStringList ModelSchema::columnNames(const QString& table) {
  const TableColumns* entry = find(table);
  return entry ? entry->columns : QStringList();
}

QString ModelSchema::table(const QString& name) {
  const TableColumns* entry = find(name);
  return entry ? entry->table : QString();
}

QString ModelSchema::column(const QString& table, const QString& name) {
  const TableColumns* entry = find(table);
  if (!entry) return QString();
  for (const QString& column : entry->columns)
    if (column.compare(name, Qt::CaseInsensitive) == 0) return column;
  return QString();
}

}  // namespace tes::db
