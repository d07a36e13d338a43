#include "tesSimulator/gui/setup/c_number.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace Tessura {

namespace {
// A comma is the group separator of the C locale; accepting it would turn a
// decimal comma typed in another locale into a different number.
QLocale strictCLocale() {
  QLocale locale = QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}
}  // namespace

std::optional<double> parseCNumber(const QString& text) {
  bool ok = false;
  const double value = strictCLocale().toDouble(text, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString formatCNumber(double value) { return QString::number(value, 'g', 6); }

CNumberValidator::CNumberValidator(QObject* parent)
    : CNumberValidator(-std::numeric_limits<double>::infinity(), parent) {}

CNumberValidator::CNumberValidator(double bottom, QObject* parent)
    : QDoubleValidator(bottom, std::numeric_limits<double>::infinity(), 1000, parent) {
  setNotation(QDoubleValidator::ScientificNotation);
  setLocale(strictCLocale());
}

QValidator::State CNumberValidator::validate(QString& input, int& pos) const {
  const State state = QDoubleValidator::validate(input, pos);
  // Text such as "1e999" passes the range test but converts to no finite number.
  if (state == Acceptable && !parseCNumber(input)) return Intermediate;
  return state;
}

}  // namespace Tessura
