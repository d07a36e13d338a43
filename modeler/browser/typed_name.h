#pragma once
// A name the user types or pastes into a page that the page stores as a
// name (a short name, an alias's name, a state's name): refused where it is
// saved when the model file's check would refuse it stored, so that no page
// writes a file the programs then cannot read.

#include <QString>

class Sdc;

namespace tes {

// Why the page cannot store the name, as the page says it: `what` is how the
// page names the field ("Molecule short name"), followed by the check's own
// words (tes::db::nameTextProblem). Empty when the name can be stored.
QString typedNameRefusal(const QString& what, const QString& name);

// The same for an entity's short name; empty as well for a name kept as it
// was read (one stored so stays until the user types another).
QString typedShortNameRefusal(const QString& what, Sdc& entity);

}  // namespace tes
