#include "modeldb/db/stored_rate.h"

#include "common/c_numbers.h"

namespace tes::db {

std::optional<double> storedRate(const QString& text) {
  if (text.isEmpty()) return 0.0;
  return tes::finiteCNumber(text);
}

QString rateProblem(const QString& text) {
  if (storedRate(text)) return QString();
  return QStringLiteral("\"%1\" is no finite number in the C form (a point before the decimals, such as 0.5 or "
                        "1.5e6)")
      .arg(text);
}

}  // namespace tes::db
