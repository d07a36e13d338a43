// Transformation rules: save, record, ordered lookup, lists, query model and
// what a transformation depends on.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/rule_fixture.h"

#include <QSqlQueryModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using tes::test::DiagnosticCapture;

// A rule leads from one complex alias (cpa) to another, and each alias names a complex (cps). The
// tests build such chains and check what is found when they are followed in either direction.
class Transformations : public tes::test::RuleDbTest {
 protected:
  // Fills the columns that lookups and lists do not depend on with fixed values; the full name is
  // what shows as "full" in the expected lists. Adding an id a second time changes its row,
  // because trnInsert updates an existing rule.
  bool addTrn(const QString& id, const QString& from, const QString& to, const QString& shortName = "t") {
    return db().trnInsert(id, shortName, "full", from, to, "0;1", "0.5", "N", "", "");
  }
};

TEST_F(Transformations, InsertThenUpdateEveryColumn) {
  // Pasted into a statement, this text would close the string and start another command. It must
  // come back unchanged, tags and quotes included.
  const QString annotation = "it's <b>'x'</b>'); drop table trn; --";
  ASSERT_TRUE(db().trnInsert("trn-000001", "O'Brien", "full 'name'", "cpa-000001", "cpa-000002", "0;1", "0.5", "N",
                             "cis", annotation));
  EXPECT_EQ(db().trnHashInfo("trn-000001"),
            (QHash<int, QString>{{TesDbField::orvixId, "trn-000001"},
                                 {TesDbField::shortName, "O'Brien"},
                                 {TesDbField::fullName, "full 'name'"},
                                 {TesDbField::fromCpxAliasOrvixId, "cpa-000001"},
                                 {TesDbField::toCpxAliasOrvixId, "cpa-000002"},
                                 {TesDbField::toCpxMolMapCode, "0;1"},
                                 {TesDbField::transformationRate, "0.5"},
                                 {TesDbField::isSameCpxSpecies, "N"},
                                 {TesDbField::orientation, "cis"},
                                 {TesDbField::annotation, annotation}}));

  // The same id again takes the update path: the nine other columns all change and there is still
  // one row.
  ASSERT_TRUE(db().trnInsert("trn-000001", "b", "c", "cpa-000003", "cpa-000004", "1;0", "2", "Y", "trans", "e"));
  EXPECT_EQ(model.query("select * from trn"),
            (QList<QStringList>{{"trn-000001", "b", "c", "cpa-000003", "cpa-000004", "1;0", "2", "Y", "trans", "e"}}));

  // The update half alone finds nothing to change for an unknown id.
  EXPECT_TRUE(db().trnUpdate("trn-000009", "x", "", "", "", "", "", "", "", ""));
  // The update reported success although no row matched, so true means that the statement ran, not
  // that a rule was changed. Nothing was inserted either.
  EXPECT_EQ(model.rowCount("trn"), 1);
}

TEST_F(Transformations, SeveralRowsForOneIdAreLeftAlone) {
  // The schema's key forbids this; an old file without it may hold it.
  ASSERT_TRUE(model.exec("drop table trn"));
  // The ten columns keep their names, so the statements of the database class still run; only the
  // key is gone.
  ASSERT_TRUE(model.exec("create table trn (orvixId, shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, "
                         "toCpxMolMapCode, transformationRate, isSameCpxSpecies, orientation, annotation)"));
  ASSERT_TRUE(model.exec("insert into trn (orvixId, shortName) values ('trn-000001', 'a'), ('trn-000001', 'a')"));
  DiagnosticCapture capture;
  // Saving counts the rows of the id first and refuses when there are several, since an update by
  // id would change them all.
  EXPECT_FALSE(addTrn("trn-000001", "cpa-000001", "cpa-000002", "changed"));
  EXPECT_TRUE(db().trnHashInfo("trn-000001").isEmpty());
  EXPECT_EQ(capture.lines(),
            (QStringList{"Error: multiple records find in table trn with orvixId trn-000001",
                         "Error: more than 1 records returned when query: select shortName, fullName, "
                         "fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode, transformationRate, "
                         "isSameCpxSpecies, orientation, annotation from trn where orvixId = ?"}));
  // A single distinct name, still a, shows that neither of the two rows took the new one.
  EXPECT_EQ(model.query("select distinct shortName from trn"), (QList<QStringList>{{"a"}}));
}

// An unknown or empty id is an ordinary answer, unlike several rows for one id, so it must not
// fill the log.
TEST_F(Transformations, RecordOfNothingIsEmptyWithoutALine) {
  ASSERT_TRUE(addTrn("trn-000001", "cpa-000001", "cpa-000002"));
  DiagnosticCapture capture;
  EXPECT_TRUE(db().trnHashInfo("").isEmpty());
  EXPECT_TRUE(db().trnHashInfo("trn-000009").isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
}

// A rule from one alias to another is not found in the opposite direction, and a rule from an
// alias to itself is found only by that same pair.
TEST_F(Transformations, LookupBetweenTwoAliasesIsOrdered) {
  ASSERT_TRUE(addTrn("trn-000001", "cpa-000001", "cpa-000002"));
  ASSERT_TRUE(addTrn("trn-000002", "cpa-000003", "cpa-000003"));
  const struct {
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"cpa-000001", "cpa-000002", "trn-000001"},
      {"cpa-000002", "cpa-000001", ""},
      {"cpa-000003", "cpa-000003", "trn-000002"},
      {"cpa-000001", "cpa-000001", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(db().trnGetOrvixId(c.from, c.to), c.expected) << c.from << " -> " << c.to;

  // Now trn-000001 and trn-000003 join the same two aliases. The lookup picks neither; it returns
  // the empty string, as for no match, and only the diagnostic shows that there were several.
  ASSERT_TRUE(addTrn("trn-000003", "cpa-000001", "cpa-000002"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().trnGetOrvixId("cpa-000001", "cpa-000002"), "");
  EXPECT_EQ(capture.lines(),
            QStringList{"Error found at QString TesDbSqliteModel::trnGetOrvixId(const QString&, const QString&) "});
}

// The first two aliases belong to cps-000001 and the third to cps-000002, so a list for a complex
// has to gather the rules of more than one alias.
TEST_F(Transformations, ListsOfAnAliasAndOfAComplex) {
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000001");
  addAlias("cpa-000003", "cps-000002");
  // Stored out of id order; the lists of a complex come ordered by id.
  ASSERT_TRUE(addTrn("trn-000010", "cpa-000002", "cpa-000003", "ten"));
  ASSERT_TRUE(addTrn("trn-000002", "cpa-000001", "cpa-000001", "two"));
  ASSERT_TRUE(addTrn("trn-000009", "cpa-000003", "cpa-000001", "nine"));

  // The rule trn-000002 leads from the alias to itself, so it stands in the list of either
  // direction.
  EXPECT_EQ(db().trnGetListOfFromCpa("cpa-000001"), (QList<QStringList>{{"trn-000002", "two", "full"}}));
  EXPECT_EQ(db().trnGetListOfToCpa("cpa-000001"),
            (QList<QStringList>{{"trn-000002", "two", "full"}, {"trn-000009", "nine", "full"}}));
  // Two aliases contribute here: trn-000002 starts at cpa-000001 and trn-000010 at cpa-000002. The
  // latter was stored first but comes last.
  EXPECT_EQ(db().trnGetListOfFromCpx("cps-000001"),
            (QList<QStringList>{{"trn-000002", "two", "full"}, {"trn-000010", "ten", "full"}}));
  EXPECT_EQ(db().trnGetListOfToCpx("cps-000001"),
            (QList<QStringList>{{"trn-000002", "two", "full"}, {"trn-000009", "nine", "full"}}));
  EXPECT_EQ(db().trnGetListOfToCpx("cps-000002"), (QList<QStringList>{{"trn-000010", "ten", "full"}}));
  EXPECT_TRUE(db().trnGetListOfFromCpx("cps-000009").isEmpty());
  // The list of all comes in the database's order.
  QList<QStringList> all = db().trnGetList();
  // Sorting by the first cell, the id, keeps the comparison free of the order in which the
  // database returns the rows.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (QList<QStringList>{{"trn-000002", "two", "cpa-000001", "cpa-000001"},
                                     {"trn-000009", "nine", "cpa-000003", "cpa-000001"},
                                     {"trn-000010", "ten", "cpa-000002", "cpa-000003"}}));

  // An alias stored twice still lists its transformation once.
  addAlias("cpa-000001", "cps-000001");
  // Joined with the doubled alias row, trn-000002 would match twice and the list would have three
  // entries.
  EXPECT_EQ(db().trnGetListOfFromCpx("cps-000001").size(), 2);
}

TEST_F(Transformations, QueryModelShowsTheComplexOfTheFromAlias) {
  addComplex("cps-000001", "AB");
  addComplex("cps-000002", "A'");
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000002");
  // The rule that starts at this alias is missing from the model below, because a row needs both
  // the alias and its complex.
  addAlias("cpa-000003", "cps-000009");  // no complex row
  ASSERT_TRUE(addTrn("trn-000001", "cpa-000001", "cpa-000002", "one"));
  ASSERT_TRUE(addTrn("trn-000002", "cpa-000002", "cpa-000001", "two"));
  ASSERT_TRUE(addTrn("trn-000003", "cpa-000003", "cpa-000001", "three"));

  // SQLite does not report the size of a result, so rowCount gives only the rows fetched so far.
  // The few rows used here all come with the first batch.
  auto rowsOf = [](const QSqlQueryModel& queryModel) {
    QList<QStringList> rows;
    for (int row = 0; row < queryModel.rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < queryModel.columnCount(); ++column)
        cells << queryModel.data(queryModel.index(row, column)).toString();
      rows << cells;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  };

  // The caller owns the returned model, hence the unique_ptr. An empty id sets no filter and shows
  // the rules of all complexes.
  std::unique_ptr<QSqlQueryModel> all(db().trnGetQueryModel(""));
  ASSERT_TRUE(all);
  EXPECT_EQ(rowsOf(*all), (QList<QStringList>{{"trn-000001", "one", "cps-000001", "AB"},
                                              {"trn-000002", "two", "cps-000002", "A'"}}));
  QStringList headers;
  for (int section = 0; section < 4; ++section) headers << all->headerData(section, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"TRN ORVIX ID", "TRN Short Name", "CPX ORVIX ID", "CPX Short Name"}));

  // The filter looks at the complex a rule starts from: trn-000001 leads to cps-000002 but is not
  // shown.
  std::unique_ptr<QSqlQueryModel> one(db().trnGetQueryModel("cps-000002"));
  EXPECT_EQ(rowsOf(*one), (QList<QStringList>{{"trn-000002", "two", "cps-000002", "A'"}}));
  // The whole text is compared as one id and matches none; pasted into the statement it would have
  // let every row through.
  std::unique_ptr<QSqlQueryModel> quoted(db().trnGetQueryModel("x' or '1'='1"));
  EXPECT_EQ(quoted->rowCount(), 0);
}

// After a failure the caller still gets a model, only without rows, so a view can be given it
// without a null check.
TEST_F(Transformations, QueryModelOfAFailedStatementIsEmpty) {
  ASSERT_TRUE(model.exec("drop table cpx"));
  DiagnosticCapture capture;
  std::unique_ptr<QSqlQueryModel> failed(db().trnGetQueryModel("cps-000001"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->rowCount(), 0);
  ASSERT_EQ(capture.lines().size(), 1);
  EXPECT_TRUE(capture.lines().first().contains("no such table: cpx")) << capture.text().toStdString();
  // The diagnostic ends with the filter as a placeholder, so the id asked for does not show in the
  // statement.
  EXPECT_TRUE(capture.lines().first().endsWith("and cpx.orvixId = ?")) << capture.text().toStdString();
}

// Follows a rule to its aliases, their complexes, and the molecules and interactions in these.
// Whatever is reached by more than one way is listed once.
TEST_F(Transformations, WhatATransformationDependsOn) {
  addComplex("cps-000001", "A", {{"0", "mol-000001"}});
  // Positions stored out of order, 10 after 9, a text that is no position
  // after every position (never at 0).
  addComplex("cps-000002", "big", {{"10", "mol-000004"}, {"9", "mol-000003"}, {"x", "mol-000005"}, {"2", "mol-000001"}});
  addAlias("cpa-000001", "cps-000001");
  addAlias("cpa-000002", "cps-000002");
  addInteraction("mli-000001", "bst-000001", "bst-000002");
  addInteraction("mli-000002", "bst-000003", "bst-000004");
  // An interaction is recognised by its pair of binding sites in either order, so this bond and
  // the one stored the other way round both lead to mli-000001.
  addBond("cps-000002", "bst-000002", "bst-000001");  // sites in the opposite order
  addBond("cps-000002", "bst-000003", "bst-000004");
  addBond("cps-000002", "bst-000001", "bst-000002");  // the same interaction again
  addBond("cps-000002", "bst-000007", "bst-000008");  // realises no interaction
  ASSERT_TRUE(addTrn("trn-000001", "cpa-000001", "cpa-000002"));
  ASSERT_TRUE(addTrn("trn-000002", "cpa-000002", "cpa-000002"));

  EXPECT_EQ(db().trnGetCpaOrvixIds("trn-000001"), (QStringList{"cpa-000001", "cpa-000002"}));
  // Both ends are the same alias, which is named once.
  EXPECT_EQ(db().trnGetCpaOrvixIds("trn-000002"), QStringList{"cpa-000002"});
  // For an unknown rule the list holds one empty string, so isEmpty() does not detect this case;
  // the molecule list below is really empty.
  EXPECT_EQ(db().trnGetCpaOrvixIds("trn-000009"), QStringList{""});
  EXPECT_EQ(db().trnGetCpxOrvixIds("trn-000001"), (QStringList{"cps-000001", "cps-000002"}));
  // The positions of the second complex are read as numbers, 2, 9, 10 and then x, which gives
  // molecules 1, 3, 4 and 5. Sorted as text, 10 would come first and put mol-000004 before
  // mol-000003. The first molecule is already there from cps-000001.
  EXPECT_EQ(db().trnGetMolOrvixIds("trn-000001"), (QStringList{"mol-000001", "mol-000003", "mol-000004", "mol-000005"}));
  // Four bonds give two interactions: two bonds realise the first, one the second, and the pair of
  // sites 7 and 8 belongs to none.
  EXPECT_EQ(db().trnGetMliOrvixIds("trn-000001"), (QStringList{"mli-000001", "mli-000002"}));
  EXPECT_TRUE(db().trnGetMolOrvixIds("trn-000009").isEmpty());
}

TEST_F(Transformations, DeleteListRemovesOnlyTheListedRules) {
  for (const QString id : {"trn-000001", "trn-000002", "trn-000003"})
    ASSERT_TRUE(addTrn(id, "cpa-000001", "cpa-000002"));
  // An empty list must delete nothing; it must not turn into a delete without a condition.
  db().trnDeleteList({});
  EXPECT_EQ(model.rowCount("trn"), 3);
  // The ids may come in any order, and the unknown trn-000009 does not keep the other two from
  // being deleted.
  db().trnDeleteList({"trn-000003", "trn-000001", "trn-000009"});
  EXPECT_EQ(model.query("select orvixId from trn"), (QList<QStringList>{{"trn-000002"}}));
  db().trnDelete("trn-000002");
  EXPECT_EQ(model.rowCount("trn"), 0);
}

}  // namespace
