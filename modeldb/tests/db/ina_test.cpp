// Initial assignments over their three tables: round trip, deletion and a
// replacement that either happens whole or not at all.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/rule_fixture.h"

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;
using Compartment = TesDbSqliteModel::InaCompartment;
using Concentration = TesDbSqliteModel::InaConcentration;

// The tests write one assignment and its child rows through the database interface, then compare
// what the getters return with what the tables hold. store() fills ina, inaCpt and inaCpa under
// one assignment id, and rowsOf() reads the same rows back with plain SQL, so those checks do not
// rest on the getters being tested. The failure tests take a rowsOf() snapshot, make one table
// refuse a statement, and expect the snapshot to be unchanged afterwards. A refusal has to be set
// up after store(), which needs the same tables.
class InitialAssignments : public tes::test::RuleDbTest {
 protected:
  // An assignment with one compartment and its concentrations, stored as the export dialog stores it.
  void store(const QString& id, const QString& name, const QStringList& cpaIds) {
    ASSERT_TRUE(db().inaInsert(id, name, "4", "note"));
    // Every stored assignment gets the same compartment id, so two assignments differ only in
    // inaOrvixId here.
    ASSERT_TRUE(db().inaCptInsert(id, "cpt000001", "cell", ""));
    // The ids are not checked for repeats: a list naming one id twice asks for two rows, and an
    // empty list leaves the assignment without concentrations.
    for (const QString& cpaId : cpaIds) ASSERT_TRUE(db().inaCpaInsert(id, cpaId, "1.5", "3D", ""));
  }
  // Every row of one assignment, in a fixed order.
  QList<QStringList> rowsOf(const QString& id) {
    // The leading literal tells the three tables apart in the joined list. The id is pasted into
    // the SQL, so it must not contain a quote.
    QList<QStringList> rows = model.query(
        "select 'ina', orvixId, name, maxComplexSize, annotation from ina where orvixId = '" + id + "'");
    rows += model.query("select 'cpt', inaOrvixId, cptOrvixId, name, annotation from inaCpt where inaOrvixId = '" +
                        id + "' order by cptOrvixId");
    rows += model.query("select 'cpa', inaOrvixId, cpaOrvixId, concentration, unitType, annotation from inaCpa "
                        "where inaOrvixId = '" + id + "' order by cpaOrvixId");
    return rows;
  }
};

TEST_F(InitialAssignments, RoundTripThroughTheThreeTables) {
  // Text fields in all three tables carry a single quote, which would break any statement that
  // pasted its values into the SQL unescaped.
  ASSERT_TRUE(db().inaInsert("ina000001", "O'Brien's start", "4", "it's"));
  ASSERT_TRUE(db().inaCptInsert("ina000001", "cpt000002", "cyto'plasm", "c'"));
  ASSERT_TRUE(db().inaCptInsert("ina000001", "cpt000001", "nucleus", ""));
  // Stored as 10, 2, 9 but expected back as 2, 9, 10: the getter sorts, and the zero padding makes
  // text order match number order.
  for (const QString cpa : {"cpa-000010", "cpa-000002", "cpa-000009"})
    ASSERT_TRUE(db().inaCpaInsert("ina000001", cpa, "0.25", "3D", "a'"));

  EXPECT_EQ(db().inaGetName("ina000001"),
            (QHash<int, QString>{{TesDbField::orvixId, "ina000001"},
                                 {TesDbField::name, "O'Brien's start"},
                                 {TesDbField::maxComplexSize, "4"},
                                 {TesDbField::annotation, "it's"}}));
  EXPECT_EQ(db().inaGetCptOrvixIds("ina000001"), (QStringList{"cpt000001", "cpt000002"}));
  EXPECT_EQ(db().inaCptHashInfo("ina000001", "cpt000002"),
            (QHash<int, QString>{{TesDbField::inaOrvixId, "ina000001"},
                                 {TesDbField::cptOrvixId, "cpt000002"},
                                 {TesDbField::name, "cyto'plasm"},
                                 {TesDbField::annotation, "c'"}}));
  EXPECT_EQ(db().inaGetCpaOrvixIds("ina000001"), (QStringList{"cpa-000002", "cpa-000009", "cpa-000010"}));
  EXPECT_EQ(db().inaCpaHashInfo("ina000001", "cpa-000009"),
            (QHash<int, QString>{{TesDbField::inaOrvixId, "ina000001"},
                                 {TesDbField::cpaOrvixId, "cpa-000009"},
                                 {TesDbField::concentration, "0.25"},
                                 {TesDbField::unitType, "3D"},
                                 {TesDbField::annotation, "a'"}}));
}

TEST_F(InitialAssignments, AStoredIdIsNeitherInsertedNorUpdated) {
  ASSERT_TRUE(db().inaInsert("ina000001", "first", "4", ""));
  DiagnosticCapture capture;
  // The refusal shows only in the return value; the capture must stay empty, so a taken id is not
  // reported as a query error.
  EXPECT_FALSE(db().inaInsert("ina000001", "second", "5", ""));
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
  EXPECT_EQ(db().inaGetName("ina000001").value(TesDbField::name), "first");
  ASSERT_TRUE(db().inaInsert("ina000002", "other", "4", ""));
  ASSERT_TRUE(db().inaInsert("ina000003", "third", "4", ""));
  // The refused insert left no second entry for ina000001 and did not stop later inserts.
  EXPECT_EQ(db().inaGetOrvixIds(), (QStringList{"ina000001", "ina000002", "ina000003"}));
}

TEST_F(InitialAssignments, EmptyAndUnknownIdsGiveEmptyAnswers) {
  // With rows present, the empty answers below come from the ids asked for and not from empty
  // tables.
  store("ina000001", "a", {"cpa-000001"});
  DiagnosticCapture capture;
  EXPECT_TRUE(db().inaGetName("").isEmpty());
  EXPECT_TRUE(db().inaGetName("ina000009").isEmpty());
  EXPECT_TRUE(db().inaGetCpaOrvixIds("").isEmpty());
  EXPECT_TRUE(db().inaGetCptOrvixIds("").isEmpty());
  EXPECT_TRUE(db().inaCpaHashInfo("ina000001", "").isEmpty());
  // cpa-000001 is stored, so a lookup that ignored the empty assignment id would find a record
  // here.
  EXPECT_TRUE(db().inaCpaHashInfo("", "cpa-000001").isEmpty());
  EXPECT_TRUE(db().inaCptHashInfo("ina000001", "").isEmpty());
  EXPECT_TRUE(db().inaCpaHashInfo("ina000001", "cpa-000009").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

TEST_F(InitialAssignments, APairStoredTwiceHasNoRecord) {
  store("ina000001", "a", {"cpa-000001", "cpa-000001"});
  DiagnosticCapture capture;
  // Two rows match the pair, and the answer is empty instead of either one of them.
  EXPECT_TRUE(db().inaCpaHashInfo("ina000001", "cpa-000001").isEmpty());
  // The whole message is compared, SQL included, so changing the columns or their order in that
  // query means changing this text too.
  EXPECT_EQ(capture.lines(), QStringList{"Error: more than 1 records returned when query: select inaOrvixId, "
                                         "cpaOrvixId, concentration, unitType, annotation from inaCpa where "
                                         "inaOrvixId = ? and cpaOrvixId = ?"});
  // The list of ids names the doubled id once, although two rows hold it.
  EXPECT_EQ(db().inaGetCpaOrvixIds("ina000001"), QStringList{"cpa-000001"});
}

TEST_F(InitialAssignments, DeleteRemovesTheAssignmentFromAllThreeTables) {
  store("ina000001", "a", {"cpa-000001", "cpa-000002"});
  // This assignment shares cpt000001 and cpa-000001 with the first, so a deletion going by the
  // child id alone would take its rows as well.
  store("ina000002", "b", {"cpa-000001"});
  const QList<QStringList> other = rowsOf("ina000002");

  EXPECT_TRUE(db().inaDelete("ina000001"));
  EXPECT_TRUE(rowsOf("ina000001").isEmpty());
  EXPECT_TRUE(db().inaGetName("ina000001").isEmpty());
  EXPECT_TRUE(db().inaGetCptOrvixIds("ina000001").isEmpty());
  EXPECT_TRUE(db().inaGetCpaOrvixIds("ina000001").isEmpty());
  EXPECT_EQ(rowsOf("ina000002"), other);
}

TEST_F(InitialAssignments, AFailedDeleteLeavesTheAssignmentWhole) {
  store("ina000001", "a", {"cpa-000001", "cpa-000002"});
  const QList<QStringList> before = rowsOf("ina000001");
  refuseDeletes("ina");  // the last of the three deletions fails
  DiagnosticCapture capture;
  EXPECT_FALSE(db().inaDelete("ina000001"));
  EXPECT_TRUE(capture.containsPrefix("Error during query: delete from ina where orvixId = ?"))
      << capture.text().toStdString();
  // The child rows were already deleted when ina refused, so they can only be here again if the
  // whole deletion was rolled back.
  EXPECT_EQ(rowsOf("ina000001"), before);
}

TEST_F(InitialAssignments, ReplacementWritesTheNewRecordInPlaceOfTheOld) {
  // The old child ids, cpt000001, cpa-000001 and cpa-000002, do not occur in the replacement, so
  // any old row left behind shows up in the comparison.
  store("ina000001", "old", {"cpa-000001", "cpa-000002"});
  store("ina000002", "other", {"cpa-000001"});
  const QList<QStringList> other = rowsOf("ina000002");

  // Under the same id.
  ASSERT_TRUE(db().inaReplace("ina000001", "ina000001", "new", "6", "", {{"cpt000003", "cell", ""}},
                              {{"cpa-000003", "2", "3D", ""}}));
  EXPECT_EQ(rowsOf("ina000001"), (QList<QStringList>{{"ina", "ina000001", "new", "6", ""},
                                                     {"cpt", "ina000001", "cpt000003", "cell", ""},
                                                     {"cpa", "ina000001", "cpa-000003", "2", "3D", ""}}));
  // Under a new id: the old one is gone.
  ASSERT_TRUE(db().inaReplace("ina000001", "ina000003", "newer", "6", "", {}, {{"cpa-000004", "1", "3D", ""}}));
  EXPECT_TRUE(rowsOf("ina000001").isEmpty());
  // The empty compartment list means no compartments: the cpt000003 row of the previous
  // replacement is not carried over to the new id.
  EXPECT_EQ(rowsOf("ina000003"), (QList<QStringList>{{"ina", "ina000003", "newer", "6", ""},
                                                     {"cpa", "ina000003", "cpa-000004", "1", "3D", ""}}));
  // A record that was never stored.
  ASSERT_TRUE(db().inaReplace("", "ina000004", "fresh", "3", "", {}, {}));
  // An empty old id means there is nothing to remove, so the call only adds the record.
  EXPECT_EQ(rowsOf("ina000004"), (QList<QStringList>{{"ina", "ina000004", "fresh", "3", ""}}));
  EXPECT_EQ(rowsOf("ina000002"), other);
}

TEST_F(InitialAssignments, AFailedReplacementKeepsTheOldRecord) {
  // Each table refuses once, so the replacement is stopped at each kind of row; the last case also
  // covers a new id, where a half-written record could stay under ina000005.
  const struct {
    const char* name;
    const char* refusedTable;  // every insert into it fails
    const char* newId;
  } cases[] = {
      {"assignment row refused", "ina", "ina000001"},
      {"compartment row refused", "inaCpt", "ina000001"},
      {"concentration row refused, same id", "inaCpa", "ina000001"},
      {"concentration row refused, new id", "inaCpa", "ina000005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rounds share one database, so each starts by emptying the three tables directly.
    ASSERT_TRUE(model.exec("delete from ina") && model.exec("delete from inaCpt") && model.exec("delete from inaCpa"));
    store("ina000001", "old", {"cpa-000001", "cpa-000002"});
    const QList<QStringList> before = rowsOf("ina000001");
    // This must follow store(), whose own inserts the refusal would otherwise stop.
    refuseInserts(c.refusedTable);
    {
      DiagnosticCapture capture;
      EXPECT_FALSE(db().inaReplace("ina000001", c.newId, "new", "6", "", {{"cpt000003", "cell", ""}},
                                   {{"cpa-000003", "2", "3D", ""}}));
    }
    EXPECT_EQ(rowsOf("ina000001"), before);
    EXPECT_TRUE(rowsOf("ina000005").isEmpty());
    // Left in place, the trigger would make the inserts of a later round's store() fail.
    ASSERT_TRUE(model.exec(QString("drop trigger refuse_%1").arg(c.refusedTable)));
  }

  // A new id that is taken already is refused as well, and nothing changes.
  store("ina000002", "taken", {});
  // ina000001 still holds the "old" record from the last round, because the failed replacement
  // kept it.
  const QList<QStringList> before = rowsOf("ina000001");
  EXPECT_FALSE(db().inaReplace("ina000001", "ina000002", "new", "6", "", {}, {}));
  EXPECT_EQ(rowsOf("ina000001"), before);
  EXPECT_EQ(db().inaGetName("ina000002").value(TesDbField::name), "taken");
}

}  // namespace
