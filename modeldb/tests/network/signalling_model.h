#pragma once
// A realistic signalling model for tests and benchmarks of the network
// generator: several molecule types with states, multi-site binding and
// rings. A bivalent ligand L bridges two receptors R (sites "r1" and "r2" on
// one component each binding the receptor's "l"); receptors pair through
// their "d" sites, so a ligand on two paired receptors closes a ring; a
// receptor in a pair turns its "y" on, an adapter A binds an "y" that is on,
// an adapter bound to a receptor turns its "t" on and a kinase K binds a "t"
// that is on. Every bond also breaks, inside rings too, and every state turns
// back off on its own.

#include "modeldb/model/tes_model.h"

#include <QStringList>

namespace tes::test {

// Seeds: "L", "R" (off), "A" (off) and "K".
void buildSignallingModel(TesModel& model);
QStringList signallingSeeds();
// The maximum complex size the benchmark and the tests use.
constexpr int kSignallingMaxSize = 5;

}  // namespace tes::test
