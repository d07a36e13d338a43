// The states of the species a network holds: the receptor's component k
// has the states u and p, the states it can take. Each fixture is
// examples/receptor_ligand.dbf changed by plain SQL. A file whose aliases
// would give a species with k in neither state is refused by the loader
// both programs use, naming the row that says so; a file whose state lists
// leave out their trailing "don't care" entries, as the alias page writes
// them, gives the example's network.
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The example's description seeds "R u" and "L" with complexes of up to six molecules.
const QStringList kSeeds{QStringLiteral("R u"), QStringLiteral("L")};
constexpr int kMaxComplexSize = 6;

// A species as its molecules and their components' active states:
// "L + R(k=u)", molecules in name order; a component in no state shows
// "k=".
QString speciesStates(const MoleculeComplex& species) {
  QStringList molecules;
  for (int m = 0; m < species.nMol; ++m) {
    QStringList components;
    const ModelMol* type = species.molecules[static_cast<std::size_t>(m)];
    for (int c = 0; c < type->nMcp; ++c) {
      const ComponentStates& states = species.states[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)];
      if (states.names.empty()) continue;
      QStringList active;
      for (std::size_t k = 0; k < states.names.size(); ++k)
        if (states.values[k] == 1) active << QString::fromLatin1(states.names[k]);
      components << QString::fromLatin1(type->mcp[c]->name) + QLatin1Char('=') + active.join(QLatin1Char(','));
    }
    const QString name = QString::fromLatin1(type->name);
    molecules << (components.isEmpty() ? name : name + QLatin1Char('(') + components.join(QLatin1Char(' ')) + ')');
  }
  std::sort(molecules.begin(), molecules.end());
  return molecules.join(QStringLiteral(" + "));
}

// The species of the network the model gives, sorted.
QStringList networkSpecies(TesModel& model) {
  auto network = ReactionNetwork::create(&model, kMaxComplexSize, kSeeds);
  if (!network) {
    ADD_FAILURE() << "no network";
    return {};
  }
  QStringList species;
  for (const MoleculeComplex* complex : network->pool->allSpecies) species << speciesStates(*complex);
  std::sort(species.begin(), species.end());
  return species;
}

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

// The example's five species, each receptor with k in one state.
const QStringList kExampleSpecies{"L", "L + R(k=p)", "L + R(k=u)", "R(k=p)", "R(k=u)"};

TEST_F(ProductStates, StateListsWithoutTheirTrailingDontCareGiveTheExamplesNetwork) {
  const struct {
    const char* name;
    QStringList statements;
  } cases[] = {
      {"the example", {}},
      // The phosphorylation from "k not p" (u its one other state) to "u
      // inactive, p active".
      {"from-alias not p", {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(0);p(-)') "
                            "where orvixId = 'cpx-000005'"}},
      // From "u active, p don't care": a species of it is in u alone.
      {"from-alias u", {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u') "
                        "where orvixId = 'cpx-000005'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TesModel model;
    ASSERT_EQ(model.loadFromFile(fixture(c.statements)), 1)
        << (model.loadFailure() ? model.loadFailure()->reason.toStdString() : std::string());
    EXPECT_EQ(networkSpecies(model), kExampleSpecies);
  }
}

// An alias that would put a species' k in neither state: the loader
// refuses the file, naming the table, the row, the column and the text,
// before any network is made.
TEST_F(ProductStates, AnAliasThatWouldGiveKNeitherStateIsRefusedAtLoad) {
  const QString alwaysOne = QStringLiteral(", and a component of two or more states is always in one of them");
  const QString ofK = QStringLiteral("of component mcp-000002 (molecule mol-000002 of complex cps-000003)");
  const struct {
    const char* name;
    QString statement;
    QString reason;
  } cases[] = {
      // The phosphorylation's product "u inactive" keeps p inactive as the
      // species of "LR u" has it.
      {"transformation product one entry short",
       "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u(-);p', 'u(-)') where orvixId = 'cpx-000006'",
       "table trn, row trn-000001, column toCpxAliasOrvixId: \"cpx-000006\" names an alias whose states \"u(-)\" " +
           ofK + " put a species of the from-alias cpx-000005 with \"u\" active there in none of its states \"u\" and "
           "\"p\"" + alwaysOne},
      // The binding of any R gives "LR not u": an R in u comes out in no state.
      {"association result",
       "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"/><mcp pos=\"2\"', "
       "'states=\"u(-)\"/><mcp pos=\"2\"') where orvixId = 'cpx-000004'",
       "table cxi, row cpi-000001, column cpxAliasResultOrvixId: \"cpx-000004\" names an alias whose states \"u(-)\" " +
           ofK + " put a species of the reactant alias cpx-000003 with \"u\" active there in none of its states \"u\" "
           "and \"p\"" + alwaysOne},
      {"dissociation product",
       "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"/><mcp pos=\"2\"', "
       "'states=\"u(-)\"/><mcp pos=\"2\"') where orvixId = 'cpx-000003'",
       "table cad, row cpd-000001, column cpxAliasR2OrvixId: \"cpx-000003\" names an alias whose states \"u(-)\" of "
       "component mcp-000002 (molecule mol-000002 of complex cps-000002) put a species of the source alias "
       "cpx-000004 with \"u\" active there in none of its states \"u\" and \"p\"" + alwaysOne},
      // A seed without "don't care" is a species itself.
      {"species in neither state",
       "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(-);p(-)') where orvixId = 'cpx-000002'",
       "table cpxAlias, row cpx-000002, column mcpStateCode: the states \"u(-);p(-)\" of component mcp-000002 "
       "(molecule mol-000002 of complex cps-000002) make none of its states \"u\" and \"p\" active in the species "
       "the alias names (it has no \"don't care\")" + alwaysOne},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TesModel model;
    const int loaded = model.loadFromFile(fixture({c.statement}));
    if (loaded == 1) {
      // What the file would give: a species with k in neither state.
      QStringList wrong;
      for (const QString& species : networkSpecies(model))
        if (species.contains(QLatin1String("k=)"))) wrong << species;
      EXPECT_EQ(wrong, QStringList());
    }
    EXPECT_EQ(loaded, TesModel::LoadFailed);
    ASSERT_TRUE(model.loadFailure());
    EXPECT_EQ(model.loadFailure()->reason, c.reason);
    EXPECT_TRUE(model.cpaHash.isEmpty());
  }
}

}  // namespace
