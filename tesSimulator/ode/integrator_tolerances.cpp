/*
 * Defines the accepted range of each tolerance and turns a value outside it into a message that
 * quotes the number ahead of the range's own reason.
 */
#include "tesSimulator/ode/integrator_tolerances.h"

#include <QLocale>

namespace Tessura {

namespace {

QString refusalOf(const tes::NumberRange& range, double value) {
  const QString why = range.refusal(value);
  // Must return before the quoted number is put in front: that prefix would make the text for an
  // accepted value non-empty, which reads as a refusal.
  if (why.isEmpty()) return why;
  // The number as briefly as it reads back, in the C form.
  return QLatin1Char('"') + QString::number(value, 'g', QLocale::FloatingPointShortest) + QStringLiteral("\" ") + why;
}

}  // namespace

tes::NumberRange relativeToleranceRange() {
  return tes::NumberRange::between(QStringLiteral("a relative tolerance"), 1e-10, 0.1);
}

tes::NumberRange absoluteToleranceRange() {
  return tes::NumberRange::between(QStringLiteral("an absolute tolerance"), 1e-22, 10.0);
}

QString relativeToleranceRefusal(double value) { return refusalOf(relativeToleranceRange(), value); }

QString absoluteToleranceRefusal(double value) { return refusalOf(absoluteToleranceRange(), value); }

}  // namespace Tessura
