/*
 * Checks the query methods of TesModel against the model that buildReceptorModel fills in. Most
 * list queries return a new[] array closed by a null pointer; idsOf and pairsOf take such an array
 * over, free it and turn it into a value that compares by content and order. The fixture builds a
 * new model for each test, so a test may change rules or tables in place and then ask again. The
 * last test asks a model without records, where the terminator is the whole answer.
 */
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace ModelCode;
using tes::test::buildReceptorModel;

// Takes over a null-terminated array and lists the ids of its records.
template <typename Record>
QStringList idsOf(Record** array) {
  // Frees the array on return but not the records, which stay with the model. The array must come
  // from new[] and can be passed in only once.
  std::unique_ptr<Record*[]> owned(array);
  QStringList ids;
  // The null entry is the only end mark, since no count comes with the array. If the first entry
  // is null, the list is empty.
  for (int i = 0; array[i]; ++i) ids << modelText(array[i]->orvixId);
  return ids;
}

// Holds ids as its own strings, so it stays valid after the ModelBindingPair is deleted. Equality
// is directional: a mirrored pair is not equal, so expectations also fix which side comes first.
struct Pair {
  QString component1, site1, component2, site2;
  bool operator==(const Pair& o) const {
    return component1 == o.component1 && site1 == o.site1 && component2 == o.component2 && site2 == o.site2;
  }
};

// Lets a failed comparison print the ids instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Pair& p) {
  return os << qPrintable(p.component1 + "/" + p.site1 + " - " + p.component2 + "/" + p.site2);
}

// Unlike idsOf, this deletes every entry as well as the array, because the pairs are handed over
// with it. The components and sites they point to are left alone.
std::vector<Pair> pairsOf(ModelBindingPair** array) {
  std::vector<Pair> pairs;
  for (int i = 0; array[i]; ++i) {
    const ModelBindingPair* p = array[i];
    // Positions must name the same records as the pointers.
    EXPECT_EQ(p->component1->bst[p->site1Pos], p->site1);
    EXPECT_EQ(p->component1->mol->mcp[p->component1Pos], p->component1);
    EXPECT_EQ(p->component2->bst[p->site2Pos], p->site2);
    // Last use of p before it is deleted, so the ids are copied here.
    pairs.push_back({p->component1->orvixId, p->site1->orvixId, p->component2->orvixId, p->site2->orvixId});
    delete p;
  }
  delete[] array;
  return pairs;
}

class ReceptorModelQueries : public testing::Test {
 protected:
  void SetUp() override { buildReceptorModel(model); }
  TesModel model;
};

// The numbers have one digit each, so text order and number order agree here; as text, cpa-10
// would come before cpa-2.
TEST_F(ReceptorModelQueries, WholeTableListsComeInIdOrder) {
  EXPECT_EQ(idsOf(model.getCpaList()), QStringList({"cpa-1", "cpa-2", "cpa-3", "cpa-4", "cpa-5", "cpa-6"}));
  EXPECT_EQ(idsOf(model.getCaiList()), QStringList({"cai-1", "cai-2"}));
  EXPECT_EQ(idsOf(model.getCadList()), QStringList({"cad-1", "cad-2"}));
  EXPECT_EQ(idsOf(model.getTrnList()), QStringList({"trn-1", "trn-2"}));
  EXPECT_EQ(idsOf(model.getCpxList()), QStringList({"cpx-1", "cpx-2", "cpx-3", "cpx-4"}));
}

// The fixture's "don't care" alias is cpa-4; off values stand in cpa-1, 3, 5
// and 6; on values in the same four. Trans rules produce or break cpa-6,
// rules without orientation cpa-3; no rule is cis.
TEST_F(ReceptorModelQueries, AliasFiltersByStateValueAndRuleOrientation) {
  // A row drops an alias that matches either filter. For StateOff with OrientationNone, the off
  // values drop cpa-1, 3, 5 and 6, and the rules without orientation name cpa-3 again, which
  // leaves cpa-2 and cpa-4.
  const struct {
    int stateValue;
    int orientation;
    QStringList expected;
  } cases[] = {
      {NoFilter, NoFilter, {"cpa-1", "cpa-2", "cpa-3", "cpa-4", "cpa-5", "cpa-6"}},
      {StateDontCare, OrientationTrans, {"cpa-1", "cpa-2", "cpa-3", "cpa-5"}},
      {StateDontCare, NoFilter, {"cpa-1", "cpa-2", "cpa-3", "cpa-5", "cpa-6"}},
      {NoFilter, OrientationTrans, {"cpa-1", "cpa-2", "cpa-3", "cpa-4", "cpa-5"}},
      {NoFilter, OrientationNone, {"cpa-1", "cpa-2", "cpa-4", "cpa-5", "cpa-6"}},
      {NoFilter, OrientationCis, {"cpa-1", "cpa-2", "cpa-3", "cpa-4", "cpa-5", "cpa-6"}},
      {StateOff, OrientationNone, {"cpa-2", "cpa-4"}},
      // cpa-2's components have no states: no state filter drops it.
      {StateOn, NoFilter, {"cpa-2", "cpa-4"}},
  };
  // All rows share one check, so the message has to say which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(model.getCpaList_except(c.stateValue, c.orientation)), c.expected)
        << "state " << c.stateValue << ", orientation " << c.orientation;
  }
}

TEST_F(ReceptorModelQueries, AliasesUsedByRulesOfOneOrientation) {
  EXPECT_EQ(model.getCpaOrvixIdsByOrientation(OrientationTrans), QStringList({"cpa-6"}));
  EXPECT_EQ(model.getCpaOrvixIdsByOrientation(OrientationNone), QStringList({"cpa-3"}));
  // NoFilter matches no rule here, while in getCpaList_except it switches a filter off.
  EXPECT_TRUE(model.getCpaOrvixIdsByOrientation(NoFilter).isEmpty());
  EXPECT_EQ(idsOf(model.getCpaListByOrientation(OrientationTrans)), QStringList({"cpa-6"}));
  EXPECT_TRUE(idsOf(model.getCpaListByOrientation(OrientationCis)).isEmpty());
  EXPECT_TRUE(idsOf(model.getCpaListByOrientation(NoFilter)).isEmpty());

  // Association results come before dissociation sources, each once.
  model.caiHash["cai-2"]->orientation = OrientationNone;
  // The source of cad-1 was cpa-3, which is already listed as the result of cai-1. Moved to cpa-5
  // it adds a third entry, and the list is then in rule order, not id order.
  model.cadHash["cad-1"]->cpaSrc = model.cpaHash["cpa-5"];
  EXPECT_EQ(model.getCpaOrvixIdsByOrientation(OrientationNone), QStringList({"cpa-3", "cpa-6", "cpa-5"}));
}

// The result pointer of cai-1 still leads to cpa-3 after the table has lost it. A null stored for
// that id would end the array before cpa-6.
TEST_F(ReceptorModelQueries, AnAliasMissingFromTheTableDoesNotEndTheListEarly) {
  model.caiHash["cai-2"]->orientation = OrientationNone;  // results: cpa-3, then cpa-6
  // take() removes the entry without deleting the record, so detached owns it in the meantime.
  std::unique_ptr<ModelCpa> detached(model.cpaHash.take("cpa-3"));
  EXPECT_EQ(idsOf(model.getCpaListByOrientation(OrientationNone)), QStringList({"cpa-6"}));
  // Back into the table, so that the model releases it with the rest; release() keeps it from
  // being freed twice.
  model.cpaHash.insert("cpa-3", detached.release());
}

TEST_F(ReceptorModelQueries, SitePairsOfRulesCountOnceInEitherDirection) {
  // Receptor side first, as in cai-1. The mirrored cad-1 neither adds a pair nor turns this one
  // round.
  const Pair ligand{"mcp-1", "bst-1", "mcp-3", "bst-3"};
  const Pair dimer{"mcp-1", "bst-2", "mcp-1", "bst-2"};
  // cad-1 names the ligand pair mirrored, cad-2 the dimer pair again.
  EXPECT_EQ(pairsOf(model.getBindingBetweenMolecules(NoFilter)), (std::vector<Pair>{ligand, dimer}));
  EXPECT_EQ(pairsOf(model.getBindingBetweenMolecules(OrientationNone)), (std::vector<Pair>{ligand}));
  EXPECT_EQ(pairsOf(model.getBindingBetweenMolecules(OrientationTrans)), (std::vector<Pair>{dimer}));
  EXPECT_TRUE(pairsOf(model.getBindingBetweenMolecules(OrientationCis)).empty());

  // With the trans association gone cis, the pair comes from the dissociation.
  model.caiHash["cai-2"]->orientation = OrientationCis;
  // cad-2 is still trans and names the same sites, so the dimer pair now answers to both
  // orientations.
  EXPECT_EQ(pairsOf(model.getBindingBetweenMolecules(OrientationTrans)), (std::vector<Pair>{dimer}));
  EXPECT_EQ(pairsOf(model.getBindingBetweenMolecules(OrientationCis)), (std::vector<Pair>{dimer}));
}

TEST_F(ReceptorModelQueries, ARuleWhosePositionsLieOutsideItsAliasesGivesNoPair) {
  // Both rules name the ligand pair, so both must be put out of range; one intact rule would still
  // give it. The EGF component has one site, so 5 is past its end, and no complex here has a
  // molecule 3.
  model.caiHash["cai-1"]->bst2 = 5;
  model.cadHash["cad-1"]->mol1 = 3;
  EXPECT_TRUE(pairsOf(model.getBindingBetweenMolecules(OrientationNone)).empty());
}

TEST_F(ReceptorModelQueries, MembraneAssociationOfAliases) {
  EXPECT_FALSE(TesModel::isCpaMembraneAssociated(model.cpaHash["cpa-2"]));  // EGF only
  EXPECT_TRUE(TesModel::isCpaMembraneAssociated(model.cpaHash["cpa-1"]));
  EXPECT_TRUE(TesModel::isCpaMembraneAssociated(model.cpaHash["cpa-3"]));  // one of two molecules
  // A default alias has no complex, so there are no molecules to look at and the answer is false.
  const ModelCpa withoutComplex;
  EXPECT_FALSE(TesModel::isCpaMembraneAssociated(&withoutComplex));
}

TEST_F(ReceptorModelQueries, LookupsByComplexAndAlias) {
  EXPECT_EQ(model.getCpxByName("EGF:EGFR"), model.cpxHash["cpx-3"]);
  EXPECT_EQ(model.getCpxByName("EGF:EGF"), nullptr);
  // cpa-1 and cpa-5 both stand for complex cpx-1.
  EXPECT_EQ(idsOf(model.getTrnListOfFromCpx(model.cpxHash["cpx-1"])), QStringList({"trn-1"}));
  // Matching goes by complex, not alias: trn-1 leads to cpa-5 and trn-2 to cpa-1, and both aliases
  // stand for cpx-1.
  EXPECT_EQ(idsOf(model.getTrnListOfToCpx(model.cpxHash["cpx-1"])), QStringList({"trn-1", "trn-2"}));
  EXPECT_EQ(model.getCaiOfCpaPair(model.cpaHash["cpa-2"], model.cpaHash["cpa-1"]), model.caiHash["cai-1"]);
  EXPECT_EQ(model.getCaiOfCpaPair(model.cpaHash["cpa-2"], model.cpaHash["cpa-2"]), nullptr);
  EXPECT_EQ(idsOf(model.getCadListOfSrcCpa(model.cpaHash["cpa-6"])), QStringList({"cad-2"}));
}

// idsOf and pairsOf read entry 0 at once, so a query must return an array even when it finds
// nothing; a null result would crash them.
TEST(ModelQueries, AnEmptyModelGivesArraysHoldingOnlyTheTerminator) {
  const TesModel model;
  EXPECT_TRUE(idsOf(model.getCpaList()).isEmpty());
  EXPECT_TRUE(idsOf(model.getCpaList_except(StateDontCare, OrientationTrans)).isEmpty());
  EXPECT_TRUE(idsOf(model.getCpaListByOrientation(OrientationTrans)).isEmpty());
  EXPECT_TRUE(idsOf(model.getTrnList()).isEmpty());
  EXPECT_TRUE(idsOf(model.getCaiList()).isEmpty());
  EXPECT_TRUE(idsOf(model.getCadList()).isEmpty());
  EXPECT_TRUE(idsOf(model.getCpxList()).isEmpty());
  EXPECT_TRUE(pairsOf(model.getBindingBetweenMolecules(NoFilter)).empty());
}

}  // namespace
