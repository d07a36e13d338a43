/*
 * Builds the model from the bottom up: molecules with their components and sites, then complexes
 * with their bonds, then aliases that fix states on those complexes, and last the rules, which
 * name aliases. Later calls reach earlier parts by id or by position, counted from 0 in the order
 * of the calls, so a component inserted before another shifts the positions used further down.
 * Each of the five bonds becomes four rules through addBondRules, and four transformations switch
 * the states. signallingSeeds returns alias names and has to change with them.
 */
#include "modeldb/tests/network/signalling_model.h"

#include "modeldb/tests/model/model_builder.h"
#include "modeldb/tests/network/network_models.h"

namespace tes::test {

using namespace ModelCode;

namespace {

// A bond of a two-molecule alias and its rules: association between the two
// one-molecule aliases, its ring-closing form inside one complex, and the two
// matching dissociations.
void addBondRules(ModelBuilder& b, int n, const QString& first, const QString& second, const QString& pair,
                  SitePosition end1, SitePosition end2, double on, double off) {
  // The tens carry the bond's number and the last digit the rule's: bond 3 gets cai-031, cai-032,
  // cad-031 and cad-032. Each call needs an n of its own, or the ids repeat.
  const auto id = [n](const char* kind, int extra) {
    return QStringLiteral("%1-%2").arg(kind).arg(10 * n + extra, 3, 10, QLatin1Char('0'));
  };
  addAssociation(b, id("cai", 1), first, second, pair, on, Assoc3D, OrientationNone, end1, end2, {0}, {1});
  // Closing a ring is ten times as fast as joining two complexes: bond 3 joins at 0.01 and closes
  // at 0.1.
  addAssociation(b, id("cai", 2), first, second, pair, 10 * on, IntraComplex, OrientationNone, end1, end2, {0},
                 {1});
  // The ends count within one-molecule aliases, so their molecule is 0; in the pair the second
  // partner is molecule 1. Bond 4's ends {0, 2, 0} and {0, 0, 0} become {0, 2, 0} and {1, 0, 0},
  // the bond of cpx-8, so the pair's complex has to list the first partner's molecule first.
  const SitePosition source1{0, end1.mcp, end1.bst};
  const SitePosition source2{1, end2.mcp, end2.bst};
  addDissociation(b, id("cad", 1), pair, first, second, off, DissocBetweenComplexes, OrientationNone, source1,
                  source2, {0}, {1});
  addDissociation(b, id("cad", 2), pair, first, second, 2 * off, IntraComplex, OrientationNone, source1, source2,
                  {0}, {1});
}

}  // namespace

void buildSignallingModel(TesModel& model) {
  ModelBuilder b(model);
  b.molecule("mol-1", "L", 1.0, 0, FreelyDiffusing);
  b.component("mol-1", "mcp-1", "r", LocationNotStated);
  b.site("mcp-1", "bst-1", "r1");
  b.site("mcp-1", "bst-2", "r2");

  b.molecule("mol-2", "R", 0.1, 0, FreelyDiffusing);
  b.component("mol-2", "mcp-2", "l", LocationNotStated);
  b.site("mcp-2", "bst-3", "l");
  b.component("mol-2", "mcp-3", "d", LocationNotStated);
  b.site("mcp-3", "bst-4", "d");
  b.component("mol-2", "mcp-4", "y", LocationNotStated, {"p"});
  b.site("mcp-4", "bst-5", "y");

  b.molecule("mol-3", "A", 1.0, 0, FreelyDiffusing);
  b.component("mol-3", "mcp-5", "s", LocationNotStated);
  b.site("mcp-5", "bst-6", "s");
  b.component("mol-3", "mcp-6", "t", LocationNotStated, {"p"});
  b.site("mcp-6", "bst-7", "t");

  b.molecule("mol-4", "K", 1.0, 0, FreelyDiffusing);
  b.component("mol-4", "mcp-7", "k", LocationNotStated);
  b.site("mcp-7", "bst-8", "k");

  // These rates repeat the ones passed to addBondRules below, bond by bond; a change to one place
  // does not reach the other.
  b.interaction("bst-1", "bst-3", 0.02, 0.1, OrientationNone);
  b.interaction("bst-2", "bst-3", 0.02, 0.1, OrientationNone);
  b.interaction("bst-4", "bst-4", 0.01, 0.5, OrientationNone);
  b.interaction("bst-5", "bst-6", 0.03, 0.2, OrientationNone);
  b.interaction("bst-7", "bst-8", 0.04, 0.3, OrientationNone);

  b.complex("cpx-1", "L", {"mol-1"});
  b.complex("cpx-2", "R", {"mol-2"});
  b.complex("cpx-3", "A", {"mol-3"});
  b.complex("cpx-4", "K", {"mol-4"});
  b.complex("cpx-5", "LR1", {"mol-1", "mol-2"});
  b.bond("cpx-5", {0, 0, 0}, {1, 0, 0});
  b.complex("cpx-6", "LR2", {"mol-1", "mol-2"});
  b.bond("cpx-6", {0, 0, 1}, {1, 0, 0});
  b.complex("cpx-7", "RR", {"mol-2", "mol-2"});
  b.bond("cpx-7", {0, 1, 0}, {1, 1, 0});
  b.complex("cpx-8", "RA", {"mol-2", "mol-3"});
  b.bond("cpx-8", {0, 2, 0}, {1, 0, 0});
  b.complex("cpx-9", "AK", {"mol-3", "mol-4"});
  b.bond("cpx-9", {0, 1, 0}, {1, 0, 0});

  // Seeds and one-molecule patterns.
  b.alias("cpa-01", "L", "cpx-1");
  b.alias("cpa-02", "R", "cpx-2");
  // Component 2 of molecule 0 is "y", the third one added to mol-2; for mol-3 the state sits on
  // component 1, "t".
  b.aliasStates("cpa-02", 0, 2, {StateOff});
  b.alias("cpa-03", "A", "cpx-3");
  b.aliasStates("cpa-03", 0, 1, {StateOff});
  b.alias("cpa-04", "K", "cpx-4");
  // With no aliasStates call the pattern leaves "y" open, so ligand binding and pairing apply to
  // receptors in either state.
  b.alias("cpa-05", "Rany", "cpx-2");
  b.alias("cpa-06", "Aany", "cpx-3");
  b.alias("cpa-07", "Ron", "cpx-2");
  b.aliasStates("cpa-07", 0, 2, {StateOn});
  b.alias("cpa-08", "Aon", "cpx-3");
  b.aliasStates("cpa-08", 0, 1, {StateOn});
  b.alias("cpa-09", "Roff", "cpx-2");
  b.aliasStates("cpa-09", 0, 2, {StateOff});
  b.alias("cpa-10", "Aoff", "cpx-3");
  b.aliasStates("cpa-10", 0, 1, {StateOff});
  // Two-molecule patterns: the bonds, and the contexts of the state changes.
  b.alias("cpa-11", "LR1", "cpx-5");
  b.alias("cpa-12", "LR2", "cpx-6");
  b.alias("cpa-13", "RR", "cpx-7");
  b.alias("cpa-14", "RA", "cpx-8");
  b.alias("cpa-15", "AK", "cpx-9");
  b.alias("cpa-16", "RoffR", "cpx-7");
  // Only molecule 0 has its state fixed; the partner's stays open.
  b.aliasStates("cpa-16", 0, 2, {StateOff});
  b.alias("cpa-17", "RonR", "cpx-7");
  b.aliasStates("cpa-17", 0, 2, {StateOn});
  b.alias("cpa-18", "RAoff", "cpx-8");
  b.aliasStates("cpa-18", 1, 1, {StateOff});
  b.alias("cpa-19", "RAon", "cpx-8");
  b.aliasStates("cpa-19", 1, 1, {StateOn});

  addBondRules(b, 1, "cpa-01", "cpa-05", "cpa-11", {0, 0, 0}, {0, 0, 0}, 0.02, 0.1);
  addBondRules(b, 2, "cpa-01", "cpa-05", "cpa-12", {0, 0, 1}, {0, 0, 0}, 0.02, 0.1);
  // Both partners are the same alias and the same site, so only the molecule index tells the ends
  // apart in cpx-7: {0, 1, 0} and {1, 1, 0}.
  addBondRules(b, 3, "cpa-05", "cpa-05", "cpa-13", {0, 1, 0}, {0, 1, 0}, 0.01, 0.5);
  addBondRules(b, 4, "cpa-07", "cpa-06", "cpa-14", {0, 2, 0}, {0, 0, 0}, 0.03, 0.2);
  addBondRules(b, 5, "cpa-08", "cpa-04", "cpa-15", {0, 1, 0}, {0, 0, 0}, 0.04, 0.3);

  // A receptor in a pair turns on; an adapter on a receptor turns on; both turn off alone.
  b.transformation("trn-1", "cpa-16", "cpa-17", 1.5, {0, 1}, true, OrientationNone);
  b.transformation("trn-2", "cpa-07", "cpa-09", 0.7, {0}, true, OrientationNone);
  b.transformation("trn-3", "cpa-18", "cpa-19", 2.5, {0, 1}, true, OrientationNone);
  b.transformation("trn-4", "cpa-08", "cpa-10", 0.9, {0}, true, OrientationNone);
}

QStringList signallingSeeds() { return {"L", "R", "A", "K"}; }

}  // namespace tes::test
