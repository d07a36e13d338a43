#include "modeldb/share/tes_helpers.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_row_helpers.h"
#include "modeldb/share/tes_share.h"

#include "common/testsupport/diagnostic_capture.h"

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;
using Rows = QList<QStringList>;

TEST(Units, TextsAreExactInUtf8) {
  // Superscript two is C2 B2, middle dot C2 B7.
  const std::pair<int, QByteArray> expected[] = {
      {0, "micron\xC2\xB2/s"},
      {1, "l/mol\xC2\xB7s"},
      {2, "/s"},
      {3, "molecules/micron\xC2\xB2"},
      {4, "mol/l"},
  };
  DiagnosticCapture capture;
  for (const auto& [type, utf8] : expected) EXPECT_EQ(TesShare::getUnit(type).toUtf8(), utf8) << type;
  EXPECT_EQ(TesShare::getUnit(0).size(), 9);  // one character each
  EXPECT_EQ(TesShare::getUnit(1).size(), 7);
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(Units, OtherTypesAnswerEmptyWithTheValueInTheLine) {
  DiagnosticCapture capture;
  EXPECT_TRUE(TesShare::getUnit(5).isEmpty());
  EXPECT_TRUE(TesShare::getUnit(-1).isEmpty());
  EXPECT_EQ(capture.lines(), (QStringList{"Error found at QString TesShare::getUnit(int unitType) 5",
                                          "Error found at QString TesShare::getUnit(int unitType) -1"}));
}

TEST(SortUniqueRows, DropsRepeatsAndGroupsByFirstCellNewestFirst) {
  EXPECT_EQ(tes::sortUniqueRows({{"b", "x"}, {"a", "y"}, {"b", "x"}, {"a", "z"}}),
            (Rows{{"a", "z"}, {"a", "y"}, {"b", "x"}}));
  // A null and an empty cell are the same; rows of other lengths are not.
  EXPECT_EQ(tes::sortUniqueRows({{"a", QString()}, {"a", ""}, {"a"}}), (Rows{{"a"}, {"a", ""}}));
  // Ordering is by character code: capitals first.
  EXPECT_EQ(tes::sortUniqueRows({{"b"}, {"a"}, {"B"}, {"a"}}), (Rows{{"B"}, {"a"}, {"b"}}));
  EXPECT_TRUE(tes::sortUniqueRows({}).isEmpty());
}

TEST(FilterRows, KeepsRowsWhoseCellMatchesExactly) {
  const Rows rows{{"mol-1", "A"}, {"mol-2", ""}, {"mol-3"}, {"mol-4", "a"}, {"mol-5", "A"}};
  EXPECT_EQ(tes::filterRows(rows, {"A"}, 1), (Rows{{"mol-1", "A"}, {"mol-5", "A"}}));
  // An empty cell never matches; a short row has no such cell.
  EXPECT_EQ(tes::filterRows(rows, {"", "a"}, 1), (Rows{{"mol-4", "a"}}));
  EXPECT_TRUE(tes::filterRows(rows, {"A"}, 2).isEmpty());
  EXPECT_TRUE(tes::filterRows(rows, {"A"}, -1).isEmpty());
  EXPECT_EQ(tes::filterRows(rows, {"mol-3", "mol-1"}, 0), (Rows{{"mol-1", "A"}, {"mol-3"}}));
}

TEST(InvertMapping, GivesThePositionOfEveryValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"2;0;1", "1;2;0"},
      {"0;1;2", "0;1;2"},
      {"0;0", "1;0"},       // the later position wins; value 1 has none
      {"", "0"},
      {"x;0", "1;0"},       // a piece that is no position names no value
      {"1;3;0;2", "2;0;3;1"},
      {"5;-1", "0;0"},      // values outside the range are never asked for
      {"1.0;0", "1;0"},     // values are stored positions: "1.0" and "1e0" are 1
      {"2;1e0;0.0", "2;1;0"},
  };
  for (const auto& [mapping, inverse] : cases) EXPECT_EQ(tes::invertMapping(mapping), inverse) << mapping;
}

TEST(InvertMapping, InvertingAPermutationTwiceGivesItBack) {
  const QString permutation = "4;2;0;3;1;5";
  EXPECT_EQ(tes::invertMapping(tes::invertMapping(permutation)), permutation);
}

TEST(ModelTags, LabelCurrentReferenceAndMissingModels) {
  tes::initPropertyResource();
  EXPECT_EQ(tes::getModelTag(0), "Current Model");
  EXPECT_EQ(tes::getModelTag(1), "Ref Model 1");
  EXPECT_EQ(tes::getModelTag(12), "Ref Model 12");
  EXPECT_EQ(tes::getModelTag(-1), "No Model Avail.");
}

TEST(Angles, SineAndCosineTakeDegrees) {
  EXPECT_NEAR(tes::sinDeg(30), 0.5, 1e-15);
  EXPECT_NEAR(tes::cosDeg(60), 0.5, 1e-15);
  EXPECT_NEAR(tes::sinDeg(-90), -1.0, 1e-15);
  EXPECT_NEAR(tes::cosDeg(180), -1.0, 1e-15);
  DiagnosticCapture capture;
  tes::printTest();
  EXPECT_EQ(capture.lines(), QStringList{"test"});
}

}  // namespace
