#include "modeldb/db/model_schema.h"

#include "modeldb/db/stored_codes.h"

#include <QtGlobal>

namespace tes::db {

const CodeWords kOrientationWords{"the orientations", {"no", "cis", "trans"}, "none"};
const CodeWords kCategoryWords{"the categories", {kMoleculeCategories.begin(), kMoleculeCategories.end()}, "none"};
const CodeWords kAssocTypeWords{"the association types", {"2D", "3D", "Intra Complex"}, "none"};
const CodeWords kDissocTypeWords{"the dissociation types", {"Intra Complex"}, "one between complexes"};
const CodeWords kSameSpeciesWords{"", {"Y", "N"}, "not stated"};
// The molecule page writes one of the two. Not stated (a row of an earlier
// version) is freely diffusing; a receptor is membrane associated whatever
// its row states (tes::model::memAssocStatusCode).
const CodeWords kMembraneStatusWords{"the membrane states", {kMembraneStates.begin(), kMembraneStates.end()},
                                     "not stated"};
// The component page writes an empty text for a freely diffusing molecule's
// component.
const CodeWords kLocationWords{"the locations", {kLocations.begin(), kLocations.end()}, "not stated"};

namespace {

using K = ValueKind;

struct DeclaredTable {
  QString table;
  std::vector<ColumnRule> columns;
};

// The model file's declared table. Must hold every column of
// sql/initialize_schema_modeler.sql in its order (a test walks the script
// and names any column without a rule here).
const std::vector<DeclaredTable>& declared() {
  static const std::vector<DeclaredTable> tables = {
      {"tableKey", {{"tableName", K::tableName}, {"col", K::columnName}, {"mKey", K::counter}}},
      {"modelMeta", {{"keyName", K::metaKey}, {"valueContent", K::text}}},
      {"iconImage", {{"orvixId", K::reference}, {"tesType", K::text}, {"size", K::text}, {"imageData", K::image}}},
      {"dbReference",
       {{"tableName", K::tableName}, {"orvixId", K::reference}, {"referenceType", K::text},
        {"referenceText", K::text}}},
      {"mol",
       {{"orvixId", K::rowId},
        {"shortName", K::name, nullptr, Unique::inTable},
        {"fullName", K::text},
        {"type", K::text},
        {"category", K::code, &kCategoryWords},
        {"diffCoeff", K::rate},
        {"memAssocStatus", K::code, &kMembraneStatusWords},
        {"annotation", K::text},
        {"color", K::colour},
        {"graphicsInfo", K::drawing}}},
      {"mcp",
       {{"orvixId", K::rowId},
        {"molOrvixId", K::reference},
        {"posIndex", K::position},
        {"shortName", K::name},
        {"fullName", K::text},
        {"location", K::code, &kLocationWords},
        {"annotation", K::text}}},
      {"mcpState", {{"mcpOrvixId", K::reference}, {"state", K::stateName}, {"posIndex", K::position},
                    {"color", K::colour}}},
      {"mcpMcp", {{"molOrvixId", K::reference}, {"mcp1PosIndex", K::position}, {"mcp2PosIndex", K::position}}},
      {"bst",
       {{"orvixId", K::rowId},
        {"molOrvixId", K::reference},
        {"mcpPosIndex", K::position},
        {"posIndex", K::position},
        {"shortName", K::name},
        {"fullName", K::text},
        {"annotation", K::text}}},
      {"mli",
       {{"orvixId", K::rowId},
        {"shortName", K::name},
        {"fullName", K::text},
        {"mol1OrvixId", K::reference},
        {"bst1OrvixId", K::reference},
        {"mol2OrvixId", K::reference},
        {"bst2OrvixId", K::reference},
        {"orientation", K::code, &kOrientationWords},
        {"assocRate", K::interactionRate},
        {"dissocRate", K::interactionRate},
        {"annotation", K::text},
        {"graphicsInfo", K::drawing}}},
      {"cpx",
       {{"orvixId", K::rowId},
        {"shortName", K::name, nullptr, Unique::inTable},
        {"fullName", K::text},
        {"states", K::complexStates},
        {"annotation", K::text},
        {"fingerPrint", K::derived},
        {"graphicsInfo", K::drawing},
        {"molCode", K::derived},
        {"ringType", K::derived}}},
      {"cpxMol", {{"cpxOrvixId", K::reference}, {"molOrvixId", K::reference}, {"molPosIndex", K::position}}},
      {"cpxBstBst",
       {{"cpxOrvixId", K::reference},
        {"bst1MolPosIndex", K::position},
        {"bst1OrvixId", K::reference},
        {"bst2MolPosIndex", K::position},
        {"bst2OrvixId", K::reference},
        {"annotation", K::text}}},
      {"cpxAlias",
       {{"orvixId", K::rowId},
        {"alias", K::name, nullptr, Unique::inTable},
        {"cpxOrvixId", K::reference},
        {"cpxState", K::complexState},
        {"mcpStateCode", K::stateCode},
        {"fingerPrint", K::derived},
        {"annotation", K::text}}},
      {"cxi",
       {{"orvixId", K::rowId},
        {"shortName", K::name},
        {"fullName", K::text},
        {"cpxAlias1OrvixId", K::reference},
        {"bst1OrvixId", K::reference},
        {"bst1MolPosIndex", K::position},
        {"cpx1MolMapCode", K::mapCode},
        {"cpxAlias2OrvixId", K::reference},
        {"bst2OrvixId", K::reference},
        {"bst2MolPosIndex", K::position},
        {"cpx2MolMapCode", K::mapCode},
        {"assocRate", K::rate},
        {"assocType", K::code, &kAssocTypeWords},
        {"cpxAliasResultOrvixId", K::reference},
        {"orientation", K::code, &kOrientationWords},
        {"annotation", K::text},
        {"graphicsInfo", K::drawing}}},
      {"cad",
       {{"orvixId", K::rowId},
        {"shortName", K::name},
        {"fullName", K::text},
        {"cpxAliasSrcOrvixId", K::reference},
        {"bst1OrvixId", K::reference},
        {"bst1MolPosIndex", K::position},
        {"cpxAliasR1OrvixId", K::reference},
        {"cpx1MolMapCode", K::mapCode},
        {"cpxAliasR2OrvixId", K::reference},
        {"cpx2MolMapCode", K::mapCode},
        {"dissocRate", K::rate},
        {"dissocType", K::code, &kDissocTypeWords},
        {"orientation", K::code, &kOrientationWords},
        {"annotation", K::text}}},
      {"trn",
       {{"orvixId", K::rowId},
        {"shortName", K::name},
        {"fullName", K::text},
        {"fromCpxAliasOrvixId", K::reference},
        {"toCpxAliasOrvixId", K::reference},
        {"toCpxMolMapCode", K::mapCode},
        {"transformationRate", K::rate},
        {"isSameCpxSpecies", K::code, &kSameSpeciesWords},
        {"orientation", K::code, &kOrientationWords},
        {"annotation", K::text}}},
      // Initial assignments: kept in the file and written out by the
      // exports as stored.
      {"ina", {{"orvixId", K::rowId}, {"name", K::name}, {"maxComplexSize", K::text}, {"annotation", K::text}}},
      {"inaCpt", {{"inaOrvixId", K::reference}, {"cptOrvixId", K::reference}, {"name", K::name},
                  {"annotation", K::text}}},
      {"inaCpa",
       {{"inaOrvixId", K::reference}, {"cpaOrvixId", K::reference}, {"concentration", K::text},
        {"unitType", K::text}, {"annotation", K::text}}},
  };
  return tables;
}

const DeclaredTable* find(const QString& name) {
  for (const DeclaredTable& entry : declared())
    if (entry.table.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

}  // namespace

const QStringList& ModelSchema::tableNames() {
  static const QStringList names = [] {
    QStringList result;
    for (const DeclaredTable& entry : declared()) result << entry.table;
    return result;
  }();
  return names;
}

QStringList ModelSchema::columnNames(const QString& table) {
  QStringList names;
  if (const DeclaredTable* entry = find(table))
    for (const ColumnRule& rule : entry->columns) names << QLatin1String(rule.column);
  return names;
}

QString ModelSchema::table(const QString& name) {
  const DeclaredTable* entry = find(name);
  return entry ? entry->table : QString();
}

const ColumnRule* ModelSchema::rule(const QString& table, const QString& column) {
  const DeclaredTable* entry = find(table);
  if (!entry) return nullptr;
  for (const ColumnRule& rule : entry->columns)
    if (column.compare(QLatin1String(rule.column), Qt::CaseInsensitive) == 0) return &rule;
  return nullptr;
}

const std::vector<ColumnRule>& ModelSchema::rules(const QString& table) {
  static const std::vector<ColumnRule> none;
  const DeclaredTable* entry = find(table);
  return entry ? entry->columns : none;
}

QString ModelSchema::column(const QString& table, const QString& name) {
  const ColumnRule* found = rule(table, name);
  return found ? QString::fromLatin1(found->column) : QString();
}

}  // namespace tes::db
