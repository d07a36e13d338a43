// Molecules: save and record, relation queries, the interaction details seen
// from a molecule, and the deletion of a molecule with its dependent rows.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/listed_names.h"
#include "modeldb/tests/db/mol_side_fixture.h"

#include <QSqlQueryModel>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// Checks how molecules are written, queried and deleted in the model database, along with the rows
// that hang on them. Data goes in through the statements of db() or as raw SQL through model, and
// comes back through the queries under test or plain row counts. This first group starts without
// molecules of its own, while the later fixtures seed relations, interactions or whole molecules
// in SetUp, after the base SetUp has run. The deletion tests compare row counts by table before
// and after, so a row lost in an unrelated table shows up too.
class Molecules : public tes::test::MolSideTest {};

TEST_F(Molecules, SaveInsertsThenUpdatesAndReadsBackEveryField) {
  // Pasted into SQL text, this value would close its string literal at the first quote and carry a
  // second statement. It can only read back unchanged if it reaches the database as data.
  const QString quoted = "O'Brien's kinase'); drop table mol; --";
  ASSERT_TRUE(db().insertMol("mol-000001", quoted, "full 'name'", "Kinase", "0.5", "Protein", "Freely Diffusing",
                             "it's <b>annotated</b>", "#00ff00", "<graphics x='1'/>"));
  // The whole hash is compared, so a missing or an additional key fails the test just as a wrong
  // value does.
  const QHash<int, QString> expected{{TesDbField::orvixId, "mol-000001"},    {TesDbField::shortName, quoted},
                                     {TesDbField::fullName, "full 'name'"},   {TesDbField::category, "Kinase"},
                                     {TesDbField::diffCoeff, "0.5"},          {TesDbField::type, "Protein"},
                                     {TesDbField::memAssocStatus, "Freely Diffusing"},
                                     {TesDbField::annotation, "it's <b>annotated</b>"},
                                     {TesDbField::color, "#00ff00"},          {TesDbField::graphicsInfo, "<graphics x='1'/>"}};
  EXPECT_EQ(db().molHashInfo("mol-000001"), expected);

  // The same id a second time must overwrite the row: the count stays at 1 and the new category
  // and short name are read back.
  ASSERT_TRUE(db().insertMol("mol-000001", "K2", "", "Receptor", "0.7", "Protein", "Membrane Associated", "", "", ""));
  EXPECT_EQ(model.rowCount("mol"), 1);
  EXPECT_EQ(db().molHashInfo("mol-000001").value(TesDbField::category), "Receptor");
  EXPECT_EQ(db().molHashInfo("mol-000001").value(TesDbField::shortName), "K2");
  // An unknown id gives an empty hash, not one with empty values under the field keys.
  EXPECT_TRUE(db().molHashInfo("mol-000009").isEmpty());

  ASSERT_TRUE(addMol("mol-000002", "B"));
  EXPECT_EQ(db().molGetList(), (QList<QStringList>{{"mol-000001", "K2"}, {"mol-000002", "B"}}));
}

TEST_F(Molecules, MembraneAssociationIsAnExactMatch) {
  ASSERT_TRUE(addMol("mol-000001", "A", "Membrane Associated"));
  // Differs from the accepted status in case only, so a comparison that ignores case would fail
  // here. The last id checked below has no row and must count as not associated.
  ASSERT_TRUE(addMol("mol-000002", "B", "membrane associated"));
  ASSERT_TRUE(addMol("mol-000003", "C", "Freely Diffusing"));
  EXPECT_TRUE(db().molIsMembraneAssociated("mol-000001"));
  EXPECT_FALSE(db().molIsMembraneAssociated("mol-000002"));
  EXPECT_FALSE(db().molIsMembraneAssociated("mol-000003"));
  EXPECT_FALSE(db().molIsMembraneAssociated("mol-000009"));
}

TEST_F(Molecules, QueryModelListsMoleculesUnderTheirHeaders) {
  ASSERT_TRUE(db().insertMol("mol-000001", "A", "Alpha", "", "", "Protein", "", "", "", "<g/>"));
  // The caller owns the returned model; the unique_ptr deletes it when the test body ends.
  std::unique_ptr<QSqlQueryModel> list(db().molGetQueryModel());
  ASSERT_EQ(list->rowCount(), 1);
  // Asserted, not just expected, because the loop below reads exactly five columns.
  ASSERT_EQ(list->columnCount(), 5);
  QStringList headers, row;
  for (int c = 0; c < 5; ++c) {
    headers << list->headerData(c, Qt::Horizontal).toString();
    row << list->data(list->index(0, c)).toString();
  }
  EXPECT_EQ(headers, (QStringList{"TessID", "Short Name", "Full Name", "Type", "Graphics Info"}));
  EXPECT_EQ(row, (QStringList{"mol-000001", "A", "Alpha", "Protein", "<g/>"}));
}

// A list reads the beginnings of names and their lengths in characters
// (an accented letter is one), the molecules in the file's order.
TEST_F(Molecules, ListedNamesAreTheBeginningsAndLengthsOfTheNames) {
  // Seven characters but fourteen bytes in UTF-8, so the expected length of 7 tells a count of
  // characters from a count of bytes.
  const QString accented = QString::fromUtf8("\xC3\xA9").repeated(7);
  // Inserted before mol-000001 so that insertion order and id order differ; a list sorted by id
  // would fail the comparison.
  ASSERT_TRUE(db().insertMol("mol-000002", "A", "Alpha", "", "", "Protein", "", "", "", "<g/>"));
  ASSERT_TRUE(db().insertMol("mol-000001", QString(10, 'N'), accented, "", "", "", "", "", "", ""));
  // Names no column but the id, so the names are never written; the list must still give empty
  // beginnings and lengths of 0.
  ASSERT_TRUE(model.exec("insert into mol (orvixId) values ('mol-000003')"));
  // The limit of 5 cuts the beginning but not the length: ten N's come back as "NNNNN" with length
  // 10, while "Alpha", exactly five long, comes back whole.
  const QList<tes::db::ListedEntity> list = tes::db::listedMolecules(db(), 5);
  const struct {
    QString id, shortName;
    qint64 shortLength;
    QString fullName;
    qint64 fullLength;
  } expected[] = {{"mol-000002", "A", 1, "Alpha", 5},
                  {"mol-000001", "NNNNN", 10, accented.left(5), 7},
                  {"mol-000003", "", 0, "", 0}};
  ASSERT_EQ(list.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].orvixId, expected[i].id) << i;
    EXPECT_EQ(list[i].shortName.beginning, expected[i].shortName) << i;
    EXPECT_EQ(list[i].shortName.length, expected[i].shortLength) << i;
    EXPECT_EQ(list[i].fullName.beginning, expected[i].fullName) << i;
    EXPECT_EQ(list[i].fullName.length, expected[i].fullLength) << i;
  }
}

// mol-000001 is in complex cpx-000001 (twice) whose alias cpa-000001 is used
// by one rule of each kind; mol-000002 is in an unrelated complex.
class MoleculeRelations : public tes::test::MolSideTest {
 protected:
  // Only the linking rows are written here, with no mol or cpx row for the ids they name, so the
  // relation queries have to work from the links alone.
  void SetUp() override {
    MolSideTest::SetUp();
    // The alias of mol-000001 stands in the last alias column of each rule: the target of the
    // transition, the result in cxi, the second R column in cad. A query that looked at the first
    // alias column only would miss all three.
    for (const char* sql : {
             "insert into cpxMol values ('cpx-000001', 'mol-000001', '0')",
             "insert into cpxMol values ('cpx-000001', 'mol-000001', '1')",
             "insert into cpxMol values ('cpx-000002', 'mol-000002', '0')",
             "insert into cpxAlias (orvixId, cpxOrvixId) values ('cpa-000001', 'cpx-000001')",
             "insert into cpxAlias (orvixId, cpxOrvixId) values ('cpa-000002', 'cpx-000002')",
             "insert into trn (orvixId, fromCpxAliasOrvixId, toCpxAliasOrvixId) values ('trn-000001', 'cpa-000002', 'cpa-000001')",
             "insert into trn (orvixId, fromCpxAliasOrvixId, toCpxAliasOrvixId) values ('trn-000002', 'cpa-000002', 'cpa-000002')",
             "insert into cxi (orvixId, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId) values ('cai-000001', 'cpa-000002', 'cpa-000002', 'cpa-000001')",
             "insert into cad (orvixId, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId) values ('cad-000001', 'cpa-000002', 'cpa-000002', 'cpa-000001')",
             "insert into mli (orvixId, mol1OrvixId, mol2OrvixId) values ('mli-000001', 'mol-000003', 'mol-000004')",
         })
      ASSERT_TRUE(model.exec(sql)) << sql;
  }
};

TEST_F(MoleculeRelations, ComplexesAliasesAndRulesOfAMolecule) {
  // Two cpxMol rows link this molecule to the complex, yet the complex is listed once. The path
  // goes on from cpx-000001 to its alias cpa-000001 and from there to the rules.
  EXPECT_EQ(db().molGetCpxOrvixIds("mol-000001"), QStringList{"cpx-000001"});
  EXPECT_EQ(db().molGetCpaOrvixIds("mol-000001"), QStringList{"cpa-000001"});
  EXPECT_EQ(db().molGetTrnOrvixIds("mol-000001"), QStringList{"trn-000001"});
  EXPECT_EQ(db().molGetCaiOrvixIds("mol-000001"), QStringList{"cai-000001"});
  EXPECT_EQ(db().molGetCadOrvixIds("mol-000001"), QStringList{"cad-000001"});
  // Found through the source alias in trn-000001 and through both aliases in trn-000002, which
  // still appears once.
  EXPECT_EQ(db().molGetTrnOrvixIds("mol-000002"), (QStringList{"trn-000001", "trn-000002"}));
  EXPECT_EQ(db().molGetMliOrvixIds("mol-000004"), QStringList{"mli-000001"});
}

TEST_F(MoleculeRelations, UsedWhenInAComplexOrAnInteraction) {
  // Has components, states, sites, a neighbour pair and a reference, none of which make a molecule
  // used.
  ASSERT_TRUE(storeMolecule("mol-000005", 2, 1, 1));
  const struct {
    const char* molId;
    bool used;
  } cases[] = {{"mol-000001", true}, {"mol-000003", true}, {"mol-000004", true}, {"mol-000005", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(db().molIsUsed(c.molId), c.used) << c.molId;
}

TEST_F(MoleculeRelations, AnEmptyIdRunsNoStatementExceptForTheSites) {
  // Each entry returns true for the "nothing found" answer, which is also what a failed query must
  // give. That lets the loop below expect true for both ids.
  const std::function<bool(const QString&)> queries[] = {
      [&](const QString& id) { return db().molGetMliOrvixIds(id).isEmpty(); },
      [&](const QString& id) { return db().molGetCpxOrvixIds(id).isEmpty(); },
      [&](const QString& id) { return db().molGetCpaOrvixIds(id).isEmpty(); },
      [&](const QString& id) { return db().molGetTrnOrvixIds(id).isEmpty(); },
      [&](const QString& id) { return db().molGetCaiOrvixIds(id).isEmpty(); },
      [&](const QString& id) { return db().molGetCadOrvixIds(id).isEmpty(); },
      [&](const QString& id) { return !db().molIsUsed(id); },
      [&](const QString& id) { return db().molGetMliDetailList(id).isEmpty(); },
  };
  // Without the tables, any statement would report its failure.
  for (const char* table : {"cpxMol", "mli"}) ASSERT_TRUE(model.exec(QString("drop table ") + table));
  // The silence for the empty id means something only because the same query with a real id does
  // report an error, which shows that it needs a dropped table. The capture is new in each round,
  // so messages of an earlier query cannot count, and its emptiness is checked before the second
  // call.
  for (std::size_t i = 0; i < std::size(queries); ++i) {
    DiagnosticCapture capture;
    EXPECT_TRUE(queries[i](""));
    EXPECT_TRUE(capture.lines().isEmpty()) << "query " << i << ": " << capture.text().toStdString();
    EXPECT_TRUE(queries[i]("mol-000001"));
    EXPECT_TRUE(capture.containsPrefix("Error during query: ")) << "query " << i;
  }
  // The site query does run for an empty molecule id and finds sites stored without a molecule.
  // The second row, whose own id is empty, must be left out of the result.
  ASSERT_TRUE(model.exec("insert into bst (orvixId, molOrvixId) values ('bst-000001', '')"));
  ASSERT_TRUE(model.exec("insert into bst (orvixId, molOrvixId) values ('', '')"));
  EXPECT_EQ(db().molGetBstOrvixIds(""), QStringList{"bst-000001"});
}

// Molecule A has sites a1 and a2, molecule B site b1.
class MoleculeInteractionDetails : public tes::test::MolSideTest {
 protected:
  // The four interactions cover the distinct cases: two molecules, two sites of one molecule, one
  // site with itself, and a partner site that has no bst row.
  void SetUp() override {
    MolSideTest::SetUp();
    ASSERT_TRUE(addMol("mol-00000A", "A"));
    ASSERT_TRUE(addMol("mol-00000B", "B"));
    ASSERT_TRUE(db().bstInsert("bst-0000a1", "mol-00000A", "0", "0", "a1", "", ""));
    ASSERT_TRUE(db().bstInsert("bst-0000a2", "mol-00000A", "0", "1", "a2", "", ""));
    ASSERT_TRUE(db().bstInsert("bst-0000b1", "mol-00000B", "0", "0", "b1", "", ""));
    // Short and full names come from the last character of the id, so mli-000002 is named "s2" and
    // "f2".
    const auto interaction = [&](const QString& id, const QString& mol1, const QString& bst1, const QString& mol2,
                                 const QString& bst2) {
      return db().mliInsert(id, "s" + id.right(1), "f" + id.right(1), mol1, bst1, mol2, bst2, "no", "1", "2", "",
                            "");
    };
    ASSERT_TRUE(interaction("mli-000001", "mol-00000A", "bst-0000a1", "mol-00000B", "bst-0000b1"));
    ASSERT_TRUE(interaction("mli-000002", "mol-00000A", "bst-0000a1", "mol-00000A", "bst-0000a2"));
    ASSERT_TRUE(interaction("mli-000003", "mol-00000A", "bst-0000a2", "mol-00000A", "bst-0000a2"));
    ASSERT_TRUE(interaction("mli-000004", "mol-00000A", "bst-0000a1", "mol-00000B", "bst-missing"));
  }
};

TEST_F(MoleculeInteractionDetails, OwnMoleculeAndSiteComeFirstOncePerOwnSite) {
  // Each row holds the interaction's id and names, then own molecule and site, partner molecule
  // and site, and the own ids. mli-000002 joins two sites of A and appears twice with the sides
  // swapped; mli-000003 has the same site on both sides and appears once. mli-000004 is absent
  // because its second site does not exist.
  EXPECT_EQ(db().molGetMliDetailList("mol-00000A"),
            (QList<QStringList>{
                {"mli-000001", "s1", "f1", "A", "a1", "B", "b1", "mol-00000A", "bst-0000a1"},
                {"mli-000002", "s2", "f2", "A", "a1", "A", "a2", "mol-00000A", "bst-0000a1"},
                {"mli-000002", "s2", "f2", "A", "a2", "A", "a1", "mol-00000A", "bst-0000a2"},
                {"mli-000003", "s3", "f3", "A", "a2", "A", "a2", "mol-00000A", "bst-0000a2"},
            }));
  EXPECT_EQ(db().molGetMliDetailList("mol-00000B"),
            (QList<QStringList>{{"mli-000001", "s1", "f1", "B", "b1", "A", "a1", "mol-00000B", "bst-0000b1"}}));
  // The id query does list mli-000004, so the two queries can disagree about which interactions a
  // molecule has.
  EXPECT_EQ(db().molGetMliOrvixIds("mol-00000B"), (QStringList{"mli-000001", "mli-000004"}));
}

class MoleculeDeletion : public tes::test::MolSideTest {
 protected:
  void SetUp() override {
    MolSideTest::SetUp();
    ASSERT_TRUE(storeMolecule("mol-000001", 3, 2, 2));
    ASSERT_TRUE(storeMolecule("mol-000002", 2, 1, 1));
    // Interactions and complex memberships are the caller's to clear.
    ASSERT_TRUE(db().mliInsert("mli-000001", "i", "", "mol-000001", "bst-000001-0-0", "mol-000002",
                               "bst-000002-0-0", "no", "1", "1", "", ""));
    ASSERT_TRUE(model.exec("insert into cpxMol values ('cpx-000001', 'mol-000001', '0')"));
    // Shares the molecule's id but belongs to another table name. A delete that matched on the id
    // alone would take this row as well.
    ASSERT_TRUE(db().dbrInsert("mcp", "mol-000001", "Accession", "same id, other table"));
  }
};

TEST_F(MoleculeDeletion, RemovesEveryDependentRowAndNothingElse) {
  QMap<QString, int> expected = tableCounts();
  // The numbers follow from storeMolecule with 3 components, 2 states and 2 sites each: 3
  // components, 3 x 2 = 6 states, 6 sites, 2 neighbour pairs and 1 reference. Tables not adjusted
  // here, mli and cpxMol among them, must keep their counts.
  expected["mol"] -= 1;
  expected["mcp"] -= 3;
  expected["mcpState"] -= 6;
  expected["mcpMcp"] -= 2;
  expected["bst"] -= 6;
  expected["dbReference"] -= 1;

  ASSERT_TRUE(db().molDelete("mol-000001"));
  EXPECT_EQ(tableCounts(), expected);
  // Counts alone would also match if the wrong six states had gone, so the rows are checked by
  // component id.
  EXPECT_TRUE(model.query("select * from mcpState where mcpOrvixId like 'mcp-000001%'").isEmpty());
  EXPECT_EQ(model.query("select tableName from dbReference where orvixId = 'mol-000001'"),
            (QList<QStringList>{{"mcp"}}));
  // The other molecule reads back whole.
  EXPECT_EQ(db().molGetMcpOrvixIdsByIndex("mol-000002"), (QStringList{"mcp-000002-0", "mcp-000002-1"}));
  EXPECT_EQ(db().mcpGetStateNames("mcp-000002-1"), QStringList{"S0"});
  EXPECT_EQ(db().molGetBstOrvixIds("mol-000002"), (QStringList{"bst-000002-0-0", "bst-000002-1-0"}));
  EXPECT_EQ(db().molGetMcpMcpPairs("mol-000002").size(), 1);
}

TEST_F(MoleculeDeletion, StatesOfComponentsSharingAPositionGoToo) {
  // A second component at position 0, beside mcp-000001-0. Finding states through one component
  // per position would leave the state "on" behind.
  ASSERT_TRUE(db().mcpInsert("mcp-000001-x", "mol-000001", "0", "X", "", "", ""));
  ASSERT_TRUE(db().mcpStateInsert("mcp-000001-x", "on", "0", "#000000"));
  ASSERT_TRUE(db().molDeleteMcps("mol-000001"));
  EXPECT_TRUE(model.query("select * from mcpState where mcpOrvixId like 'mcp-000001%'").isEmpty());
  // What remains are the states of mol-000002, one for each of its two components.
  EXPECT_EQ(model.rowCount("mcpState"), 2);
}

TEST_F(MoleculeDeletion, AFailingStepLeavesTheModelAsItWas) {
  // One refused delete per step of the cascade, the last one included.
  for (const char* table : {"bst", "mcpMcp", "mcpState", "mcp", "mol", "dbReference"}) {
    SCOPED_TRACE(table);
    // The trigger fires per row, so a refusal needs a matching row in the table; SetUp provides
    // one for mol-000001 in each of the six.
    ASSERT_TRUE(model.exec(QString("create trigger refuse before delete on %1 begin select raise(abort, 'refused'); end")
                               .arg(table)));
    // Taken before the delete, so equality afterwards shows that rows removed by the steps ahead
    // of the refused one are back.
    const QMap<QString, int> before = tableCounts();
    DiagnosticCapture capture;
    EXPECT_FALSE(db().molDelete("mol-000001"));
    EXPECT_TRUE(capture.containsPrefix("Error during query: delete from ")) << capture.text().toStdString();
    EXPECT_EQ(tableCounts(), before);
    // The trigger has the same name in each round and must go before the next one can be created;
    // a leftover would also refuse the delete after the loop.
    ASSERT_TRUE(model.exec("drop trigger refuse"));
  }
  // A caller's own transaction still holds the delete until it commits.
  ASSERT_TRUE(db().transaction());
  // Must succeed inside the open transaction without committing it, or the rollback could not
  // bring the three components back.
  ASSERT_TRUE(db().molDelete("mol-000001"));
  ASSERT_TRUE(db().rollback());
  EXPECT_EQ(db().molGetMcpOrvixIdsByIndex("mol-000001").size(), 3);
}

TEST_F(MoleculeDeletion, ComponentsKeepTheirStatesWhenTheirOwnDeleteFails) {
  ASSERT_TRUE(model.exec("create trigger refuse before delete on mcp begin select raise(abort, 'refused'); end"));
  // Covers the states of both molecules, 6 + 2 = 8. The trigger refuses only the component rows,
  // so an unchanged count means that no state was lost on the way to the failure.
  const int states = model.rowCount("mcpState");
  DiagnosticCapture capture;
  EXPECT_FALSE(db().molDeleteMcps("mol-000001"));
  EXPECT_EQ(model.rowCount("mcpState"), states);
}

}  // namespace
