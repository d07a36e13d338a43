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
#include <string>
#include <utility>
#include <vector>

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
    // Both molecules stored at 0: the bond and the rules name the second by
    // its index, as the complex page writes it.
    {"ComplexMoleculesShareAPosition", {"update cpxMol set molPosIndex = '0' where cpxOrvixId = 'cps-000003'"}},
    {"MapCodesAtDecimalPositions",
     {"update cxi set cpx2MolMapCode = '1.0'", "update cad set cpx2MolMapCode = '1e0'",
      "update trn set toCpxMolMapCode = '0;1.0'"}},
    {"DrawingsWithoutPartIds",
     {withoutPartIds("mol"), withoutPartIds("cpx"), withoutPartIds("cxi"), withoutPartIds("mli")}},
    // The same rates written otherwise.
    {"RatesWrittenOtherwise",
     {"update cxi set assocRate = '1E6'", "update cad set dissocRate = '1.0E-1'",
      "update trn set transformationRate = '5e-1'", "update mol set diffCoeff = '1.0e1' where orvixId = 'mol-000001'",
      "update mli set assocRate = '-1.0', dissocRate = '-1e0'"}},
    // An empty or NULL orientation is none, as "no"; an interaction's rates
    // never enter the network, left out or not.
    {"OrientationsAndInteractionRatesLeftOut",
     {"update cxi set orientation = NULL", "update cad set orientation = ''", "update trn set orientation = NULL",
      "update mli set assocRate = NULL, dissocRate = ''"}},
    // Molecule rows of an earlier version name no molecule: the complex's
    // drawing names them.
    {"ComplexMoleculeRowsWithoutMoleculeIds", {"update cpxMol set molOrvixId = NULL where cpxOrvixId = 'cps-000003'"}},
    // Components and sites stored at other places than 0, 1, 2: the rows
    // name them by those places, and the rules and bonds reach them there.
    {"ComponentStoredAtAGap",
     {"update mcp set posIndex = '4.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '4' where orvixId = 'bst-000002'", "update mcpMcp set mcp2PosIndex = '4'"}},
    {"SitesStoredAtGaps",
     {"update bst set posIndex = '3' where orvixId = 'bst-000002'",
      "update bst set posIndex = '2' where orvixId = 'bst-000001'"}},
    // The other codes as Netwright writes them when none is chosen, NULL
    // as an empty text.
    {"CodesLeftEmpty",
     {"update cad set dissocType = NULL", "update mli set orientation = ''",
      "update mol set category = '' where orvixId = 'mol-000001'", "update trn set isSameCpxSpecies = ''"}},
};

// Copies of the example changed by SQL, and the network of a copy.
class ExampleCopies : public ::testing::Test {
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

class StoredPositionsNetwork : public ExampleCopies, public ::testing::WithParamInterface<PositionCase> {};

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

// A rate, a position or a code the file holds that cannot be read (a rate
// below 0, empty or NULL, an orientation, type or category none of the words
// Netwright writes): Runwright's loader refuses the file, naming the row,
// rather than build another network than the example's.
struct RefusedCase {
  std::string name;
  QString statement;
  QString reason;
};

std::vector<RefusedCase> refusedCases() {
  const QString noPosition = QStringLiteral("is no whole number from 0 to 2147483647");
  const QString noRate =
      QStringLiteral("is no finite number in the C form (a point before the decimals, such as 0.5 or 1.5e6)");
  const struct {
    const char* name;
    const char* statement;  // %1: the text
    const char* row;        // table, row and column
  } positions[] = {
      {"Component", "update mcp set posIndex = '%1' where orvixId = 'mcp-000003'",
       "table mcp, row mcp-000003, column posIndex"},
      {"Site", "update bst set posIndex = '%1' where orvixId = 'bst-000002'",
       "table bst, row bst-000002, column posIndex"},
      {"SitesComponent", "update bst set mcpPosIndex = '%1' where orvixId = 'bst-000002'",
       "table bst, row bst-000002, column mcpPosIndex"},
      {"Bond", "update cpxBstBst set bst2MolPosIndex = '%1'",
       "table cpxBstBst, the bond row of complex cps-000003 between sites bst-000001 and bst-000002, column "
       "bst2MolPosIndex"},
      {"ComplexMolecule",
       "update cpxMol set molPosIndex = '%1' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'",
       "table cpxMol, the row of complex cps-000003 for molecule mol-000002, column molPosIndex"},
      {"AssociationSite", "update cxi set bst2MolPosIndex = '%1'", "table cxi, row cpi-000001, column bst2MolPosIndex"},
  };
  const std::pair<const char*, QString> positionTexts[] = {
      {"2147483648", QStringLiteral("2147483648")}, {"0x1", QStringLiteral("0x1")},
      {"FullWidthOne", QStringLiteral("\uFF11")},   {"1_5", QStringLiteral("1.5")},
      {"Minus1", QStringLiteral("-1")},             {"abc", QStringLiteral("abc")}};
  const struct {
    const char* name;
    const char* statement;  // %1: the text as an SQL value
    const char* row;
  } rates[] = {
      {"InteractionRate", "update mli set assocRate = %1", "table mli, row mli-000001, column assocRate"},
      {"DiffusionCoefficient", "update mol set diffCoeff = %1 where orvixId = 'mol-000002'",
       "table mol, row mol-000002, column diffCoeff"},
      {"AssociationRate", "update cxi set assocRate = %1", "table cxi, row cpi-000001, column assocRate"},
      {"DissociationRate", "update cad set dissocRate = %1", "table cad, row cpd-000001, column dissocRate"},
      {"TransformationRate", "update trn set transformationRate = %1",
       "table trn, row trn-000001, column transformationRate"},
  };
  const struct {
    const char* name;
    const char* value;  // as SQL writes it
    QString problem;
    bool ofInteraction;  // refused in an interaction's rates too
  } rateTexts[] = {
      {"0_5Comma", "'0,5'", "\"0,5\" " + noRate, true},
      {"nan", "'nan'", "\"nan\" " + noRate, true},
      {"inf", "'inf'", "\"inf\" " + noRate, true},
      {"1_5e6Comma", "'1,5e6'", "\"1,5e6\" " + noRate, true},
      // An interaction's "-1" is its rate not set, and its missing rate 0.
      {"Minus1", "'-1'", "\"-1\" is below 0, which no rate or diffusion coefficient is", false},
      {"Empty", "''", "\"\" is empty, and a rate or diffusion coefficient has no default", false},
      {"Null", "NULL", "NULL holds no number, and a rate or diffusion coefficient has no default", false},
  };
  const QString orientations =
      QStringLiteral("the orientations \"no\", \"cis\" and \"trans\" (or an empty text for none)");
  const struct {
    const char* name;
    const char* statement;  // %1: the text
    const char* row;        // table, row and column
    QString words;          // what the text is none of
    std::vector<std::pair<const char*, const char*>> texts;  // test name, text
  } codes[] = {
      {"AssociationOrientation", "update cxi set orientation = '%1'", "table cxi, row cpi-000001, column orientation",
       orientations, {{"1", "1"}, {"yes", "yes"}, {"Cis", "Cis"}}},
      {"DissociationOrientation", "update cad set orientation = '%1'",
       "table cad, row cpd-000001, column orientation", orientations, {{"1", "1"}, {"Cis", "Cis"}}},
      {"TransformationOrientation", "update trn set orientation = '%1'",
       "table trn, row trn-000001, column orientation", orientations, {{"1", "1"}, {"Cis", "Cis"}}},
      {"InteractionOrientation", "update mli set orientation = '%1'", "table mli, row mli-000001, column orientation",
       orientations, {{"Trans", "Trans"}, {"Space", " "}}},
      {"Category", "update mol set category = '%1' where orvixId = 'mol-000002'",
       "table mol, row mol-000002, column category",
       QStringLiteral("the categories \"Other\", \"Receptor\", \"GTPase\", \"Enzyme\", \"Kinase\", \"Phosphatase\", "
                      "\"GEF\", \"GAP\", \"Adaptor\" and \"Small Molecule\" (or an empty text for none)"),
       {{"receptor", "receptor"}, {"Receptor_", "Receptor "}}},
      {"AssociationType", "update cxi set assocType = '%1'", "table cxi, row cpi-000001, column assocType",
       QStringLiteral("the association types \"2D\", \"3D\" and \"Intra Complex\" (or an empty text for none)"),
       {{"3d", "3d"}, {"IntraComplex", "IntraComplex"}}},
      {"DissociationType", "update cad set dissocType = '%1'", "table cad, row cpd-000001, column dissocType",
       QStringLiteral("the dissociation types \"Intra Complex\" (or an empty text for one between complexes)"),
       {{"3D", "3D"}, {"intra_complex", "intra complex"}}},
      {"SameSpecies", "update trn set isSameCpxSpecies = '%1'", "table trn, row trn-000001, column isSameCpxSpecies",
       QStringLiteral("\"Y\" and \"N\" (or an empty text for not stated)"), {{"yes", "yes"}, {"n", "n"}}},
  };
  std::vector<RefusedCase> cases;
  for (const auto& at : positions)
    for (const auto& [name, text] : positionTexts)
      cases.push_back({std::string(at.name) + "At" + name, QString::fromLatin1(at.statement).arg(text),
                       QStringLiteral("%1: \"%2\" %3").arg(QLatin1String(at.row), text, noPosition)});
  for (const auto& [name, text] : positionTexts)
    cases.push_back({std::string("TransformationMapCodeAt") + name,
                     QStringLiteral("update trn set toCpxMolMapCode = '0;%1'").arg(text),
                     QStringLiteral("table trn, row trn-000001, column toCpxMolMapCode: \"0;%1\" holds the entry "
                                    "\"%1\", which %2")
                         .arg(text, noPosition)});
  for (const auto& at : rates)
    for (const auto& text : rateTexts) {
      if (!text.ofInteraction && QLatin1String(at.row).startsWith(QLatin1String("table mli"))) continue;
      cases.push_back({std::string(at.name) + "Of" + text.name,
                       QString::fromLatin1(at.statement).arg(QLatin1String(text.value)),
                       QStringLiteral("%1: %2").arg(QLatin1String(at.row), text.problem)});
    }
  // Rows naming what is not there: an alias, a component at a site's
  // position, a complex state, a molecule or component of a state code.
  const struct {
    const char* name;
    const char* statement;
    const char* reason;
  } references[] = {
      {"AssociationAliasOfNoRow", "update cxi set cpxAlias1OrvixId = 'cpx-000099'",
       "table cxi, row cpi-000001, column cpxAlias1OrvixId: \"cpx-000099\" is the id of no row of table cpxAlias"},
      {"AssociationAliasEmpty", "update cxi set cpxAlias2OrvixId = ''",
       "table cxi, row cpi-000001, column cpxAlias2OrvixId: \"\" names no row of table cpxAlias, and the row must "
       "name one"},
      {"DissociationAliasNull", "update cad set cpxAliasSrcOrvixId = NULL",
       "table cad, row cpd-000001, column cpxAliasSrcOrvixId: NULL names no row of table cpxAlias, and the row must "
       "name one"},
      {"TransformationAliasOfNoRow", "update trn set toCpxAliasOrvixId = 'cpx-000099'",
       "table trn, row trn-000001, column toCpxAliasOrvixId: \"cpx-000099\" is the id of no row of table cpxAlias"},
      {"SitesComponentBeyondItsMolecule", "update bst set mcpPosIndex = '9' where orvixId = 'bst-000002'",
       "table bst, row bst-000002, column mcpPosIndex: \"9\" is the position of no component of molecule "
       "mol-000002, whose components are at \"0\" and \"1\""},
      {"ComponentBeyondItsMolecule", "update mcp set posIndex = '9' where orvixId = 'mcp-000003'",
       "table bst, row bst-000002, column mcpPosIndex: \"1\" is the position of no component of molecule "
       "mol-000002, whose components are at \"0\" and \"9\""},
      {"AliasComplexStateTheComplexLacks", "update cpxAlias set cpxState = 'bound' where orvixId = 'cpx-000004'",
       "table cpxAlias, row cpx-000004, column cpxState: \"bound\" names a state of complex cps-000003, which has "
       "no states (an empty text names none)"},
      {"AliasStateCodeWithAnExtraMolecule",
       "update cpxAlias set mcpStateCode = replace(mcpStateCode, '</cpx>', '<mol pos=\"3\"/></cpx>') "
       "where orvixId = 'cpx-000005'",
       "table cpxAlias, row cpx-000005, column mcpStateCode: the state code describes 3 molecule(s), but complex "
       "cps-000003 has 2"},
      {"AliasStateCodeWithAnExtraComponent",
       "update cpxAlias set mcpStateCode = replace(mcpStateCode, '<mcp pos=\"1\" states=\"\"/></mol><mol', "
       "'<mcp pos=\"1\" states=\"\"/><mcp pos=\"2\"/></mol><mol') where orvixId = 'cpx-000005'",
       "table cpxAlias, row cpx-000005, column mcpStateCode: the state code describes 2 component(s) of molecule "
       "mol-000001 (place 1 of complex cps-000003), but it has 1"},
  };
  for (const auto& at : references)
    cases.push_back({at.name, QString::fromUtf8(at.statement), QString::fromUtf8(at.reason)});
  for (const auto& at : codes)
    for (const auto& [name, text] : at.texts)
      cases.push_back({std::string(at.name) + "Of" + name, QString::fromLatin1(at.statement).arg(QLatin1String(text)),
                       QStringLiteral("%1: \"%2\" is none of %3").arg(QLatin1String(at.row), QLatin1String(text),
                                                                       at.words)});
  return cases;
}

class StoredValueRefused : public ExampleCopies, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(StoredValueRefused, RefusesTheFileNamingTheRow) {
  const QString path = fixture(QStringLiteral("changed.dbf"), {GetParam().statement});
  TesModel model;
  EXPECT_EQ(model.loadFromFile(path), TesModel::LoadFailed);
  ASSERT_TRUE(model.loadFailure());
  EXPECT_EQ(model.loadFailure()->reason, GetParam().reason);
  EXPECT_TRUE(model.cpaHash.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredValueRefused, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
