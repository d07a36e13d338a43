// Loads geometry files damaged at random: any answer may be right, but a
// refused file must leave the compartment as it was and say why in one line,
// and a taken one must save and load back alike. Under the sanitizer build a
// bad memory access, undefined behaviour or a leak fails the run.
//
// The mutations follow a fixed seed, so a run repeats exactly. By hand:
//   TES_GEO_FUZZ_ITERATIONS=200000 TES_GEO_FUZZ_SEED=7 build-asan/geometry/geometry_tests
//   --gtest_filter='GeoFileFuzz.*'
// TES_GEO_FUZZ_ITERATIONS sets the number of damaged files (default 1000),
// TES_GEO_FUZZ_SEED the seed (default 1). The file being loaded is kept in a
// folder "tes-geo-fuzz-*" under the temporary folder, which a crash leaves
// behind for a look at the input.
#include "geometry/compartment.h"
#include "geometry/tests/geometry_test_support.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tes {
namespace {

using test::point;

Compartment twoCellCompartment() {
  Compartment box(12, 10, 8);
  box.addCell(point(2, 2, 2))->setName("");  // without sources: class ids shift
  Cell* cell = box.addCell(point(6, 5, 4));
  cell->setName("A & <B>");
  cell->addProtrusion(point(0, 0, 0))->setRadius(3.0f);
  cell->addProtrusion(point(1, 0, 0))->setRadius(-1.0f);
  cell->addRegion(point(1, 1, 0), 2.0f)->setLabel("Front");
  cell->addRegion(point(-1, 0, 0), 1.5f);
  cell->addNucleus(point(0, 0, 0))->setRadius(1.5f);
  return box;
}

// What Shapewright shows and a run is built from: every value whose meaning
// has a bottom lies on or above it.
void expectNoValueBelowItsBottom(const Compartment& box) {
  EXPECT_GE(std::min({box.getWidth(), box.getLength(), box.getHeight()}), 1);
  EXPECT_GT(box.getGridConstantMeters(), 0.0f);
  const auto bottom = static_cast<float>(Cell::kSmallestRelaxedTerm);
  for (const Cell* cell : box.getCells()) {
    EXPECT_GE(cell->getRelativeRelaxedVolume(), bottom);
    EXPECT_GE(cell->getRelativeRelaxedSurface(), bottom);
  }
}

TEST(GeoFileFuzz, DamagedFilesAreRefusedCleanlyOrReadConsistently) {
  const int iterations = test::environmentNumber("TES_GEO_FUZZ_ITERATIONS", 1000);
  const int seed = test::environmentNumber("TES_GEO_FUZZ_SEED", 1);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tes-geo-fuzz-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  const std::string input = dir.filePath(QStringLiteral("input.geo")).toStdString();
  const std::string again = dir.filePath(QStringLiteral("again.geo")).toStdString();

  ASSERT_TRUE(twoCellCompartment().save(again));
  const std::vector<std::string> originals = {test::readFile(test::testDataPath("worked_example_v9.geo")),
                                              test::readFile(test::examplePath("one_cell.geo")),
                                              test::readFile(again)};
  Compartment before(5, 6, 7);
  before.addCell(point(1, 2, 3))->addProtrusion(point(0, 0, 0));

  test::XmlArchiveMutator mutator(static_cast<unsigned>(seed));
  int taken = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    const std::string text = mutator.mutate(originals[static_cast<std::size_t>(iteration) % originals.size()]);
    test::writeFile(input, text);
    Compartment box(before);
    const Cell* kept = box.getCell(0);
    test::DiagnosticCapture capture;
    if (box.load(input, Compartment::EmptyCells::Accept)) {
      ++taken;
      EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
      expectNoValueBelowItsBottom(box);
      ASSERT_TRUE(box.save(again));
      Compartment reloaded(1, 1, 1);
      ASSERT_TRUE(reloaded.load(again, Compartment::EmptyCells::Accept));
      test::expectSameCompartment(box, reloaded);
      // The load for a run refuses it exactly when a cell owns no voxel.
      Compartment forRun(1, 1, 1);
      EXPECT_EQ(forRun.load(again), box.findCellsWithoutVoxels().empty());
    } else {
      test::expectSameCompartment(before, box);
      EXPECT_EQ(box.getCell(0), kept);
      EXPECT_EQ(capture.lines().size(), 1) << capture.text().toStdString();
      EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at bool tes::Compartment::load(")));
    }
    if (testing::Test::HasFailure()) {
      FAIL() << "seed " << seed << ", iteration " << iteration << ", input:\n" << text.substr(0, 20000);
    }
  }
  // The damage must leave some files readable, or the loop only tests refusals.
  if (iterations >= 500) {
    EXPECT_GT(taken, iterations / 50);
  }
  RecordProperty("taken", taken);
}

}  // namespace
}  // namespace tes
