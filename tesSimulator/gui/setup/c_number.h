#pragma once
// Numbers in the set-up dialogs are typed and shown in the C locale, whatever
// the user's locale: a validator and a parser that agree on every text, so
// that text the validator accepts always converts to a finite double.

#include <QDoubleValidator>
#include <QString>

#include <optional>

namespace Tessura {

// The finite double of text written in the C locale (point as decimal
// separator, no group separators, optional exponent); none otherwise.
std::optional<double> parseCNumber(const QString& text);

// How the dialogs show a stored number: format 'g', six significant digits.
QString formatCNumber(double value);

// A double validator in the C locale that rejects group separators and
// calls a text Acceptable only when parseCNumber converts it.
class CNumberValidator final : public QDoubleValidator {
  Q_OBJECT
 public:
  // No bounds unless a bottom is given.
  explicit CNumberValidator(QObject* parent);
  CNumberValidator(double bottom, QObject* parent);

  State validate(QString& input, int& pos) const override;
};

}  // namespace Tessura
