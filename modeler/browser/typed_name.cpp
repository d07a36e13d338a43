/*
 * Turns the name check's complaint into a sentence the page can show; an empty result means
 * accepted, and a short name still as read passes without any check.
 */
#include "modeler/browser/typed_name.h"

#include "modeldb/db/stored_name.h"
#include "modeler/entities/sdc.h"

namespace tes {

QString typedNameRefusal(const QString& what, const QString& name) {
  const QString problem = db::nameTextProblem(name);
  if (problem.isEmpty()) return QString();
  return QStringLiteral("%1 %2. Please define a new one and save again.").arg(what, problem);
}

QString typedShortNameRefusal(const QString& what, Sdc& entity) {
  if (entity.isAsRead(SdcKey::shortName)) return QString();
  return typedNameRefusal(what, entity.getProperty(SdcKey::shortName));
}

}  // namespace tes
