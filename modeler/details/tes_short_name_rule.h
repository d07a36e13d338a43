#pragma once

#include <QString>

class QLineEdit;
class Sdc;

namespace tes {

// What a panel does when the user changes a short name: a full name that
// merely repeats the id is emptied first (field and key 2), then key 1
// takes the new name. The entity may be null (only the field changes).
void applyShortNameRule(QLineEdit* idField, QLineEdit* fullNameField, Sdc* entity, const QString& shortName);

}  // namespace tes
