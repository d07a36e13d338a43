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
// The kinds of entity an icon is drawn of: molecules, complex species and
// complex aliases.
const CodeWords kIconTypeWords{"the icon types", {"mol", "cpx", "cpa"}, nullptr};

bool isNameKind(ValueKind kind) { return kind == ValueKind::name || kind == ValueKind::stateName; }

namespace {

using K = ValueKind;

struct DeclaredTable {
  QString table;
  std::vector<ColumnRule> columns;
};

ColumnRule column(const char* name, ValueKind kind) { return ColumnRule{name, kind}; }

ColumnRule codeColumn(const char* name, const CodeWords& words) { return ColumnRule{name, K::code, &words}; }

ColumnRule uniqueName(const char* name) { return ColumnRule{name, K::name, nullptr, Unique::inTable}; }

// The id of a row of `table`, which every row must name.
ColumnRule reference(const char* name, const char* table) {
  return ColumnRule{name, K::reference, nullptr, Unique::no, table};
}

// The id of a row of `table`; '' and NULL stand for what `emptyMeans` says.
ColumnRule referenceOrNone(const char* name, const char* table, const char* emptyMeans) {
  return ColumnRule{name, K::reference, nullptr, Unique::no, table, emptyMeans};
}

// Rows kept beside an entity (its icons, its database references, its
// concentrations in saved initial assignments) stay when the entity is
// deleted on its page: no program reads them by the entity's id any more.
const char* const kRowOfARemovedEntity = "a row of an entity since deleted, which no program reads";

ColumnRule keptBeside(ColumnRule rule) {
  rule.goneMeans = kRowOfARemovedEntity;
  return rule;
}

// A column Runwright's loader reads to build the network and the run.
ColumnRule forTheRun(ColumnRule rule) {
  rule.readByRunwright = true;
  return rule;
}

// A column no program reads: kept as stored.
ColumnRule readByNoProgram(ColumnRule rule) {
  rule.readByNetwright = false;
  return rule;
}

ColumnRule moleculeOfTheDrawing(ColumnRule rule) {
  rule.emptyNamedByDrawing = true;
  return rule;
}

ColumnRule position(const char* name, const Place* place = nullptr) {
  ColumnRule rule{name, K::position};
  rule.place = place;
  return rule;
}

// A site names its component by the molecule and the component's position
// (TesDbSqliteModel::mcpGetBstOrvixIds).
const Place kSiteComponent{Place::Of::componentOfMolecule, "molOrvixId", nullptr};
// A bond and a rule name the molecule of each of their sites by its place in
// the complex; the molecule found there is the site's.
const Place kBondSite1{Place::Of::moleculeOfComplex, "cpxOrvixId", "bst1OrvixId"};
const Place kBondSite2{Place::Of::moleculeOfComplex, "cpxOrvixId", "bst2OrvixId"};
const Place kAssociationSite1{Place::Of::moleculeOfAlias, "cpxAlias1OrvixId", "bst1OrvixId"};
const Place kAssociationSite2{Place::Of::moleculeOfAlias, "cpxAlias2OrvixId", "bst2OrvixId"};
const Place kDissociationSite{Place::Of::moleculeOfAlias, "cpxAliasSrcOrvixId", "bst1OrvixId"};

// The maps of the rules, as the in-memory rules read them: an
// association's per partner molecule into the result, a dissociation's per
// product molecule into the source, a transformation's per molecule of its
// to-alias into its from-alias.
const MoleculeMap kAssociationMap1{"cpxAlias1OrvixId", "cpxAliasResultOrvixId", "the result alias"};
const MoleculeMap kAssociationMap2{"cpxAlias2OrvixId", "cpxAliasResultOrvixId", "the result alias"};
const MoleculeMap kDissociationMap1{"cpxAliasR1OrvixId", "cpxAliasSrcOrvixId", "the source alias"};
const MoleculeMap kDissociationMap2{"cpxAliasR2OrvixId", "cpxAliasSrcOrvixId", "the source alias"};
const MoleculeMap kTransformationMap{"toCpxAliasOrvixId", "fromCpxAliasOrvixId", "the from-alias"};

ColumnRule mapCode(const char* name, const MoleculeMap& map) {
  ColumnRule rule{name, K::mapCode};
  rule.map = &map;
  return rule;
}

// The model file's declared table. Must hold every column of
// sql/initialize_schema_modeler.sql in its order (a test walks the script
// and names any column without a rule here).
const std::vector<DeclaredTable>& declared() {
  static const std::vector<DeclaredTable> tables = {
      // Runwright reads none of the id counters, the model's texts, the
      // icons, the database references and the initial assignments (the
      // export's). No program reads an icon's bytes: Netwright draws every
      // entity from the model, and closing a model draws the icons of the
      // sizes it shows anew.
      {"tableKey", {column("tableName", K::counterKey), column("col", K::counterKey), column("mKey", K::counter)}},
      {"modelMeta", {column("keyName", K::metaKey), column("valueContent", K::text)}},
      {"iconImage",
       {keptBeside(reference("orvixId", "@tesType")), codeColumn("tesType", kIconTypeWords), column("size", K::text),
        readByNoProgram(column("imageData", K::image))}},
      {"dbReference",
       {column("tableName", K::tableName), keptBeside(reference("orvixId", "@tableName")),
        column("referenceType", K::text),
        column("referenceText", K::text)}},
      {"mol",
       {forTheRun(column("orvixId", K::rowId)),
        forTheRun(uniqueName("shortName")),
        column("fullName", K::text),
        column("type", K::text),
        forTheRun(codeColumn("category", kCategoryWords)),
        forTheRun(column("diffCoeff", K::rate)),
        forTheRun(codeColumn("memAssocStatus", kMembraneStatusWords)),
        column("annotation", K::text),
        column("color", K::colour),
        column("graphicsInfo", K::drawing)}},
      {"mcp",
       {forTheRun(column("orvixId", K::rowId)),
        forTheRun(reference("molOrvixId", "mol")),
        forTheRun(position("posIndex")),
        forTheRun(column("shortName", K::name)),
        column("fullName", K::text),
        forTheRun(codeColumn("location", kLocationWords)),
        column("annotation", K::text)}},
      {"mcpState",
       {forTheRun(reference("mcpOrvixId", "mcp")), forTheRun(column("state", K::stateName)),
        forTheRun(position("posIndex")), column("color", K::colour)}},
      // A molecule's neighbouring components: its drawing's, which no
      // network depends on.
      {"mcpMcp", {reference("molOrvixId", "mol"), position("mcp1PosIndex"), position("mcp2PosIndex")}},
      {"bst",
       {forTheRun(column("orvixId", K::rowId)),
        forTheRun(reference("molOrvixId", "mol")),
        forTheRun(position("mcpPosIndex", &kSiteComponent)),
        forTheRun(position("posIndex")),
        forTheRun(column("shortName", K::name)),
        column("fullName", K::text),
        column("annotation", K::text)}},
      // The loader finds an interaction by its site pair; its molecules are
      // those of the sites.
      {"mli",
       {forTheRun(column("orvixId", K::rowId)),
        column("shortName", K::name),
        column("fullName", K::text),
        reference("mol1OrvixId", "mol"),
        forTheRun(reference("bst1OrvixId", "bst")),
        reference("mol2OrvixId", "mol"),
        forTheRun(reference("bst2OrvixId", "bst")),
        forTheRun(codeColumn("orientation", kOrientationWords)),
        forTheRun(column("assocRate", K::interactionRate)),
        forTheRun(column("dissocRate", K::interactionRate)),
        column("annotation", K::text),
        column("graphicsInfo", K::drawing)}},
      {"cpx",
       {forTheRun(column("orvixId", K::rowId)),
        forTheRun(uniqueName("shortName")),
        column("fullName", K::text),
        forTheRun(column("states", K::complexStates)),
        column("annotation", K::text),
        column("fingerPrint", K::derived),
        // Runwright reads the drawing only for the molecule a molecule row
        // of an earlier version leaves to it, checked on that row.
        column("graphicsInfo", K::drawing),
        column("molCode", K::derived),
        column("ringType", K::derived)}},
      {"cpxMol",
       {forTheRun(reference("cpxOrvixId", "cpx")),
        // Rows of an earlier version name no molecule: the complex's drawing
        // names the one at the row's position (TesModelXml::complexMoleculeIds).
        forTheRun(moleculeOfTheDrawing(referenceOrNone(
            "molOrvixId", "mol", "the molecule the complex's drawing places at the row's position"))),
        forTheRun(position("molPosIndex"))}},
      {"cpxBstBst",
       {forTheRun(reference("cpxOrvixId", "cpx")),
        forTheRun(position("bst1MolPosIndex", &kBondSite1)),
        forTheRun(reference("bst1OrvixId", "bst")),
        forTheRun(position("bst2MolPosIndex", &kBondSite2)),
        forTheRun(reference("bst2OrvixId", "bst")),
        column("annotation", K::text)}},
      {"cpxAlias",
       {forTheRun(column("orvixId", K::rowId)),
        forTheRun(uniqueName("alias")),
        forTheRun(reference("cpxOrvixId", "cpx")),
        forTheRun(column("cpxState", K::complexState)),
        forTheRun(column("mcpStateCode", K::stateCode)),
        column("fingerPrint", K::derived),
        column("annotation", K::text)}},
      // Rules are read without their names: the network names its species.
      {"cxi",
       {forTheRun(column("orvixId", K::rowId)),
        uniqueName("shortName"),
        column("fullName", K::text),
        forTheRun(reference("cpxAlias1OrvixId", "cpxAlias")),
        forTheRun(reference("bst1OrvixId", "bst")),
        forTheRun(position("bst1MolPosIndex", &kAssociationSite1)),
        forTheRun(mapCode("cpx1MolMapCode", kAssociationMap1)),
        forTheRun(reference("cpxAlias2OrvixId", "cpxAlias")),
        forTheRun(reference("bst2OrvixId", "bst")),
        forTheRun(position("bst2MolPosIndex", &kAssociationSite2)),
        forTheRun(mapCode("cpx2MolMapCode", kAssociationMap2)),
        forTheRun(column("assocRate", K::rate)),
        forTheRun(codeColumn("assocType", kAssocTypeWords)),
        forTheRun(reference("cpxAliasResultOrvixId", "cpxAlias")),
        forTheRun(codeColumn("orientation", kOrientationWords)),
        column("annotation", K::text),
        column("graphicsInfo", K::drawing)}},
      {"cad",
       {forTheRun(column("orvixId", K::rowId)),
        uniqueName("shortName"),
        column("fullName", K::text),
        forTheRun(reference("cpxAliasSrcOrvixId", "cpxAlias")),
        forTheRun(reference("bst1OrvixId", "bst")),
        forTheRun(position("bst1MolPosIndex", &kDissociationSite)),
        forTheRun(reference("cpxAliasR1OrvixId", "cpxAlias")),
        forTheRun(mapCode("cpx1MolMapCode", kDissociationMap1)),
        forTheRun(reference("cpxAliasR2OrvixId", "cpxAlias")),
        forTheRun(mapCode("cpx2MolMapCode", kDissociationMap2)),
        forTheRun(column("dissocRate", K::rate)),
        forTheRun(codeColumn("dissocType", kDissocTypeWords)),
        forTheRun(codeColumn("orientation", kOrientationWords)),
        column("annotation", K::text)}},
      {"trn",
       {forTheRun(column("orvixId", K::rowId)),
        uniqueName("shortName"),
        column("fullName", K::text),
        forTheRun(reference("fromCpxAliasOrvixId", "cpxAlias")),
        forTheRun(reference("toCpxAliasOrvixId", "cpxAlias")),
        forTheRun(mapCode("toCpxMolMapCode", kTransformationMap)),
        forTheRun(column("transformationRate", K::rate)),
        forTheRun(codeColumn("isSameCpxSpecies", kSameSpeciesWords)),
        forTheRun(codeColumn("orientation", kOrientationWords)),
        column("annotation", K::text)}},
      // Initial assignments: kept in the file for the SBML export, whose
      // dialog shows their texts in fields that check what they hold.
      {"ina",
       {column("orvixId", K::rowId), column("name", K::name), column("maxComplexSize", K::text),
        column("annotation", K::text)}},
      {"inaCpt",
       {reference("inaOrvixId", "ina"), column("cptOrvixId", K::rowId), column("name", K::name),
        column("annotation", K::text)}},
      {"inaCpa",
       {reference("inaOrvixId", "ina"), keptBeside(reference("cpaOrvixId", "cpxAlias")),
        column("concentration", K::text),
        column("unitType", K::text), column("annotation", K::text)}},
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

bool ModelSchema::reads(Program program, const ColumnRule& rule) {
  return program == Program::netwright ? rule.readByNetwright : rule.readByRunwright;
}

QStringList ModelSchema::columnsReadBy(Program program) {
  QStringList columns;
  for (const DeclaredTable& entry : declared())
    for (const ColumnRule& rule : entry.columns) {
      if (!reads(program, rule)) continue;
      columns << entry.table + QLatin1Char('.') + QLatin1String(rule.column);
      if (rule.emptyNamedByDrawing) columns << QStringLiteral("cpx.graphicsInfo");
    }
  columns.removeDuplicates();
  return columns;
}

const std::vector<IdCounter>& ModelSchema::counters() {
  // One per kind of entity the editor numbers (TesShare::getNewSdcOrvixId);
  // "cel", "bstbstmli" and "bstbstcxi" number kinds without a table.
  static const std::vector<IdCounter> declared = {
      {"bst", "orvixId"},       {"mcp", "orvixId"},       {"mol", "orvixId"},       {"mli", "orvixId"},
      {"cpx", "orvixId"},       {"cxi", "orvixId"},       {"trn", "orvixId"},       {"cel", "orvixId"},
      {"bstbstmli", "orvixId"}, {"bstbstcxi", "orvixId"}, {"cpxAlias", "orvixId"}, {"cad", "orvixId"},
      {"ina", "orvixId"},       {"inaCpt", "cptOrvixId"},
  };
  return declared;
}

const IdCounter* ModelSchema::counter(const QString& table, const QString& column) {
  for (const IdCounter& counter : counters())
    if (table == QLatin1String(counter.table) && column == QLatin1String(counter.column)) return &counter;
  return nullptr;
}

const std::vector<MetaKey>& ModelSchema::metaKeys() {
  static const std::vector<MetaKey> declared = {{0, "the model's name"}, {1, "the model's annotation"}};
  return declared;
}

const MetaKey* ModelSchema::metaKey(int key) {
  for (const MetaKey& declared : metaKeys())
    if (declared.key == key) return &declared;
  return nullptr;
}

QString ModelSchema::tableOfIconType(const QString& type) {
  if (type == QLatin1String("mol")) return QStringLiteral("mol");
  if (type == QLatin1String("cpx")) return QStringLiteral("cpx");
  if (type == QLatin1String("cpa")) return QStringLiteral("cpxAlias");
  return QString();
}

QString ModelSchema::column(const QString& table, const QString& name) {
  const ColumnRule* found = rule(table, name);
  return found ? QString::fromLatin1(found->column) : QString();
}

}  // namespace tes::db
