/*
 * Fills an open model database with one small fixed model, row by row, through the database's own
 * insert and save calls. Rows go in so that whatever a row names by id is already there:
 * molecules, components with their states, sites and the interaction first, then complexes, then
 * the aliases over them, and last the rules, which name aliases. Each call's answer is folded into
 * one flag, so a single refused write makes the whole answer false although the later writes are
 * still tried.
 */
#include "modeldb/tests/support/flag_states_model_db.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/alias_state_code.h"

namespace tes::test {

namespace {

// Seventeen significant digits bring a double back unchanged from its text: 0.1 is written as
// 0.10000000000000001, which reads back as the same double.
QString rate(double value) { return QString::number(value, 'g', 17); }

}  // namespace

bool writeFlagStatesModel(TesDbSqliteModel& db) {
  using namespace flagRates;
  bool ok = true;
  // The insert is evaluated as the argument, before the flag is looked at, so it runs even after
  // an earlier refusal; the flag can go from true to false but not back.
  auto check = [&ok](bool written) { ok = ok && written; };

  check(db.insertMol("mol-1", "A", "", "Other", "1e-11", "", "Freely Diffusing", "", "", ""));
  check(db.insertMol("mol-2", "L", "", "Other", "1e-11", "", "Freely Diffusing", "", "", ""));
  check(db.insertMol("mol-3", "C", "", "Other", "1e-11", "", "Freely Diffusing", "", "", ""));
  check(db.mcpInsert("mcp-1", "mol-1", "0", "s", "", "", ""));
  // P is numbered 0 and O 1, and the alias codes below list them in that same order.
  check(db.mcpStateInsert("mcp-1", "P", "0", ""));
  check(db.mcpStateInsert("mcp-1", "O", "1", ""));
  check(db.mcpInsert("mcp-2", "mol-2", "0", "l", "", "", ""));
  check(db.mcpInsert("mcp-3", "mol-3", "0", "c", "", "", ""));
  check(db.mcpStateInsert("mcp-3", "x", "0", ""));
  check(db.mcpStateInsert("mcp-3", "y", "1", ""));
  check(db.mcpStateInsert("mcp-3", "z", "2", ""));
  check(db.bstInsert("bst-1", "mol-1", "0", "0", "b", "", ""));
  check(db.bstInsert("bst-2", "mol-2", "0", "0", "r", "", ""));
  check(db.mliInsert("mli-1", "b-r", "", "mol-1", "bst-1", "mol-2", "bst-2", "no", "-1", "-1", "", ""));

  check(db.cpxSave("cps-1", "A", "", "", "", "", "", "", "", {"mol-1"}, {}));
  check(db.cpxSave("cps-2", "L", "", "", "", "", "", "", "", {"mol-2"}, {}));
  // The bond joins site bst-1 of the molecule at position 0 (mol-1) to site bst-2 of the one at
  // position 1 (mol-2), so the order of the molecule list matters.
  check(db.cpxSave("cps-3", "AL", "", "", "", "", "", "", "", {"mol-1", "mol-2"}, {{"0", "bst-1", "1", "bst-2", ""}}));
  check(db.cpxSave("cps-4", "C", "", "", "", "", "", "", "", {"mol-3"}, {}));

  // s: P then O; c: x, y, z. Each entry on, off "(-)" or as the species has
  // it "(0)".
  const auto a = [](const char* s) { return aliasStateCode({{s}}); };
  // A state code has one list for each molecule and in it one text for each component. A-L
  // therefore needs a second list, with an empty text for L's component, which has no states.
  const auto al = [](const char* s) { return aliasStateCode({{s}, {""}}); };
  const auto c = [](const char* states) { return aliasStateCode({{states}}); };
  check(db.cpaInsert("cpa-1", "A", "cps-1", "", a("P(-);O(-)"), ""));
  check(db.cpaInsert("cpa-2", "A free", "cps-1", "", a("P(0);O(-)"), ""));
  check(db.cpaInsert("cpa-3", "pA free", "cps-1", "", a("P;O(-)"), ""));
  check(db.cpaInsert("cpa-4", "L", "cps-2", "", aliasStateCode({{""}}), ""));
  check(db.cpaInsert("cpa-5", "AL occupied", "cps-3", "", al("P(0);O"), ""));
  check(db.cpaInsert("cpa-6", "AL any", "cps-3", "", al("P(0);O(0)"), ""));
  check(db.cpaInsert("cpa-7", "AL unphos", "cps-3", "", al("P(-);O(0)"), ""));
  check(db.cpaInsert("cpa-8", "AL phos", "cps-3", "", al("P;O(0)"), ""));
  check(db.cpaInsert("cpa-9", "C", "cps-4", "", c("x(-);y(-);z(-)"), ""));
  check(db.cpaInsert("cpa-10", "C x off y off", "cps-4", "", c("x(-);y(-);z(0)"), ""));
  check(db.cpaInsert("cpa-11", "C x on", "cps-4", "", c("x;y(0);z(0)"), ""));
  check(db.cpaInsert("cpa-12", "C x only", "cps-4", "", c("x;y(-);z(-)"), ""));
  check(db.cpaInsert("cpa-13", "C y on", "cps-4", "", c("x(0);y;z(0)"), ""));
  check(db.cpaInsert("cpa-14", "C y on z off", "cps-4", "", c("x(0);y;z(-)"), ""));
  check(db.cpaInsert("cpa-15", "C z on", "cps-4", "", c("x(0);y(0);z"), ""));
  check(db.cpaInsert("cpa-16", "C z off", "cps-4", "", c("x(0);y(0);z(-)"), ""));
  check(db.cpaInsert("cpa-17", "C y off", "cps-4", "", c("x(0);y(-);z(0)"), ""));
  check(db.cpaInsert("cpa-18", "C x off", "cps-4", "", c("x(-);y(0);z(0)"), ""));

  // Site bst-1 of cpa-2 meets site bst-2 of cpa-4 and cpa-5 results. P is (0) in both cpa-2 and
  // cpa-5, so one rule serves A with P on and with P off.
  check(db.caiInsert("cpi-1", "binding", "", "cpa-2", "bst-1", "0", "0", "cpa-4", "bst-2", "0", "1", rate(kBind), "3D",
                     "cpa-5", "no", "", ""));
  check(db.cadInsert("cpd-1", "release", "", "cpa-6", "bst-1", "0", "cpa-2", "0", "cpa-4", "1", rate(kRelease), "",
                     "no", ""));
  // The map has as many entries as the complexes on both sides have molecules: "0;1" for A-L, "0"
  // for the rest. The from aliases keep C on one chain: x goes off only from cpa-12, where y and z
  // are off, so C takes 4 of the 8 combinations of its three flags.
  const struct {
    const char* id;
    const char* name;
    const char* from;
    const char* to;
    const char* map;
    double rate;
  } transformations[] = {
      {"trn-1", "phos", "cpa-7", "cpa-8", "0;1", kPhosphorylate},
      {"trn-2", "dephos", "cpa-3", "cpa-1", "0", kDephosphorylate},
      {"trn-3", "x on", "cpa-10", "cpa-11", "0", kXOn},
      {"trn-4", "y on", "cpa-12", "cpa-13", "0", kYOn},
      {"trn-5", "z on", "cpa-14", "cpa-15", "0", kZOn},
      {"trn-6", "z off", "cpa-15", "cpa-16", "0", kZOff},
      {"trn-7", "y off", "cpa-14", "cpa-17", "0", kYOff},
      {"trn-8", "x off", "cpa-12", "cpa-18", "0", kXOff},
  };
  for (const auto& t : transformations)
    check(db.trnInsert(t.id, t.name, "", t.from, t.to, t.map, rate(t.rate), "Y", "", ""));
  return ok;
}

}  // namespace tes::test
