/*
 * Reads a stored rate as a finite number under the rules of its column, and words the reason when
 * storedRate gives none.
 */
#include "modeldb/db/stored_rate.h"

#include "common/c_numbers.h"

namespace tes::db {

std::optional<double> storedRate(const QString& text, RateColumn column) {
  if (text.isEmpty()) return column == RateColumn::ofInteraction ? std::optional<double>(0.0) : std::nullopt;
  const std::optional<double> number = tes::finiteCNumber(text);
  // Only this column refuses negatives: "-0.5" gives none here but -0.5 for ofInteraction.
  if (number && column == RateColumn::ofNetwork && *number < 0) return std::nullopt;
  return number;
}

QString rateProblem(const QString& text, RateColumn column, bool isNull) {
  if (storedRate(text, column)) return QString();
  if (text.isEmpty())
    return isNull ? QStringLiteral("NULL holds no number, and a rate or diffusion coefficient has no default")
                  : QStringLiteral("\"\" is empty, and a rate or diffusion coefficient has no default");
  // A finite number that storedRate refused can only be a negative one of ofNetwork, so the
  // message can name the sign.
  if (tes::finiteCNumber(text))
    return QStringLiteral("\"%1\" is below 0, which no rate or diffusion coefficient is").arg(text);
  return QStringLiteral("\"%1\" is no finite number in the C form (a point before the decimals, such as 0.5 or "
                        "1.5e6)")
      .arg(text);
}

}  // namespace tes::db
