#pragma once
// An example run (examples/: a description, its model and its geometry)
// copied into a folder with the cell shapes held, so that two copies run
// alike; with a renaming, the model gets the case's names (in other scripts)
// and the description names its complexes by them.

#include "modeldb/tests/support/renamed_examples.h"

#include <QString>

namespace Tessura::test {

// Writes the case's example description, its model and its geometry into
// the folder (which must exist): renamed when `renamed`, as the example
// otherwise. The description's path; empty, and why in `error`, when a file
// cannot be read or written.
QString writeExampleRunCopy(const QString& folder, const tes::test::RenamedExample& example, bool renamed,
                            QString* error);

}  // namespace Tessura::test
