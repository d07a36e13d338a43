// A model file as both programs read it: Runwright's loader and the
// network of its run (TesModel::loadFromFile), and Netwright's export of the
// model it holds open (TesModel::loadFromDb, the export's ODE text and
// SBML). Each reads the file as its rows declare it, and both do alike.

#include "modeler/export/export_job.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/flag_states_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <sbml/SBMLTypes.h>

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
