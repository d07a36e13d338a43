#pragma once
// The receptor-ligand model of tes::test::buildReceptorModel (the in-memory
// fixture of modeldb/tests/model) as rows of a model database, written
// through the entity operations, so that loading it gives that model again.

class TesDbSqliteModel;

namespace tes::test {

// Writes every molecule, component, state, site, interaction, complex,
// alias and rule of the receptor model into the open model database; false
// when one of the writes is refused.
bool writeReceptorModel(TesDbSqliteModel& db);

}  // namespace tes::test
