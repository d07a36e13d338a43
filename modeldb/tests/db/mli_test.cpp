// Molecule interactions: save and record, the unordered site-pair lookup,
// partner sites and what depends on an interaction.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/mol_side_fixture.h"

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// Runs the interaction calls of the model database against the mli table and checks the stored
// rows by direct SQL. Rows go in through mliInsert, mostly by way of the interaction helper, and
// come back through the lookups by id, by site pair, by site or by molecule. Tests that expect or
// rule out messages create a DiagnosticCapture just before the calls they watch, so setup output
// is not counted. Tables that the interaction calls only read, such as complexes and their
// aliases, are filled with raw SQL.
class Interactions : public tes::test::MolSideTest {
 protected:
  // Only the id, the sites and the molecules vary here; the rest is filler. Saving an id that is
  // already stored updates its row, so a test that wants several rows must pass distinct ids.
  bool interaction(const QString& id, const QString& bst1, const QString& bst2, const QString& mol1 = "mol-000001",
                   const QString& mol2 = "mol-000002") {
    return db().mliInsert(id, "i", "", mol1, bst1, mol2, bst2, "no", "1", "2", "", "");
  }
  // The message carries the statement with its placeholders, not the bound sites, so a lookup of
  // (A,B) and one of (B,A) would report the same text.
  const QString pairLookup_ = "Error: more than 1 records returned when query: "
                              "select orvixId from mli where bst1OrvixId = ? and bst2OrvixId = ?";
};

TEST_F(Interactions, SaveInsertsThenUpdatesEveryValueColumn) {
  // The single quotes would end an SQL literal early if a value were pasted into the statement, so
  // reading them back unchanged matters.
  ASSERT_TRUE(db().mliInsert("mli-000001", "A'B", "full 'x'", "mol-000001", "bst-000001", "mol-000002", "bst-000002",
                             "cis", "1.5", "0.5", "it's", "<g/>"));
  // The hashes must match exactly: a missing field, an extra one or a value under the wrong key
  // fails the comparison.
  const QHash<int, QString> first{
      {TesDbField::orvixId, "mli-000001"},  {TesDbField::shortName, "A'B"},      {TesDbField::fullName, "full 'x'"},
      {TesDbField::mol1OrvixId, "mol-000001"}, {TesDbField::bst1OrvixId, "bst-000001"},
      {TesDbField::mol2OrvixId, "mol-000002"}, {TesDbField::bst2OrvixId, "bst-000002"},
      {TesDbField::orientation, "cis"},     {TesDbField::assocRate, "1.5"},      {TesDbField::dissocRate, "0.5"},
      {TesDbField::annotation, "it's"},     {TesDbField::graphicsInfo, "<g/>"}};
  EXPECT_EQ(db().mliHashInfo("mli-000001"), first);

  // The id is the same but every other value differs from the first save, so a column forgotten by
  // the update would still show its old value below.
  ASSERT_TRUE(db().mliInsert("mli-000001", "s", "f", "mol-000003", "bst-000003", "mol-000004", "bst-000004", "trans",
                             "3", "4", "a", "<h/>"));
  EXPECT_EQ(model.query("select * from mli"),
            (QList<QStringList>{{"mli-000001", "s", "f", "mol-000003", "bst-000003", "mol-000004", "bst-000004",
                                 "trans", "3", "4", "a", "<h/>"}}));
  // An update of an unknown id reports success yet adds no row, so true does not prove that
  // anything was changed.
  EXPECT_TRUE(db().mliUpdate("mli-000009", "s", "", "m", "", "m", "", "", "", "", "", ""));
  EXPECT_EQ(model.rowCount("mli"), 1);

  // An unknown id and an empty id both read as an empty record, and neither is worth a message.
  DiagnosticCapture capture;
  EXPECT_TRUE(db().mliHashInfo("mli-000009").isEmpty());
  EXPECT_TRUE(db().mliHashInfo("").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty());
  // mol-000004 is the second molecule of the row, so the list by molecule must look at both
  // molecule columns.
  EXPECT_EQ(db().molGetMliList("mol-000004"), (QList<QStringList>{{"mli-000001", "s", "f"}}));
  EXPECT_EQ(db().mliGetList(),
            (QList<QStringList>{{"mli-000001", "s", "mol-000003", "bst-000003", "mol-000004", "bst-000004"}}));
}

TEST_F(Interactions, FoundFromEitherSiteOrder) {
  ASSERT_TRUE(interaction("mli-000001", "bst-A", "bst-B"));
  // Only (A,B) is stored; the second pass asks for (B,A) and can succeed only if the lookup also
  // tries the swapped order.
  for (const auto& [a, b] : {std::pair("bst-A", "bst-B"), std::pair("bst-B", "bst-A")}) {
    EXPECT_EQ(db().mliGetOrvixIdOfBstPair(a, b), "mli-000001");
    EXPECT_TRUE(db().mliExistsOfBstPair(a, b));
    EXPECT_EQ(db().mliHashInfoOfBstPair(a, b).value(TesDbField::orvixId), "mli-000001");
  }
  // bst-A does occur in the stored row, but sharing one site is not enough: both must match.
  EXPECT_FALSE(db().mliExistsOfBstPair("bst-A", "bst-C"));
  EXPECT_TRUE(db().mliHashInfoOfBstPair("bst-A", "bst-C").isEmpty());
}

TEST_F(Interactions, PairLookupWithSeveralRows) {
  // abIds are stored as (A,B) and baIds as (B,A), while the lookup always asks for (A,B). An empty
  // found means no id is returned. In the last case the two (A,B) rows are ambiguous and cost one
  // message, then the single (B,A) row still supplies mli-3.
  const struct {
    const char* name;
    QStringList abIds, baIds;
    QString found;
    int lines;
  } cases[] = {
      {"two for (A,B), none for (B,A)", {"mli-1", "mli-2"}, {}, "", 1},
      {"one each way: the order asked for wins", {"mli-1"}, {"mli-3"}, "mli-1", 0},
      {"two for (A,B), one for (B,A)", {"mli-1", "mli-2"}, {"mli-3"}, "mli-3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids recur between cases. Without this, mli-2 from the first case would remain as a second
    // (A,B) row and make the next case ambiguous.
    ASSERT_TRUE(model.exec("delete from mli"));
    for (const QString& id : c.abIds) ASSERT_TRUE(interaction(id, "bst-A", "bst-B"));
    for (const QString& id : c.baIds) ASSERT_TRUE(interaction(id, "bst-B", "bst-A"));
    DiagnosticCapture capture;
    EXPECT_EQ(db().mliGetOrvixIdOfBstPair("bst-A", "bst-B"), c.found);
    // Together the two counts say that the expected message appears the right number of times and
    // that nothing else is reported.
    EXPECT_EQ(capture.count(pairLookup_), c.lines);
    EXPECT_EQ(capture.lines().size(), c.lines);
  }
}

TEST_F(Interactions, PartnerSitesAndMoleculesEachOnce) {
  // This interaction joins a site to itself within one molecule, so bst-A must be listed as its
  // own partner and the molecule named only once.
  ASSERT_TRUE(interaction("mli-000001", "bst-A", "bst-A", "mol-000001", "mol-000001"));
  ASSERT_TRUE(interaction("mli-000002", "bst-A", "bst-B"));
  ASSERT_TRUE(interaction("mli-000003", "bst-B", "bst-A"));
  ASSERT_TRUE(interaction("mli-000004", "bst-C", "bst-B"));
  // For bst-A the first row gives bst-A, while the second and third both give bst-B, from opposite
  // columns; the repeat is dropped. For bst-B the partners are bst-A twice and bst-C once.
  EXPECT_EQ(db().bstGetPartnerBstOrvixIds("bst-A"), (QStringList{"bst-A", "bst-B"}));
  EXPECT_EQ(db().bstGetPartnerBstOrvixIds("bst-B"), (QStringList{"bst-A", "bst-C"}));
  EXPECT_TRUE(db().bstGetPartnerBstOrvixIds("bst-Z").isEmpty());
  EXPECT_EQ(db().mliGetMolOrvixIds("mli-000001"), QStringList{"mol-000001"});
  EXPECT_EQ(db().mliGetMolOrvixIds("mli-000002"), (QStringList{"mol-000001", "mol-000002"}));
  // An unknown interaction yields a list holding one empty string, not an empty list, so isEmpty()
  // cannot be used to detect it.
  EXPECT_EQ(db().mliGetMolOrvixIds("mli-000009"), QStringList{""});
}

TEST_F(Interactions, DependentsThroughABondInEitherSiteOrder) {
  ASSERT_TRUE(interaction("mli-000001", "bst-A", "bst-B"));
  ASSERT_TRUE(interaction("mli-000002", "bst-A", "bst-C"));
  // cpx-000001 holds the A-B bond in both orders and must be reported once. cpx-000002 joins C and
  // B, which is neither interaction. The alias of cpx-000001 appears in cai-000001 only as the
  // result and in cad-000001 only as the source, so those columns must be searched too.
  for (const char* sql : {
           // The bond joins the sites in the opposite order, on other molecule positions.
           "insert into cpxBstBst values ('cpx-000001', '3', 'bst-B', '7', 'bst-A', '')",
           "insert into cpxBstBst values ('cpx-000001', '1', 'bst-A', '2', 'bst-B', '')",
           "insert into cpxBstBst values ('cpx-000002', '0', 'bst-C', '1', 'bst-B', '')",
           "insert into cpxAlias (orvixId, cpxOrvixId) values ('cpa-000001', 'cpx-000001')",
           "insert into cpxAlias (orvixId, cpxOrvixId) values ('cpa-000002', 'cpx-000002')",
           "insert into trn (orvixId, fromCpxAliasOrvixId, toCpxAliasOrvixId) values ('trn-000001', 'cpa-000001', 'cpa-000001')",
           "insert into trn (orvixId, fromCpxAliasOrvixId, toCpxAliasOrvixId) values ('trn-000002', 'cpa-000002', 'cpa-000002')",
           "insert into cxi (orvixId, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId) values ('cai-000001', 'cpa-000002', 'cpa-000002', 'cpa-000001')",
           "insert into cad (orvixId, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId) values ('cad-000001', 'cpa-000001', 'cpa-000002', 'cpa-000002')",
       })
    ASSERT_TRUE(model.exec(sql)) << sql;
  EXPECT_EQ(db().mliGetCpxOrvixIds("mli-000001"), QStringList{"cpx-000001"});
  EXPECT_EQ(db().mliGetCpaOrvixIds("mli-000001"), QStringList{"cpa-000001"});
  EXPECT_EQ(db().mliGetTrnOrvixIds("mli-000001"), QStringList{"trn-000001"});
  EXPECT_EQ(db().mliGetCaiOrvixIds("mli-000001"), QStringList{"cai-000001"});
  EXPECT_EQ(db().mliGetCadOrvixIds("mli-000001"), QStringList{"cad-000001"});
  EXPECT_TRUE(db().mliIsUsed("mli-000001"));
  // Sites A and C each occur in some bond, but no bond joins them to each other, so this
  // interaction counts as unused.
  EXPECT_FALSE(db().mliIsUsed("mli-000002"));
  EXPECT_TRUE(db().mliGetCpxOrvixIds("mli-000002").isEmpty());
  EXPECT_FALSE(db().mliIsUsed(""));
}

TEST_F(Interactions, DeletesByIdOnly) {
  // All three rows share one site pair, so a delete that matched on the sites would remove too
  // many.
  for (const char* id : {"mli-000001", "mli-000002", "mli-000003"}) ASSERT_TRUE(interaction(id, "bst-A", "bst-B"));
  db().mliDelete("mli-000002");
  EXPECT_EQ(model.query("select orvixId from mli order by orvixId"), (QList<QStringList>{{"mli-000001"}, {"mli-000003"}}));
  // The last id has no row; it must not keep the others from being deleted.
  db().mliDeleteList({"mli-000001", "mli-000003", "mli-000009"});
  EXPECT_EQ(model.rowCount("mli"), 0);
}

TEST_F(Interactions, LegacySitePairsAreReadWhereTheTableExists) {
  DiagnosticCapture capture;
  // The table does not exist yet: the failed query gives an empty list and a message, so callers
  // need no check of their own.
  EXPECT_TRUE(db().mliGetBstBstList("mli-000001").isEmpty());
  // value(0) gives an empty string when nothing was captured, so the comparison fails cleanly
  // instead of reading past the end.
  EXPECT_EQ(capture.lines().value(0),
            "Error during query: select orvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId "
            "from bstbstmli where mliOrvixId = ?");
  ASSERT_TRUE(model.exec("create table bstbstmli (orvixId, mliOrvixId, bst1MolPosIndex, bst1OrvixId, "
                         "bst2MolPosIndex, bst2OrvixId)"));
  ASSERT_TRUE(model.exec("insert into bstbstmli values ('p1', 'mli-000001', '0', 'bst-A', '1', 'bst-B')"));
  // The statement selects five columns but the row has six values: the interaction id in second
  // place is added by the call.
  EXPECT_EQ(db().mliGetBstBstList("mli-000001"),
            (QList<QStringList>{{"p1", "mli-000001", "0", "bst-A", "1", "bst-B"}}));
}

}  // namespace
