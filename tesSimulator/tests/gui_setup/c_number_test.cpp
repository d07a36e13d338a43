// How the set-up dialogs show a stored number, in any default locale (what
// their fields take is common/tests/typed_numbers_test.cpp's).
#include "tesSimulator/gui/setup/c_number.h"
#include "tesSimulator/tests/gui_setup/setup_test_support.h"

#include <gtest/gtest.h>

namespace Tessura {
namespace {

TEST(CNumber, ShowsThePointFormUnderAGermanDefaultLocale) {
  test::DefaultLocale german(QLocale::German, QLocale::Germany);
  ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
  EXPECT_EQ(formatCNumber(0.1), QStringLiteral("0.1"));
}

TEST(CNumber, FormatsWithSixSignificantDigits) {
  EXPECT_EQ(formatCNumber(0.000123456789), QStringLiteral("0.000123457"));
  EXPECT_EQ(formatCNumber(1234567), QStringLiteral("1.23457e+06"));
  EXPECT_EQ(formatCNumber(10.0), QStringLiteral("10"));
}

}  // namespace
}  // namespace Tessura
