// Typed numbers: what the reader, the validators and the spin boxes make of
// a text, under the C default locale and under a French one (Qt's default
// and the C library's numbers with a decimal comma): a comma or a point in a
// whole number is refused with the form to type, never read as another
// number.
#include "common/widgets/typed_numbers.h"

#include "common/testsupport/decimal_comma_locale.h"
#include "common/testsupport/typed_number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace tes {
namespace {

struct NumberCase {
  const char* text;
  std::optional<double> value;    // what the reader answers
  QValidator::State unbounded;    // the validator without bounds
  QValidator::State notNegative;  // the validator with bottom 0
  bool hinted;                    // the field shows the form
  bool belowZero = false;         // a field with bottom 0 shows that it takes no number below
};

const NumberCase kNumberCases[] = {
    {"2.5", 2.5, QValidator::Acceptable, QValidator::Acceptable, false},
    {"0", 0.0, QValidator::Acceptable, QValidator::Acceptable, false},
    {"1e-3", 1e-3, QValidator::Acceptable, QValidator::Acceptable, false},
    {"1.5E+06", 1.5e6, QValidator::Acceptable, QValidator::Acceptable, false},
    // Below a bottom of 0: kept as typed, never taken, the bottom shown.
    {"-4", -4.0, QValidator::Acceptable, QValidator::Intermediate, false, true},
    {"-1e-3", -1e-3, QValidator::Acceptable, QValidator::Intermediate, false, true},
    {"-", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, false, true},
    {"-0,5", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, true, true},
    {"-abc", std::nullopt, QValidator::Invalid, QValidator::Invalid, false, true},
    // A decimal comma, as typed in many locales, and a group separator: kept
    // as typed, never taken, the form shown.
    {"1,5", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, true},
    {"0,5", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, true},
    {"1,500", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, true},
    {"1,", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, true},
    {"1,5x", std::nullopt, QValidator::Invalid, QValidator::Invalid, true},
    // Too large for a double: no number a program could use.
    {"1e999", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, false},
    {"", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, false},
    {"1e", std::nullopt, QValidator::Intermediate, QValidator::Intermediate, false},
    {"abc", std::nullopt, QValidator::Invalid, QValidator::Invalid, false},
};

struct WholeCase {
  const char* text;
  std::optional<int> value;
  QValidator::State state;  // a whole-number box from 0 to 100
  bool hinted;
};

const WholeCase kWholeCases[] = {
    {"15", 15, QValidator::Acceptable, false},
    {"0", 0, QValidator::Acceptable, false},
    {"1.5", std::nullopt, QValidator::Intermediate, true},
    {"1,5", std::nullopt, QValidator::Intermediate, true},
    {"1,500", std::nullopt, QValidator::Intermediate, true},
    {"0,5", std::nullopt, QValidator::Intermediate, true},
    {"1e3", std::nullopt, QValidator::Invalid, false},
    {"-3", -3, QValidator::Invalid, false},
    {"abc", std::nullopt, QValidator::Invalid, false},
};

// The box's validation, as its line edit asks for it.
class WholeBoxProbe : public WholeNumberSpinBox {
 public:
  WholeBoxProbe() { setRange(0, 100); }
  QValidator::State check(QString text) const {
    int position = text.size();
    const QValidator::State state = validate(text, position);
    fixup(text);
    return state;
  }
  QString fixed(QString text) const {
    fixup(text);
    return text;
  }
};

void expectTheRule() {
  const TypedNumberValidator unbounded(nullptr);
  const TypedNumberValidator notNegative(nullptr, 0.0);
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.text);
    const QString typed = QString::fromLatin1(c.text);
    EXPECT_EQ(typedNumber(typed), c.value);
    QString text = typed;
    int position = text.size();
    EXPECT_EQ(unbounded.validate(text, position), c.unbounded);
    EXPECT_EQ(notNegative.validate(text, position), c.notNegative);
    unbounded.fixup(text);
    EXPECT_EQ(text, typed);  // no fixup makes a number of it
    EXPECT_EQ(numberFormHint(typed, NumberForm::decimal), c.hinted ? test::kDecimalHint : QString());
    EXPECT_EQ(numberFormHint(typed, NumberForm::decimal, 0.0),
              c.belowZero ? test::kBelowZeroHint : c.hinted ? test::kDecimalHint : QString());
  }
  const WholeBoxProbe whole;
  for (const WholeCase& c : kWholeCases) {
    SCOPED_TRACE(c.text);
    const QString typed = QString::fromLatin1(c.text);
    EXPECT_EQ(typedWholeNumber(typed), c.value);
    EXPECT_EQ(whole.check(typed), c.state);
    if (c.hinted) {
      EXPECT_EQ(whole.fixed(typed), typed);  // Qt's fixup would drop the comma
    }
    EXPECT_EQ(numberFormHint(typed, NumberForm::whole), c.hinted ? test::kWholeHint : QString());
  }
}

TEST(TypedNumbers, ReaderAndValidatorsAgreeUnderTheCLocale) { expectTheRule(); }

TEST(TypedNumbers, ReaderAndValidatorsAgreeUnderADecimalCommaLocale) {
  test::DecimalCommaLocale numbers;
  if (!numbers.isActive()) GTEST_SKIP() << test::DecimalCommaLocale::kMissing;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  expectTheRule();
  QLocale::setDefault(typedNumberLocale());
}

// Every field kind in a shown window, typed as a user types.
class TypedFields : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    decimalEdit = new QLineEdit(QStringLiteral("2"), &window);
    takeTypedNumbers(decimalEdit, 0.0);
    wholeBox = new WholeNumberSpinBox(&window);
    wholeBox->setRange(1, 90);
    wholeBox->setValue(20);
    largeBox = new WholeNumberSpinBox(&window);
    largeBox->setRange(0, 10000000);
    largeBox->setValue(7);
    decimalBox = new DecimalSpinBox(&window);
    decimalBox->setRange(-10.0, 37.5);
    decimalBox->setValue(2.0);
    for (QWidget* field : {static_cast<QWidget*>(decimalEdit), static_cast<QWidget*>(wholeBox),
                           static_cast<QWidget*>(largeBox), static_cast<QWidget*>(decimalBox)})
      layout->addWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
  QLineEdit* decimalEdit = nullptr;
  WholeNumberSpinBox* wholeBox = nullptr;
  WholeNumberSpinBox* largeBox = nullptr;
  DecimalSpinBox* decimalBox = nullptr;
};

// Why a field refuses a text, in the words of its note, for ranges of every
// kind; empty for a text it takes.
TEST(TypedNumbers, ARefusalNamesTheTextAndTheRangeItMisses) {
  const NumberRange concentration = NumberRange::zeroOrMore(QStringLiteral("a concentration"));
  const NumberRange grid = NumberRange::aboveZero(QStringLiteral("a grid constant"));
  const NumberRange tolerance = NumberRange::between(QStringLiteral("a tolerance"), 0.0, 10.0);
  const NumberRange step{QStringLiteral("a Potts step"), 0.001};
  const struct {
    const NumberRange* range;
    const char* text;
    const char* refusal;
  } cases[] = {
      {&concentration, "0", ""},
      {&concentration, "1.5", ""},
      {&concentration, "-1", "\"-1\" is negative: a concentration is zero or more"},
      {&concentration, "1e400", "\"1e400\" is not a number the field can hold: type 1.5"},
      {&concentration, "1e-400", "\"1e-400\" is not a number the field can hold: type 1.5"},
      {&concentration, "nan", "\"nan\" is not a number the field can hold: type 1.5"},
      {&concentration, " 2 ", "\" 2 \" is not a number the field can hold: type 1.5"},
      {&concentration, "", "An empty field holds no number: type 1.5"},
      {&concentration, "1,5", "A number takes a point, never a comma: type 1.5"},
      {&grid, "1e-30", ""},
      {&grid, "0", "\"0\" is zero: a grid constant is more than zero"},
      {&grid, "-2", "\"-2\" is negative: a grid constant is more than zero"},
      {&tolerance, "10", ""},
      {&tolerance, "11", "\"11\" is above 10: a tolerance lies from 0 to 10"},
      {&tolerance, "-1", "\"-1\" is negative: a tolerance is zero or more"},
      {&step, "0.001", ""},
      {&step, "1e-4", "\"1e-4\" is below 0.001: a Potts step is 0.001 or more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TypedNumberValidator validator(nullptr, *c.range);
    EXPECT_EQ(validator.refusal(QString::fromLatin1(c.text)), QString::fromLatin1(c.refusal));
    QString text = QString::fromLatin1(c.text);
    int pos = 0;
    EXPECT_EQ(validator.validate(text, pos) == QValidator::Acceptable, *c.refusal == '\0');
  }
}

TEST_F(TypedFields, ARefusedTextIsNeverTakenAndShowsTheForm) {
  QSignalSpy finished(decimalEdit, &QLineEdit::editingFinished);
  for (const char* text : {"1,5", "1,500", "0,5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(test::typeNumber(decimalEdit, QString::fromLatin1(text)), test::kDecimalHint);
    EXPECT_EQ(decimalEdit->text(), QString::fromLatin1(text));  // kept as typed: the next key makes no number
    EXPECT_FALSE(decimalEdit->hasAcceptableInput());
    EXPECT_EQ(finished.count(), 0);

    EXPECT_EQ(test::typeNumber(wholeBox, QString::fromLatin1(text)), test::kWholeHint);
    EXPECT_EQ(wholeBox->value(), 20);
    EXPECT_EQ(wholeBox->text(), QStringLiteral("20"));
    EXPECT_EQ(test::shownNumberHint(wholeBox), QString());  // gone with the refused text
    EXPECT_EQ(test::typeNumber(largeBox, QString::fromLatin1(text)), test::kWholeHint);
    EXPECT_EQ(largeBox->value(), 7);
    EXPECT_EQ(test::typeNumber(decimalBox, QString::fromLatin1(text)), test::kDecimalHint);
    EXPECT_EQ(decimalBox->value(), 2.0);
    EXPECT_EQ(decimalBox->text(), QStringLiteral("2.00"));
    EXPECT_EQ(test::shownNumberHint(decimalBox), QString());
  }
  // A point in a whole number: refused the same way, the point not dropped.
  EXPECT_EQ(test::typeNumber(wholeBox, QStringLiteral("1.5")), test::kWholeHint);
  EXPECT_EQ(wholeBox->value(), 20);
  EXPECT_EQ(test::typeNumber(largeBox, QStringLiteral("1.5")), test::kWholeHint);
  EXPECT_EQ(largeBox->value(), 7);
}

// A field whose numbers are never below 0 (a rate): a number below, typed or
// pasted, stays as it came with the bottom shown, and is never taken.
TEST_F(TypedFields, ANumberBelowTheBottomIsNeverTakenAndShowsTheBottom) {
  QSignalSpy finished(decimalEdit, &QLineEdit::editingFinished);
  EXPECT_EQ(test::typeNumber(decimalEdit, QStringLiteral("-1")), test::kBelowZeroHint);
  EXPECT_EQ(decimalEdit->text(), QStringLiteral("-1"));
  EXPECT_FALSE(decimalEdit->hasAcceptableInput());
  EXPECT_EQ(finished.count(), 0);

  decimalEdit->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("-2.5"));
  decimalEdit->paste();
  EXPECT_EQ(decimalEdit->text(), QStringLiteral("-2.5"));
  EXPECT_EQ(test::shownNumberHint(decimalEdit), test::kBelowZeroHint);
  EXPECT_FALSE(decimalEdit->hasAcceptableInput());

  EXPECT_EQ(test::typeNumber(decimalEdit, QStringLiteral("1e-3")), QString());
  EXPECT_TRUE(decimalEdit->hasAcceptableInput());
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(TypedFields, TheCFormIsTakenAndTheHintGoesOnceTheTextIsMended) {
  QSignalSpy finished(decimalEdit, &QLineEdit::editingFinished);
  EXPECT_EQ(test::typeNumber(decimalEdit, QStringLiteral("1.5")), QString());
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(test::typeNumber(wholeBox, QStringLiteral("15")), QString());
  EXPECT_EQ(wholeBox->value(), 15);
  EXPECT_EQ(test::typeNumber(largeBox, QStringLiteral("1500")), QString());
  EXPECT_EQ(largeBox->value(), 1500);
  EXPECT_EQ(test::typeNumber(decimalBox, QStringLiteral("1.5")), QString());
  EXPECT_EQ(decimalBox->value(), 1.5);

  // The comma typed, seen, taken back: the hint goes.
  decimalEdit->setFocus();
  decimalEdit->selectAll();
  QTest::keyClicks(decimalEdit, QStringLiteral("0,"));
  EXPECT_EQ(test::shownNumberHint(decimalEdit), test::kDecimalHint);
  QTest::keyClick(decimalEdit, Qt::Key_Backspace);
  QTest::keyClicks(decimalEdit, QStringLiteral(".5"));
  EXPECT_EQ(test::shownNumberHint(decimalEdit), QString());
  EXPECT_TRUE(decimalEdit->hasAcceptableInput());
}

TEST_F(TypedFields, ARefusalGivesBackTheValueBeforeTheTypingNotItsFirstDigits) {
  // Keyboard tracking takes "1" on the way to "1.5"; the refusal undoes it.
  QSignalSpy changes(wholeBox, QOverload<int>::of(&QSpinBox::valueChanged));
  test::typeNumber(wholeBox, QStringLiteral("1.5"), Qt::Key_Tab);
  EXPECT_EQ(wholeBox->value(), 20);
  ASSERT_FALSE(changes.isEmpty());
  EXPECT_EQ(changes.last().at(0).toInt(), 20);
}

}  // namespace
}  // namespace tes
