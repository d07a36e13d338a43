// Dissociation rules: save, record, the lookup of an equal dissociation, the
// reverse association, lists and what a dissociation depends on.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/rule_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tes::test::DiagnosticCapture;

// Adds short forms of the two insert calls to the rule fixture, so that a test spells out the
// columns it is about and the rest stay fixed.
class Dissociations : public tes::test::RuleDbTest {
 protected:
  // The products come before the type here, and the site and short name come last because few
  // tests set them. An empty r2 stores a dissociation with one product.
  bool addCad(const QString& id, const QString& src, const QString& r1, const QString& r2, const QString& type = "",
              const QString& orientation = "no", const QString& site = "bst-000001", const QString& shortName = "d") {
    return db().cadInsert(id, shortName, "full", src, site, "0", r1, "0", r2, "1", "0.1", type, orientation, "");
  }
  // Takes the result before the type, while caiInsert wants the type first. The sites are fixed,
  // as the reverse lookup is tested on aliases, type and orientation.
  bool addCai(const QString& id, const QString& a1, const QString& a2, const QString& result, const QString& type,
              const QString& orientation) {
    return db().caiInsert(id, "c", "", a1, "bst-a", "0", "", a2, "bst-b", "0", "", "1", type, result, orientation,
                          "", "");
  }
};

TEST_F(Dissociations, InsertThenUpdateEveryColumn) {
  // The quotes in the names and the annotation must come back unchanged, which shows that values
  // are stored as plain text.
  ASSERT_TRUE(db().cadInsert("cpd-000001", "O'Brien", "full 'name'", "cpa-000003", "bst-000001", "1", "cpa-000001",
                             "0", "cpa-000002", "0;1", "0.1", "", "no", "it's"));
  EXPECT_EQ(db().cadHashInfo("cpd-000001"),
            (QHash<int, QString>{{TesDbField::orvixId, "cpd-000001"},     {TesDbField::shortName, "O'Brien"},
                                 {TesDbField::fullName, "full 'name'"},    {TesDbField::cpxAliasSrcOrvixId, "cpa-000003"},
                                 {TesDbField::bst1OrvixId, "bst-000001"},  {TesDbField::bst1MolPosIndex, "1"},
                                 {TesDbField::cpxAliasR1OrvixId, "cpa-000001"}, {TesDbField::cpx1MolMapCode, "0"},
                                 {TesDbField::cpxAliasR2OrvixId, "cpa-000002"}, {TesDbField::cpx2MolMapCode, "0;1"},
                                 {TesDbField::dissocRate, "0.1"},          {TesDbField::dissocType, ""},
                                 {TesDbField::orientation, "no"},          {TesDbField::annotation, "it's"}}));

  // The order is that of the parameters of cadInsert and also of the table's columns, so one list
  // serves for the call and for the "select *" below.
  const QStringList changed{"cpd-000001", "b", "c", "cpa-000013", "bst-000011", "2", "cpa-000011",
                            "1;0", "cpa-000012", "0", "9", "Intra Complex", "cis", "e"};
  // A second insert with a known id replaces the row. Every value but the id differs from the
  // first insert, so a column left out of the update would show.
  ASSERT_TRUE(db().cadInsert(changed[0], changed[1], changed[2], changed[3], changed[4], changed[5], changed[6],
                             changed[7], changed[8], changed[9], changed[10], changed[11], changed[12], changed[13]));
  EXPECT_EQ(model.query("select * from cad"), QList<QStringList>{changed});

  // An empty id and an unknown id both give an empty record, and neither counts as an error worth
  // a diagnostic line.
  DiagnosticCapture capture;
  EXPECT_TRUE(db().cadHashInfo("").isEmpty());
  EXPECT_TRUE(db().cadHashInfo("cpd-000009").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

TEST_F(Dissociations, SeveralRowsForOneIdAreAllUpdated) {
  // The table is rebuilt with bare columns and no key, so that two rows can share one id.
  ASSERT_TRUE(model.exec("drop table cad"));
  ASSERT_TRUE(model.exec("create table cad (orvixId, shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, "
                         "bst1MolPosIndex, cpxAliasR1OrvixId, cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, "
                         "dissocRate, dissocType, orientation, annotation)"));
  ASSERT_TRUE(model.exec("insert into cad (orvixId, shortName) values ('cpd-000001', 'a'), ('cpd-000001', 'b')"));
  DiagnosticCapture capture;
  // The update reaches both rows, reports success and stays quiet. For associations the same
  // situation is refused.
  EXPECT_TRUE(addCad("cpd-000001", "cpa-000003", "cpa-000001", "cpa-000002", "", "no", "bst-000001", "changed"));
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
  EXPECT_EQ(model.query("select shortName from cad"), (QList<QStringList>{{"changed"}, {"changed"}}));
}

TEST_F(Dissociations, LookupOfAnEqualDissociation) {
  ASSERT_TRUE(addCad("cpd-000001", "cpa-S", "cpa-A", "cpa-B", "", "no"));
  ASSERT_TRUE(addCad("cpd-000002", "cpa-T", "cpa-A", "cpa-B", "Intra Complex", ""));
  // The source, type and orientation must match exactly, while the products may come in either
  // order. An empty orientation and "no" are different values here. Asking for cpa-A twice must
  // not find the pair cpa-A and cpa-B, so each product has to be matched by its own partner.
  const struct {
    const char* name;
    const char* src;
    const char* r1;
    const char* r2;
    const char* type;
    const char* orientation;
    // The id to be found, or an empty string when nothing may match.
    const char* expected;
  } cases[] = {
      {"as stored", "cpa-S", "cpa-A", "cpa-B", "", "no", "cpd-000001"},
      {"products swapped", "cpa-S", "cpa-B", "cpa-A", "", "no", "cpd-000001"},
      {"empty orientation for no", "cpa-S", "cpa-A", "cpa-B", "", "", ""},
      {"other type", "cpa-S", "cpa-A", "cpa-B", "Intra Complex", "no", ""},
      {"other source", "cpa-T", "cpa-A", "cpa-B", "", "no", ""},
      {"one product only", "cpa-S", "cpa-A", "cpa-A", "", "no", ""},
      {"stored empty, asked empty", "cpa-T", "cpa-B", "cpa-A", "Intra Complex", "", "cpd-000002"},
      {"stored empty, asked no", "cpa-T", "cpa-A", "cpa-B", "Intra Complex", "no", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db().cadGetOrvixId(c.src, c.r1, c.r2, c.type, c.orientation), c.expected) << c.name;

  // Breaking another bond of the same source into the same products is the same rule.
  ASSERT_TRUE(addCad("cpd-000003", "cpa-S", "cpa-B", "cpa-A", "", "no", "bst-000009"));
  // cpd-000003 has the products swapped and another site, yet it equals cpd-000001 for the lookup,
  // which takes no site. With two matches the answer is empty and the diagnostic line names both
  // ids.
  DiagnosticCapture capture;
  EXPECT_EQ(db().cadGetOrvixId("cpa-S", "cpa-A", "cpa-B", "", "no"), "");
  EXPECT_EQ(capture.lines(), QStringList{"Error found at QString TesDbSqliteModel::cadGetOrvixId(const QString&, "
                                         "const QString&, const QString&, const QString&, const QString&) "
                                         "cpd-000001 cpd-000003"});
}

TEST_F(Dissociations, ReverseAssociationBindsTheProductsIntoTheSource) {
  ASSERT_TRUE(addCad("cpd-000001", "cpa-AB", "cpa-A", "cpa-B", "", "no"));
  ASSERT_TRUE(addCad("cpd-000002", "cpa-GG", "cpa-G", "cpa-G", "Intra Complex", "trans"));
  // An association reverses a dissociation when its result is the source and its partners are the
  // products, in either order. "Intra Complex" must stand on both sides or on neither; a
  // dissociation with an empty type accepts 2D as well as 3D. The orientation is compared exactly,
  // so an empty one does not match "no".
  const struct {
    const char* name;
    // Selects which of the two stored dissociations is asked; the fields after it describe the one
    // association stored for the case.
    const char* cad;
    const char* a1;
    const char* a2;
    const char* result;
    const char* type;
    const char* orientation;
    bool found;
  } cases[] = {
      {"partners swapped", "cpd-000001", "cpa-B", "cpa-A", "cpa-AB", "2D", "no", true},
      {"partners in order", "cpd-000001", "cpa-A", "cpa-B", "cpa-AB", "3D", "no", true},
      {"other result", "cpd-000001", "cpa-A", "cpa-B", "cpa-XY", "3D", "no", false},
      {"empty orientation for no", "cpd-000001", "cpa-A", "cpa-B", "cpa-AB", "3D", "", false},
      {"intra against plain", "cpd-000001", "cpa-A", "cpa-B", "cpa-AB", "Intra Complex", "no", false},
      {"intra with intra", "cpd-000002", "cpa-G", "cpa-G", "cpa-GG", "Intra Complex", "trans", true},
      {"plain against intra", "cpd-000002", "cpa-G", "cpa-G", "cpa-GG", "3D", "trans", false},
      {"orientation differs", "cpd-000002", "cpa-G", "cpa-G", "cpa-GG", "Intra Complex", "cis", false},
  };
  for (const auto& c : cases) {
    // Each case reuses the id cpi-000001, so the row of the case before must go first, or the
    // insert would be an update of it.
    ASSERT_TRUE(model.exec("delete from cxi"));
    ASSERT_TRUE(addCai("cpi-000001", c.a1, c.a2, c.result, c.type, c.orientation));
    EXPECT_EQ(db().cadGetReverseCaiOrvixId(c.cad), c.found ? "cpi-000001" : "") << c.name;
  }

  ASSERT_TRUE(model.exec("delete from cxi"));
  ASSERT_TRUE(addCai("cpi-000001", "cpa-A", "cpa-B", "cpa-AB", "3D", "no"));
  // Differs from the first in partner order and type, but both reverse cpd-000001, so there is no
  // single answer.
  ASSERT_TRUE(addCai("cpi-000002", "cpa-B", "cpa-A", "cpa-AB", "2D", "no"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().cadGetReverseCaiOrvixId("cpd-000001"), "");
  const QString line = "Error found at QString TesDbSqliteModel::cadGetReverseCaiOrvixId(const QString&) cpd-000001 ";
  // The line names one of the two associations. Which one depends on the order in which the rows
  // are read, so either is accepted.
  EXPECT_TRUE(capture.lines() == QStringList{line + "cpi-000002"} || capture.lines() == QStringList{line + "cpi-000001"})
      << capture.text().toStdString();
}

TEST_F(Dissociations, ListsOfAnAliasAndOfAComplex) {
  // Two aliases share complex 1, so that a lookup by complex has to gather the rules of more than
  // one alias.
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000001");
  addAlias("cpa-000003", "cps-000002");
  // Stored out of id order; the second has both products in complex 1.
  ASSERT_TRUE(addCad("cpd-000003", "cpa-000003", "cpa-000002", "cpa-000001", "", "no", "bst-000001", "three"));
  ASSERT_TRUE(addCad("cpd-000001", "cpa-000003", "cpa-000001", "cpa-000001", "", "no", "bst-000001", "one"));
  ASSERT_TRUE(addCad("cpd-000002", "cpa-000001", "cpa-000003", "", "", "no", "bst-000001", "two"));

  // Sorted before comparing, so this test does not fix the order of the source list. The lists
  // compared unsorted below must come in id order, although the rows went in as 3, 1, 2.
  QList<QStringList> sources = db().cadGetListOfSrcCpa("cpa-000003");
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (QList<QStringList>{{"cpd-000001", "one", "full"}, {"cpd-000003", "three", "full"}}));
  // cpd-000001 has this alias as both products and still appears once.
  EXPECT_EQ(db().cadGetListOfProductCpa("cpa-000001"),
            (QList<QStringList>{{"cpd-000001", "one", "full"}, {"cpd-000003", "three", "full"}}));
  // cpd-000003 is reached through both aliases of the complex, cpa-000002 and cpa-000001, and must
  // not be listed twice.
  EXPECT_EQ(db().cadGetListOfProductCpx("cps-000001"),
            (QList<QStringList>{{"cpd-000001", "one", "full"}, {"cpd-000003", "three", "full"}}));
  EXPECT_EQ(db().cadGetListOfProductCpx("cps-000002"), (QList<QStringList>{{"cpd-000002", "two", "full"}}));
  EXPECT_EQ(db().cadGetListOfSrcCpx("cps-000002"),
            (QList<QStringList>{{"cpd-000001", "one", "full"}, {"cpd-000003", "three", "full"}}));
  EXPECT_EQ(db().cadGetListOfSrcCpx("cps-000001"), (QList<QStringList>{{"cpd-000002", "two", "full"}}));
  // These rows hold the id, the short name, the source and the two products; the missing product
  // of cpd-000002 stays as an empty string.
  QList<QStringList> all = db().cadGetList();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (QList<QStringList>{{"cpd-000001", "one", "cpa-000003", "cpa-000001", "cpa-000001"},
                                     {"cpd-000002", "two", "cpa-000001", "cpa-000003", ""},
                                     {"cpd-000003", "three", "cpa-000003", "cpa-000002", "cpa-000001"}}));

  // The one id not in the list must survive.
  db().cadDeleteList({"cpd-000002", "cpd-000003"});
  EXPECT_EQ(model.query("select orvixId from cad"), (QList<QStringList>{{"cpd-000001"}}));
}

TEST_F(Dissociations, WhatADissociationDependsOn) {
  addComplex("cps-000001", "A", {{"0", "mol-000001"}});
  addComplex("cps-000002", "AB", {{"1", "mol-000002"}, {"0", "mol-000001"}});
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000002");
  addInteraction("mli-000001", "bst-000001", "bst-000002");
  addBond("cps-000002", "bst-000001", "bst-000002");
  ASSERT_TRUE(addCad("cpd-000001", "cpa-000002", "cpa-000001", "cpa-000001"));
  ASSERT_TRUE(addCad("cpd-000002", "cpa-000002", "cpa-000001", ""));

  // The source comes first, then the products, with the repeated cpa-000001 given once.
  EXPECT_EQ(db().cadGetCpaOrvixIds("cpd-000001"), (QStringList{"cpa-000002", "cpa-000001"}));
  // An empty product is kept as an entry, so callers must expect an empty id in the list.
  EXPECT_EQ(db().cadGetCpaOrvixIds("cpd-000002"), (QStringList{"cpa-000002", "cpa-000001", ""}));
  // An unknown id gives a list with one empty string, not an empty list.
  EXPECT_EQ(db().cadGetCpaOrvixIds("cpd-000009"), QStringList{""});
  EXPECT_EQ(db().cadGetCpxOrvixIds("cpd-000001"), (QStringList{"cps-000002", "cps-000001"}));
  // mol-000001 is in both complexes and is listed once.
  EXPECT_EQ(db().cadGetMolOrvixIds("cpd-000001"), (QStringList{"mol-000001", "mol-000002"}));
  // Found through the bond inside cps-000002, which joins the two sites that mli-000001 names.
  EXPECT_EQ(db().cadGetMliOrvixIds("cpd-000001"), QStringList{"mli-000001"});
}

}  // namespace
