/*
 * Checks the text helpers by exact results: cutting ranges into pieces, a string list that can
 * refuse duplicates, splitting at one character, and formatting numbers. Each test builds its own
 * data, so they run in any order. Range ends are inclusive, and an end of -1 differs by entry
 * point: splitText takes it as an empty range, the StringArray constructor as the end of the text.
 */
#include "modeldb/network/string_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(SplitText, CutsRangesIntoNonEmptyPieces) {
  struct Case {
    const char* name;
    const char* text;
    int start;
    int end;
    const char* separators;
    const char* strip;
    Strings pieces;
  };
  // Emptiness is judged before stripping: the gap in ",a,,b," yields nothing, while the quoted
  // empty text in the strip row has two characters when cut and stays as an empty piece. In the
  // inner range, positions 2 to 4 of "abc,def" are "c", the comma and "d". A null strip list
  // strips nothing.
  const std::vector<Case> cases = {
      {"two pieces", "a,b", 0, 2, ",", "", {"a", "b"}},
      {"empty pieces are dropped", ",a,,b,", 0, 5, ",", "", {"a", "b"}},
      {"empty range", "a,b", 0, -1, ",", "", {}},
      {"blanks are kept when not stripped", "x,  ,y", 0, 5, ",", "", {"x", "  ", "y"}},
      {"strip characters are left out", "\"x\"\t,\"\"", 0, 6, ",", "\"\t", {"x", ""}},
      {"several separators", "a b;c", 0, 4, " ;", nullptr, {"a", "b", "c"}},
      {"inner range", "abc,def", 2, 4, ",", "", {"c", "d"}},
      {"end past the text stops at its end", "a,b", 0, 1000, ",", "", {"a", "b"}},
      {"start past the text", "a,b", 7, 9, ",", "", {}},
      {"no separator", "word", 0, 3, ",", "", {"word"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitText(c.text, c.start, c.end, c.separators, c.strip), c.pieces);
  }
}

TEST(StringArray, SplittingConstructorReadsToTheEndForMinusOne) {
  const StringArray array("p, q ,r", 0, -1, ",", " ");
  // The parentheses keep the commas of the braced list inside one macro argument.
  EXPECT_EQ(array.items(), (Strings{"p", "q", "r"}));
}

TEST(StringArray, AppendUniqueRefusesEqualTexts) {
  StringArray array(Strings{"a", "b"});
  EXPECT_FALSE(array.appendUnique("a"));
  EXPECT_EQ(array.count(), 2);
  // A Qt string is taken as its UTF-8 bytes, whole in any script: texts
  // that differ only beyond Latin-1 stay two.
  for (const char* text : {"café", "α", "β", "漢字"})
    EXPECT_TRUE(array.appendUnique(QString::fromUtf8(text))) << text;
  // The last letter takes two bytes in UTF-8, so the stored text is five bytes long.
  EXPECT_EQ(array.at(2), "caf\xc3\xa9");
  EXPECT_FALSE(array.appendUnique(std::string("café")));
  EXPECT_FALSE(array.appendUnique(QString::fromUtf8("β")));
  // The batch is checked against its own additions too: "b" is already there, the first "c" goes
  // in and the second is refused.
  array.appendAllUnique({"b", "c", "c"});
  EXPECT_EQ(array.items(), (Strings{"a", "b", "café", "α", "β", "漢字", "c"}));
}

TEST(StringArray, RemoveTakesEveryEqualTextAndKeepsTheOrder) {
  // The 4 adds no entries and sets no limit: five texts follow, and the list holds just those.
  StringArray array(4);
  array.appendAll({"x", "a", "y", "a", "z"});
  array.remove("a");
  EXPECT_EQ(array.items(), (Strings{"x", "y", "z"}));
  array.removeAll({"z", "missing"});
  EXPECT_EQ(array.items(), (Strings{"x", "y"}));
  EXPECT_TRUE(array.contains("y"));
  EXPECT_FALSE(array.contains("a"));
  EXPECT_EQ(array.indexOf("y"), 1);
  EXPECT_EQ(array.indexOf("a"), -1);
}

TEST(StringArray, TruncateAndClear) {
  StringArray array(Strings{"a", "b", "c"});
  array.truncate(5);  // past the end: nothing to drop
  EXPECT_EQ(array.count(), 3);
  array.truncate(1);
  EXPECT_EQ(array.items(), Strings{"a"});
  array.clear();
  EXPECT_EQ(array.count(), 0);
  array.append("again");
  EXPECT_EQ(array.items(), Strings{"again"});
}

TEST(SplitAtChar, CutsAtTheFirstOccurrence) {
  const StringPair pair = splitAtChar("a=b=c", '=');
  EXPECT_EQ(pair.first, "a");
  EXPECT_EQ(pair.second, std::optional<std::string>("b=c"));

  // A separator at the very end gives an empty second part, which differs from the missing one
  // when there is no separator.
  const StringPair edge = splitAtChar("=", '=');
  EXPECT_EQ(edge.first, "");
  EXPECT_EQ(edge.second, std::optional<std::string>(""));

  const StringPair none = splitAtChar("abc", '=');
  EXPECT_EQ(none.first, "abc");
  EXPECT_FALSE(none.second.has_value());
}

// The width is the digit count of n: 9 needs one digit, 10 two and 100 three, so index 41 holds
// "042".
TEST(TextMakers, NumberLabelsArePaddedToTheWidthOfN) {
  EXPECT_EQ(numberLabels(9), (Strings{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  const Strings ten = numberLabels(10);
  EXPECT_EQ(ten.front(), "01");
  EXPECT_EQ(ten.back(), "10");
  const Strings hundred = numberLabels(100);
  // Stops the test here on a short list, since the next lines index into it.
  ASSERT_EQ(hundred.size(), 100u);
  EXPECT_EQ(hundred[0], "001");
  EXPECT_EQ(hundred[41], "042");
  EXPECT_TRUE(numberLabels(0).empty());
  EXPECT_TRUE(numberLabels(-3).empty());
}

TEST(TextMakers, FormatNumbers) {
  // Three decimals, rounded: 1.23456 becomes 1.235. The exponent has at least two digits and grows
  // to three for 1e300.
  EXPECT_EQ(realToText(0.000123456), "1.235e-04");
  EXPECT_EQ(realToText(-2.0), "-2.000e+00");
  EXPECT_EQ(realToText(-1e300), "-1.000e+300");
  EXPECT_EQ(intToText(-17), "-17");
  // The lowest int has no positive counterpart in the type, so negating it before printing would
  // overflow.
  EXPECT_EQ(intToText(INT_MIN), "-2147483648");
}

}  // namespace
