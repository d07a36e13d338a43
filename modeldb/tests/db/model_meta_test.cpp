// Model metadata and references of entities to public databases.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// Stores model-wide values in modelMeta, where a numeric key is kept as text, and references in
// dbReference, which are found by table name and entity id. Ordinary rows are written through
// db(), while repeated or unusually spelled keys need raw SQL because modSetInfo updates a key it
// already finds. The reads then show how such rows are resolved and which messages they cause.
class ModelMeta : public tes::test::ModelDbTest {};

TEST_F(ModelMeta, SetInsertsOnceThenUpdates) {
  // A key that was never set reads as an empty string, so modGetInfo cannot tell it from a key set
  // to an empty value.
  EXPECT_EQ(db().modGetInfo(TesDbModKey::modName), "");
  EXPECT_TRUE(db().modHashInfo().isEmpty());
  ASSERT_TRUE(db().modSetInfo(TesDbModKey::modName, "first"));
  ASSERT_TRUE(db().modSetInfo(TesDbModKey::modName, "second"));
  // The text holds both kinds of quotes, a comment marker and a drop statement; it must be stored
  // as plain data.
  const QString annotation = "<p style=\"x\">O'Brien's model; it's <b>'quoted'</b> -- x'); drop table mol; --</p>";
  ASSERT_TRUE(db().modSetInfo(TesDbModKey::modAnnotation, annotation));
  EXPECT_EQ(model.query("select keyName, valueContent from modelMeta order by keyName"),
            (QList<QStringList>{{"0", "second"}, {"1", annotation}}));
  EXPECT_EQ(db().modGetInfo(TesDbModKey::modAnnotation), annotation);
  EXPECT_EQ(db().modHashInfo(),
            (QHash<int, QString>{{TesDbModKey::modName, "second"}, {TesDbModKey::modAnnotation, annotation}}));
  // Had the drop statement in the annotation been run, the mol table would be gone and the count
  // would be 19.
  EXPECT_EQ(model.tableNames().size(), 20);
}

TEST_F(ModelMeta, ARepeatedKeyKeepsTheFirstValue) {
  ASSERT_TRUE(model.exec("insert into modelMeta values ('0', 'first')"));
  ASSERT_TRUE(model.exec("insert into modelMeta values ('0', 'second')"));
  DiagnosticCapture capture;
  // The message names modHashInfo although modGetInfo was called: the single value is taken from
  // the full hash, so a fault in the table is reported by either call.
  EXPECT_EQ(db().modGetInfo(TesDbModKey::modName), "first");
  EXPECT_EQ(capture.lines(), QStringList{"Error found at QHash<int, QString> TesDbSqliteModel::modHashInfo() 32"});
}

TEST_F(ModelMeta, UpdateOfAnAbsentKeyStoresNothing) {
  // True comes back although no row matched. Only modSetInfo creates a missing key.
  EXPECT_TRUE(db().modUpdateInfo(TesDbModKey::modName, "x"));
  EXPECT_EQ(model.rowCount("modelMeta"), 0);
}

// A key is a whole number in the C form ("0.0" and "1e0" are the name's and
// the annotation's); another text is named and never read as the name's 0.
TEST_F(ModelMeta, KeysAreWholeNumbersInTheCFormAndNoOtherTextIsReadAs0) {
  // The keys read as 0, no number, and 1. The unreadable one stands in the middle to show that the
  // rows after it are still read; the message counts rows from 1, so it is row 2.
  ASSERT_TRUE(model.exec("insert into modelMeta values ('0.0', 'the name'), ('abc', 'other'), ('1e0', 'notes')"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().modHashInfo(),
            (QHash<int, QString>{{TesDbModKey::modName, "the name"}, {TesDbModKey::modAnnotation, "notes"}}));
  EXPECT_EQ(capture.lines(),
            QStringList{"Error found at QHash<int, QString> TesDbSqliteModel::modHashInfo(): table modelMeta, row 2, "
                        "column keyName: \"abc\" is no whole number from 0 to 2147483647; the row is not read"});
  EXPECT_EQ(db().modGetInfo(TesDbModKey::modName), "the name");
  EXPECT_EQ(db().modGetInfo(TesDbModKey::modAnnotation), "notes");
  // Written back to the row read, not beside it.
  ASSERT_TRUE(model.exec("delete from modelMeta where keyName = 'abc'"));
  // The row must be found by the number of its key. A text match on '0' would miss '0.0' and add a
  // second row for the name; the stored spelling is kept.
  ASSERT_TRUE(db().modSetInfo(TesDbModKey::modName, "renamed"));
  EXPECT_EQ(model.query("select keyName, valueContent from modelMeta order by rowid"),
            (QList<QStringList>{{"0.0", "renamed"}, {"1e0", "notes"}}));
  EXPECT_EQ(db().modGetInfo(TesDbModKey::modName), "renamed");
}

class DbReferences : public tes::test::ModelDbTest {};

TEST_F(DbReferences, OneReferencePerEntityIsReadBack) {
  EXPECT_TRUE(db().dbrHashInfo("mol", "mol-000001").isEmpty());
  ASSERT_TRUE(db().dbrInsert("mol", "mol-000001", "Accession", "P'12345; --"));
  // This reference belongs to another table and id, and must outlast the delete below.
  ASSERT_TRUE(db().dbrInsert("cpx", "cps-000001", "Accession", "Q1"));
  EXPECT_EQ(db().dbrHashInfo("mol", "mol-000001"),
            (QHash<int, QString>{{TesDbField::referenceType, "Accession"}, {TesDbField::referenceText, "P'12345; --"}}));

  // A second reference makes the record empty, without a message.
  ASSERT_TRUE(db().dbrInsert("mol", "mol-000001", "Accession", "P2"));
  DiagnosticCapture capture;
  EXPECT_TRUE(db().dbrHashInfo("mol", "mol-000001").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty());

  // The delete has to remove both references of the molecule. If one were left, P3 would be the
  // second again and the record would read as empty.
  ASSERT_TRUE(db().dbrDelete("mol", "mol-000001"));
  ASSERT_TRUE(db().dbrInsert("mol", "mol-000001", "Accession", "P3"));
  EXPECT_EQ(db().dbrHashInfo("mol", "mol-000001").value(TesDbField::referenceText), "P3");
  EXPECT_EQ(db().dbrHashInfo("cpx", "cps-000001").value(TesDbField::referenceText), "Q1");
  EXPECT_EQ(model.rowCount("dbReference"), 2);
}

}  // namespace
