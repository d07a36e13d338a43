// Association rules: save, record, the lookup with the partners in either
// order, the reverse dissociation, lists and what an association depends on.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/rule_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tes::test::DiagnosticCapture;

// The columns of an association that the lookups read.
struct Cai {
  // The tests fill this struct by position, so the order of the fields matters: a swap of two of
  // them would still compile, as all are strings.
  QString id, alias1, site1, pos1, alias2, site2, pos2, type, result, orientation;
  // Stands last and has a default, so that a brace list can leave it out.
  QString shortName = "c";
};

// Wraps the two insert calls, with the columns that the lookups do not read held at fixed values.
class Associations : public tes::test::RuleDbTest {
 protected:
  // Puts the fields in the order caiInsert expects. The full name, both map codes, the rate and
  // the graphics text are the same for every row stored this way.
  bool addCai(const Cai& c) {
    return db().caiInsert(c.id, c.shortName, "full", c.alias1, c.site1, c.pos1, "0", c.alias2, c.site2, c.pos2, "1",
                          "1.5", c.type, c.result, c.orientation, "", "<g/>");
  }
  // The site is the same for each dissociation, since the reverse lookup is tested on source,
  // products, type and orientation.
  bool addCad(const QString& id, const QString& src, const QString& r1, const QString& r2, const QString& type,
              const QString& orientation) {
    return db().cadInsert(id, "d", "full", src, "bst-000001", "0", r1, "0", r2, "0", "0.1", type, orientation, "");
  }
};

TEST_F(Associations, InsertThenUpdateEveryColumn) {
  // Holds both kinds of quote and angle brackets, to show that markup is stored and read back
  // unchanged.
  const QString graphics = "<item x=\"1\" name='a'/>";
  ASSERT_TRUE(db().caiInsert("cpi-000001", "O'Brien", "full 'name'", "cpa-000001", "bst-000001", "0", "0;1",
                             "cpa-000002", "bst-000002", "1", "2", "1.5", "3D", "cpa-000003", "", "it's", graphics));
  // The empty orientation is read back empty. That it equals "no" is a matter of the lookup, not
  // of what is stored.
  EXPECT_EQ(db().caiHashInfo("cpi-000001"),
            (QHash<int, QString>{{TesDbField::orvixId, "cpi-000001"},      {TesDbField::shortName, "O'Brien"},
                                 {TesDbField::fullName, "full 'name'"},     {TesDbField::cpxAlias1OrvixId, "cpa-000001"},
                                 {TesDbField::bst1OrvixId, "bst-000001"},   {TesDbField::bst1MolPosIndex, "0"},
                                 {TesDbField::cpx1MolMapCode, "0;1"},       {TesDbField::cpxAlias2OrvixId, "cpa-000002"},
                                 {TesDbField::bst2OrvixId, "bst-000002"},   {TesDbField::bst2MolPosIndex, "1"},
                                 {TesDbField::cpx2MolMapCode, "2"},         {TesDbField::assocRate, "1.5"},
                                 {TesDbField::assocType, "3D"},             {TesDbField::cpxAliasResultOrvixId, "cpa-000003"},
                                 {TesDbField::orientation, ""},             {TesDbField::annotation, "it's"},
                                 {TesDbField::graphicsInfo, graphics}}));

  // Follows the parameter order of caiInsert, which is also the column order of the table. Apart
  // from the id, every value differs from the first insert, so a forgotten column would show.
  const QStringList changed{"cpi-000001", "b", "c", "cpa-000011", "bst-000011", "2", "1;0", "cpa-000012",
                            "bst-000012", "3", "0", "9", "Intra Complex", "cpa-000013", "trans", "e", "<h/>"};
  ASSERT_TRUE(db().caiInsert(changed[0], changed[1], changed[2], changed[3], changed[4], changed[5], changed[6],
                             changed[7], changed[8], changed[9], changed[10], changed[11], changed[12], changed[13],
                             changed[14], changed[15], changed[16]));
  EXPECT_EQ(model.query("select * from cxi"), QList<QStringList>{changed});
  // An update of an unknown id succeeds but must not add a row, which the row count confirms.
  EXPECT_TRUE(db().caiUpdate("cpi-000009", "x", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""));
  EXPECT_EQ(model.rowCount("cxi"), 1);

  // Looking up an empty or unknown id gives an empty record without a diagnostic line.
  DiagnosticCapture capture;
  EXPECT_TRUE(db().caiHashInfo("").isEmpty());
  EXPECT_TRUE(db().caiHashInfo("cpi-000009").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

TEST_F(Associations, SeveralRowsForOneIdAreLeftAlone) {
  // Bare columns without a key let the same id be stored twice.
  ASSERT_TRUE(model.exec("drop table cxi"));
  ASSERT_TRUE(model.exec("create table cxi (orvixId, shortName, fullName, cpxAlias1OrvixId, bst1OrvixId, "
                         "bst1MolPosIndex, cpx1MolMapCode, cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex, "
                         "cpx2MolMapCode, assocRate, assocType, cpxAliasResultOrvixId, orientation, annotation, "
                         "graphicsInfo)"));
  ASSERT_TRUE(model.exec("insert into cxi (orvixId, shortName) values ('cpi-000001', 'a'), ('cpi-000001', 'a')"));
  DiagnosticCapture capture;
  // Unlike cadInsert, which changes every row of the id, this call fails once it finds more than
  // one and writes nothing.
  EXPECT_FALSE(addCai({"cpi-000001", "cpa-000001", "bst-000001", "0", "cpa-000002", "bst-000002", "0", "3D",
                       "cpa-000003", "", "changed"}));
  EXPECT_EQ(capture.lines(),
            QStringList{"Error: multiple records find in table complexInteraction with orvixId cpi-000001"});
  // Both rows started with the short name "a", so one distinct value shows that neither was
  // changed.
  EXPECT_EQ(model.query("select distinct shortName from cxi"), (QList<QStringList>{{"a"}}));
}

TEST_F(Associations, LookupOfTwoPartnersAtTwoSites) {
  // Each stored rule has aliases of its own, so that a case finds at most one.
  ASSERT_TRUE(addCai({"cpi-000001", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "3D", "cpa-AB", ""}));
  // The four rows cover an empty orientation, "no" and "cis", and the types 3D, 2D and "Intra
  // Complex".
  ASSERT_TRUE(addCai({"cpi-000002", "cpa-C", "bst-c", "0", "cpa-D", "bst-d", "0", "2D", "cpa-CD", "no"}));
  ASSERT_TRUE(addCai({"cpi-000003", "cpa-E", "bst-e", "0", "cpa-F", "bst-f", "0", "3D", "cpa-EF", "cis"}));
  // Both partners have the same alias here, so just the site and position tell them apart.
  ASSERT_TRUE(addCai({"cpi-000004", "cpa-G", "bst-g", "0", "cpa-G", "bst-h", "1", "Intra Complex", "cpa-GG", ""}));

  // A partner is an alias with its site and position, and the two partners may be swapped as whole
  // triples. Swapping one part alone, such as the sites, describes another rule and finds nothing.
  // An empty orientation and "no" count as equal in both directions, while "cis" matches "cis"
  // alone. The value with quotes is compared as plain text and equals no stored alias.
  const struct {
    const char* name;
    Cai asked;  // id unused; result unused
    // When set, 2D and 3D stand for each other. "Intra Complex" is not a dimension in this sense:
    // it still matches itself and nothing else.
    bool ignoreDimension;
    const char* expected;
  } cases[] = {
      {"as stored", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "3D", "", ""}, false, "cpi-000001"},
      {"partners swapped as pairs", {"", "cpa-B", "bst-b", "1", "cpa-A", "bst-a", "0", "3D", "", ""}, false, "cpi-000001"},
      {"only sites swapped", {"", "cpa-A", "bst-b", "0", "cpa-B", "bst-a", "1", "3D", "", ""}, false, ""},
      {"only aliases swapped", {"", "cpa-B", "bst-a", "0", "cpa-A", "bst-b", "1", "3D", "", ""}, false, ""},
      {"only positions swapped", {"", "cpa-A", "bst-a", "1", "cpa-B", "bst-b", "0", "3D", "", ""}, false, ""},
      // Positions are read as every stored position is: "1e0" is 1.
      {"positions written otherwise", {"", "cpa-A", "bst-a", "0.0", "cpa-B", "bst-b", "1e0", "3D", "", ""}, false,
       "cpi-000001"},
      {"a position that is no position", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1.5", "3D", "", ""}, false, ""},
      {"2D for 3D, dimension ignored", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "2D", "", ""}, true, "cpi-000001"},
      {"2D for 3D, dimension compared", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "2D", "", ""}, false, ""},
      {"3D for 2D, dimension ignored", {"", "cpa-D", "bst-d", "0", "cpa-C", "bst-c", "0", "3D", "", ""}, true, "cpi-000002"},
      {"intra for 3D, dimension ignored", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "Intra Complex", "", ""}, true, ""},
      {"intra as stored", {"", "cpa-G", "bst-g", "0", "cpa-G", "bst-h", "1", "Intra Complex", "", ""}, false, "cpi-000004"},
      {"intra, dimension ignored", {"", "cpa-G", "bst-h", "1", "cpa-G", "bst-g", "0", "Intra Complex", "", ""}, true, "cpi-000004"},
      {"3D for intra, dimension ignored", {"", "cpa-G", "bst-g", "0", "cpa-G", "bst-h", "1", "3D", "", ""}, true, ""},
      {"stored empty, asked no", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "3D", "", "no"}, false, "cpi-000001"},
      {"stored no, asked empty", {"", "cpa-C", "bst-c", "0", "cpa-D", "bst-d", "0", "2D", "", ""}, false, "cpi-000002"},
      {"stored empty, asked cis", {"", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "3D", "", "cis"}, false, ""},
      {"stored cis, asked cis", {"", "cpa-E", "bst-e", "0", "cpa-F", "bst-f", "0", "3D", "", "cis"}, false, "cpi-000003"},
      {"stored cis, asked trans", {"", "cpa-E", "bst-e", "0", "cpa-F", "bst-f", "0", "3D", "", "trans"}, false, ""},
      {"stored cis, asked no", {"", "cpa-E", "bst-e", "0", "cpa-F", "bst-f", "0", "3D", "", "no"}, false, ""},
      {"quote in a value", {"", "cpa-A' or '1'='1", "bst-a", "0", "cpa-B", "bst-b", "1", "3D", "", ""}, true, ""},
  };
  for (const auto& c : cases) {
    const Cai& a = c.asked;
    // The id and the result are not passed, so the lookup finds a rule by its partners and
    // conditions, whatever it produces.
    EXPECT_EQ(db().caiGetOrvixId(a.alias1, a.site1, a.pos1, a.alias2, a.site2, a.pos2, a.type, a.orientation,
                                 c.ignoreDimension),
              c.expected)
        << c.name;
  }
}

TEST_F(Associations, AnAmbiguousLookupFindsNothing) {
  ASSERT_TRUE(addCai({"cpi-000001", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "3D", "cpa-AB", ""}));
  // The same two partners swapped, with the other dimension and "no" in place of an empty
  // orientation. It equals the first row once the dimension is ignored.
  ASSERT_TRUE(addCai({"cpi-000002", "cpa-B", "bst-b", "1", "cpa-A", "bst-a", "0", "2D", "cpa-AB", "no"}));
  // With the dimension compared, the 3D row drops out, and the empty orientation asked for matches
  // the stored "no".
  EXPECT_EQ(db().caiGetOrvixId("cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "2D", "", false), "cpi-000002");
  DiagnosticCapture capture;
  // With the dimension ignored, both rows match. The lookup returns an empty id instead of
  // choosing one, and reports both.
  EXPECT_EQ(db().caiGetOrvixId("cpa-A", "bst-a", "0", "cpa-B", "bst-b", "1", "2D", "", true), "");
  EXPECT_EQ(capture.lines(),
            QStringList{"Error found at QString TesDbSqliteModel::caiGetOrvixId(const QString&, const QString&, "
                        "const QString&, const QString&, const QString&, const QString&, const QString&, "
                        "const QString&, bool) cpi-000001 cpi-000002"});
}

TEST_F(Associations, ReverseDissociationSplitsTheResultIntoThePartners) {
  ASSERT_TRUE(addCai({"cpi-000001", "cpa-A", "bst-a", "0", "cpa-B", "bst-b", "0", "3D", "cpa-AB", ""}));
  ASSERT_TRUE(addCai({"cpi-000002", "cpa-G", "bst-g", "0", "cpa-G", "bst-h", "1", "Intra Complex", "cpa-GG", "cis"}));
  // A dissociation reverses an association when its source is the result and its products are the
  // partners, in either order. An association of type 3D wants an empty dissociation type, and
  // "Intra Complex" wants the same. The orientation is compared exactly, so "no" does not match an
  // empty one here, although caiGetOrvixId treats them as equal.
  const struct {
    const char* name;
    // Selects the association to ask; the fields from src on describe the one dissociation stored
    // for the case.
    const char* cai;
    const char* src;
    const char* r1;
    const char* r2;
    const char* type;
    const char* orientation;
    bool found;
  } cases[] = {
      {"products swapped", "cpi-000001", "cpa-AB", "cpa-B", "cpa-A", "", "", true},
      {"products in order", "cpi-000001", "cpa-AB", "cpa-A", "cpa-B", "", "", true},
      {"other source", "cpi-000001", "cpa-XY", "cpa-A", "cpa-B", "", "", false},
      {"one product differs", "cpi-000001", "cpa-AB", "cpa-A", "cpa-C", "", "", false},
      {"no for empty orientation", "cpi-000001", "cpa-AB", "cpa-A", "cpa-B", "", "no", false},
      {"intra against 3D", "cpi-000001", "cpa-AB", "cpa-A", "cpa-B", "Intra Complex", "", false},
      {"intra with intra", "cpi-000002", "cpa-GG", "cpa-G", "cpa-G", "Intra Complex", "cis", true},
      {"plain against intra", "cpi-000002", "cpa-GG", "cpa-G", "cpa-G", "", "cis", false},
      {"orientation differs", "cpi-000002", "cpa-GG", "cpa-G", "cpa-G", "Intra Complex", "trans", false},
  };
  for (const auto& c : cases) {
    // The table is emptied so that a dissociation from an earlier case cannot answer for this one.
    ASSERT_TRUE(model.exec("delete from cad"));
    ASSERT_TRUE(addCad("cpd-000001", c.src, c.r1, c.r2, c.type, c.orientation));
    EXPECT_EQ(db().caiGetReverseCadOrvixId(c.cai), c.found ? "cpd-000001" : "") << c.name;
  }

  // Two reverses: none is the answer. The line names the second one met.
  ASSERT_TRUE(model.exec("delete from cad"));
  ASSERT_TRUE(addCad("cpd-000002", "cpa-GG", "cpa-G", "cpa-G", "Intra Complex", "cis"));
  ASSERT_TRUE(addCad("cpd-000003", "cpa-GG", "cpa-G", "cpa-G", "Intra Complex", "cis"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().caiGetReverseCadOrvixId("cpi-000002"), "");
  const QString line = "Error found at QString TesDbSqliteModel::caiGetReverseCadOrvixId(const QString&) cpi-000002 ";
  // The order in which the two rows are read is left open, so either id may end the line.
  EXPECT_TRUE(capture.lines() == QStringList{line + "cpd-000003"} || capture.lines() == QStringList{line + "cpd-000002"})
      << capture.text().toStdString();
}

TEST_F(Associations, ListsOfAnAliasAndOfAComplex) {
  // Aliases 1 and 2 belong to complex 1 and alias 3 to complex 2, so lookups by complex have to
  // join the rules of several aliases.
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000001");
  addAlias("cpa-000003", "cps-000002");
  // Stored out of id order.
  ASSERT_TRUE(addCai({"cpi-000003", "cpa-000002", "bst-a", "0", "cpa-000001", "bst-b", "0", "3D", "cpa-000003", "",
                      "three"}));
  // Both partners are the same alias, which would list the rule twice if each side were gathered
  // without removing duplicates.
  ASSERT_TRUE(addCai({"cpi-000001", "cpa-000001", "bst-a", "0", "cpa-000001", "bst-b", "1", "Intra Complex",
                      "cpa-000003", "", "one"}));
  ASSERT_TRUE(addCai({"cpi-000002", "cpa-000003", "bst-a", "0", "cpa-000002", "bst-b", "0", "3D", "cpa-000001", "",
                      "two"}));

  // Compared without sorting, so the list must come in id order although cpi-000003 was stored
  // first.
  EXPECT_EQ(db().caiGetListOfCpa("cpa-000001"),
            (QList<QStringList>{{"cpi-000001", "one", "full"}, {"cpi-000003", "three", "full"}}));
  // The alias is the second partner of cpi-000002 and the first of cpi-000003; both sides count.
  EXPECT_EQ(db().caiGetListOfCpa("cpa-000002"),
            (QList<QStringList>{{"cpi-000002", "two", "full"}, {"cpi-000003", "three", "full"}}));
  QList<QStringList> results = db().caiGetListOfResultCpa("cpa-000003");
  // The order of this list is not fixed by the test, so it is sorted before comparing.
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (QList<QStringList>{{"cpi-000001", "one", "full"}, {"cpi-000003", "three", "full"}}));
  // cpi-000003 belongs to this complex through both of its partners, yet it appears once.
  EXPECT_EQ(db().caiGetListOfCpx("cps-000001"), (QList<QStringList>{{"cpi-000001", "one", "full"},
                                                                    {"cpi-000002", "two", "full"},
                                                                    {"cpi-000003", "three", "full"}}));
  // Results do not count as partners: cpi-000001 and cpi-000003 produce an alias of this complex
  // and are left out.
  EXPECT_EQ(db().caiGetListOfCpx("cps-000002"), (QList<QStringList>{{"cpi-000002", "two", "full"}}));
  EXPECT_EQ(db().caiGetListOfResultCpx("cps-000002"),
            (QList<QStringList>{{"cpi-000001", "one", "full"}, {"cpi-000003", "three", "full"}}));
  EXPECT_EQ(db().caiGetListOfResultCpx("cps-000001"), (QList<QStringList>{{"cpi-000002", "two", "full"}}));
  // Each row holds the id, the short name, the two partners and the result.
  QList<QStringList> all = db().caiGetList();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (QList<QStringList>{{"cpi-000001", "one", "cpa-000001", "cpa-000001", "cpa-000003"},
                                     {"cpi-000002", "two", "cpa-000003", "cpa-000002", "cpa-000001"},
                                     {"cpi-000003", "three", "cpa-000002", "cpa-000001", "cpa-000003"}}));

  // Ids missing from the list must stay, here cpi-000002.
  db().caiDeleteList({"cpi-000001", "cpi-000003"});
  EXPECT_EQ(model.query("select orvixId from cxi"), (QList<QStringList>{{"cpi-000002"}}));
}

TEST_F(Associations, WhatAnAssociationDependsOn) {
  addComplex("cps-000001", "A", {{"0", "mol-000001"}});
  // Two copies of one molecule, so that the molecule list has a duplicate to remove.
  addComplex("cps-000002", "AA", {{"1", "mol-000001"}, {"0", "mol-000001"}});
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000002");
  addInteraction("mli-000001", "bst-000001", "bst-000002");
  // The sites are given in the opposite order to the interaction above; the bond must still lead
  // to mli-000001.
  addBond("cps-000002", "bst-000002", "bst-000001");
  ASSERT_TRUE(addCai({"cpi-000001", "cpa-000001", "bst-000001", "0", "cpa-000001", "bst-000002", "0", "3D",
                      "cpa-000002", ""}));

  // The partners come first and the result last, with the shared partner alias listed once.
  EXPECT_EQ(db().caiGetCpaOrvixIds("cpi-000001"), (QStringList{"cpa-000001", "cpa-000002"}));
  // As with dissociations, an unknown id gives one empty string and not an empty list, so a caller
  // cannot test for a missing rule with isEmpty() on the list.
  EXPECT_EQ(db().caiGetCpaOrvixIds("cpi-000009"), QStringList{""});
  EXPECT_EQ(db().caiGetCpxOrvixIds("cpi-000001"), (QStringList{"cps-000001", "cps-000002"}));
  // The molecule occurs once in cps-000001 and twice in cps-000002, and is reported a single time.
  EXPECT_EQ(db().caiGetMolOrvixIds("cpi-000001"), QStringList{"mol-000001"});
  EXPECT_EQ(db().caiGetMliOrvixIds("cpi-000001"), QStringList{"mli-000001"});
}

}  // namespace
