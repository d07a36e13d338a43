#pragma once
// The combinatorial receptor model of tes::test::buildCombinatorialModel as
// rows of a model database: a receptor R with k components, each with a
// state "p" and one binding site, and one adapter Ai per site; every site
// binds its adapter and lets it go, and every "p" flips on and off. Its
// network has 4^k + k species once the maximum complex size is k + 1, which
// makes it the large network of the export tests and benchmark.

class TesDbSqliteModel;

namespace tes::test {

// Writes the model into the open model database; false when one of the
// writes is refused. The complex aliases without "don't care" states are
// "R" (every "p" off), the adapters "A1" ... "Ak", the pairs "RA1" ... "RAk"
// and the single-site aliases "R1off", "R1on" ... "Rkoff", "Rkon".
bool writeCombinatorialModel(TesDbSqliteModel& db, int k);

}  // namespace tes::test
