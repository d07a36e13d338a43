/*
 * Stores a changed short name and drops a full name equal to the id.
 */
#include "modeler/details/tes_short_name_rule.h"

#include "modeler/entities/sdc.h"

#include <QLineEdit>

namespace tes {

void applyShortNameRule(QLineEdit* idField, QLineEdit* fullNameField, Sdc* entity, const QString& shortName) {
  const QString id = idField->text();
  // Without the first test, two empty fields would count as a repeated id.
  if (!id.isEmpty() && id == fullNameField->text()) {
    fullNameField->clear();
    if (entity) entity->setEditedProperty(SdcKey::fullName, QString());
  }
  if (entity) entity->setEditedProperty(SdcKey::shortName, shortName);
}

}  // namespace tes
