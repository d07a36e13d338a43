// The model and results schemas, the script reader and the creation of a
// new model database.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/results_schema.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::queryFile;

// Runs the model and results schema scripts into SQLite files in temporary folders and asks
// SQLite's own catalogue what came out. A hand-written table list is the reference for the model
// format: a newly created file, the names read from the script and the catalogue in code are each
// compared with it. A second walk starts from a script instead, runs it into a probe file and
// lists the columns for which a given predicate finds no rule. Further tests pin how scripts are
// split into statements and what creating a new database leaves behind on success and on failure.
// Diagnostics are captured and compared by their text.
struct Column {
  QString name;
  QString type;
  bool notNull = false;
  bool primaryKey = false;
};
// The order of the columns matters: they are compared by index with the rows of table_info, which
// come in the order of declaration.
struct Table {
  QString name;
  std::vector<Column> columns;
};

// Shorthands for the list below: a plain column, one declared not null, and a primary key. pk
// leaves notNull false on purpose, because SQLite reports a text primary key as nullable unless
// the script also says "not null".
Column c(const char* name, const char* type) { return {name, type}; }
Column nn(const char* name, const char* type) { return {name, type, true}; }
Column pk(const char* name, const char* type) { return {name, type, false, true}; }

// The model database file format, written out independently of the code.
const std::vector<Table>& expectedModelSchema() {
  // Built once on the first call, so the returned reference stays valid for the whole run. The
  // tables stand in the order the script creates them, which the tests compare as well. Types are
  // in lower case because the reported type is lowered before the comparison, and an empty type,
  // as for cpxAlias.annotation, stands for a column declared without one.
  static const std::vector<Table> tables = {
      {"tableKey", {nn("tableName", "varchar2(100)"), nn("col", "varchar2(100)"), c("mKey", "number(10)")}},
      {"modelMeta", {c("keyName", "varchar2(100)"), c("valueContent", "clob")}},
      {"iconImage",
       {c("orvixId", "varchar2(100)"), c("tesType", "varchar2(10)"), c("size", "varchar2(20)"), c("imageData", "blob")}},
      {"dbReference",
       {nn("tableName", "varchar2(100)"), nn("orvixId", "varchar2(100)"), c("referenceType", "varchar2(100)"),
        c("referenceText", "varchar2(200)")}},
      {"mol",
       {pk("orvixId", "varchar2(20)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(2000)"),
        c("type", "varchar2(200)"), c("category", "varchar2(200)"), c("diffCoeff", "varchar2(200)"),
        c("memAssocStatus", "varchar2(20)"), c("annotation", "clob"), c("color", "varchar2(100)"),
        c("graphicsInfo", "clob")}},
      {"mcp",
       {pk("orvixId", "varchar2(20)"), nn("molOrvixId", "varchar2(20)"), nn("posIndex", "varchar2(10)"),
        c("shortName", "varchar2(100)"), c("fullName", "varchar2(2000)"), c("location", "varchar2(100)"),
        c("annotation", "clob")}},
      {"mcpState",
       {c("mcpOrvixId", "varchar2(20)"), c("state", "varchar2(100)"), c("posIndex", "varchar2(10)"),
        c("color", "varchar2(100)")}},
      {"mcpMcp",
       {nn("molOrvixId", "varchar2(20)"), nn("mcp1PosIndex", "varchar2(10)"), nn("mcp2PosIndex", "varchar2(10)")}},
      {"bst",
       {pk("orvixId", "varchar2(20)"), c("molOrvixId", "varchar2(20)"), c("mcpPosIndex", "varchar2(20)"),
        c("posIndex", "varchar2(10)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(2000)"),
        c("annotation", "clob")}},
      {"mli",
       {pk("orvixId", "varchar2(20)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(2000)"),
        nn("mol1OrvixId", "varchar2(20)"), c("bst1OrvixId", "varchar2(20)"), nn("mol2OrvixId", "varchar2(20)"),
        c("bst2OrvixId", "varchar2(20)"), c("orientation", "varchar2(20)"), c("assocRate", "varchar2(100)"),
        c("dissocRate", "varchar2(100)"), c("annotation", "clob"), c("graphicsInfo", "clob")}},
      {"cpx",
       {pk("orvixId", "varchar2(20)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(200)"),
        c("states", "varchar2(1000)"), c("annotation", "clob"), c("fingerPrint", "clob"), c("graphicsInfo", "clob"),
        c("molCode", "clob"), c("ringType", "varchar2(1)")}},
      {"cpxMol", {c("cpxOrvixId", "varchar2(20)"), c("molOrvixId", "varchar2(20)"), c("molPosIndex", "varchar2(20)")}},
      {"cpxBstBst",
       {c("cpxOrvixId", "varchar2(20)"), c("bst1MolPosIndex", "varchar2(10)"), c("bst1OrvixId", "varchar2(20)"),
        c("bst2MolPosIndex", "varchar2(10)"), c("bst2OrvixId", "varchar2(20)"), c("annotation", "clob")}},
      {"cpxAlias",
       {c("orvixId", "varchar2(20)"), c("alias", "varchar2(100)"), c("cpxOrvixId", "varchar2(20)"),
        c("cpxState", "varchar2(100)"), c("mcpStateCode", "clob"), c("fingerPrint", "clob"), c("annotation", "")}},
      {"cxi",
       {pk("orvixId", "varchar2(10)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(200)"),
        c("cpxAlias1OrvixId", "varchar2(10)"), c("bst1OrvixId", "varchar2(10)"), c("bst1MolPosIndex", "varchar2(10)"),
        c("cpx1MolMapCode", "varchar2(1000)"), c("cpxAlias2OrvixId", "varchar2(10)"), c("bst2OrvixId", "varchar2(10)"),
        c("bst2MolPosIndex", "varchar2(10)"), c("cpx2MolMapCode", "varchar2(1000)"), c("assocRate", "varchar2(100)"),
        c("assocType", "varchar2(100)"), c("cpxAliasResultOrvixId", "varchar2(10)"), c("orientation", "varchar2(20)"),
        c("annotation", "clob"), c("graphicsInfo", "clob")}},
      {"cad",
       {pk("orvixId", "varchar2(10)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(200)"),
        c("cpxAliasSrcOrvixId", "varchar2(10)"), c("bst1OrvixId", "varchar2(10)"), c("bst1MolPosIndex", "varchar2(10)"),
        c("cpxAliasR1OrvixId", "varchar2(10)"), c("cpx1MolMapCode", "varchar2(1000)"),
        c("cpxAliasR2OrvixId", "varchar2(10)"), c("cpx2MolMapCode", "varchar2(1000)"), c("dissocRate", "varchar2(100)"),
        c("dissocType", "varchar2(100)"), c("orientation", "varchar2(20)"), c("annotation", "clob")}},
      {"trn",
       {pk("orvixId", "varchar2(20)"), c("shortName", "varchar2(100)"), c("fullName", "varchar2(200)"),
        c("fromCpxAliasOrvixId", "varchar2(20)"), c("toCpxAliasOrvixId", "varchar2(20)"),
        c("toCpxMolMapCode", "varchar2(1000)"), c("transformationRate", "varchar2(200)"),
        c("isSameCpxSpecies", "varchar2(3)"), c("orientation", "varchar2(20)"), c("annotation", "clob")}},
      {"ina",
       {pk("orvixId", "varchar2(20)"), c("name", "varchar2(1000)"), c("maxComplexSize", "varchar2(10)"),
        c("annotation", "clob")}},
      {"inaCpt",
       {c("inaOrvixId", "varchar2(20)"), c("cptOrvixId", "varchar2(20)"), c("name", "varchar2(1000)"),
        c("annotation", "clob")}},
      {"inaCpa",
       {c("inaOrvixId", "varchar2(20)"), c("cpaOrvixId", "varchar2(20)"), c("concentration", "varchar2(1000)"),
        c("unitType", "varchar2(20)"), c("annotation", "clob")}},
  };
  return tables;
}

// Keeps the order of the list, so a comparison with it fails on a reordered script as well as on a
// missing table.
QStringList expectedTableNames() {
  QStringList names;
  for (const Table& table : expectedModelSchema()) names << table.name;
  return names;
}

// A file that cannot be opened gives a marker instead of empty bytes, so that it is not mistaken
// for an empty file.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE may only stand in a function returning void, and its failure leaves this helper but
// not the test that called it. Truncating lets one path be written again for case after case, and
// the file is closed on return, so a reader opened afterwards sees all the bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The schema paths are shared by every instance; tests that change one put it back.
class SchemaPathOverride {
 public:
  // The member is initialised before the body runs, so saved_ holds the path that was in force
  // until now. A temporary instance is enough to set the new one, as the path outlives the
  // instance it is set through.
  SchemaPathOverride(const QString& path) : saved_(TesDbSqlite::getSchemaPath(TesDbType::model)) {
    TesDbSqliteModel().setProperty(TesDbProperty::modelSchema, path);
  }
  // Runs also when a failed ASSERT leaves the test early, so later tests in the same process do
  // not inherit the changed path.
  ~SchemaPathOverride() { TesDbSqliteModel().setProperty(TesDbProperty::modelSchema, saved_); }

 private:
  QString saved_;
};

TEST(ModelSchema, NewFileHoldsExactlyTheSchemaTablesWithTheirDeclaredColumnsAndNoRows) {
  QTemporaryDir dir;
  const QString path = dir.filePath("new.dbf");
  ASSERT_TRUE(tes::test::createModelFile(path));

  // Reopened through a connection of its own.
  QStringList names;
  // Rows of sqlite_master are added as objects are created, so in a new file the rowid gives the
  // order of the script. The filter on type leaves out the indexes SQLite makes by itself for
  // primary keys.
  for (const QStringList& row : queryFile(path, "select name from sqlite_master where type = 'table' order by rowid"))
    names << row.first();
  EXPECT_EQ(names, expectedTableNames());
  // The comparison above would still hold if a table were dropped from the script and the expected
  // list together; the fixed count would not.
  EXPECT_EQ(names.size(), 20);

  for (const Table& table : expectedModelSchema()) {
    SCOPED_TRACE(table.name.toStdString());
    const QList<QStringList> info = queryFile(path, "pragma table_info(" + table.name + ")");
    // Has to be an ASSERT: the loop uses one index for both lists and would run past the end of
    // info if the script had fewer columns.
    ASSERT_EQ(info.size(), int(table.columns.size()));
    for (size_t i = 0; i < table.columns.size(); ++i) {
      const Column& column = table.columns[i];
      // table_info rows: cid, name, type, notnull, default, pk
      EXPECT_EQ(info[int(i)][1], column.name);
      // SQLite reports some type names in upper case.
      EXPECT_EQ(info[int(i)][2].toLower(), column.type) << column.name.toStdString();
      EXPECT_EQ(info[int(i)][3], column.notNull ? "1" : "0") << column.name.toStdString();
      // The pk field is the column's position within the primary key, counted from 1, and 0
      // outside it. "1" is therefore right for the single-column keys of this format; the second
      // column of a composite key would report "2".
      EXPECT_EQ(info[int(i)][5], column.primaryKey ? "1" : "0") << column.name.toStdString();
    }
    EXPECT_EQ(queryFile(path, "select count(*) from " + table.name).first().first(), "0");
  }
}

TEST(ModelSchema, ScriptReaderAndCodeCatalogueAgreeWithTheFileFormat) {
  DiagnosticCapture capture;
  EXPECT_EQ(TesDbSqlite::getTableNamesInSchema(TesDbSqlite::getSchemaPath(TesDbType::model)), expectedTableNames());
  // One create statement for each of the 20 tables, so the model script holds nothing else.
  EXPECT_EQ(TesDbSqlite::readSqlScript(TesDbSqlite::getSchemaPath(TesDbType::model)).size(), 20);
  // The reader of table names reports each statement it does not recognise, so silence here means
  // that all of them were read as table definitions.
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();

  EXPECT_EQ(tes::db::ModelSchema::tableNames(), expectedTableNames());
  for (const Table& table : expectedModelSchema()) {
    QStringList columns;
    for (const Column& column : table.columns) columns << column.name;
    EXPECT_EQ(tes::db::ModelSchema::columnNames(table.name), columns) << table.name.toStdString();
  }
  // Lookups ignore case and answer with the declared spelling, so "MCPMCP" gives "mcpMcp".
  EXPECT_EQ(tes::db::ModelSchema::table("MCPMCP"), "mcpMcp");
  EXPECT_EQ(tes::db::ModelSchema::column("mol", "SHORTNAME"), "shortName");
  // An unknown name gives an empty text. The column lookup is bound to its table: shortName exists
  // in mol, yet it is unknown in cpxAlias.
  EXPECT_EQ(tes::db::ModelSchema::table("bstbstmli"), "");
  EXPECT_EQ(tes::db::ModelSchema::column("cpxAlias", "shortName"), "");
}

// Has the signature the walk below expects of a predicate and serves as its default.
bool modelColumnDeclared(const QString& table, const QString& column) {
  return tes::db::ModelSchema::rule(table, column) != nullptr;
}

// The columns a schema script creates (run into a file of its own, so that
// SQLite itself says what the script holds) that have no rule in the
// declared table (the model file's unless another is given), as "table.column".
QStringList undeclaredColumns(const QString& script,
                              const std::function<bool(const QString&, const QString&)>& declared = modelColumnDeclared) {
  // The folder is declared before the connection and so destroyed after it, which keeps the file's
  // folder in place for as long as the connection exists.
  QTemporaryDir dir;
  tes::db::ScopedConnection created("declaredTableProbe", dir.filePath("walked.dbf"));
  // Failures come back as an entry in angle brackets. An empty list thus means that the walk ran
  // to its end and found nothing, and a test comparing with an empty list shows the cause when it
  // did not.
  if (!created.open()) return {"<the walk's file cannot be opened>"};
  const QStringList statements = TesDbSqlite::readSqlScript(script);
  // Without this check an unreadable script would create no table, leave nothing to walk and pass
  // as fully declared.
  if (statements.isEmpty()) return {"<the script holds no statement>"};
  for (const QString& sql : statements)
    if (!tes::db::Statement(created.db(), sql).run()) return {"<the script does not run: " + sql + ">"};
  QStringList undeclared;
  const QList<QStringList> tables =
      tes::db::Statement(created.db(), "select name from sqlite_master where type = 'table' order by rowid").rows();
  for (const QStringList& table : tables)
    for (const QStringList& column :
         tes::db::Statement(created.db(), "select name from pragma_table_info('" + table.value(0) + "')").rows())
      if (!declared(table.value(0), column.value(0)))
        undeclared << table.value(0) + "." + column.value(0);
  return undeclared;
}

// Every column of the schema resource has a rule of what it may hold, so
// that no program reads a column without a meaning.
TEST(ModelSchema, EveryColumnOfTheSchemaResourceIsDeclared) {
  EXPECT_EQ(undeclaredColumns(TesDbSqlite::getSchemaPath(TesDbType::model)), QStringList());
}

// The undeclared columns of a schema resource whose line `line` is replaced
// by `grown`.
QStringList undeclaredColumnsOfGrownScript(const QString& resource, const QByteArray& line, const QByteArray& grown,
                                           const std::function<bool(const QString&, const QString&)>& declared) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {"<the resource cannot be read>"};
  QByteArray script = file.readAll();
  // Replacing a line that is not there would change nothing, and the walk would then report no
  // undeclared column; this entry tells that case apart.
  if (!script.contains(line)) return {"<the resource lacks " + QString::fromLatin1(line) + ">"};
  script.replace(line, grown);
  QTemporaryDir dir;
  // The changed script goes to a file of its own because the walk takes a path, and the resource
  // itself stays as it is.
  const QString path = dir.filePath("grown.sql");
  writeFile(path, script);
  return undeclaredColumns(path, declared);
}

// A column added to the script without a rule fails the walk by its name.
TEST(ModelSchema, AColumnAddedWithoutADeclarationIsNamed) {
  // Must match the script byte for byte, with its indentation, comma and line end. The line is
  // kept and the new one put after it, so the only difference is the column hue in mol, expected
  // as "mol.hue".
  const QByteArray molColumn = "  memAssocStatus varchar2(20),\n";
  EXPECT_EQ(undeclaredColumnsOfGrownScript(TesDbSqlite::getSchemaPath(TesDbType::model), molColumn,
                                           molColumn + "  hue varchar2(20),\n", modelColumnDeclared),
            QStringList{"mol.hue"});
}

TEST(ResultsSchema, CreatesItsTablesAndTheSevenEventTypes) {
  const QString path = TesDbSqlite::getSchemaPath(TesDbType::results);
  EXPECT_EQ(path, ":/sql/sql/initialize_schema_multiTes.sql");
  const QStringList statements = TesDbSqlite::readSqlScript(path);
  // The list of names below accounts for 24 of these statements, which leaves seven, as many as
  // there are event types.
  ASSERT_EQ(statements.size(), 31);

  QTemporaryDir dir;
  {
    // The inner scope ends this connection before the file is read through queryFile, so the
    // checks see what reached the file and not the state of the connection that wrote it.
    tes::db::ScopedConnection results("resultsProbe", dir.filePath("results.db"));
    ASSERT_TRUE(results.open());
    for (const QString& sql : statements) ASSERT_TRUE(tes::db::Statement(results.db(), sql).run()) << sql.toStdString();
  }
  const QString file = dir.filePath("results.db");
  QStringList names;
  for (const QStringList& row : queryFile(file, "select name from sqlite_master where type = 'table' order by rowid"))
    names << row.first();
  // Compared in order of creation and with the exact spelling, "eventOccurence" included, since
  // the names are part of the file format.
  EXPECT_EQ(names, (QStringList{"observable", "observableMetaData", "eventSchedule", "eventOccurence", "event",
                                "eventType", "eventMetaData", "value", "tesParameterScan", "tesRateVariant",
                                "tesRateRange", "tesRateParameter", "tesInitialState", "tesInitialConcentration",
                                "tesInitialStateVariant", "tesInitialConcentrationRange",
                                "tesInitialConcentrationParameter", "tesSimulationSetup",
                                "tesRateParameterCombination", "tesInitialConcentrationParameterCombination",
                                "tesSimulationRun", "tesSimpleProtocol", "plot", "plotSymbol"}));
  // The numbers are pinned together with the names, so inserting a type in the middle or
  // reordering the rows fails here.
  EXPECT_EQ(queryFile(file, "select id, eventType from eventType order by id"),
            (QList<QStringList>{{"1", "Event"},
                                {"2", "InitEvent"},
                                {"3", "UiEvent"},
                                {"4", "PottsEvent"},
                                {"5", "ObservationEvent"},
                                {"6", "SetConcentrationEvent"},
                                {"7", "SetConstantConcentrationEvent"}}));
  // Declared foreign keys, with cascades where the format has them.
  EXPECT_EQ(queryFile(file, "select \"table\", on_delete from pragma_foreign_key_list('tesRateRange')"),
            (QList<QStringList>{{"tesRateVariant", "CASCADE"}}));
  // "from" and "table" are SQL keywords and need the double quotes to be read as column names.
  // Sorting by "from" makes the result independent of the order in which SQLite lists the keys.
  EXPECT_EQ(queryFile(file, "select \"from\", \"table\" from pragma_foreign_key_list('value') order by \"from\""),
            (QList<QStringList>{{"eventOccurenceId", "eventOccurence"}, {"observableId", "observable"}}));
  // Filtering and sorting by pk gives the columns of the composite key in key order: plotId first,
  // then indexInPlot.
  EXPECT_EQ(queryFile(file, "select name from pragma_table_info('plotSymbol') where pk > 0 order by pk"),
            (QList<QStringList>{{"plotId"}, {"indexInPlot"}}));
  // A count of 0 shows that this table has no id column of its own.
  EXPECT_EQ(queryFile(file, "select count(*) from pragma_table_info('tesRateParameterCombination') where name = 'id'"),
            (QList<QStringList>{{"0"}}));

  // Its upper-case keywords are not read as table definitions.
  DiagnosticCapture capture;
  // The reader matches lower-case "create table" only, so it returns no name for this script and
  // reports each of the 31 statements once.
  EXPECT_TRUE(TesDbSqlite::getTableNamesInSchema(path).isEmpty());
  EXPECT_EQ(capture.lines().size(), 31);
  EXPECT_TRUE(capture.lines().first().startsWith(
      "Error found at TesDbSqlite::getTableNamesInSchema(): CREATE TABLE observable ( id INTEGER"));
}

// The counterpart of modelColumnDeclared for the results file, which has a catalogue of its own.
bool resultsColumnDeclared(const QString& table, const QString& column) {
  return tes::db::ResultsSchema::column(table, column) != nullptr;
}

// Every column of the results schema resource has a declaration of what it
// may hold, and a column that names another table's rows in the script
// names that table in its declaration, and no other column does.
TEST(ResultsSchema, EveryColumnOfTheSchemaResourceIsDeclaredWithTheRowsItReferences) {
  const QString script = TesDbSqlite::getSchemaPath(TesDbType::results);
  // Comes first so that an undeclared column is named here, before the references are compared.
  EXPECT_EQ(undeclaredColumns(script, resultsColumnDeclared), QStringList());

  QTemporaryDir dir;
  const QString file = dir.filePath("results.db");
  {
    tes::db::ScopedConnection results("resultsReferences", file);
    ASSERT_TRUE(results.open());
    for (const QString& sql : TesDbSqlite::readSqlScript(script))
      ASSERT_TRUE(tes::db::Statement(results.db(), sql).run()) << sql.toStdString();
  }
  // Each entry has the form "table.column -> target"; for the table value one of them is
  // "value.observableId -> observable". The catalogue's entries below are written the same way, so
  // the two lists can be compared as text.
  QStringList inScript;
  for (const QStringList& table : queryFile(file, "select name from sqlite_master where type = 'table'"))
    for (const QStringList& key :
         queryFile(file, "select \"from\", \"table\" from pragma_foreign_key_list('" + table.value(0) + "')"))
      inScript << table.value(0) + "." + key.value(0) + " -> " + key.value(1);
  QStringList declared;
  // A null references marks a column that points to no other table, and such columns are left out.
  for (const tes::db::ResultsColumn& column : tes::db::ResultsSchema::columns())
    if (column.references != nullptr)
      declared << QStringLiteral("%1.%2 -> %3").arg(column.table, column.column, column.references);
  // The script yields its keys table by table and the catalogue in its own order, so both are
  // sorted first. Equality then covers both directions: a key without a declaration and a
  // declaration without a key.
  inScript.sort();
  declared.sort();
  EXPECT_EQ(declared, inScript);
  // Two empty lists would be equal as well, so a lower bound makes sure that keys were found at
  // all.
  EXPECT_GE(inScript.size(), 25);
}

// A column added to the script without a declaration fails the walk by its name.
TEST(ResultsSchema, AColumnAddedWithoutADeclarationIsNamed) {
  // observableType is the last column of its table and has no comma, so the replacement adds one
  // before the new column. Without it the script would not run, and the walk would return its
  // "does not run" entry instead of "observable.colour".
  EXPECT_EQ(undeclaredColumnsOfGrownScript(TesDbSqlite::getSchemaPath(TesDbType::results),
                                           "  observableType VARCHAR(20)\n",
                                           "  observableType VARCHAR(20),\n  colour VARCHAR(20)\n", resultsColumnDeclared),
            QStringList{"observable.colour"});
}

struct ScriptCase {
  const char* name;
  QByteArray script;
  QStringList statements;
};

TEST(ReadSqlScript, SplitsStatementsAndDropsComments) {
  // The expected texts pin the blanks too. Indentation is dropped and lines are joined with one
  // blank, but a blank standing before a comment stays: "( " cut before its comment, plus the
  // joining blank, gives the two blanks in "(  x". A line holding only a comment also counts as an
  // empty piece between two joins, while a blank line adds nothing.
  const std::vector<ScriptCase> cases = {
      {"last statement without semicolon", "create table a (x);\ncreate table b (y)", {"create table a (x)", "create table b (y)"}},
      {"ends with semicolon and comments", "create table a (x);\n-- done\n  -- really\n", {"create table a (x)"}},
      {"text before a comment", "create table a ( -- the table\n  x varchar2(10) -- a column\n);",
       {"create table a (  x varchar2(10)  )"}},
      {"comment-only line leaves a blank", "create table a (\n-- note\nx);", {"create table a (  x)"}},
      {"block comment opened by --", "--/* old\n--*/\ncreate table a (x);", {"create table a (x)"}},
      {"blank lines and indentation", "\n\n   create table a (\n\n      x\n   );\n\n", {"create table a ( x )"}},
  };
  QTemporaryDir dir;
  for (const ScriptCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The same file is rewritten for each case, so no text of an earlier script may survive in it.
    const QString path = dir.filePath("script.sql");
    writeFile(path, test.script);
    EXPECT_EQ(TesDbSqlite::readSqlScript(path), test.statements);
  }
  // A missing script reads as an empty list, the same answer as for a script without statements;
  // callers take emptiness as the sign of failure.
  EXPECT_TRUE(TesDbSqlite::readSqlScript(dir.filePath("absent.sql")).isEmpty());
}

TEST(GetTableNamesInSchema, ReadsLowerCaseCreateStatementsOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("script.sql");
  // Covers a name ended by a blank and one ended directly by the bracket, then three statements
  // that give no name. The upper-case create and the insert are reported, while the one holding
  // only a block comment is passed over without a report.
  writeFile(path, "create table first (x);\ncreate table second(\n y);\nCREATE TABLE third (z);\n"
                  "/* skipped */;\ninsert into first values (1);");
  DiagnosticCapture capture;
  EXPECT_EQ(TesDbSqlite::getTableNamesInSchema(path), (QStringList{"first", "second"}));
  EXPECT_EQ(capture.lines(), (QStringList{"Error found at TesDbSqlite::getTableNamesInSchema(): CREATE TABLE third (z)",
                                          "Error found at TesDbSqlite::getTableNamesInSchema(): insert into first "
                                          "values (1)"}));
}

TEST(InitializeNewDb, ReplacesAnExistingFileAndStaysOpenOnIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("model.dbf");
  ASSERT_TRUE(tes::test::createModelFile(path));
  // An insert returns no rows, so the size of 0 does not show that it worked; the count after it
  // does.
  EXPECT_EQ(queryFile(path, "insert into mol (orvixId) values ('mol-000001')").size(), 0);
  ASSERT_EQ(queryFile(path, "select count(*) from mol").first().first(), "1");

  TesDbSqliteModel db;
  db.setProperty(TesDbProperty::dbFile, path);
  ASSERT_TRUE(db.initializeNewDb());
  EXPECT_TRUE(db.isOpen());
  EXPECT_EQ(db.getProperty(TesDbProperty::dbFile), path);
  // Asked through the connection that initializeNewDb left open, so it shows that this connection
  // looks at the new file. The count after close() asks the same of the file on disk.
  EXPECT_TRUE(db.getOrvixIdList("mol").isEmpty());
  db.close();
  EXPECT_EQ(queryFile(path, "select count(*) from mol").first().first(), "0");
  // Nothing is left beside the file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"model.dbf"});
}

TEST(InitializeNewDb, FailureLeavesAnExistingFileUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("model.dbf");
  ASSERT_TRUE(tes::test::createModelFile(path));
  queryFile(path, "insert into mol (orvixId, shortName) values ('mol-000001', 'kept')");
  // Comparing bytes instead of rows also catches a change that leaves the table contents equal.
  const QByteArray before = fileBytes(path);

  const QString broken = dir.filePath("broken.sql");
  // The misspelt "tabel" stands in the second statement, so the failure comes after a table has
  // already been created. That is the case in which a half-written schema could reach the existing
  // file.
  writeFile(broken, "create table mol (orvixId varchar2(20));\ncreate tabel oops (x);\ncreate table mcp (y);");
  {
    // Declared before db, so the path is put back only after db is gone. The word override is
    // reserved only in certain places and is a valid variable name here.
    SchemaPathOverride override(broken);
    TesDbSqliteModel db;
    db.setProperty(TesDbProperty::dbFile, path);
    DiagnosticCapture capture;
    EXPECT_FALSE(db.initializeNewDb());
    EXPECT_EQ(capture.lines(), QStringList{"Error in query: create tabel oops (x)"});
    EXPECT_FALSE(db.isOpen());
  }
  {
    // The second way to fail: the script cannot be read at all, and the message names its path.
    SchemaPathOverride override(dir.filePath("absent.sql"));
    TesDbSqliteModel db;
    db.setProperty(TesDbProperty::dbFile, path);
    DiagnosticCapture capture;
    EXPECT_FALSE(db.initializeNewDb());
    EXPECT_EQ(capture.lines(), QStringList{"Error found at bool TesDbSqlite::initializeNewDb(): cannot read the "
                                           "schema script " + dir.filePath("absent.sql")});
  }
  EXPECT_EQ(fileBytes(path), before);
  // Only the model and the test's own script remain, so neither failed attempt left a partial file
  // behind, hidden ones included.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"broken.sql", "model.dbf"}));
}

TEST(InitializeNewDb, RefusesAnEmptyFileName) {
  // No dbFile is set on this instance, so its name is still empty.
  TesDbSqliteModel db;
  DiagnosticCapture capture;
  EXPECT_FALSE(db.initializeNewDb());
  EXPECT_EQ(capture.lines(), QStringList{"Error found at bool TesDbSqlite::initializeNewDb(): dbFile name is empty"});
}

TEST(InitializeNewDb, ReportsAFolderThatCannotHoldTheFile) {
  QTemporaryDir dir;
  TesDbSqliteModel db;
  // Opening a database creates the file but not the folders above it, so the missing parents make
  // the open fail.
  db.setProperty(TesDbProperty::dbFile, dir.filePath("no/such/folder/model.dbf"));
  DiagnosticCapture capture;
  EXPECT_FALSE(db.initializeNewDb());
  // Only the lines of warning level are compared; messages of other levels do not affect the
  // result.
  EXPECT_EQ(capture.lines(QtWarningMsg), QStringList{"Can't open the database to create new tables"});
  EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/model.dbf")));
}

}  // namespace
