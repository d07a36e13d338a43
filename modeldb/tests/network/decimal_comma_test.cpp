// The network generator's texts hold numbers in the C form whatever the
// user's locale: what is written under a decimal-comma locale is byte for
// byte what is written under C, and reads back as the same values.
#include "common/testsupport/decimal_comma_locale.h"
#include "modeldb/network/dictionary.h"
#include "modeldb/network/string_array.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

std::string fileText(const std::string& path) {
  // Binary mode keeps the line ends as they are in the file, which a byte-for-byte comparison
  // needs. A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Dictionary dictionaryOfReals() {
  Dictionary d;
  d.setReal(1.5, "rate");
  d.setReal(-2.5e-7, "small");
  d.appendRealToList(0.25, "list");
  // This value has more digits than the text keeps: six follow the point, so it is written as
  // 6.022142e+23.
  d.appendRealToList(6.02214179e23, "list");
  Dictionary inner;
  inner.setReal(0.1, "inner");
  d.setDictionary(std::move(inner), "sub");
  return d;
}

// Each writer's text, in the C form.
struct WriterCase {
  const char* name;
  std::function<std::string(const std::string& folder)> write;
  std::string expected;
};

TEST(GeneratorNumbers, WritersGiveTheCFormUnderADecimalCommaLocale) {
  // The table is built before the locale is switched, so the expected text of the file case is
  // made under C. The write functions run later, under the decimal comma.
  const std::vector<WriterCase> cases = {
      {"dictionary text", [](const std::string&) { return dictionaryOfReals().toText(); },
       "{\n\trate = 1.500000e+00\n\tsmall = -2.500000e-07\n\tlist = (2.500000e-01,6.022142e+23)\n"
       "\tsub = {\n\t\tinner = 1.000000e-01\n\t}\n}"},
      {"dictionary file",
       [](const std::string& folder) {
         const std::string path = folder + "/reals.txt";
         // A failed write returns a text that cannot match, so it shows up as a mismatch of this
         // case.
         return dictionaryOfReals().write(path.c_str()) ? fileText(path) : std::string("not written");
       },
       dictionaryOfReals().toText()},
      {"real as text", [](const std::string&) { return realToText(-1.25e-4) + " " + realToText(80.7); },
       "-1.250e-04 8.070e+01"},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.path().toStdString();
  tes::test::DecimalCommaLocale german;
  // Without a decimal-comma locale on the machine the comparison would prove nothing, so the test
  // is skipped instead of passing.
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  for (const WriterCase& c : cases) EXPECT_EQ(c.write(path), c.expected) << c.name;
}

TEST(GeneratorNumbers, ADictionaryWrittenUnderADecimalCommaLocaleReadsBack) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath(QStringLiteral("reals.txt")).toStdString();
  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  ASSERT_TRUE(dictionaryOfReals().write(path.c_str()));
  const Dictionary read(path.c_str(), false);
  ASSERT_FALSE(read.parseFailed());
  EXPECT_EQ(read.keys(), (Strings{"rate", "small", "list", "sub"}));
  EXPECT_STREQ(read.lookupText("rate"), "1.500000e+00");
  // The kind marks the entry as a real, while the value itself stays the text from the file.
  EXPECT_EQ(read.kindOf("rate"), kRealTextEntry);
  ASSERT_NE(read.lookupList("list"), nullptr);
  EXPECT_EQ(*read.lookupList("list"), (Strings{"2.500000e-01", "6.022142e+23"}));
  ASSERT_NE(read.lookupDictionary("sub"), nullptr);
  EXPECT_STREQ(read.lookupDictionary("sub")->lookupText("inner"), "1.000000e-01");
  // Both sides are made under the comma locale, so this shows that nothing was lost on the way;
  // the literals above are what pin the C form.
  EXPECT_EQ(read.toText(), dictionaryOfReals().toText());
}

}  // namespace
