// Loads description files damaged at random: any answer may be right, but a
// refused file must leave the description as it was and say why in one line,
// and a taken one must save and load back alike. Under the sanitizer build a
// bad memory access, undefined behaviour or a leak fails the run.
//
// The mutations follow a fixed seed, so a run repeats exactly. By hand:
//   TES_SDC_FUZZ_ITERATIONS=100000 TES_SDC_FUZZ_SEED=7 build-asan/tesSimulator/tests/simulation/simulation_tests
//   --gtest_filter='DescriptionFileFuzz.*'
// TES_SDC_FUZZ_ITERATIONS sets the number of damaged files (default 600),
// TES_SDC_FUZZ_SEED the seed (default 1). The file being loaded is kept in a
// folder "tes-sdc-fuzz-*" under the temporary folder, which a crash leaves
// behind for a look at the input.
#include "tesSimulator/simulation/tes_description.h"

#include "tesSimulator/simulation/event_kinds.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Tessura {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The events of a loaded protocol belong to no one until a run registers them.
void deleteProtocolEvents(TesDescription& d) {
  for (auto& entry : d.Protocol) delete entry.second;
  d.Protocol.clear();
}

// A description with every kind of record the file holds.
class FullDescription {
 public:
  FullDescription() {
    InitialBiochemistry entry;
    entry.Complex = "EGF";
    entry.Concentration = 0.5;
    d.InitialConditions.push_back(entry);
    d.ParameterMap["cai-1"] = 2.0;
    d.simulationRunId = 7;
    BindingTerm binding;
    binding.molecules[0] = "EGFR";
    binding.siteName[1] = "R";
    d.ThePottsParameters.BindingTerms.push_back(binding);
    for (double scale : {0.5, 2.0}) {
      terms_.push_back(std::make_unique<PottsTerm>());
      terms_.back()->potts_scale = scale;
      d.ThePottsParameters.addPottsTerm(terms_.back().get());
    }
    d.Protocol[EventTime(0.0, 1.0)] = new InitEvent(nullptr);
    d.Protocol[EventTime(0.5, 0.0)] = new UiEvent(nullptr);
    d.Protocol[EventTime(1.0, 0.0)] = new PottsEvent(nullptr);
    d.Protocol[EventTime(2.0, 0.0)] = new SetConcentrationEvent(nullptr, "EGF");
    d.Protocol[EventTime(3.0, 0.0)] = new SetConstantConcentrationEvent(nullptr, "cpa-2", 1e-6, nullptr, true);
  }
  ~FullDescription() { deleteProtocolEvents(d); }

  TesDescription d;

 private:
  std::vector<std::unique_ptr<PottsTerm>> terms_;
};

TEST(DescriptionFileFuzz, DamagedFilesAreRefusedCleanlyOrReadConsistently) {
  const int iterations = tes::test::environmentNumber("TES_SDC_FUZZ_ITERATIONS", 600);
  const int seed = tes::test::environmentNumber("TES_SDC_FUZZ_SEED", 1);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tes-sdc-fuzz-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  const std::string input = dir.filePath(QStringLiteral("input.sdc")).toStdString();
  const std::string again = dir.filePath(QStringLiteral("again.sdc")).toStdString();
  const std::string twice = dir.filePath(QStringLiteral("twice.sdc")).toStdString();

  std::vector<std::string> originals = {readFile(std::string(TES_SIMULATION_TEST_DATA) + "/version0.sdc")};
  ASSERT_TRUE(FullDescription().d.save(again.c_str()));
  originals.push_back(readFile(again));
  ASSERT_TRUE(TesDescription().save(again.c_str()));
  originals.push_back(readFile(again));

  tes::test::XmlArchiveMutator mutator(static_cast<unsigned>(seed));
  PottsEvent own(nullptr);
  int taken = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    const std::string text = mutator.mutate(originals[static_cast<std::size_t>(iteration) % originals.size()]);
    writeFile(input, text);
    TesDescription d;
    d.ModelName = "kept.dbf";
    d.Protocol[EventTime(9.0, 0.0)] = &own;
    tes::test::DiagnosticCapture capture;
    if (d.load(input.c_str())) {
      ++taken;
      EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
      ASSERT_TRUE(d.save(again.c_str()));
      TesDescription reloaded;
      ASSERT_TRUE(reloaded.load(again.c_str()));
      ASSERT_TRUE(reloaded.save(twice.c_str()));
      EXPECT_EQ(readFile(twice), readFile(again));
      for (auto& entry : d.Protocol) {
        if (entry.second != &own) delete entry.second;
      }
      deleteProtocolEvents(reloaded);
    } else {
      EXPECT_EQ(d.ModelName, "kept.dbf");
      ASSERT_EQ(d.Protocol.size(), 1u);
      EXPECT_EQ(d.Protocol.begin()->second, &own);
      EXPECT_EQ(capture.lines().size(), 1) << capture.text().toStdString();
      EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at bool Tessura::TesDescription::load(")));
    }
    if (testing::Test::HasFailure()) {
      FAIL() << "seed " << seed << ", iteration " << iteration << ", input:\n" << text.substr(0, 20000);
    }
  }
  // The damage must leave some files readable, or the loop only tests refusals.
  if (iterations >= 300) {
    EXPECT_GT(taken, iterations / 50);
  }
  RecordProperty("taken", taken);
}

}  // namespace
}  // namespace Tessura
