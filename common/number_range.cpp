#include "common/number_range.h"

#include <cmath>

namespace tes {

namespace {

QString boundText(double bound) { return bound == 0.0 ? QStringLiteral("zero") : QString::number(bound, 'g', 10); }

}  // namespace

NumberRange NumberRange::zeroOrMore(const QString& quantity) { return {quantity, 0.0, true}; }

NumberRange NumberRange::aboveZero(const QString& quantity) { return {quantity, 0.0, false}; }

NumberRange NumberRange::between(const QString& quantity, double bottom, double top) {
  return {quantity, bottom, true, top};
}

bool NumberRange::holds(double value) const {
  return std::isfinite(value) && (bottomTaken ? value >= bottom : value > bottom) && value <= top;
}

QString NumberRange::refusal(double value) const {
  if (holds(value)) return {};
  if (!std::isfinite(value)) return QStringLiteral("is not a finite number");
  // The words name the bound the value misses; above the top, the whole
  // range where it has a bottom too.
  QString whole;
  if (value > top && std::isfinite(bottom)) {
    whole = QStringLiteral("%1 lies from %2 to %3")
                .arg(quantity, QString::number(bottom, 'g', 10), QString::number(top, 'g', 10));
  } else if (value > top) {
    whole = QStringLiteral("%1 is %2 or less").arg(quantity, boundText(top));
  } else {
    whole = QStringLiteral("%1 is %2").arg(quantity, bottomTaken ? boundText(bottom) + QStringLiteral(" or more")
                                                                  : QStringLiteral("more than ") + boundText(bottom));
  }
  QString where;
  if (value > top) {
    where = QStringLiteral("is above ") + boundText(top);
  } else if (bottom == 0.0) {
    where = value < 0.0 ? QStringLiteral("is negative") : QStringLiteral("is zero");
  } else {
    where = QStringLiteral("is below ") + boundText(bottom);
    if (value == bottom) where = QStringLiteral("is not above ") + boundText(bottom);
  }
  return where + QStringLiteral(": ") + whole;
}

}  // namespace tes
