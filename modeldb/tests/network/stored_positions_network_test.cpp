// Positions as other versions and SQL write them ("1.0", "1e0", molecules
// stored at 0 and 2) and drawings without part ids: the network Runwright's
// loader builds from such a file is the one of the plain example. Each
// fixture is examples/receptor_ligand.dbf changed by plain SQL.
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The example's description seeds "R u" and "L" with complexes of up to six molecules.
const QStringList kSeeds{QStringLiteral("R u"), QStringLiteral("L")};
constexpr int kMaxComplexSize = 6;

// The graphics columns with the ids of the parts taken out of their
// elements, as an earlier version writes them (a molecule's own element
// keeps its id, a molecule inside a complex or interaction loses it).
QString withoutPartIds(const char* table) {
  QString column = QStringLiteral("graphicsInfo");
  for (const char* id : {"mcp-000001", "mcp-000002", "mcp-000003", "bst-000001", "bst-000002"})
    column = QStringLiteral("replace(%1, ' orvixId=\"%2\"', '')").arg(column, QLatin1String(id));
  for (const char* position : {"0", "1"})
    for (const char* id : {"mol-000001", "mol-000002"})
      column = QStringLiteral("replace(%1, 'posIndex=\"%2\" orvixId=\"%3\"', 'posIndex=\"%2\"')")
                   .arg(column, QLatin1String(position), QLatin1String(id));
  return QStringLiteral("update %1 set graphicsInfo = %2").arg(QLatin1String(table), column);
}

struct PositionCase {
  const char* name;
  QStringList statements;  // each must change a row
};

const PositionCase kCases[] = {
    {"ComponentAtADecimalPosition",
     {"update mcp set posIndex = '1.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '1.0' where orvixId = 'bst-000002'",
      "update mcpMcp set mcp2PosIndex = '1.0'"}},
    // The component's row and its site's row write the position differently.
    {"ComponentAtAnExponentPosition", {"update mcp set posIndex = '1e0' where orvixId = 'mcp-000003'"}},
    {"SiteNamingItsComponentAtADecimalPosition", {"update bst set mcpPosIndex = '1.0' where orvixId = 'bst-000002'"}},
    {"ComplexMoleculeAtADecimalPosition",
     {"update cpxMol set molPosIndex = '1.0' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"}},
    {"ComplexMoleculeAtAnExponentPosition",
     {"update cpxMol set molPosIndex = '1e0' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"}},
    {"BondAtADecimalPosition", {"update cpxBstBst set bst2MolPosIndex = '1.0'"}},
    {"ComplexMoleculeAndItsBondAtADecimalPosition",
     {"update cpxMol set molPosIndex = '1.0' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'",
      "update cpxBstBst set bst2MolPosIndex = '1.0'"}},
    {"ComplexMoleculesAt0And2",
     {"update cpxMol set molPosIndex = '2' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'",
      "update cpxBstBst set bst2MolPosIndex = '2'",
      "update cpx set graphicsInfo = replace(graphicsInfo, '<mol posIndex=\"1\"', '<mol posIndex=\"2\"') "
      "where orvixId = 'cps-000003'"}},
    {"MapCodesAtDecimalPositions",
     {"update cxi set cpx2MolMapCode = '1.0'", "update cad set cpx2MolMapCode = '1e0'",
      "update trn set toCpxMolMapCode = '0;1.0'"}},
    {"DrawingsWithoutPartIds",
     {withoutPartIds("mol"), withoutPartIds("cpx"), withoutPartIds("cxi"), withoutPartIds("mli")}},
};

class StoredPositionsNetwork : public ::testing::TestWithParam<PositionCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // A copy of the example in the test's folder, changed by the statements.
  QString fixture(const QString& name, const QStringList& statements) {
    const QString path = dir.filePath(name);
    tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path, statements);
    return path;
  }

  // The ODE text and species of the network the loader's model gives.
  static std::pair<QString, QStringList> network(const QString& path) {
    TesModel model;
    EXPECT_EQ(model.loadFromFile(path), 1) << path.toStdString();
    auto generated = ReactionNetwork::create(&model, kMaxComplexSize, kSeeds);
    if (!generated) {
      ADD_FAILURE() << "no network from " << path.toStdString();
      return {};
    }
    return {generated->getOdeText(), generated->getCpxNameList()};
  }

  QTemporaryDir dir;
};

TEST_P(StoredPositionsNetwork, IsTheNetworkOfThePlainExample) {
  const auto [plainText, plainSpecies] = network(fixture(QStringLiteral("plain.dbf"), {}));
  // The example's exported ODE text: one line per species and the like.
  ASSERT_EQ(plainText.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 10) << plainText.toStdString();

  const auto [text, species] = network(fixture(QStringLiteral("changed.dbf"), GetParam().statements));
  EXPECT_EQ(text, plainText);
  EXPECT_EQ(species, plainSpecies);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredPositionsNetwork, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

}  // namespace
