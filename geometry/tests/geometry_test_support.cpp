/*
 * Helpers shared by the geometry tests: a comparison of two compartments value by value,
 * whole-file reading and writing, and path building from two macros. The comparison goes top down,
 * from the box settings to the cells and then to the source lists of each cell. It reports through
 * gtest, so a difference in one value does not hide the next. Files pass through in binary mode,
 * which keeps their bytes as they are.
 */
#include "geometry/tests/geometry_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tes::test {

namespace {

void expectSameSource(const SourceTerm& expected, const SourceTerm& actual) {
  EXPECT_EQ(expected.getPosition(), actual.getPosition());
  EXPECT_EQ(expected.getRadius(), actual.getRadius());
  EXPECT_EQ(expected.getId(), actual.getId());
}

}  // namespace

void expectSameCompartment(const Compartment& expected, const Compartment& actual) {
  EXPECT_EQ(expected.getWidth(), actual.getWidth());
  EXPECT_EQ(expected.getLength(), actual.getLength());
  EXPECT_EQ(expected.getHeight(), actual.getHeight());
  EXPECT_EQ(expected.getThreshold(), actual.getThreshold());
  EXPECT_EQ(expected.getGridConstantMeters(), actual.getGridConstantMeters());
  // The loop reads both compartments by the expected count, so unequal counts must stop here.
  // ASSERT_EQ leaves only this function; the calling test runs on.
  ASSERT_EQ(expected.getNumberOfCells(), actual.getNumberOfCells());
  for (int n = 0; n < expected.getNumberOfCells(); ++n) {
    SCOPED_TRACE("cell " + std::to_string(n));
    const Cell& a = *expected.getCell(n);
    const Cell& b = *actual.getCell(n);
    EXPECT_EQ(a.getId(), b.getId());
    EXPECT_EQ(a.getName(), b.getName());
    EXPECT_EQ(a.getColorIndex(), b.getColorIndex());
    EXPECT_EQ(a.getPosition(), b.getPosition());
    EXPECT_EQ(a.getRegionThreshold(), b.getRegionThreshold());
    EXPECT_EQ(a.getNuclearThreshold(), b.getNuclearThreshold());
    EXPECT_EQ(a.getRelativeRelaxedSurface(), b.getRelativeRelaxedSurface());
    EXPECT_EQ(a.getRelativeRelaxedVolume(), b.getRelativeRelaxedVolume());
    EXPECT_EQ(b.getCompartment(), &actual);
    // The loops below advance j without checking it against its own end, so the paired lists must
    // match in length first.
    ASSERT_EQ(a.getProtrusions().size(), b.getProtrusions().size());
    ASSERT_EQ(a.getRegions().size(), b.getRegions().size());
    ASSERT_EQ(a.getNucleusSources().size(), b.getNucleusSources().size());
    for (auto i = a.getProtrusions().begin(), j = b.getProtrusions().begin(); i != a.getProtrusions().end(); ++i, ++j) {
      expectSameSource(**i, **j);
    }
    for (auto i = a.getRegions().begin(), j = b.getRegions().begin(); i != a.getRegions().end(); ++i, ++j) {
      expectSameSource(**i, **j);
      EXPECT_EQ((*i)->getLabel(), (*j)->getLabel());
    }
    for (auto i = a.getNucleusSources().begin(), j = b.getNucleusSources().begin(); i != a.getNucleusSources().end();
         ++i, ++j) {
      expectSameSource(**i, **j);
    }
  }
}

// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream closes on return, so a load that follows sees the full text.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
}

std::string testDataPath(const std::string& name) { return std::string(TES_GEOMETRY_TEST_DATA) + "/" + name; }

std::string examplePath(const std::string& name) { return std::string(TES_EXAMPLES_DIR) + "/" + name; }

}  // namespace tes::test
