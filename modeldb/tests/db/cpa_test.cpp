// Complex aliases: the save with its refusals, lookups, uses and lists.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/complex_fixture.h"

namespace {

using tes::test::DiagnosticCapture;

// Compared as part of a whole captured line, so it has to match the reported signature to the
// character, including the space where the two literals join.
const QString kInsertSignature =
    "bool TesDbSqliteModel::cpaInsert(const QString&, const QString&, const QString&, const QString&, const QString&, "
    "const QString&)";

class ComplexAliases : public tes::test::ComplexDbTest {
 protected:
  QList<QStringList> aliasRows() {
    // A null and an empty annotation both read back as an empty string, so typeof() is selected as
    // well to tell them apart. Ordering by rowid keeps the rows in the order they were inserted.
    return model.query("select orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation, typeof(annotation) "
                       "from cpxAlias order by rowid");
  }
};

TEST_F(ComplexAliases, InsertInEachOfItsCases) {
  // The row left by the preparatory insert. It is also the expected table after each refused save
  // on a stored alias, which shows that a refusal changes nothing. The empty annotation passed in
  // is stored as null, hence "" followed by "null".
  const QList<QStringList> stored{{"cpa-000001", "A", "cps-000001", "on", "<c/>", "", "null"}};
  struct Case {
    const char* what;
    bool aliasStored;       // cpa-000001 "A" for (cps-000001, "on", "<c/>") is stored first
    QStringList arguments;  // orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation
    bool result;
    // Diagnostics expected from the tested call alone. Of the refusals, only the one where another
    // alias already holds the combination prints a line; empty ids and a changed combination are
    // refused silently.
    QStringList lines;
    QList<QStringList> rows;
  };
  // The combination is complex id, state and state code. A stored id may be saved again only with
  // the same three values, which then updates the text, and the annotation too if one is given.
  const Case cases[] = {
      {"empty id", false, {"", "A", "cps-000001", "on", "<c/>", ""}, false, {}, {}},
      {"empty complex id", false, {"cpa-000001", "A", "", "on", "<c/>", ""}, false, {}, {}},
      {"new id, new combination, no annotation", false, {"cpa-000001", "A", "cps-000001", "on", "<c/>", ""}, true, {}, stored},
      {"same id and combination: new text, annotation kept",
       true,
       {"cpa-000001", "B'", "cps-000001", "on", "<c/>", ""},
       true,
       {},
       {{"cpa-000001", "B'", "cps-000001", "on", "<c/>", "", "null"}}},
      {"same id and combination with an annotation",
       true,
       {"cpa-000001", "C", "cps-000001", "on", "<c/>", "it's"},
       true,
       {},
       {{"cpa-000001", "C", "cps-000001", "on", "<c/>", "it's", "text"}}},
      {"stored id with a changed state code", true, {"cpa-000001", "D", "cps-000001", "on", "<d/>", "x"}, false, {}, stored},
      {"stored id moved to another complex", true, {"cpa-000001", "D", "cps-000002", "on", "<c/>", "x"}, false, {}, stored},
      {"new id for a combination another alias holds",
       true,
       {"cpa-000002", "E", "cps-000001", "on", "<c/>", "x"},
       false,
       {"Error found at " + kInsertSignature},
       stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases run in one test and share its database, so rows of the previous case have to go
    // first.
    ASSERT_TRUE(model.exec("delete from cpxAlias"));
    if (c.aliasStored) {
      ASSERT_TRUE(db().cpaInsert("cpa-000001", "A", "cps-000001", "on", "<c/>", ""));
    }
    // Created after the preparatory insert, so that only output of the call under test is
    // compared.
    DiagnosticCapture capture;
    const QStringList& a = c.arguments;
    EXPECT_EQ(db().cpaInsert(a[0], a[1], a[2], a[3], a[4], a[5]), c.result);
    EXPECT_EQ(capture.lines(), c.lines);
    EXPECT_EQ(aliasRows(), c.rows);
  }
}

TEST_F(ComplexAliases, AFailedUpdateIsReported) {
  ASSERT_TRUE(db().cpaInsert("cpa-000001", "A", "cps-000001", "on", "<c/>", "note"));
  // The trigger blocks updates but not inserts, so the save gets as far as its update statement
  // and fails there.
  ASSERT_TRUE(model.exec("create trigger refuse before update on cpxAlias begin select raise(abort, 'no'); end"));
  DiagnosticCapture capture;
  // Same id and combination, so this save takes the update path. With an empty annotation the
  // statement sets the alias text alone, which is why the expected query names no annotation
  // column.
  EXPECT_FALSE(db().cpaInsert("cpa-000001", "B", "cps-000001", "on", "<c/>", ""));
  EXPECT_EQ(capture.lines().value(0), "Error during query: update cpxAlias set alias = ? where orvixId = ?");
  EXPECT_EQ(db().getCpxAlias("cpa-000001"), "A");
}

TEST_F(ComplexAliases, RecordAndSingleValues) {
  // The quote in the text would break a statement that pasted values in unescaped.
  ASSERT_TRUE(db().cpaInsert("cpa-000001", "O'Neil", "cps-000001", "on", "<c/>", "note"));
  EXPECT_EQ(db().cpaHashInfo("cpa-000001"), (QHash<int, QString>{{TesDbField::orvixId, "cpa-000001"},
                                                                  {TesDbField::alias, "O'Neil"},
                                                                  {TesDbField::cpxOrvixId, "cps-000001"},
                                                                  {TesDbField::cpxState, "on"},
                                                                  {TesDbField::mcpStateCode, "<c/>"},
                                                                  {TesDbField::annotation, "note"}}));
  EXPECT_EQ(db().cpaGetOrvixId("cps-000001", "on", "<c/>"), "cpa-000001");
  EXPECT_EQ(db().getCpxOrvixIdFromAlias("cpa-000001"), "cps-000001");
  EXPECT_EQ(db().getCpxAliasAnnotation("cpa-000001"), "note");
  EXPECT_EQ(db().getCpxAlias("cpa-000001"), "O'Neil");
  EXPECT_TRUE(db().cpaHashInfo("cpa-000009").isEmpty());

  // An id stored twice (the table has no key).
  addAlias("cpa-000001", "cps-000001", "<c/>");
  // addAlias leaves cpxState unset. Giving both rows the same state makes the lookup by complex,
  // state and code match two rows as well, not just the lookups by id.
  ASSERT_TRUE(model.exec("update cpxAlias set cpxState = 'on'"));
  DiagnosticCapture capture;
  EXPECT_TRUE(db().cpaHashInfo("cpa-000001").isEmpty());
  EXPECT_EQ(db().getCpxOrvixIdFromAlias("cpa-000001"), "");
  EXPECT_EQ(db().getCpxAliasAnnotation("cpa-000001"), "");
  EXPECT_EQ(db().getCpxAlias("cpa-000001"), "");
  EXPECT_EQ(db().cpaGetOrvixId("cps-000001", "on", "<c/>"), "");
  // One line per lookup, in the order of the calls above. The record lookup reports its query, the
  // four single-value lookups their signatures; each returns an empty result instead of picking
  // one of the two rows.
  EXPECT_EQ(capture.lines(),
            (QStringList{"Error: more than 1 records returned when query: select orvixId, alias, cpxOrvixId, "
                         "cpxState, mcpStateCode, annotation from cpxAlias where orvixId = ?",
                         "Error found at QString TesDbSqliteModel::getCpxOrvixIdFromAlias(const QString&)",
                         "Error found at QString TesDbSqliteModel::getCpxAliasAnnotation(const QString&)",
                         "Error found at QString TesDbSqliteModel::getCpxAlias(const QString&)",
                         "Error found at QString TesDbSqliteModel::cpaGetOrvixId(const QString&, const QString&, "
                         "const QString&)"}));
}

TEST_F(ComplexAliases, UniquenessOfTheAliasText) {
  ASSERT_TRUE(db().cpaInsert("cpa-000001", "it's", "cps-000001", "on", "", ""));
  addRow("cpxAlias", {{"orvixId", ""}, {"alias", "blank"}});
  EXPECT_TRUE(db().isUniqueShortName("free", "cpa-000001"));
  // The alias that asks may keep its own text; the same text asked for by another id, as in the
  // next check, is taken.
  EXPECT_TRUE(db().isUniqueShortName("it's", "cpa-000001"));
  EXPECT_FALSE(db().isUniqueShortName("it's", "cpa-000002"));
  // The row holding "blank" has an empty id and does not count as a conflict.
  EXPECT_TRUE(db().isUniqueShortName("blank", "cpa-000002"));
  // The save itself accepts a text that is already in use, since it only guards the id and the
  // combination. Now a second alias holds "it's", so even its first holder is told that it is not
  // unique.
  ASSERT_TRUE(db().cpaInsert("cpa-000002", "it's", "cps-000002", "on", "", ""));
  EXPECT_FALSE(db().isUniqueShortName("it's", "cpa-000001"));
  // The generic check of other tables is still reachable.
  EXPECT_TRUE(db().isUniqueShortName("cpx", "x", "cps-000001"));

  ASSERT_TRUE(model.exec("drop table cpxAlias"));
  DiagnosticCapture capture;
  // With the table gone the query fails, and a failed check answers "not unique".
  EXPECT_FALSE(db().isUniqueShortName("free", "cpa-000001"));
  ASSERT_EQ(capture.lines().size(), 2);
  // Besides exact matches, the query fetches aliases with characters outside the range from space
  // to tilde, or whose length in characters differs from their length in bytes. In UTF-8, "é" is
  // one character but two bytes.
  EXPECT_EQ(capture.lines().at(0),
            "Error found at bool TesDbSqliteModel::isUniqueShortName(const QString&, const QString&) when query: \n"
            "select orvixId, alias from cpxAlias where alias = ? or alias = ? or (alias glob '*[^ -~]*' or "
            "length(alias) <> length(cast(alias as blob)))");
}

TEST_F(ComplexAliases, UsesAreAskedInOrder) {
  addRow("trn", {{"orvixId", "trn-000001"}, {"toCpxAliasOrvixId", "cpa-000001"}});
  addRow("cxi", {{"orvixId", "cai-000001"}, {"cpxAlias2OrvixId", "cpa-000002"}});
  addRow("cxi", {{"orvixId", "cai-000002"}, {"cpxAliasResultOrvixId", "cpa-000002"}});
  addRow("cad", {{"orvixId", "cad-000001"}, {"cpxAliasR1OrvixId", "cpa-000003"}});
  EXPECT_EQ(db().cpaGetTrnOrvixIds("cpa-000001"), QStringList{"trn-000001"});
  // Both rules are found although they name the alias in different columns, one as second partner
  // and one as result.
  EXPECT_EQ(db().cpaGetCaiOrvixIds("cpa-000002"), (QStringList{"cai-000001", "cai-000002"}));
  EXPECT_EQ(db().cpaGetCadOrvixIds("cpa-000003"), QStringList{"cad-000001"});
  EXPECT_TRUE(db().cpaIsUsed("cpa-000002"));
  EXPECT_FALSE(db().cpaIsUsed("cpa-000004"));

  // Used by a dissociation only: the association query is not run.
  ASSERT_TRUE(model.exec("drop table cxi"));
  DiagnosticCapture capture;
  // With cxi dropped, an association query would fail and print a line. The empty capture shows
  // that the check stops at the dissociation that uses the alias.
  EXPECT_TRUE(db().cpaIsUsed("cpa-000003"));
  EXPECT_TRUE(capture.lines().isEmpty());
  // An empty id runs no statement at all.
  EXPECT_TRUE(db().cpaGetCaiOrvixIds("").isEmpty());
  EXPECT_FALSE(db().cpaIsUsed(""));
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(ComplexAliases, ListsAndDeletion) {
  // Stored as 3, 10, 1, so that sorting by id can be told from insertion order.
  for (const QString id : {"cpa-000003", "cpa-000010", "cpa-000001"}) addAlias(id, "cps-000001", "<" + id + "/>");
  addAlias("cpa-000002", "cps-000002", "");
  addAlias("cpa-000001", "cps-000001", "<later/>");
  const QList<QStringList> list = db().cpxGetCpaList("cps-000001");
  ASSERT_EQ(list.size(), 3);
  // The list of one complex is sorted by id and has one entry per id. Of the two rows for
  // cpa-000001, the one inserted later supplies the values.
  EXPECT_EQ(list.at(0), (QStringList{"cpa-000001", "", "cps-000001", "", "<later/>", ""}));
  EXPECT_EQ(list.at(1).value(0), "cpa-000003");
  EXPECT_EQ(list.at(2).value(0), "cpa-000010");
  // Unlike the list above, the ids come in order of first insertion and span all complexes. Five
  // rows with one repeated id give four entries.
  EXPECT_EQ(db().cpaGetOrvixIds(), (QStringList{"cpa-000003", "cpa-000010", "cpa-000001", "cpa-000002"}));
  EXPECT_EQ(db().cpaGetList().size(), 4);

  // Both rows of the repeated cpa-000001 go, while aliases that are not named stay in their order.
  db().cpaDeleteList({"cpa-000001", "cpa-000003"});
  EXPECT_EQ(db().cpaGetOrvixIds(), (QStringList{"cpa-000010", "cpa-000002"}));
}

}  // namespace
