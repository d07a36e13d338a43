// Numbers in the C form whatever the user's locale: the functions that read
// and write them, and the call every program makes after its application
// object.
#include "common/c_numbers.h"
#include "common/testsupport/decimal_comma_locale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace tes {
namespace {

std::string libraryFormat(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(CNumbers, FormatsWithAPointUnderADecimalCommaLocale) {
  const struct {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"%g", 0.5, "0.5"},
      {"%g", 1.5e-07, "1.5e-07"},
      {"%.6e", 1.5, "1.500000e+00"},
      {"%.3e", -2.25e12, "-2.250e+12"},
      {"%.17e", 0.1, "1.00000000000000006e-01"},
      {"%.1f", 80.7, "80.7"},
      {"%.10g", 1e-300, "1e-300"},
      {"%f", 0.25, "0.250000"},
  };
  test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << test::DecimalCommaLocale::kMissing;
  // The library's own formatting has turned to the comma: the case is real.
  ASSERT_EQ(libraryFormat("%g", 0.5), "0,5");
  for (const auto& c : cases) EXPECT_EQ(cFormat(c.format, c.value), c.expected) << c.format;
  EXPECT_EQ(cFormat("%.1f %s", 80.7, "MB"), "80.7 MB");
  EXPECT_EQ(cFormat("%s", std::string(300, 'x').c_str()), std::string(300, 'x'));
}

TEST(CNumbers, ReadsThePointFormUnderADecimalCommaLocale) {
  const struct {
    const char* text;
    std::optional<double> whole;
  } cases[] = {
      {"50.5", 50.5},
      {"1.50000000000000000e+00", 1.5},
      {"-2.5e-7", -2.5e-7},
      {"8000", 8000.0},
      {"+3.25", 3.25},
      {"50,5", std::nullopt},  // the comma is no part of a number
      {"12abc", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << test::DecimalCommaLocale::kMissing;
  ASSERT_EQ(std::strtod("50.5", nullptr), 50.0);  // the library stops at the point
  for (const auto& c : cases) {
    EXPECT_EQ(wholeCNumber(c.text), c.whole) << c.text;
  }
  char* end = nullptr;
  const char* text = "2.5 rest";
  EXPECT_EQ(cStrtod(text, &end), 2.5);
  EXPECT_EQ(end, text + 3);
}

// What a program's start-up does after Qt has set the C library's locale
// from the environment: the C library and Qt's default locale (fields,
// validators, spin boxes) take the point; messages stay in the user's
// language.
TEST(CNumbers, TheProgramsStartUpCallTurnsNumbersToTheCFormOnly) {
  test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << test::DecimalCommaLocale::kMissing;
  const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  useCNumbers();
  EXPECT_EQ(libraryFormat("%g", 0.5), "0.5");
  EXPECT_EQ(std::strtod("50.5", nullptr), 50.5);
  EXPECT_EQ(QLocale().decimalPoint(), QLatin1Char('.'));
  EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), messages);
  EXPECT_EQ(messages, test::DecimalCommaLocale::kName);
}

}  // namespace
}  // namespace tes
