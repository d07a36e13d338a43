// Components, their states and neighbour pairs, and binding sites: a
// molecule round-trips, and lists in position order sort positions as numbers.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/mol_side_fixture.h"

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// Exercises how components, states, binding sites and neighbour pairs are written and read back.
// Cases write through the calls of db() or through raw SQL on model; both reach the same tables,
// so SQL can store a NULL or an odd number text that the lookups then have to read. Components,
// sites and pairs are joined by molecule id and position, while states hang on their component's
// id. DiagnosticCapture is used where a lookup must report a problem or stay silent.
class Components : public tes::test::MolSideTest {};

TEST_F(Components, AMoleculeRoundTrips) {
  // Stores three components at positions 0 to 2, each with two states and two sites. Ids carry the
  // positions: bst-000001-2-1 is site 1 of component 2.
  ASSERT_TRUE(storeMolecule("mol-000001", 3, 2, 2));
  // The id is one storeMolecule already wrote, so this replaces that row, and the count of mcp
  // rows below stays 3. The single quotes in three of the values would break a statement that
  // pasted them in unescaped.
  ASSERT_TRUE(db().mcpInsert("mcp-000001-1", "mol-000001", "1", "it's C1", "full 'C1'", "Inside-membrane",
                             "<p>'note'</p>"));
  EXPECT_EQ(db().molGetMcpOrvixIdsByIndex("mol-000001"), (QStringList{"mcp-000001-0", "mcp-000001-1", "mcp-000001-2"}));
  EXPECT_EQ(db().mcpHashInfo("mcp-000001-1"),
            (QHash<int, QString>{{TesDbField::orvixId, "mcp-000001-1"},
                                 {TesDbField::molOrvixId, "mol-000001"},
                                 {TesDbField::posIndex, "1"},
                                 {TesDbField::shortName, "it's C1"},
                                 {TesDbField::fullName, "full 'C1'"},
                                 {TesDbField::location, "Inside-membrane"},
                                 {TesDbField::annotation, "<p>'note'</p>"}}));
  EXPECT_EQ(model.rowCount("mcp"), 3);
  // Each entry is the state's name, its position and its colour, all as text.
  EXPECT_EQ(db().mcpGetStateList("mcp-000001-2"), (QList<QStringList>{{"S0", "0", "#ff0000"}, {"S1", "1", "#ff0000"}}));
  EXPECT_EQ(db().mcpGetStateNames("mcp-000001-2"), (QStringList{"S0", "S1"}));
  EXPECT_EQ(db().mcpGetBstOrvixIds("mcp-000001-1"), (QStringList{"bst-000001-1-0", "bst-000001-1-1"}));
  EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "2"), (QStringList{"bst-000001-2-0", "bst-000001-2-1"}));
  EXPECT_EQ(db().bstHashInfo("bst-000001-2-1"),
            (QHash<int, QString>{{TesDbField::orvixId, "bst-000001-2-1"},
                                 {TesDbField::molOrvixId, "mol-000001"},
                                 {TesDbField::mcpPosIndex, "2"},
                                 {TesDbField::posIndex, "1"},
                                 {TesDbField::shortName, "B1"},
                                 {TesDbField::fullName, ""},
                                 {TesDbField::annotation, ""}}));
  // Three components with two sites each give six.
  EXPECT_EQ(db().molGetBstOrvixIds("mol-000001").size(), 6);
  // Three components in a row are stored as a chain, 0 with 1 and 1 with 2; each link is held
  // once, under its first position.
  const QMultiHash<int, int> pairs = db().molGetMcpMcpPairs("mol-000001");
  EXPECT_EQ(pairs, (QMultiHash<int, int>{{0, 1}, {1, 2}}));
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 2), "mcp-000001-2");

  // A site moved to another component.
  ASSERT_TRUE(db().bstInsert("bst-000001-2-1", "mol-000001", "0", "2", "B'", "", ""));
  // The moved site now has position 2 in component 0, so it follows that component's own sites 0
  // and 1. Its id still reads 2-1: membership comes from mcpPosIndex, not from the id.
  EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "0"),
            (QStringList{"bst-000001-0-0", "bst-000001-0-1", "bst-000001-2-1"}));
  EXPECT_EQ(db().bstHashInfo("bst-000001-2-1").value(TesDbField::shortName), "B'");
  EXPECT_EQ(model.rowCount("bst"), 6);

  // An unknown id gives an empty result, not a hash of empty values.
  EXPECT_TRUE(db().mcpHashInfo("mcp-000009").isEmpty());
  EXPECT_TRUE(db().bstHashInfo("bst-000009").isEmpty());
  EXPECT_TRUE(db().mcpGetBstOrvixIds("mcp-000009").isEmpty());
}

// A site names its component by position, which SQL or another version may
// write otherwise than the component's row: the two are the same number.
TEST_F(Components, SitesAndLookupsFindAComponentByItsPositionAsANumber) {
  ASSERT_TRUE(storeMolecule("mol-000001", 3, 2, 2));
  // Position 1 now has three spellings: "1.0" in the component's row, "1" in its first site and
  // "1e0" in its second. A comparison of texts would match none of them with another.
  ASSERT_TRUE(model.exec("update mcp set posIndex = '1.0' where orvixId = 'mcp-000001-1'"));
  ASSERT_TRUE(model.exec("update bst set mcpPosIndex = '1e0' where orvixId = 'bst-000001-1-1'"));
  // The lookup goes from the component's id to its molecule and position, then to the sites that
  // name that position. The second expectation shows that component 2 neither gains nor loses
  // sites.
  EXPECT_EQ(db().mcpGetBstOrvixIds("mcp-000001-1"), (QStringList{"bst-000001-1-0", "bst-000001-1-1"}));
  EXPECT_EQ(db().mcpGetBstOrvixIds("mcp-000001-2"), (QStringList{"bst-000001-2-0", "bst-000001-2-1"}));
  EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "1.0"), (QStringList{"bst-000001-1-0", "bst-000001-1-1"}));
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 1), "mcp-000001-1");
}

TEST_F(Components, PositionOrderIsNumeric) {
  // Eleven of each, written from position 10 down to 0: in text order "10"
  // would come second, in row order first.
  ASSERT_TRUE(addMol("mol-000001"));
  QStringList components, states, sites;
  for (int p = 10; p >= 0; --p) {
    const QString n = QString::number(p);
    ASSERT_TRUE(db().mcpInsert("mcp-" + n, "mol-000001", n, "", "", "", ""));
    // All states go to mcp-0, whose own row is written only in the last pass, so a state can be
    // stored before its component exists.
    ASSERT_TRUE(db().mcpStateInsert("mcp-0", "state" + n, n, "#000000"));
    ASSERT_TRUE(db().bstInsert("bst-" + n, "mol-000001", "0", n, "", "", ""));
  }
  for (int p = 0; p <= 10; ++p) {
    components << "mcp-" + QString::number(p);
    states << "state" + QString::number(p);
    sites << "bst-" + QString::number(p);
  }
  EXPECT_EQ(db().molGetMcpOrvixIdsByIndex("mol-000001"), components);
  EXPECT_EQ(db().mcpGetStateNames("mcp-0"), states);
  // This goes through the position of mcp-0, the next line names position 0 directly; both must
  // give the same order.
  EXPECT_EQ(db().mcpGetBstOrvixIds("mcp-0"), sites);
  EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "0"), sites);
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 10), "mcp-10");
}

// Rows another program wrote: every row is listed, by position as a number
// ("1.0" is 1, a missing one is 0; a text that is no whole number after every
// position, never at 0), rows of one position in the order they were stored.
TEST_F(Components, RowsThatShareAPositionOrHoldNoWholeNumberAreAllListed) {
  ASSERT_TRUE(addMol("mol-000001"));
  // Two components may hold one position: the insert does not refuse the second, and both ids are
  // listed below.
  ASSERT_TRUE(db().mcpInsert("mcp-a", "mol-000001", "1", "", "", "", ""));
  ASSERT_TRUE(db().mcpInsert("mcp-b", "mol-000001", "1", "", "", "", ""));
  ASSERT_TRUE(db().mcpInsert("mcp-c", "mol-000001", "x", "", "", "", ""));
  ASSERT_TRUE(db().mcpInsert("mcp-d", "mol-000001", "0.5", "", "", "", ""));
  ASSERT_TRUE(db().mcpInsert("mcp-e", "mol-000001", "1.0", "", "", "", ""));
  // Positions read as 1, 1 and 1 for a, b and e, which keep their stored order; "x" and "0.5" are
  // no whole numbers, so c and d come last, again as stored.
  EXPECT_EQ(db().molGetMcpOrvixIdsByIndex("mol-000001"), (QStringList{"mcp-a", "mcp-b", "mcp-e", "mcp-c", "mcp-d"}));

  // The rows are stored as r, p, q, s, n. Read as numbers they are 2, 0, 0, 1 and 0, so n, with
  // its NULL, sorts after p and q, which were stored earlier, and before s.
  ASSERT_TRUE(model.exec("insert into mcpState (mcpOrvixId, state, posIndex, color) values "
                         "('mcp-a', 'r', '2', '#222222'), ('mcp-a', 'p', '0', '#000000'), "
                         "('mcp-a', 'q', '0', '#111111'), ('mcp-a', 's', '1.0', '#333333'), "
                         "('mcp-a', 'n', NULL, '#444444')"));
  // Sorting by number does not change what is handed out: "1.0" stays as stored, and the NULL
  // comes back as an empty text.
  EXPECT_EQ(db().mcpGetStateList("mcp-a"), (QList<QStringList>{{"p", "0", "#000000"},
                                                               {"q", "0", "#111111"},
                                                               {"n", "", "#444444"},
                                                               {"s", "1.0", "#333333"},
                                                               {"r", "2", "#222222"}}));
  EXPECT_EQ(db().mcpGetStateNames("mcp-a"), (QStringList{"p", "q", "n", "s", "r"}));

  // Sites of one component, by their own position; and by the component's.
  ASSERT_TRUE(model.exec("insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex) values "
                         "('bst-y', 'mol-000001', '1', '1.0'), ('bst-x', 'mol-000001', '1', '0'), "
                         "('bst-z', 'mol-000001', '1', NULL), ('bst-w', 'mol-000001', '1', '0')"));
  EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "1"), (QStringList{"bst-x", "bst-z", "bst-w", "bst-y"}));
  // Components a, b and e share position 1, and a site names only the position, so asking for
  // mcp-b finds the same sites.
  EXPECT_EQ(db().mcpGetBstOrvixIds("mcp-b"), (QStringList{"bst-x", "bst-z", "bst-w", "bst-y"}));

  // Neighbour pairs name components by position: "1.0" is 1; "0.5", no
  // whole number, names no component, and its pair links none.
  ASSERT_TRUE(db().mcpMcpInsert("mol-000001", "0", "1.0"));
  ASSERT_TRUE(db().mcpMcpInsert("mol-000001", "0.5", "2"));
  ASSERT_TRUE(db().mcpMcpInsert("mol-000001", 0, 1));
  // Rows one and three both read as 0 with 1 and both are kept; the row with "0.5" is dropped
  // here.
  EXPECT_EQ(db().molGetMcpMcpPairs("mol-000001"), (QMultiHash<int, int>{{0, 1}, {0, 1}}));
  // The row lookup returns the stored texts unread, in stored order, so it still shows the pair
  // that the numeric lookup leaves out.
  EXPECT_EQ(db().molGetMcpMcpRows("mol-000001"), (QList<QStringList>{{"0", "1.0"}, {"0.5", "2"}, {"0", "1"}}));
}

// A save writes a molecule's rows anew; those stored without a position get
// theirs back when written with an empty one, and only those.
TEST_F(Components, PositionsMissingBeforeASaveAreMissingAfterIt) {
  ASSERT_TRUE(storeMolecule("mol-000001", 2, 2, 2));
  ASSERT_TRUE(storeMolecule("mol-000002", 1, 1, 1));
  ASSERT_TRUE(model.exec("update mcpState set posIndex = NULL where state = 'S1' or mcpOrvixId = 'mcp-000002-0'"));
  ASSERT_TRUE(model.exec("update bst set posIndex = NULL where orvixId in ('bst-000001-1-0', 'bst-000002-0-0')"));
  // Must be read before the positions are overwritten, since afterwards a missing one can't be
  // told from an empty one. A state is identified by component id and name, a site by its id
  // alone, hence the empty third text. The second molecule's missing positions are not listed.
  const QList<QStringList> missing = db().molPartsWithoutPosition("mol-000001");
  EXPECT_EQ(missing, (QList<QStringList>{{"mcpState", "mcp-000001-0", "S1"},
                                         {"mcpState", "mcp-000001-1", "S1"},
                                         {"bst", "bst-000001-1-0", ""}}));

  // Stands in for the save: the missing positions become empty, and so does that of S0 in
  // mcp-000001-1, which had one before.
  ASSERT_TRUE(model.exec("update mcpState set posIndex = '' where posIndex is null or mcpOrvixId = 'mcp-000001-1'"));
  ASSERT_TRUE(model.exec("update bst set posIndex = '' where posIndex is null or orvixId = 'bst-000001-0-0'"));
  ASSERT_TRUE(db().keepPositionsMissing(missing));
  // The ifnull keeps NULL and empty text apart. S0 of mcp-000001-1 stays empty because it was not
  // in the list, and so does the state of the second molecule, although it was NULL before.
  EXPECT_EQ(model.query("select mcpOrvixId, state, ifnull(posIndex, 'NULL') from mcpState order by mcpOrvixId, state"),
            (QList<QStringList>{{"mcp-000001-0", "S0", "0"},
                                {"mcp-000001-0", "S1", "NULL"},
                                {"mcp-000001-1", "S0", ""},
                                {"mcp-000001-1", "S1", "NULL"},
                                {"mcp-000002-0", "S0", ""}}));
  EXPECT_EQ(model.query("select orvixId, ifnull(posIndex, 'NULL') from bst order by orvixId"),
            (QList<QStringList>{{"bst-000001-0-0", ""},
                                {"bst-000001-0-1", "1"},
                                {"bst-000001-1-0", "NULL"},
                                {"bst-000001-1-1", "1"},
                                {"bst-000002-0-0", ""}}));
}

// As every reader of a position reads it: "01" is position 1.
TEST_F(Components, ComponentAtAPositionIsMatchedAsANumber) {
  ASSERT_TRUE(addMol("mol-000001"));
  ASSERT_TRUE(db().mcpInsert("mcp-0", "mol-000001", "0", "", "", "", ""));
  ASSERT_TRUE(db().mcpInsert("mcp-1", "mol-000001", "01", "", "", "", ""));
  DiagnosticCapture capture;
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 0), "mcp-0");
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 1), "mcp-1");
  // No component at the position, or no such molecule, is an ordinary answer: an empty text and no
  // diagnostic.
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 2), "");
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000002", 0), "");
  EXPECT_TRUE(capture.lines().isEmpty());

  // A second component at position 0 makes the answer ambiguous, so the lookup returns neither id
  // and reports an error.
  ASSERT_TRUE(db().mcpInsert("mcp-2", "mol-000001", "0", "", "", "", ""));
  EXPECT_EQ(db().molGetMcpOrvixIdAtIndex("mol-000001", 0), "");
  EXPECT_EQ(capture.lines(),
            QStringList{"Error found at QString\tTesDbSqliteModel::molGetMcpOrvixIdAtIndex(const QString & molOrvixId, "
                        "int index)"});
}

TEST_F(Components, AStateNameIsStoredOncePerComponent) {
  ASSERT_TRUE(db().mcpStateInsert("mcp-1", "P'd", "0", "#ff0000"));
  // Refused although position and colour differ: component and name together identify a state. The
  // list below shows the first row unchanged.
  EXPECT_FALSE(db().mcpStateInsert("mcp-1", "P'd", "3", "#00ff00"));
  // Names are compared by case, so "p'd" is another state than "P'd".
  EXPECT_TRUE(db().mcpStateInsert("mcp-1", "p'd", "1", "#0000ff"));
  EXPECT_TRUE(db().mcpStateInsert("mcp-2", "P'd", "0", "#00ff00"));
  EXPECT_TRUE(db().mcpStateExists("mcp-1", "P'd"));
  EXPECT_FALSE(db().mcpStateExists("mcp-3", "P'd"));
  EXPECT_EQ(db().mcpGetStateList("mcp-1"), (QList<QStringList>{{"P'd", "0", "#ff0000"}, {"p'd", "1", "#0000ff"}}));
  ASSERT_TRUE(db().mcpDeleteStates("mcp-1"));
  // Only the states of mcp-1 are gone; the same name under mcp-2 survives.
  EXPECT_EQ(model.query("select mcpOrvixId from mcpState"), (QList<QStringList>{{"mcp-2"}}));
}

TEST_F(Components, NeighbourPairsKeepRepeatedKeysAndRows) {
  ASSERT_TRUE(db().mcpMcpInsert("mol-000001", 0, 1));
  ASSERT_TRUE(db().mcpMcpInsert("mol-000001", 0, 2));
  ASSERT_TRUE(db().mcpMcpInsert("mol-000001", 0, 1));
  ASSERT_TRUE(db().mcpMcpInsert("mol-000002", 10, 3));
  // Positions given as int are stored as plain decimal text.
  EXPECT_EQ(model.query("select mcp1PosIndex, mcp2PosIndex from mcpMcp where molOrvixId = 'mol-000002'"),
            (QList<QStringList>{{"10", "3"}}));
  QList<int> partners = db().molGetMcpMcpPairs("mol-000001").values(0);
  // The order in which a QMultiHash returns the values of one key depends on insertion, so they
  // are sorted before comparing. Partner 1 appears twice because its pair was stored twice.
  std::sort(partners.begin(), partners.end());
  EXPECT_EQ(partners, (QList<int>{1, 1, 2}));
  EXPECT_EQ(db().molGetMcpMcpPairs("mol-000002"), (QMultiHash<int, int>{{10, 3}}));
}

// Uses the same fixture under its own suite name; the sites here are stored with no molecule or
// component row behind them.
class BindingSites : public tes::test::MolSideTest {};

TEST_F(BindingSites, AGapInPositionsIsReportedAndEverySiteListed) {
  ASSERT_TRUE(db().bstInsert("bst-c", "mol-000001", "0", "5", "", "", ""));
  ASSERT_TRUE(db().bstInsert("bst-a", "mol-000001", "0", "0", "", "", ""));
  ASSERT_TRUE(db().bstInsert("bst-b", "mol-000001", "0", "2", "", "", ""));
  ASSERT_TRUE(db().bstInsert("bst-d", "mol-000001", "0", "2", "", "", ""));
  DiagnosticCapture capture;
  EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "0"), (QStringList{"bst-a", "bst-b", "bst-d", "bst-c"}));
  // The message names each position once, so the two sites at 2 give "0, 2, 5". The gap is only a
  // warning: the list above is still complete, with bst-b before bst-d as stored.
  EXPECT_EQ(capture.lines(QtWarningMsg),
            QStringList{"Warning at QStringList TesDbSqliteModel::bstGetOrvixIdsOfMcpIndex(const QString&, const "
                        "QString&): binding site positions of component 0 of molecule mol-000001 have gaps (0, 2, 5); "
                        "listing the sites in position order"});
  // The component position is read as a number: "00" and "0.0" name component 0.
  for (const char* position : {"00", "0.0"})
    EXPECT_EQ(db().bstGetOrvixIdsOfMcpIndex("mol-000001", position), (QStringList{"bst-a", "bst-b", "bst-d", "bst-c"}));
  // Drops what the earlier lookups reported, so the last check speaks for component 1 alone:
  // having no sites is not a gap.
  capture.clear();
  EXPECT_TRUE(db().bstGetOrvixIdsOfMcpIndex("mol-000001", "1").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty());
}

}  // namespace
