#pragma once
// The values a number may take where its meaning has ends: a concentration,
// a rate or a fraction is zero or more, a size or a grid constant more than
// zero, a tolerance lies between two bounds. Typed fields, files and
// descriptions refuse a number outside in the same words.

#include <QString>

#include <limits>

namespace tes {

struct NumberRange {
  // The value in the words of a refusal: "a concentration".
  QString quantity = QStringLiteral("the value");
  double bottom = -std::numeric_limits<double>::infinity();
  bool bottomTaken = true;  // false: a number must lie above the bottom
  double top = std::numeric_limits<double>::infinity();

  static NumberRange zeroOrMore(const QString& quantity);
  static NumberRange aboveZero(const QString& quantity);
  static NumberRange between(const QString& quantity, double bottom, double top);

  // False for a number outside and for one that is not finite.
  bool holds(double value) const;
  // Why the number lies outside, to follow the number or its text:
  // "is negative: a concentration is zero or more"; empty when it holds.
  QString refusal(double value) const;
};

}  // namespace tes
