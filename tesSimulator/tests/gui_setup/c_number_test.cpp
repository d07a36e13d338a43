// The number format of the set-up dialogs: what the validator accepts must
// convert, in any default locale, and nothing else may.
#include "tesSimulator/gui/setup/c_number.h"
#include "tesSimulator/tests/gui_setup/setup_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace Tessura {
namespace {

struct NumberCase {
  const char* text;
  std::optional<double> value;    // what the parser answers
  QValidator::State unbounded;    // the validator without bounds
  QValidator::State notNegative;  // the validator with bottom 0
};

const NumberCase kCases[] = {
    {"2.5", 2.5, QValidator::Acceptable, QValidator::Acceptable},
    {"0", 0.0, QValidator::Acceptable, QValidator::Acceptable},
    {"1e-3", 1e-3, QValidator::Acceptable, QValidator::Acceptable},
    {"1.5E+06", 1.5e6, QValidator::Acceptable, QValidator::Acceptable},
    {"-4", -4.0, QValidator::Acceptable, QValidator::Invalid},
    // A decimal comma, as typed in many locales, and group separators.
    {"2,5", std::nullopt, QValidator::Invalid, QValidator::Invalid},
    {"1,000", std::nullopt, QValidator::Invalid, QValidator::Invalid},
    // Too large for a double: no number the run could use.
    {"1e999", std::nullopt, QValidator::Intermediate, QValidator::Intermediate},
    {"", std::nullopt, QValidator::Intermediate, QValidator::Intermediate},
    {"1e", std::nullopt, QValidator::Intermediate, QValidator::Intermediate},
    {"abc", std::nullopt, QValidator::Invalid, QValidator::Invalid},
};

void expectCases() {
  CNumberValidator unbounded(nullptr);
  CNumberValidator notNegative(0.0, nullptr);
  for (const NumberCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseCNumber(QString::fromLatin1(c.text)), c.value);
    QString text = QString::fromLatin1(c.text);
    int position = text.size();
    EXPECT_EQ(unbounded.validate(text, position), c.unbounded);
    EXPECT_EQ(notNegative.validate(text, position), c.notNegative);
  }
}

TEST(CNumber, ValidatorAndParserAgreeInTheCLocale) { expectCases(); }

TEST(CNumber, ValidatorAndParserAgreeUnderAGermanDefaultLocale) {
  test::DefaultLocale german(QLocale::German, QLocale::Germany);
  ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
  expectCases();
  EXPECT_EQ(formatCNumber(0.1), QStringLiteral("0.1"));
}

TEST(CNumber, FormatsWithSixSignificantDigits) {
  EXPECT_EQ(formatCNumber(0.000123456789), QStringLiteral("0.000123457"));
  EXPECT_EQ(formatCNumber(1234567), QStringLiteral("1.23457e+06"));
  EXPECT_EQ(formatCNumber(10.0), QStringLiteral("10"));
}

}  // namespace
}  // namespace Tessura
