// The example runs with every name of their models typed in another script
// (Greek, accented Latin, superscripts, CJK): the descriptions name the
// complexes as typed, load, build and run as the examples do.
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/tests/simulation/example_run.h"
#include "tesSimulator/tests/simulation/renamed_example_run.h"

#include "common/random_source.h"
#include "modeldb/network/reaction_network.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Tessura {
namespace {

using tes::test::RenamedExample;

// Molecules of every species, by pool index, over every element of the grid.
std::vector<double> amountsByIndex(const SimulationDriver& driver) {
  std::vector<double> amounts;
  for (MoleculeComplex* complex : driver.getNetwork()->pool->allSpecies)
    amounts.push_back(test::totalAmount(driver, complex));
  return amounts;
}

// A run of a description file: built with a fixed seed and run for three
// screen updates (three simulated seconds).
struct FinishedRun {
  TesDescription description;
  SimulationBuild build;
  std::vector<double> start;
  std::vector<double> end;
};

std::unique_ptr<FinishedRun> runThreeSeconds(const QString& path) {
  auto run = std::make_unique<FinishedRun>();
  EXPECT_TRUE(run->description.load(path.toLocal8Bit().constData())) << path.toStdString();
  tes::RandomSource::global().seed(7);
  testing::internal::CaptureStdout();
  run->build = SimulationDriver::build(&run->description);
  const std::string output = testing::internal::GetCapturedStdout();
  if (run->build.failure || !run->build.driver) {
    ADD_FAILURE() << path.toStdString() << ": "
                  << (run->build.failure ? run->build.failure->message.toStdString() : output);
    return nullptr;
  }
  run->start = amountsByIndex(*run->build.driver);
  for (int pass = 0; pass < 3; ++pass) run->build.driver->runUntilUiEvent();
  run->end = amountsByIndex(*run->build.driver);
  return run;
}

class RenamedExampleRuns : public ::testing::TestWithParam<RenamedExample> {};

// The example's model under the new names and its description naming the
// complexes by them, cell shapes held (the example's own run is the measure):
// the description keeps the names through its file, the run builds the
// example's network under the new names and every species holds the
// example's amounts, at the start and after three seconds.
TEST_P(RenamedExampleRuns, TheExampleUnderOtherNamesRunsAsTheExampleDoes) {
  const RenamedExample& names = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir root(folder.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("example")) && root.mkpath(QStringLiteral("renamed")));
  QString error;
  const QString examplePathInFolder =
      test::writeExampleRunCopy(root.filePath(QStringLiteral("example")), names, false, &error);
  ASSERT_FALSE(examplePathInFolder.isEmpty()) << "the test cannot copy the example: " << error.toStdString();
  const QString renamedPathInFolder =
      test::writeExampleRunCopy(root.filePath(QStringLiteral("renamed")), names, true, &error);
  ASSERT_FALSE(renamedPathInFolder.isEmpty()) << "the test cannot write the renamed example: " << error.toStdString();

  const std::unique_ptr<FinishedRun> example = runThreeSeconds(examplePathInFolder);
  const std::unique_ptr<FinishedRun> renamed = runThreeSeconds(renamedPathInFolder);
  ASSERT_TRUE(example && renamed);

  // The file keeps the names as they were typed.
  std::vector<std::string> renamedComplexes;
  for (const InitialBiochemistry& entry : example->description.InitialConditions)
    renamedComplexes.push_back(names.alias(QString::fromStdString(entry.Complex)).toStdString());
  std::vector<std::string> read;
  for (const InitialBiochemistry& entry : renamed->description.InitialConditions) read.push_back(entry.Complex);
  EXPECT_EQ(read, renamedComplexes);

  // The example's network under the new names.
  const ReactionNetwork& exampleNetwork = *example->build.driver->getNetwork();
  const ReactionNetwork& renamedNetwork = *renamed->build.driver->getNetwork();
  ASSERT_EQ(renamedNetwork.pool->allSpecies.top(), exampleNetwork.pool->allSpecies.top());
  for (int i = 0; i < exampleNetwork.pool->allSpecies.top(); ++i) {
    const MoleculeComplex* before = exampleNetwork.pool->allSpecies[i];
    const MoleculeComplex* after = renamedNetwork.pool->allSpecies[i];
    EXPECT_EQ(after->nMol, before->nMol) << i;
    EXPECT_EQ(after->getName(), before->getName().isNull() ? QString() : names.alias(before->getName())) << i;
  }
  QStringList expectedNames;
  for (const QString& name : exampleNetwork.getCpxNameList()) expectedNames << names.alias(name);
  expectedNames.sort();
  EXPECT_EQ(renamedNetwork.getCpxNameList(), expectedNames);
  for (const std::string& complex : renamedComplexes)
    EXPECT_NE(renamedNetwork.getComplex(complex.c_str()), nullptr) << complex;

  // The same amounts, species by species.
  ASSERT_EQ(renamed->end.size(), example->end.size());
  const double largest = *std::max_element(example->end.begin(), example->end.end());
  ASSERT_GT(largest, 0.0);
  bool changed = false;
  for (std::size_t i = 0; i < example->end.size(); ++i) {
    EXPECT_NEAR(renamed->start[i], example->start[i], 1e-12 * largest) << "species " << i;
    EXPECT_NEAR(renamed->end[i], example->end[i], 1e-9 * largest) << "species " << i;
    changed = changed || std::abs(example->end[i] - example->start[i]) > 1e-6 * largest;
  }
  EXPECT_TRUE(changed) << "the example's run moved nothing";
}

INSTANTIATE_TEST_SUITE_P(Examples, RenamedExampleRuns, ::testing::ValuesIn(tes::test::renamedExamples()),
                         [](const ::testing::TestParamInfo<RenamedExample>& info) {
                           return std::string(info.param.caseName);
                         });

}  // namespace
}  // namespace Tessura
