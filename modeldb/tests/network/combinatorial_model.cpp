/*
 * Builds a model whose species count has a closed form to check a generated network against. The
 * first loop gives the receptor its components and sites; the last one adds, per site, an adapter,
 * the bound pair, their aliases and four reactions, and relies on the receptor sites already being
 * there. Seeds and count must be asked for with the same k as the model.
 */
#include "modeldb/tests/network/combinatorial_model.h"

#include "modeldb/tests/model/model_builder.h"
#include "modeldb/tests/network/network_models.h"

namespace tes::test {

using namespace ModelCode;

namespace {

QString numbered(const char* kind, int n) { return QStringLiteral("%1-%2").arg(kind).arg(n, 3, 10, QLatin1Char('0')); }

}  // namespace

// Offsets of 100 keep the ids of one kind apart: site 1 uses cpa-101, cpa-201, cpa-301 and
// cpa-401. Above k = 100 the ranges meet, as 100 + 101 equals 200 + 1.
void buildCombinatorialModel(TesModel& model, int k) {
  ModelBuilder b(model);
  b.molecule("mol-000", "R", 0.1, 0, FreelyDiffusing);
  for (int s = 1; s <= k; ++s) {
    b.component("mol-000", numbered("mcp", s), QStringLiteral("c%1").arg(s), LocationNotStated, {"p"});
    b.site(numbered("mcp", s), numbered("bst", s), QStringLiteral("s%1").arg(s));
  }
  b.complex("cpx-000", "R", {"mol-000"});
  // Aliases of the receptor alone: every "p" off (the seed), and every "p" open.
  b.alias("cpa-000", "R", "cpx-000");
  for (int s = 0; s < k; ++s) b.aliasStates("cpa-000", 0, s, {StateOff});
  b.alias("cpa-001", "Rany", "cpx-000");

  for (int s = 1; s <= k; ++s) {
    const QString adapter = numbered("mol", s);
    const QString adapterMcp = numbered("mcp", 100 + s);
    const QString adapterSite = numbered("bst", 100 + s);
    b.molecule(adapter, QStringLiteral("A%1").arg(s), 1.0, 0, FreelyDiffusing);
    b.component(adapter, adapterMcp, "a", LocationNotStated);
    b.site(adapterMcp, adapterSite, "a");
    b.interaction(numbered("bst", s), adapterSite, 0.01, 0.1, OrientationNone);

    const QString single = numbered("cpx", s);
    const QString pair = numbered("cpx", 100 + s);
    b.complex(single, QStringLiteral("A%1").arg(s), {adapter});
    b.complex(pair, QStringLiteral("RA%1").arg(s), {"mol-000", adapter});
    // Positions count components from 0 while the ids count from 1, hence s - 1.
    b.bond(pair, {0, s - 1, 0}, {1, 0, 0});

    const QString adapterAlias = numbered("cpa", 100 + s);
    const QString pairAlias = numbered("cpa", 200 + s);
    const QString offAlias = numbered("cpa", 300 + s);
    const QString onAlias = numbered("cpa", 400 + s);
    b.alias(adapterAlias, QStringLiteral("A%1").arg(s), single);
    b.alias(pairAlias, QStringLiteral("RA%1").arg(s), pair);
    b.alias(offAlias, QStringLiteral("R%1off").arg(s), "cpx-000");
    b.aliasStates(offAlias, 0, s - 1, {StateOff});
    b.alias(onAlias, QStringLiteral("R%1on").arg(s), "cpx-000");
    b.aliasStates(onAlias, 0, s - 1, {StateOn});

    // Both binding and release use the alias with every "p" open, so neither depends on a state.
    addAssociation(b, numbered("cai", s), "cpa-001", adapterAlias, pairAlias, 0.01, Assoc3D, OrientationNone,
                   {0, s - 1, 0}, {0, 0, 0}, {0}, {1});
    addDissociation(b, numbered("cad", s), pairAlias, "cpa-001", adapterAlias, 0.1, DissocBetweenComplexes,
                    OrientationNone, {0, s - 1, 0}, {1, 0, 0}, {0}, {1});
    // Two ids per site: s = 1 takes trn-002 and trn-003, s = 2 takes trn-004 and trn-005.
    b.transformation(numbered("trn", 2 * s), offAlias, onAlias, 1.0, {0}, true, OrientationNone);
    b.transformation(numbered("trn", 2 * s + 1), onAlias, offAlias, 2.0, {0}, true, OrientationNone);
  }
}

QStringList combinatorialSeeds(int k) {
  QStringList seeds{"R"};
  for (int s = 1; s <= k; ++s) seeds << QStringLiteral("A%1").arg(s);
  return seeds;
}

long long combinatorialSpeciesCount(int k) {
  // For k = 2 this gives 16 + 2 = 18; k = 31 is the largest that fits 64 bits.
  long long forms = 1;
  for (int s = 0; s < k; ++s) forms *= 4;
  return forms + k;
}

}  // namespace tes::test
