#include "common/random_source.h"
#include "geometry/compartment.h"
#include "geometry/source_term.h"
#include "geometry/tests/geometry_test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tes {
namespace {

using test::point;

struct KernelCase {
  const char* what;
  float radius;
  float distance;
  bool compact;
  float expected;
};

void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.what; }

class KernelValue : public testing::TestWithParam<KernelCase> {};

TEST_P(KernelValue, MatchesTheHandWorkedValue) {
  const KernelCase& c = GetParam();
  // Evaluated off-axis, so the distance goes through the full norm.
  const SourceTerm source(point(1.0f, -2.0f, 3.0f), c.radius);
  const float s = c.distance / 1.7320508f;
  const float value = source.valueAt(point(1.0f + s, -2.0f + s, 3.0f + s), c.compact);
  EXPECT_NEAR(value, c.expected, 2e-6f * std::max(1.0f, std::fabs(c.expected))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    SourceTerm, KernelValue,
    testing::Values(KernelCase{"compact centre", 2.0f, 0.0f, true, 1.0f},
                    KernelCase{"compact half way", 2.0f, 1.0f, true, 0.5625f},
                    KernelCase{"compact at the rim", 2.0f, 2.0f, true, 0.0f},
                    KernelCase{"compact beyond the rim", 2.0f, 7.5f, true, 0.0f},
                    KernelCase{"negative radius half way", -2.0f, 1.0f, true, -0.5625f},
                    KernelCase{"negative radius centre", -2.0f, 0.0f, true, -1.0f},
                    KernelCase{"radius 0, compact, centre", 0.0f, 0.0f, true, 0.0f},
                    KernelCase{"radius 0, compact, away", 0.0f, 1.0f, true, 0.0f},
                    KernelCase{"radius 0, long range, centre", 0.0f, 0.0f, false, 0.0f},
                    KernelCase{"radius 0, long range, away", 0.0f, 3.0f, false, 0.0f},
                    KernelCase{"long range centre", 2.0f, 0.0f, false, 4000.0f},
                    KernelCase{"long range unit distance", 2.0f, 1.0f, false, 4.0f / 1.001f},
                    KernelCase{"long range far", 2.0f, 100.0f, false, 4.0f / 10000.001f},
                    KernelCase{"long range negative centre", -2.0f, 0.0f, false, -4000.0f}));

// A lone protrusion's kernel (1 - q^2)^2 passes the owner threshold of 1/2
// where q < sqrt(1 - sqrt(1/2)): the cell is a ball of that fraction of Size,
// which is what the designer's guide tells users about Size.
TEST(SourceTerm, ALoneProtrusionFillsABallOfAboutHalfItsSize) {
  const double reach = std::sqrt(1.0 - std::sqrt(0.5));
  ASSERT_NEAR(reach, 0.5412, 1e-4);
  for (const float size : {4.0f, 8.0f, 16.0f}) {
    SCOPED_TRACE(size);
    const int edge = 2 * static_cast<int>(size) + 3;
    Compartment box(edge, edge, edge);
    const float centre = static_cast<float>(edge / 2);
    box.addCell(test::point(centre, centre, centre))->addProtrusion(test::point(0, 0, 0))->setRadius(size);
    const double ball = 4.0 / 3.0 * M_PI * std::pow(reach * size, 3.0);
    const int cubes = box.getVoxelCounts().at(0);
    // Counting grid points inside a small ball is coarse; at Size 16 it is close.
    EXPECT_NEAR(cubes, ball, size < 8.0f ? 0.25 * ball : 0.05 * ball) << cubes << " cubes";
  }
}

// The cubes of a lone protrusion of the given Size whose cell sits `offset`
// away from a grid point, in a box it does not touch.
int loneProtrusionCubes(float size, const Vector3D<float>& offset = point(0, 0, 0)) {
  const int edge = 2 * static_cast<int>(size) + 5;
  Compartment box(edge, edge, edge);
  const float centre = static_cast<float>(edge / 2);
  box.addCell(point(centre, centre, centre) + offset)->addProtrusion(point(0, 0, 0))->setRadius(size);
  return box.getVoxelCounts().at(0);
}

// Only whole cubes count: a cell on a grid point owns the grid points that lie
// closer than reach x Size, so the count grows in steps and a small
// protrusion strays far from the ball. The figures are the guide's.
TEST(SourceTerm, ALoneProtrusionOwnsTheGridPointsWithinItsReach) {
  const double reachSquared = 1.0 - std::sqrt(0.5);
  const double ballPerCube = 4.0 / 3.0 * M_PI * std::pow(reachSquared, 1.5);
  std::map<float, int> cubes;
  for (float size = 2.0f; size <= 16.0f; size += 0.25f) {
    SCOPED_TRACE(size);
    const double reach2 = reachSquared * double(size) * double(size);
    const int within = static_cast<int>(std::ceil(std::sqrt(reach2)));
    int latticePoints = 0;
    for (int x = -within; x <= within; ++x) {
      for (int y = -within; y <= within; ++y) {
        for (int z = -within; z <= within; ++z) latticePoints += x * x + y * y + z * z < reach2 ? 1 : 0;
      }
    }
    cubes[size] = loneProtrusionCubes(size);
    EXPECT_EQ(cubes[size], latticePoints);
    // From Size 6 up the count stays within about a tenth of the ball.
    if (size >= 6.0f) {
      EXPECT_NEAR(cubes[size] / (ballPerCube * std::pow(size, 3.0)), 1.0, 0.11);
    }
  }
  // Size 2: the centre and its six neighbours; Size 4: the shells at squared
  // distances 0 to 4 (1 + 6 + 12 + 8 + 6), where the ball would hold 42.5.
  EXPECT_EQ(cubes[2.0f], 7);
  EXPECT_EQ(cubes[4.0f], 33);
  EXPECT_EQ(cubes[6.0f], 147);
  EXPECT_EQ(cubes[8.0f], 341);
  EXPECT_EQ(cubes[16.0f], 2721);
  // Doubling Size: far from eight below Size 6, seven to nine times from there.
  EXPECT_NEAR(double(cubes[4.0f]) / cubes[2.0f], 4.7, 0.05);
  EXPECT_NEAR(double(cubes[8.0f]) / cubes[4.0f], 10.3, 0.05);
  for (float size = 6.0f; size <= 8.0f; size += 0.25f) {
    const double factor = double(cubes[2.0f * size]) / cubes[size];
    EXPECT_GT(factor, 7.0) << size;
    EXPECT_LT(factor, 9.0) << size;
  }

  // A cell from a file may sit between grid points: at Size 4 that gives
  // 32 to 48 cubes.
  int fewest = std::numeric_limits<int>::max();
  int most = 0;
  for (int i = 0; i < 64; ++i) {
    const Vector3D<float> offset(0.25f * float(i % 4), 0.25f * float(i / 4 % 4), 0.25f * float(i / 16));
    const int count = loneProtrusionCubes(4.0f, offset);
    fewest = std::min(fewest, count);
    most = std::max(most, count);
  }
  EXPECT_EQ(fewest, 32);
  EXPECT_EQ(most, 48);
}

TEST(Vector3D, RoundsHalvesAwayFromZeroAndDividesThroughTheReciprocal) {
  Vector3D<float> v(0.5f, -0.5f, 1.49f);
  v.round();
  EXPECT_EQ(v, point(1.0f, -1.0f, 1.0f));
  EXPECT_EQ(Vector3D<float>(2.5f, -2.5f, 0.0f).round(), point(3.0f, -3.0f, 0.0f));

  // x / 3 through the float reciprocal differs in the last bit from x / 3.
  const float reciprocal = 1.0f / 3.0f;
  const Vector3D<float> third = point(10.0f, 1.0f, -7.0f) / 3.0f;
  EXPECT_EQ(third, point(10.0f * reciprocal, 1.0f * reciprocal, -7.0f * reciprocal));
  EXPECT_FLOAT_EQ(distance(point(1, 2, 3), point(4, 6, 3)), 5.0f);
  EXPECT_FLOAT_EQ(norm(point(0, 3, 4)), 5.0f);
}

TEST(Vector3D, DoubleOperationsOfTheSimulator) {
  const Vector3D<double> a(1, 0, 0), b(0, 1, 0);
  EXPECT_EQ(cross(a, b), Vector3D<double>(0, 0, 1));
  EXPECT_DOUBLE_EQ(dot(a + b, b), 1.0);
  EXPECT_NEAR(cosAngle(a + b, a), std::sqrt(0.5), 1e-15);
  Vector3D<double> c(3, 0, 4);
  c.normalize();
  EXPECT_DOUBLE_EQ(c.length(), 1.0);
}

TEST(SourceTerm, CopiesKeepTheIdAndClonesTakeANewOne) {
  LabeledSourceTerm region(point(1, 2, 3), 2.2f, "Front");
  const LabeledSourceTerm copy(region);
  EXPECT_EQ(copy.getId(), region.getId());
  EXPECT_EQ(copy.getLabel(), "Front");

  const std::unique_ptr<SourceTerm> clone(static_cast<const SourceTerm&>(region).clone());
  auto* labelled = dynamic_cast<LabeledSourceTerm*>(clone.get());
  ASSERT_NE(labelled, nullptr);
  EXPECT_EQ(labelled->getLabel(), "Front");
  EXPECT_EQ(labelled->getPosition(), region.getPosition());
  EXPECT_EQ(labelled->getRadius(), 2.2f);
  EXPECT_NE(labelled->getId(), region.getId());

  EXPECT_EQ(SourceTerm(point(0, 0, 0)).getRadius(), 2.0f);
  EXPECT_EQ(LabeledSourceTerm(point(0, 0, 0), 1.0f).getLabel(), "");
}

TEST(GeometryId, IsAVersion4IdWrittenInLowerCaseGroups) {
  for (int i = 0; i < 50; ++i) {
    const GeometryId id = newGeometryId();
    EXPECT_EQ(id.data[6] >> 4, 4);
    EXPECT_EQ(id.data[8] >> 6, 2);
    const std::string text = geometryIdText(id);
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[8], '-');
    EXPECT_EQ(text[13], '-');
    EXPECT_EQ(text[18], '-');
    EXPECT_EQ(text[23], '-');
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(text.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_EQ(parseGeometryId(text), id);
  }
}

TEST(GeometryId, ReadsEitherCaseAndNothingMalformed) {
  const auto lower = parseGeometryId("b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b30");
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(parseGeometryId("B52E8D14-7F3A-4E61-8C07-5A9F2D6E1B30"), lower);
  EXPECT_EQ(geometryIdText(*lower), "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b30");
  for (const char* bad : {"", "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b3", "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1b300",
                          "b52e8d147f3a-4e61-8c07-5a9f2d6e1b30-", "b52e8d14-7f3a-4e61-8c07-5a9f2d6e1bxz",
                          "b52e8d14 7f3a-4e61-8c07-5a9f2d6e1b30", "{52e8d14-7f3a-4e61-8c07-5a9f2d6e1b3}"}) {
    EXPECT_FALSE(parseGeometryId(bad).has_value()) << bad;
  }
}

TEST(GeometryId, IsDrawnApartFromTheSimulationRandomSource) {
  RandomSource::global().seed(99);
  const GeometryId first = newGeometryId();
  const std::uint64_t nextNumber = RandomSource::global().next();
  // A simulation seeded alike does not hand out the same ids again ...
  RandomSource::global().seed(99);
  EXPECT_NE(newGeometryId(), first);
  // ... and drawing ids does not shift its numbers.
  RandomSource::global().seed(99);
  EXPECT_EQ(RandomSource::global().next(), nextNumber);
}

// Installs a generator for one test and puts the previous one back.
class ScopedIdGenerator {
 public:
  explicit ScopedIdGenerator(GeometryIdGenerator generator)
      : previous_(setGeometryIdGenerator(std::move(generator))) {}
  ~ScopedIdGenerator() { setGeometryIdGenerator(std::move(previous_)); }
  ScopedIdGenerator(const ScopedIdGenerator&) = delete;
  ScopedIdGenerator& operator=(const ScopedIdGenerator&) = delete;

 private:
  GeometryIdGenerator previous_;
};

TEST(GeometryId, ComesFromAnInstalledGeneratorUntilItIsRemoved) {
  const std::vector<std::string> texts = {"00000000-0000-4000-8000-000000000001",
                                          "00000000-0000-4000-8000-000000000002",
                                          "00000000-0000-4000-8000-000000000003"};
  std::size_t drawn = 0;
  {
    ScopedIdGenerator generator([&] { return *parseGeometryId(texts.at(drawn++)); });
    Compartment box(4, 4, 4);
    Cell* cell = box.addCell(point(1, 1, 1));
    const SourceTerm* protrusion = cell->addProtrusion(point(0, 0, 0));
    const LabeledSourceTerm* region = cell->addRegion(point(0, 0, 0), 1.0f);
    EXPECT_EQ(geometryIdText(cell->getId()), texts[0]);
    EXPECT_EQ(geometryIdText(protrusion->getId()), texts[1]);
    EXPECT_EQ(geometryIdText(region->getId()), texts[2]);
  }
  const GeometryId afterwards = newGeometryId();
  EXPECT_EQ(drawn, texts.size());
  for (const std::string& text : texts) EXPECT_NE(geometryIdText(afterwards), text);
}

// Runs the probe, a fresh process that loads the file when it exists, adds a
// cell, saves and prints the cell's id.
std::string idOfCellAddedByAnotherRun(const QString& file) {
  QProcess probe;
  probe.start(QStringLiteral(TES_GEOMETRY_ID_PROBE), {file});
  EXPECT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  return QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toStdString();
}

TEST(GeometryId, RunsOfTheProgramGiveDifferentIds) {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.geo"));
  const QString second = dir.filePath(QStringLiteral("second.geo"));
  // Two runs that do the same thing.
  const std::string firstId = idOfCellAddedByAnotherRun(first);
  const std::string secondId = idOfCellAddedByAnotherRun(second);
  EXPECT_NE(firstId, secondId);
  // A third run adds a cell to the file of the first.
  const std::string thirdId = idOfCellAddedByAnotherRun(first);
  EXPECT_NE(thirdId, firstId);

  Compartment box(1, 1, 1);
  ASSERT_TRUE(box.load(first.toStdString(), Compartment::EmptyCells::Accept));
  ASSERT_EQ(box.getNumberOfCells(), 2);
  const auto loadedId = parseGeometryId(firstId);
  const auto addedId = parseGeometryId(thirdId);
  ASSERT_TRUE(loadedId && addedId) << firstId << " " << thirdId;
  EXPECT_EQ(box.getCellById(*loadedId), box.getCell(0));
  EXPECT_EQ(box.getCellById(*addedId), box.getCell(1));
}

}  // namespace
}  // namespace tes
