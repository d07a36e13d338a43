#include "modeler/browser/rate_refusal.h"

#include "common/c_numbers.h"
#include "modeldb/db/stored_rate.h"

namespace tes {

QString rateRefusal(const QString& label, const QString& text) {
  if (tes::db::storedRate(text)) return QString();
  if (tes::finiteCNumber(text)) return QStringLiteral("%1 is below 0, please modify and save again.").arg(label);
  return QStringLiteral("%1 is empty or not in number format, please modify and save again.").arg(label);
}

}  // namespace tes
