#pragma once
// A family of combinatorial models: a receptor R with k components, each
// with a state "p" and one binding site, and one adapter molecule per site.
// Every site binds its adapter and lets it go, and every "p" flips on and
// off, whatever the rest of the receptor does. The sites are independent, so
// the receptor takes 4^k forms (free or bound, times "p" on or off, per
// site), and with the k free adapters the network has 4^k + k species once
// the maximum complex size admits k + 1 molecules.

#include "modeldb/model/tes_model.h"

namespace tes::test {

// Seeds: "R" (every "p" off) and "A1" ... "Ak".
void buildCombinatorialModel(TesModel& model, int k);
// The names of the seeds.
QStringList combinatorialSeeds(int k);
// 4^k + k.
long long combinatorialSpeciesCount(int k);

}  // namespace tes::test
