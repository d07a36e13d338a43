// A model file as both programs read it: Runwright's loader and the
// network of its run (TesModel::loadFromFile), and Netwright's export of the
// model it holds open (TesModel::loadFromDb, the export's ODE text and
// SBML). Each reads the file as its rows declare it, or refuses it naming
// the table, the row, the column and the value, and both do alike.

#include "modeler/export/export_job.h"

#include "modeldb/db/model_schema.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/broken_references.h"
#include "modeldb/tests/support/flag_states_model_db.h"
#include "modeldb/tests/support/network_listing.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <sbml/SBMLTypes.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// What a program makes of a model file: the ODE text of its network, or the
// reason it gives for refusing the file.
struct Reading {
  bool refused = false;
  QString text;
  bool operator==(const Reading& other) const { return refused == other.refused && text == other.text; }
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
  return out << (reading.refused ? "refused: " : "network:\n") << reading.text.toStdString();
}

Reading refusal(const TesModel& model) {
  return {true, model.loadFailure() ? model.loadFailure()->reason : QStringLiteral("(no reason)")};
}

Reading runwrightReading(const QString& path, const QStringList& seeds, int maxComplexSize) {
  TesModel model;
  if (model.loadFromFile(path) != 1) return refusal(model);
  const auto network = ReactionNetwork::create(&model, maxComplexSize, seeds);
  return {false, network ? network->getOdeText() : QString()};
}

// The export on the model Netwright holds open, through the export job.
ExportResult netwrightExport(const QString& path, const QStringList& seeds, int maxComplexSize,
                             const ExportRequest& request, Reading* reading) {
  TesDbSqliteModel db;
  db.openDbFile(path);
  auto model = std::make_unique<TesModel>();
  ExportResult result;
  if (!model->loadFromDb(&db)) {
    *reading = refusal(*model);
  } else {
    GeneratedNetwork network(NetworkChoice{seeds, maxComplexSize}, std::move(model));
    result = runExport(network, request);
    *reading = {false, result.text};
  }
  db.close();
  return result;
}

Reading netwrightReading(const QString& path, const QStringList& seeds, int maxComplexSize) {
  ExportRequest odes;
  odes.kind = ExportRequest::Kind::Odes;
  Reading reading;
  netwrightExport(path, seeds, maxComplexSize, odes, &reading);
  return reading;
}

// The example's description seeds "R u" and "L" with complexes of up to six molecules.
const QStringList kSeeds{QStringLiteral("R u"), QStringLiteral("L")};
constexpr int kMaxComplexSize = 6;

// examples/receptor_ligand.dbf with a row in every table.
class ReadAlike : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    example = dir.filePath(QStringLiteral("example.dbf"));
    tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), example,
                                tes::test::rowsOfTheTablesTheExampleLeavesEmpty());
  }

  QString changed(const QStringList& statements) {
    const QString path = dir.filePath(QStringLiteral("changed%1.dbf").arg(++count));
    tes::test::copyChangedBySql(example, path, statements);
    return path;
  }

  // Both programs' readings of the file, which must agree.
  Reading readAlike(const QString& path) {
    const Reading runwright = runwrightReading(path, kSeeds, kMaxComplexSize);
    const Reading netwright = netwrightReading(path, kSeeds, kMaxComplexSize);
    EXPECT_EQ(runwright, netwright);
    return runwright;
  }

  QTemporaryDir dir;
  QString example;
  int count = 0;
};

// Every reference column of the declared table given '', NULL, the id of
// no row and the id of a row of another table: read as the file declares
// it (a row kept beside an entity since deleted, a molecule row named by
// the complex's drawing), giving the example's network, or refused naming
// the table, the row, the column and the value.
TEST_F(ReadAlike, AReferenceToNoRowGivesTheExamplesNetworkOrARefusalNamingIt) {
  const Reading plain = readAlike(example);
  ASSERT_FALSE(plain.refused) << plain;
  const std::vector<tes::test::StoredValueCase> cases = tes::test::brokenReferences(example);
  std::size_t columns = 0;
  for (const QString& table : tes::db::ModelSchema::tableNames())
    for (const tes::db::ColumnRule& rule : tes::db::ModelSchema::rules(table))
      if (rule.kind == tes::db::ValueKind::reference) ++columns;
  // '', the id of no row and one of another table for each; NULL where the column may hold it.
  ASSERT_GE(cases.size(), 3 * columns);
  for (const tes::test::StoredValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAlike(changed(c.statements));
    if (!reading.refused) {
      EXPECT_EQ(reading.text, plain.text);
      continue;
    }
    EXPECT_TRUE(reading.text.startsWith(QStringLiteral("table %1, ").arg(c.table))) << reading;
    if (!c.rowId.isEmpty()) {
      EXPECT_TRUE(reading.text.contains(QStringLiteral(", row %1, ").arg(c.rowId))) << reading;
    }
    EXPECT_TRUE(reading.text.contains(QStringLiteral(", column %1: %2 ").arg(c.column, c.value))) << reading;
  }
}

// A dissociation whose product is its source, or both of whose products
// are, and an association whose result is its first partner: the rows give
// such a rule no reaction (no part of a complex is the whole of it), and the
// file is refused naming the rule's row.
TEST_F(ReadAlike, ARuleWhoseAliasNamesItsOwnReactantIsRefusedNamingTheRow) {
  for (const tes::test::StoredValueCase& c : tes::test::selfReferencingRules()) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAlike(changed(c.statements));
    EXPECT_TRUE(reading.refused) << reading;
    EXPECT_TRUE(reading.text.startsWith(QStringLiteral("table %1, row %2, column ").arg(c.table, c.rowId)))
        << reading;
  }
}

// A transformation from an alias to itself declares a reaction that
// changes nothing: read, it is the reaction it declares, and the
// phosphorylation it replaced is gone.
TEST_F(ReadAlike, ATransformationFromAnAliasToItselfIsTheNetZeroReactionItDeclares) {
  const QString path = changed({"update trn set toCpxAliasOrvixId = fromCpxAliasOrvixId"});
  const Reading reading = readAlike(path);
  ASSERT_FALSE(reading.refused) << reading;
  TesModel model;
  ASSERT_EQ(model.loadFromFile(path), 1);
  const auto network = ReactionNetwork::create(&model, kMaxComplexSize, kSeeds);
  ASSERT_TRUE(network);
  EXPECT_EQ(tes::test::speciesTexts(*network), QStringList({"L[]", "L[]-R[u]", "R[u]"}));
  EXPECT_EQ(tes::test::reactionTexts(*network),
            QStringList({"L[] + R[u] -> L[]-R[u]", "L[]-R[u] -> L[] + R[u]", "L[]-R[u] -> L[]-R[u]"}));
}

// The model whose components carry two and three independent flags: the
// network Netwright exports is the one counted by hand from the rules
// (flag_states_model_db.h), and the one Runwright's run is made of.
TEST(FlagStatesExport, NetwrightExportsTheNetworkCountedFromTheRules) {
  const QStringList seeds{"A", "L", "C"};
  tes::test::TempModelDb file;
  ASSERT_TRUE(file.isReady());
  ASSERT_TRUE(tes::test::writeFlagStatesModel(file.db()));
  const QString path = file.path();
  file.db().close();

  const Reading odes = netwrightReading(path, seeds, 4);
  ASSERT_FALSE(odes.refused) << odes;
  EXPECT_EQ(odes, runwrightReading(path, seeds, 4));
  EXPECT_EQ(odes.text.count(QStringLiteral("ydot(")), 9) << odes;

  ExportRequest sbml;
  sbml.compartment = QStringLiteral("cell");
  Reading reading;
  const ExportResult written = netwrightExport(path, seeds, 4, sbml, &reading);
  ASSERT_FALSE(reading.refused) << reading;
  const std::unique_ptr<SBMLDocument> document(readSBMLFromString(written.text.toStdString().c_str()));
  const Model* exported = document->getModel();
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(exported->getNumSpecies(), 9u);
  EXPECT_EQ(exported->getNumReactions(), 12u);
}

}  // namespace
