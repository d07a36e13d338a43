// Filters of complex aliases by bond orientation and component-state type,
// against results worked out by hand for a small model.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/complex_fixture.h"
#include "modeldb/tests/support/hostile_xml.h"

namespace {

using tes::test::DiagnosticCapture;

const QString kExceptLine = "Error found at QStringList TesDbSqliteModel::cpaGetListOrvixId_except(int, int)";

QString code(const QString& components) {
  return "<cpx><mol pos=\"1\">" + components + "</mol></cpx>";
}

// One molecule with component 1 (states a, b) and component 2 (state p).
// State types of each alias's listed entries (0 active, 1 inactive, 2 don't care):
//   cpa1  c1 "a;b(-)" c2 "p"  -> 0 1 | 0     all listed
//   cpa2  c1 "a(0);b"         -> 2 0         all of c1 listed
//   cpa3  c1 "a(-)"           -> 1           b unlisted (counts as 2)
//   cpa4  no XML              -> unusable: left out by every state filter
//   cpa5  c1 "b(-);"          -> 1 0         empty entry is active
//   cpa6  no complex          -> cannot be judged
//   cpa7  c2 "p(-)"           -> 1           all of c2 listed
// Rules: cai1 -> cpa1 "trans", cai2 -> cpa2 "cis", cai3 -> (none) "trans",
//        cad1 <- cpa3 "trans", cad2 <- cpa4 "no", cad3 <- cpa7 "" (none).
class AliasFilters : public tes::test::ComplexDbTest {
 protected:
  void SetUp() override {
    ComplexDbTest::SetUp();
    addMol("mol-000001");
    addComponent("mcp-000001", "mol-000001", 0, {"a", "b"});
    addComponent("mcp-000002", "mol-000001", 1, {"p"});
    addComplex("cps-000001", {"mol-000001"});
    addAlias("cpa-000001", "cps-000001", code("<mcp pos=\"1\" states=\"a;b(-)\"/><mcp pos=\"2\" states=\"p\"/>"));
    addAlias("cpa-000002", "cps-000001", code("<mcp pos=\"1\" states=\"a(0);b\"/>"));
    addAlias("cpa-000003", "cps-000001", code("<mcp pos=\"1\" states=\"a(-)\"/>"));
    addAlias("cpa-000004", "cps-000001", "a;b(0) is no XML");
    addAlias("cpa-000005", "cps-000001", code("<mcp pos=\"1\" states=\"b(-);\"/>"));
    addAlias("cpa-000006", "", code("<mcp pos=\"1\" states=\"a(0)\"/>"));
    addAlias("cpa-000007", "cps-000001", code("<mcp pos=\"2\" states=\"p(-)\"/>"));
    addRow("cxi", {{"orvixId", "cai-000001"}, {"cpxAliasResultOrvixId", "cpa-000001"}, {"orientation", "trans"}});
    addRow("cxi", {{"orvixId", "cai-000002"}, {"cpxAliasResultOrvixId", "cpa-000002"}, {"orientation", "cis"}});
    addRow("cxi", {{"orvixId", "cai-000003"}, {"orientation", "trans"}});
    addRow("cad", {{"orvixId", "cad-000001"}, {"cpxAliasSrcOrvixId", "cpa-000003"}, {"orientation", "trans"}});
    addRow("cad", {{"orvixId", "cad-000002"}, {"cpxAliasSrcOrvixId", "cpa-000004"}, {"orientation", "no"}});
    addRow("cad", {{"orvixId", "cad-000003"}, {"cpxAliasSrcOrvixId", "cpa-000007"}});
  }
};

QStringList aliases(std::initializer_list<int> numbers) {
  QStringList ids;
  for (int n : numbers) ids << QString("cpa-%1").arg(n, 6, 10, QChar('0'));
  return ids;
}

TEST_F(AliasFilters, ByOrientation) {
  EXPECT_EQ(db().cpaGetListOrvixIdOfOrientation(-1), QStringList{});
  EXPECT_EQ(db().cpaGetListOrvixIdOfOrientation(1), aliases({4, 7}));
  EXPECT_EQ(db().cpaGetListOrvixIdOfOrientation(2), aliases({2}));
  EXPECT_EQ(db().cpaGetListOrvixIdOfOrientation(3), aliases({1, 3}));
}

TEST_F(AliasFilters, ByStateTypeAndOrientation) {
  struct Case {
    int stateType, orientation;
    QStringList expected;
    bool judged;  // whether the alias without a complex is reached (and reported)
  };
  for (const Case& c : {Case{-1, -1, aliases({1, 2, 3, 4, 5, 6, 7}), false},
                        Case{0, -1, aliases({3, 7}), true},
                        Case{1, -1, aliases({2}), true},
                        Case{2, -1, aliases({1, 5, 7}), true},
                        Case{-1, 3, aliases({2, 4, 5, 6, 7}), false},
                        Case{2, 3, aliases({5, 7}), true},
                        Case{0, 1, aliases({3}), true}}) {
    SCOPED_TRACE(testing::Message() << "state type " << c.stateType << ", orientation " << c.orientation);
    DiagnosticCapture capture;
    // Aliases after the one without a complex are still judged.
    EXPECT_EQ(db().cpaGetListOrvixId_except(c.stateType, c.orientation), c.expected);
    EXPECT_EQ(capture.lines(), c.judged ? QStringList{kExceptLine} : QStringList{});
  }
}

// A code that cannot be read cannot show that its alias is free of a state
// type: the alias is unusable, and every state filter leaves it out, as the
// in-memory model does. Codes that would take the DOM parser down are
// refused before it sees them and left out alike; without a state filter
// no code is read and every alias is kept.
TEST_F(AliasFilters, AliasesWithHostileOrNoXmlStateCodesAreLeftOutByEveryStateFilter) {
  QStringList hostile;
  for (const tes::test::HostileXml& code : tes::test::hostileStateCodes()) {
    hostile << QString("cpa-hostile-%1").arg(hostile.size() + 1);
    addAlias(hostile.last(), "cps-000001", code.text);
  }
  for (int stateType : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "state type " << stateType);
    DiagnosticCapture capture;
    const QStringList kept = db().cpaGetListOrvixId_except(stateType, -1);
    EXPECT_FALSE(kept.contains("cpa-000004"));
    for (const QString& id : hostile) EXPECT_FALSE(kept.contains(id)) << id.toStdString();
    EXPECT_EQ(capture.lines(), QStringList{kExceptLine});  // only the alias without a complex
  }
  const QStringList unfiltered = db().cpaGetListOrvixId_except(-1, -1);
  EXPECT_TRUE(unfiltered.contains("cpa-000004"));
  for (const QString& id : hostile) EXPECT_TRUE(unfiltered.contains(id)) << id.toStdString();
}

}  // namespace
