// The states of a component are independent flags: each entry of an alias
// turns one on, off "(-)", or leaves it as the species has it "(0)", and a
// product keeps the reactant's value where its alias leaves it. The
// networks Runwright's loader and the generator give, counted by hand from
// the rules: a model whose components carry two and three flags
// (flag_states_model_db.h), and examples/receptor_ligand.dbf with state
// lists that leave both states of the receptor's k off.
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/flag_states_model_db.h"
#include "modeldb/tests/support/network_listing.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

QStringList sorted(QStringList texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::string reasonOf(const TesModel& model) {
  return model.loadFailure() ? model.loadFailure()->reason.toStdString() : std::string();
}

// Species with every flag of a component off (A, C) and with two on
// (A[P,O]-L, C[x,y]) are read as the rows say; each rule switches the flag
// its aliases name and keeps the others.
TEST(FlagStates, TheNetworkIsTheOneCountedFromTheRules) {
  tes::test::TempModelDb file;
  ASSERT_TRUE(file.isReady());
  ASSERT_TRUE(tes::test::writeFlagStatesModel(file.db()));
  TesModel model;
  ASSERT_EQ(model.loadFromFile(file.path()), 1) << reasonOf(model);
  const auto network = ReactionNetwork::create(&model, 4, {"A", "L", "C"});
  ASSERT_TRUE(network);
  EXPECT_EQ(tes::test::speciesTexts(*network),
            sorted({"A[]", "A[P]", "L[]", "A[O]-L[]", "A[P,O]-L[]", "C[]", "C[x]", "C[x,y]", "C[x,y,z]"}));
  EXPECT_EQ(tes::test::reactionTexts(*network),
            sorted({// Binding sets O and keeps P; the release clears O and keeps P.
                    "A[] + L[] -> A[O]-L[]", "A[P] + L[] -> A[P,O]-L[]", "A[O]-L[] -> A[] + L[]",
                    "A[P,O]-L[] -> A[P] + L[]",
                    // P switched on while bound, off while free.
                    "A[O]-L[] -> A[P,O]-L[]", "A[P] -> A[]",
                    // C's chain, each flag on and off.
                    "C[] -> C[x]", "C[x] -> C[x,y]", "C[x,y] -> C[x,y,z]", "C[x,y,z] -> C[x,y]", "C[x,y] -> C[x]",
                    "C[x] -> C[]"}));
}

// The example's description seeds "R u" and "L" with complexes of up to six molecules.
const QStringList kSeeds{QStringLiteral("R u"), QStringLiteral("L")};
constexpr int kMaxComplexSize = 6;

class ProductStates : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString fixture(const QStringList& statements) {
    const QString path = dir.filePath(QStringLiteral("changed%1.dbf").arg(++count));
    tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path, statements);
    return path;
  }

  QTemporaryDir dir;
  int count = 0;
};

struct StateListCase {
  const char* name;
  QStringList statements;
  QStringList species;  // counted by hand from the rules
};

void expectSpecies(const QString& path, const StateListCase& c) {
  SCOPED_TRACE(c.name);
  TesModel model;
  ASSERT_EQ(model.loadFromFile(path), 1) << reasonOf(model);
  const auto network = ReactionNetwork::create(&model, kMaxComplexSize, kSeeds);
  ASSERT_TRUE(network);
  EXPECT_EQ(tes::test::speciesTexts(*network), sorted(c.species));
}

// The example's five species, each receptor with k in u or in p.
const QStringList kExampleSpecies{"L[]", "R[u]", "R[p]", "L[]-R[u]", "L[]-R[p]"};

TEST_F(ProductStates, StateListsWithoutTheirTrailingDontCareGiveTheExamplesNetwork) {
  const StateListCase cases[] = {
      {"the example", {}, kExampleSpecies},
      // The phosphorylation from "k not p" (u its one other state) to "u
      // off, p on".
      {"from-alias not p",
       {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(0);p(-)') where orvixId = 'cpx-000005'"},
       kExampleSpecies},
      // From "u on, p as the species has it".
      {"from-alias u",
       {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u') where orvixId = 'cpx-000005'"},
       kExampleSpecies},
  };
  for (const auto& c : cases) expectSpecies(fixture(c.statements), c);
}

// Aliases that leave u and p both off: read as they say, each giving the
// network its rules declare.
TEST_F(ProductStates, StateListsThatTurnBothStatesOffGiveTheNetworkTheyDeclare) {
  const StateListCase cases[] = {
      // The phosphorylation's product "u off" keeps p as the species of
      // "LR u" has it, off; the release lets go of an R with both off.
      {"transformation product one entry short",
       {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u(-);p', 'u(-)') where orvixId = 'cpx-000006'"},
       {"L[]", "R[u]", "L[]-R[u]", "L[]-R[]", "R[]"}},
      // The binding of any R gives "LR u off": an R in u comes out with
      // both off, and the phosphorylation from "LR u" never applies.
      {"association result",
       {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"/><mcp pos=\"2\"', "
        "'states=\"u(-)\"/><mcp pos=\"2\"') where orvixId = 'cpx-000004'"},
       {"L[]", "R[u]", "L[]-R[]", "R[]"}},
      // The binding's partner "R u off": the seed "R u" binds nothing.
      {"dissociation product",
       {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"/><mcp pos=\"2\"', "
        "'states=\"u(-)\"/><mcp pos=\"2\"') where orvixId = 'cpx-000003'"},
       {"L[]", "R[u]"}},
      // A seed with both off is a species itself.
      {"species with both off",
       {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(-);p(-)') where orvixId = 'cpx-000002'"},
       {"L[]", "R[]", "L[]-R[]"}},
  };
  for (const auto& c : cases) expectSpecies(fixture(c.statements), c);
}

}  // namespace
