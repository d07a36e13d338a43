/*
 * Writes the model in one pass through the database's insert methods: first the receptor with its
 * components, sites and two aliases, then for each site an adapter, its complexes and aliases, and
 * the four rules that use them. Rows are written before the rows that name them. Ids come from
 * numbered, with offsets in hundreds keeping the groups apart.
 */
#include "modeldb/tests/support/combinatorial_model_db.h"

#include "modeldb/db/tes_db_sqlite_model.h"

#include <QStringList>

namespace tes::test {

namespace {

// Pads to three digits: numbered("cpa", 7) gives cpa-007.
QString numbered(const char* kind, int n) { return QStringLiteral("%1-%2").arg(kind).arg(n, 3, 10, QLatin1Char('0')); }

// The receptor's component states: "p" off ("p(-)"), on ("p") or don't care
// ("p(0)"), one entry per component.
QString receptorCode(const QStringList& states) {
  // The receptor is always molecule 1, so in a pair the adapter takes position 2.
  QString code = QStringLiteral("<mol pos=\"1\">");
  for (int c = 0; c < states.size(); ++c)
    code += QStringLiteral("<mcp pos=\"%1\" states=\"%2\"/>").arg(c + 1).arg(states[c]);
  return code + QStringLiteral("</mol>");
}

QString adapterCode(int position) {
  return QStringLiteral("<mol pos=\"%1\"><mcp pos=\"1\" states=\"\"/></mol>").arg(position);
}

QStringList allStates(int k, const QString& state) {
  QStringList states;
  for (int c = 0; c < k; ++c) states << state;
  return states;
}

}  // namespace

// The offsets keep ids distinct up to k = 100; at 101, mcp-101 would name both a receptor
// component and the first adapter's.
bool writeCombinatorialModel(TesDbSqliteModel& db, int k) {
  bool ok = true;
  // The write is an argument, so it is carried out even after an earlier one failed; one refusal
  // makes the result false.
  auto check = [&ok](bool written) { ok = ok && written; };
  const QString cpx = QStringLiteral("<cpx>%1</cpx>");

  check(db.insertMol("mol-000", "R", "", "Other", "0.1", "", "Freely Diffusing", "", "", ""));
  for (int s = 1; s <= k; ++s) {
    const QString component = numbered("mcp", s);
    // Positions in rows count from 0, those in alias codes from 1, so component 1 is stored at
    // "0".
    check(db.mcpInsert(component, "mol-000", QString::number(s - 1), QStringLiteral("c%1").arg(s), "", "", ""));
    check(db.mcpStateInsert(component, "p", "0", ""));
    check(db.bstInsert(numbered("bst", s), "mol-000", QString::number(s - 1), "0", QStringLiteral("s%1").arg(s), "",
                       ""));
  }
  check(db.cpxSave("cpx-000", "R", "", "", "", "", "", "", "", {"mol-000"}, {}));
  check(db.cpaInsert("cpa-000", "R", "cpx-000", "", cpx.arg(receptorCode(allStates(k, "p(-)"))), ""));
  // Don't care in every component lets this alias stand for the receptor in the binding rules,
  // whatever its "p" states.
  check(db.cpaInsert("cpa-001", "Rany", "cpx-000", "", cpx.arg(receptorCode(allStates(k, "p(0)"))), ""));

  for (int s = 1; s <= k; ++s) {
    const QString adapter = numbered("mol", s);
    const QString adapterSite = numbered("bst", 100 + s);
    const QString name = QStringLiteral("A%1").arg(s);
    check(db.insertMol(adapter, name, "", "Other", "1", "", "Freely Diffusing", "", "", ""));
    check(db.mcpInsert(numbered("mcp", 100 + s), adapter, "0", "a", "", "", ""));
    check(db.bstInsert(adapterSite, adapter, "0", "0", "a", "", ""));
    check(db.mliInsert(numbered("mli", s), QStringLiteral("R-A%1").arg(s), "", "mol-000", numbered("bst", s), adapter,
                       adapterSite, "no", "0.01", "0.1", "", ""));

    const QString single = numbered("cpx", s);
    const QString pair = numbered("cpx", 100 + s);
    check(db.cpxSave(single, name, "", "", "", "", "", "", "", {adapter}, {}));
    // The "0" and "1" index the molecule list just before: the receptor's site s is joined to the
    // adapter's only site.
    check(db.cpxSave(pair, "R" + name, "", "", "", "", "", "", "", {"mol-000", adapter},
                     {{"0", numbered("bst", s), "1", adapterSite, ""}}));

    const QString adapterAlias = numbered("cpa", 100 + s);
    const QString pairAlias = numbered("cpa", 200 + s);
    // Only component s is fixed: for k = 3 and s = 2, off is p(0), p(-), p(0) and on is p(0), p,
    // p(0).
    QStringList off = allStates(k, "p(0)");
    QStringList on = off;
    off[s - 1] = "p(-)";
    on[s - 1] = "p";
    check(db.cpaInsert(adapterAlias, name, single, "", cpx.arg(adapterCode(1)), ""));
    check(db.cpaInsert(pairAlias, "R" + name, pair, "",
                       cpx.arg(receptorCode(allStates(k, "p(0)")) + adapterCode(2)), ""));
    check(db.cpaInsert(numbered("cpa", 300 + s), QStringLiteral("R%1off").arg(s), "cpx-000", "",
                       cpx.arg(receptorCode(off)), ""));
    check(db.cpaInsert(numbered("cpa", 400 + s), QStringLiteral("R%1on").arg(s), "cpx-000", "",
                       cpx.arg(receptorCode(on)), ""));

    // Binding and release use the same three aliases in opposite directions, with the 0.01 and 0.1
    // also given to mliInsert.
    check(db.caiInsert(numbered("cai", s), "bind" + name, "", "cpa-001", numbered("bst", s), "0", "0", adapterAlias,
                       adapterSite, "0", "1", "0.01", "3D", pairAlias, "no", "", ""));
    check(db.cadInsert(numbered("cad", s), "release" + name, "", pairAlias, numbered("bst", s), "0", "cpa-001", "0",
                       adapterAlias, "1", "0.1", "", "no", ""));
    // Each site takes two ids, 2s and 2s + 1: site 1 has trn-002 and trn-003, site 2 starts at
    // trn-004. The second rule swaps the two aliases.
    check(db.trnInsert(numbered("trn", 2 * s), QStringLiteral("on%1").arg(s), "", numbered("cpa", 300 + s),
                       numbered("cpa", 400 + s), "0", "1", "Y", "no", ""));
    check(db.trnInsert(numbered("trn", 2 * s + 1), QStringLiteral("off%1").arg(s), "", numbered("cpa", 400 + s),
                       numbered("cpa", 300 + s), "0", "2", "Y", "no", ""));
  }
  // Each component is on or off and each site free or bound, four combinations per site; with the
  // k free adapters, k = 2 gives 16 + 2 = 18 species.
  return ok;
}

}  // namespace tes::test
