// Files whose entity tables lack the primary key can hold one id twice: the
// saves then refuse with their own line, and the records read as missing.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/mol_side_fixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// Runs one scenario over several entity tables, with kCases supplying what differs between them.
// The test rebuilds each table without its key, adds two rows under one id, then calls save and
// read and compares the messages word for word. Both functions take the database as a parameter
// because the cases are built before any fixture exists.
struct DuplicateCase {
  const char* table;
  const char* columns;  // the table without its primary key
  std::function<bool(TesDbSqliteModel&)> save;
  // The full message is spelled out because it cannot be derived from the table name: the line for
  // mcp, for example, speaks of moleculeComponent.
  const char* saveLine;
  std::function<QHash<int, QString>(TesDbSqliteModel&)> read;
  // Only the statement is kept here; the test puts the common start of the message in front of it.
  const char* readStatement;
};

// Every save and read uses x-000001, the id that the test inserts twice. Another id would miss the
// duplicates and take the ordinary path.
const DuplicateCase kCases[] = {
    {"mol", "orvixId, shortName, fullName, type, category, diffCoeff, memAssocStatus, annotation, color, graphicsInfo",
     [](TesDbSqliteModel& db) { return db.insertMol("x-000001", "new", "", "", "", "", "", "", "", ""); },
     "Error found at bool TesSqlite::insertMol:  multiple records find in table mol with orvixId x-000001",
     [](TesDbSqliteModel& db) { return db.molHashInfo("x-000001"); },
     "select shortName, fullName, category, diffCoeff, type, memAssocStatus, annotation, color, graphicsInfo "
     "from mol where orvixId = ?"},
    {"mcp", "orvixId, molOrvixId, posIndex, shortName, fullName, location, annotation",
     [](TesDbSqliteModel& db) { return db.mcpInsert("x-000001", "mol-000001", "0", "new", "", "", ""); },
     "Error: multiple records find in table moleculeComponent with orvixId x-000001",
     [](TesDbSqliteModel& db) { return db.mcpHashInfo("x-000001"); },
     "select molOrvixId, posIndex, shortName, fullName, location, annotation from mcp where orvixId = ?"},
    {"bst", "orvixId, molOrvixId, mcpPosIndex, posIndex, shortName, fullName, annotation",
     [](TesDbSqliteModel& db) { return db.bstInsert("x-000001", "mol-000001", "0", "0", "new", "", ""); },
     "Error: multiple records find in table moleculeBindingSite with orvixId x-000001",
     [](TesDbSqliteModel& db) { return db.bstHashInfo("x-000001"); },
     "select molOrvixId, mcpPosIndex, posIndex, shortName, fullName, annotation from bst where orvixId = ?"},
    {"mli",
     "orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, orientation, assocRate, "
     "dissocRate, annotation, graphicsInfo",
     [](TesDbSqliteModel& db) {
       return db.mliInsert("x-000001", "new", "", "m1", "b1", "m2", "b2", "no", "1", "1", "", "");
     },
     "Error: multiple records find in table moleculeInteraction with orvixId x-000001",
     [](TesDbSqliteModel& db) { return db.mliHashInfo("x-000001"); },
     "select shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, orientation, assocRate, "
     "dissocRate, annotation, graphicsInfo from mli where orvixId = ?"},
};

class DuplicatedIds : public tes::test::MolSideTest {};

TEST_F(DuplicatedIds, SavesRefuseAndRecordsReadAsMissing) {
  for (const DuplicateCase& c : kCases) {
    SCOPED_TRACE(c.table);
    const QString table = c.table;
    // SQLite cannot remove a primary key from an existing table, so the table is dropped and built
    // again.
    ASSERT_TRUE(model.exec("drop table " + table));
    // The columns are declared without types or constraints, so the second row with the same id is
    // accepted and the columns not inserted stay null.
    ASSERT_TRUE(model.exec(QString("create table %1 (%2)").arg(table, c.columns)));
    // Different names tell the two rows apart, so that a change to either one would be noticed.
    for (const char* name : {"first", "second"})
      ASSERT_TRUE(model.exec(QString("insert into %1 (orvixId, shortName) values ('x-000001', '%2')").arg(table, name)));

    // Capturing starts after the setup, so the single expected line can only come from the save.
    DiagnosticCapture capture;
    EXPECT_FALSE(c.save(db()));
    EXPECT_EQ(capture.lines(), QStringList{c.saveLine});
    // The save passed the name "new". Its absence shows that neither row was updated and no third
    // one was added.
    EXPECT_EQ(model.query("select shortName from " + table), (QList<QStringList>{{"first"}, {"second"}}));

    // Drops the line from the save, so that the list below holds only what the read reports.
    capture.clear();
    // Neither row is picked: the caller gets an empty record, and only the message tells a
    // duplicated id from an absent one.
    EXPECT_TRUE(c.read(db()).isEmpty());
    EXPECT_EQ(capture.lines(),
              QStringList{QString("Error: more than 1 records returned when query: ") + c.readStatement});
  }
}

}  // namespace
