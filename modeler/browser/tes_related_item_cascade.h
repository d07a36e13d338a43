#pragma once

#include <QStringList>

class TesDbSqliteModel;

namespace tes::related {

// The entities a deletion check found to depend on the guarded entity.
struct Dependents {
  QStringList mliIds, cpxIds, cpaIds, trnIds, cxiIds, cadIds;
};

// Deletes the dependents, users before what they use: dissociations,
// associations, transformations, aliases, complex species (with their
// molecule and bond rows), interactions. With them go the rows that only
// name a removed entity: the initial concentrations (inaCpa) and stored
// icons of removed aliases, the stored icons and references of removed
// complex species. All of it is one transaction: when any statement fails
// the answer is false and the model is as it was.
bool deleteInCascade(TesDbSqliteModel& db, const Dependents& dependents);

}  // namespace tes::related
