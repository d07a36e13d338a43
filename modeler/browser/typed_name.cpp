#include "modeler/browser/typed_name.h"

#include "modeldb/db/stored_name.h"

namespace tes {

QString typedNameRefusal(const QString& what, const QString& name) {
  const QString problem = db::nameTextProblem(name);
  if (problem.isEmpty()) return QString();
  return QStringLiteral("%1 %2. Please define a new one and save again.").arg(what, problem);
}

}  // namespace tes
