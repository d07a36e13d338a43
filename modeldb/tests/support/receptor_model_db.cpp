/*
 * Writes a fixed model of a receptor and its ligand into an open model database: what the
 * molecules are made of, the complexes they form, the aliases that give those complexes states,
 * and the rules between aliases. Later rows refer to earlier ones by id, so the order of the calls
 * matters. One flag gathers the answers, and a refused write does not stop those after it.
 */
#include "modeldb/tests/support/receptor_model_db.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/alias_state_code.h"

namespace tes::test {

bool writeReceptorModel(TesDbSqliteModel& db) {
  bool ok = true;
  auto check = [&ok](bool written) { ok = ok && written; };

  check(db.insertMol("mol-1", "EGFR", "", "Receptor", "0.1", "", "Membrane Associated", "", "", ""));
  check(db.insertMol("mol-2", "EGF", "", "Other", "1.5e-05", "", "Freely Diffusing", "", "", ""));
  check(db.mcpInsert("mcp-1", "mol-1", "0", "ext", "", "Outside-membrane", ""));
  check(db.mcpInsert("mcp-2", "mol-1", "1", "kin", "", "Inside-membrane", ""));
  check(db.mcpStateInsert("mcp-2", "unphos", "0", ""));
  check(db.mcpStateInsert("mcp-2", "phos", "1", ""));
  check(db.mcpInsert("mcp-3", "mol-2", "0", "rb", "", "", ""));
  check(db.bstInsert("bst-1", "mol-1", "0", "0", "L", "", ""));
  check(db.bstInsert("bst-2", "mol-1", "0", "1", "D", "", ""));
  check(db.bstInsert("bst-3", "mol-2", "0", "0", "R", "", ""));
  check(db.mliInsert("mli-1", "L-R", "", "mol-1", "bst-1", "mol-2", "bst-3", "no", "1000000", "0.01", "", ""));
  // Both ends are the same site of the same molecule: D binds the D of a second EGFR, as the bond
  // between positions 0 and 1 of cpx-4 shows.
  check(db.mliInsert("mli-2", "D-D", "", "mol-1", "bst-2", "mol-1", "bst-2", "trans", "1000", "0.1", "", ""));

  check(db.cpxSave("cpx-1", "EGFR", "", "", "", "", "", "", "", {"mol-1"}, {}));
  check(db.cpxSave("cpx-2", "EGF", "", "", "", "", "", "", "", {"mol-2"}, {}));
  check(db.cpxSave("cpx-3", "EGF:EGFR", "", "open;closed", "", "", "", "", "", {"mol-1", "mol-2"},
                   {{"0", "bst-1", "1", "bst-3", ""}}));
  check(db.cpxSave("cpx-4", "EGFR dimer", "", "", "", "", "", "", "", {"mol-1", "mol-1"},
                   {{"0", "bst-2", "1", "bst-2", ""}}));

  // EGFR's "kin" states: active "unphos" and inactive "phos" unless said otherwise.
  const QString onOff = QStringLiteral("unphos;phos(-)");
  check(db.cpaInsert("cpa-1", "EGFR", "cpx-1", "", aliasStateCode({{"", onOff}}), ""));
  check(db.cpaInsert("cpa-2", "EGF", "cpx-2", "", aliasStateCode({{""}}), ""));
  // The first list is EGFR's, an empty text for "ext" and the states for "kin"; the second is
  // EGF's single component. The "open" here is one of the two words given to cpx-3.
  check(db.cpaInsert("cpa-3", "EGF:EGFR", "cpx-3", "open", aliasStateCode({{"", onOff}, {""}}), ""));
  // This alias has no name and leaves both states as they are; no rule below uses it.
  check(db.cpaInsert("cpa-4", "", "cpx-1", "", aliasStateCode({{"", "unphos(0);phos(0)"}}), ""));
  check(db.cpaInsert("cpa-5", "pEGFR", "cpx-1", "", aliasStateCode({{"", "unphos(-);phos"}}), ""));
  check(db.cpaInsert("cpa-6", "dimer", "cpx-4", "", aliasStateCode({{"", onOff}, {"", onOff}}), ""));

  check(db.caiInsert("cai-1", "ligand", "", "cpa-1", "bst-1", "0", "0", "cpa-2", "bst-3", "0", "1", "1000000", "3D",
                     "cpa-3", "no", "", ""));
  check(db.caiInsert("cai-2", "dimer", "", "cpa-1", "bst-2", "0", "0", "cpa-1", "bst-2", "0", "1", "0.001", "2D",
                     "cpa-6", "trans", "", ""));
  // The rule names EGF's site first, so its product comes first.
  check(db.cadInsert("cad-1", "release", "", "cpa-3", "bst-3", "1", "cpa-2", "1", "cpa-1", "0", "0.01", "", "no", ""));
  // Both products are cpa-1, so the positions 0 and 1 tell the two halves of the dimer apart.
  check(db.cadInsert("cad-2", "split", "", "cpa-6", "bst-2", "0", "cpa-1", "0", "cpa-1", "1", "0.1", "", "trans", ""));
  check(db.trnInsert("trn-1", "phosphorylation", "", "cpa-1", "cpa-5", "0", "0.5", "Y", "no", ""));
  // Here cpa-3 has two molecules and cpa-1 one, and the map has the single entry 0, EGFR's
  // position in both.
  check(db.trnInsert("trn-2", "unbinding", "", "cpa-3", "cpa-1", "0", "0.002", "N", "no", ""));
  return ok;
}

}  // namespace tes::test
