#pragma once

#include <QString>

namespace tes {

// The question every deletion asks before anything is removed: the
// "*** Deletion Confirmation ***" box with the given question below it,
// Yes and No, No the default. The question usually splices in a name from
// the model file, so it is shown as typed, never read as markup. True when
// the user answers Yes.
bool confirmDeletion(const QString& question);

}  // namespace tes
