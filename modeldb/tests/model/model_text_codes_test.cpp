// The text-to-code tables of the loader, case by case.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/model/model_records.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/model/model_text_codes.h"

#include <gtest/gtest.h>

namespace {

using namespace tes::model;
using tes::test::DiagnosticCapture;

TEST(ModelTextCodes, EveryCategoryHasItsCodeAndAnyOtherTextIsOther) {
  // The position in this array is the expected code, so the order must not change.
  const char* categories[] = {"Other", "Receptor", "GTPase", "Enzyme", "Kinase", "Phosphatase",
                              "GEF",   "GAP",      "Adaptor", "Small Molecule"};
  for (int code = 0; code < 10; ++code) EXPECT_EQ(categoryCode(categories[code]), code) << categories[code];
  // Upper and lower case and trailing spaces count. An unknown text gives 0, the same code as
  // "Other", so the two cannot be told apart afterwards.
  for (const char* other : {"", "kinase", "Small molecule", "Receptor "}) EXPECT_EQ(categoryCode(other), 0) << other;
}

TEST(ModelTextCodes, WordsOfTheOtherTables) {
  // For states only the mark at the end counts: "(0)" gives 0, "(-)" gives 2, and anything else
  // gives 1, even a "(0)" at the front. A position may be written as 1.0 or 1e0. Empty text is
  // position 0, while text that is no position gives -1, as does 2147483648, one more than a
  // 32-bit int can hold.
  const struct {
    // The converters share one signature, so a single table can test them all.
    int (*convert)(const QString&);
    const char* text;
    int code;
  } cases[] = {
      {locationCode, "In-membrane", 6},
      {locationCode, "Inside-membrane", 5},           {locationCode, "Outside-membrane", 4},
      {locationCode, "Cytosol", 0},                   {ruleOrientationCode, "cis", 2},
      {ruleOrientationCode, "trans", 3},              {ruleOrientationCode, "no", 1},
      {ruleOrientationCode, "", 1},                   {ruleOrientationCode, "Cis", 1},
      {dissocTypeCode, "Intra Complex", 3},           {dissocTypeCode, "2D", 0},
      {dissocTypeCode, "intra complex", 0},           {stateEntryCode, "phos(0)", 0},
      {stateEntryCode, "phos(-)", 2},                 {stateEntryCode, "phos", 1},
      {stateEntryCode, "phos(+)", 1},                 {stateEntryCode, "(0)phos", 1},
      {storedPosition, "12", 12},
      // Read as Netwright's pages read a position; one that is none names
      // no place (the loader refuses a file that holds one before).
      {storedPosition, "1.0", 1},                     {storedPosition, "1e0", 1},
      {storedPosition, "", 0},                        {storedPosition, "1.5", -1},
      {storedPosition, "x", -1},                      {storedPosition, "2147483648", -1},
  };
  // Set up before the first conversion, to show that these tables fall back without a message.
  DiagnosticCapture diagnostics;
  for (const auto& c : cases) EXPECT_EQ(c.convert(c.text), c.code) << c.text;
  EXPECT_TRUE(diagnostics.lines().isEmpty());
}

// A receptor's membrane state is read as Netwright shows it: in the membrane.
TEST(ModelTextCodes, AReceptorIsInTheMembraneWhateverItsRowStates) {
  // The category Receptor gives 1 whatever the status says, even "Freely Diffusing". The category
  // must match exactly: "receptor" leaves the decision to the status, and an empty status gives 0.
  const struct {
    const char* status;
    const char* category;
    int code;
  } cases[] = {
      {"Membrane Associated", "Other", 1}, {"Freely Diffusing", "Other", 0}, {"", "Other", 0},
      {"", "", 0},                         {"", "Receptor", 1},              {"Membrane Associated", "Receptor", 1},
      {"Freely Diffusing", "Receptor", 1}, {"", "receptor", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(memAssocStatusCode(c.status, c.category), c.code) << c.status << c.category;
}

TEST(ModelTextCodes, UnknownInteractionOrientationsAndAssociationTypesAreReported) {
  DiagnosticCapture diagnostics;
  EXPECT_EQ(bindingOrientationCode("no"), 1);
  EXPECT_EQ(bindingOrientationCode(""), 1);
  EXPECT_EQ(bindingOrientationCode("cis"), 2);
  EXPECT_EQ(bindingOrientationCode("trans"), 3);
  EXPECT_TRUE(diagnostics.lines().isEmpty());
  // Unlike ruleOrientationCode, which quietly turns unknown words into 1, this gives 0 and a
  // message that quotes the text.
  EXPECT_EQ(bindingOrientationCode("none"), 0);
  EXPECT_EQ(diagnostics.lines(),
            QStringList{"Error found void TesModel::loadDataFromSqlite() for orientation \"none\""});

  // Without this, the message from the orientation check would still be in the list compared
  // below.
  diagnostics.clear();
  EXPECT_EQ(assocTypeCode("2D"), 1);
  EXPECT_EQ(assocTypeCode("3D"), 2);
  EXPECT_EQ(assocTypeCode("Intra Complex"), 3);
  EXPECT_TRUE(diagnostics.lines().isEmpty());
  // Case counts for units as well: "3d" is unknown, gives a false value and is reported.
  EXPECT_FALSE(assocTypeCode("3d"));
  EXPECT_EQ(diagnostics.lines(),
            QStringList{"Error found in TesModel::loadDataFromSqlite while handling association rate unit"});
}

// Rows name a complex's molecule by its stored position: molecules stored at
// 0 and 2 are its first and second; a number no molecule is stored at names
// the molecule of that index, as the editor numbers them.
TEST(ModelTextCodes, AStoredPositionNamesTheMoleculeStoredThere) {
  // Positions compare by value, so "1e0" and "1.0" meet. With two molecules stored at 0, position
  // 0 finds the first one, and 1 matches none and is taken as an index. That index is not checked
  // against the list: with no positions at all, 3 stays 3.
  const struct {
    QStringList positions;
    const char* position;
    int index;
  } cases[] = {
      {{"0", "2"}, "2", 1},     {{"0", "2"}, "2.0", 1}, {{"0", "2"}, "0", 0},  {{"0", "2"}, "", 0},
      {{"0", "2"}, "1", 1},     {{"0", "1.0"}, "1", 1}, {{"0", "1e0"}, "1.0", 1}, {{"0", "0"}, "0", 0},
      {{"0", "0"}, "1", 1},     {{}, "3", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tes::db::indexAtPosition(c.positions, c.position), c.index)
        << c.positions.join(',').toStdString() << " / " << c.position;
}

TEST(ModelTextCodes, RatesConvertAsDecimalTextAndAnythingElseIsZero) {
  EXPECT_DOUBLE_EQ(storedNumber("1.5e-05"), 1.5e-05);
  EXPECT_DOUBLE_EQ(storedNumber("1000000"), 1e6);
  // Unreadable text and a stored zero give the same result, so a caller cannot tell them apart.
  EXPECT_DOUBLE_EQ(storedNumber("fast"), 0.0);
  EXPECT_DOUBLE_EQ(storedNumber(""), 0.0);
}

TEST(ModelTextCodes, MapCodesReadOneEntryPerMoleculeWithinTheTargetComplex) {
  DiagnosticCapture diagnostics;
  // The second argument is the number of entries expected, the third the size of the complex they
  // point into, and the last the message for a bad code.
  EXPECT_EQ(molMapEntries("0;2;1", 3, 3, "bad"), QVector<int>({0, 2, 1}));
  EXPECT_TRUE(diagnostics.lines().isEmpty());
  // A bad entry becomes 0 and the others keep their places, so the result still has one entry per
  // molecule.
  EXPECT_EQ(molMapEntries("0;a;1", 3, 3, "bad"), QVector<int>({0, 0, 1}));
  EXPECT_EQ(diagnostics.lines(), QStringList{"bad"});
  // Entries are positions, read as every stored position is.
  diagnostics.clear();
  EXPECT_EQ(molMapEntries("2.0;1e0;0", 3, 3, "bad"), QVector<int>({2, 1, 0}));
  EXPECT_TRUE(diagnostics.lines().isEmpty());
  // 0.5 is a number but no position, so it counts as bad, like the letter above.
  EXPECT_EQ(molMapEntries("0.5;1;2", 3, 3, "bad"), QVector<int>({0, 1, 2}));
  EXPECT_EQ(diagnostics.lines(), QStringList{"bad"});
  // An unknown complex on either side: the code's own length, no range.
  diagnostics.clear();
  EXPECT_EQ(molMapEntries("4;7", -1, -1, "bad"), QVector<int>({4, 7}));
  EXPECT_TRUE(diagnostics.lines().isEmpty());
  // The range starts at 0, so -1 is replaced and reported once, although it reads as a whole
  // number.
  EXPECT_EQ(molMapEntries("-1", 1, 3, "bad"), QVector<int>({0}));
  EXPECT_EQ(diagnostics.lines().size(), 1);
}

}  // namespace
