/*
 * Fills a TesModel with one small reaction network per build function, for tests to generate
 * species and equations from. The builders make an IdScheme and a ModelBuilder and add records in
 * order of reference, so that the rules come last, after the aliases they name. Record numbers
 * given to the IdScheme start at 1, while positions inside a complex or alias start at 0.
 * Association and dissociation rules go through two helpers that turn a bond and two molecule maps
 * into the rule's fields. What is built stays in the model passed in; nothing is kept here between
 * calls.
 */
#include "modeldb/tests/network/network_models.h"

namespace tes::test {

using namespace ModelCode;

// Each end is given in its own reactant's numbering, so two one-molecule reactants both say
// molecule 0 and only the maps tell them apart in the result.
ModelCai* addAssociation(ModelBuilder& b, const QString& id, const QString& cpa1, const QString& cpa2,
                         const QString& result, double rate, int type, int orientation, SitePosition end1,
                         SitePosition end2, const QVector<int>& map1, const QVector<int>& map2) {
  ModelCai* rule = b.association(id, cpa1, cpa2, result, rate, type, orientation);
  rule->mol1 = end1.mol;
  rule->mcp1 = end1.mcp;
  rule->bst1 = end1.bst;
  rule->mol2 = end2.mol;
  rule->mcp2 = end2.mcp;
  rule->bst2 = end2.bst;
  // With map2 {1}, molecule 0 of the second reactant becomes result molecule 1. QVector::value
  // gives 0 for an index outside the map, so a map that is too short yields position 0 and no
  // error.
  rule->molResult1 = map1.value(end1.mol);
  rule->molResult2 = map2.value(end2.mol);
  rule->molMap1 = newModelIntArray(map1);
  rule->molMap2 = newModelIntArray(map2);
  return rule;
}

// The maps run the other way than in addAssociation: the index is the product's molecule, the
// value the source's. Both ends share the source's numbering, so a bond between two molecules
// needs two different molecule positions.
ModelCad* addDissociation(ModelBuilder& b, const QString& id, const QString& source, const QString& cpa1,
                          const QString& cpa2, double rate, int type, int orientation, SitePosition end1,
                          SitePosition end2, const QVector<int>& map1, const QVector<int>& map2) {
  ModelCad* rule = b.dissociation(id, source, cpa1, cpa2, rate, type, orientation);
  rule->molSrc1 = end1.mol;
  rule->mcp1 = end1.mcp;
  rule->bst1 = end1.bst;
  rule->molSrc2 = end2.mol;
  rule->mcp2 = end2.mcp;
  rule->bst2 = end2.bst;
  // Inverse lookup from source to product: for AB, with end 2 on source molecule 1 and map2 {1},
  // indexOf gives product molecule 0. An end whose molecule is not in its map would get -1, so
  // map1 must cover end 1 and map2 end 2.
  rule->mol1 = map1.indexOf(end1.mol);
  rule->mol2 = map2.indexOf(end2.mol);
  rule->molMap1 = newModelIntArray(map1);
  rule->molMap2 = newModelIntArray(map2);
  return rule;
}

namespace {

// Shared body of the two binding builders. Component and site names stay "a" and "b" whatever the
// names passed in, and rates and structure do not change either.
void addBindingModel(TesModel& model, bool reversed, const BindingNames& names) {
  const IdScheme id(reversed);
  ModelBuilder b(model);
  // The id is "mol-01", or "mol-98" when reversed; molecule 2 is then "mol-97" and sorts before
  // this one.
  b.molecule(id("mol", 1), names.a, 1.0, 0, FreelyDiffusing);
  b.molecule(id("mol", 2), names.b, 1.0, 0, FreelyDiffusing);
  b.component(id("mol", 1), id("mcp", 1), "a", LocationNotStated, {names.state});
  b.component(id("mol", 2), id("mcp", 2), "b", LocationNotStated);
  b.site(id("mcp", 1), id("bst", 1), "b");
  b.site(id("mcp", 2), id("bst", 2), "a");
  b.interaction(id("bst", 1), id("bst", 2), 0.001, 0.1, OrientationNone);
  b.complex(id("cpx", 1), names.a, {id("mol", 1)});
  b.complex(id("cpx", 2), names.b, {id("mol", 2)});
  b.complex(id("cpx", 3), names.dimer, {id("mol", 1), id("mol", 2)});
  b.bond(id("cpx", 3), {0, 0, 0}, {1, 0, 0});
  b.alias(id("cpa", 1), names.a, id("cpx", 1));
  // The two numbers are the molecule and component positions in the alias, and the list holds one
  // value per state of that component. B has no states, so its alias gets no such call.
  b.aliasStates(id("cpa", 1), 0, 0, {StateOn});
  b.alias(id("cpa", 2), names.b, id("cpx", 2));
  b.alias(id("cpa", 3), names.dimer, id("cpx", 3));
  b.aliasStates(id("cpa", 3), 0, 0, {StateOn});
  // The rates stand in the interaction and again in the rules. The equations take theirs from the
  // rules, so a test that changes a rate has to change it there.
  addAssociation(b, id("cai", 1), id("cpa", 1), id("cpa", 2), id("cpa", 3), 0.001, Assoc3D, OrientationNone,
                 {0, 0, 0}, {0, 0, 0}, {0}, {1});
  addDissociation(b, id("cad", 1), id("cpa", 3), id("cpa", 1), id("cpa", 2), 0.1, DissocBetweenComplexes,
                  OrientationNone, {0, 0, 0}, {1, 0, 0}, {0}, {1});
}

}  // namespace

void buildBindingModel(TesModel& model, bool reversed) {
  addBindingModel(model, reversed, BindingNames{"A", "B", "s", "AB"});
}

void buildNamedBindingModel(TesModel& model, const BindingNames& names) { addBindingModel(model, false, names); }

void buildHomodimerModel(TesModel& model, bool reversed) {
  const IdScheme id(reversed);
  ModelBuilder b(model);
  b.molecule(id("mol", 1), "A", 1.0, 0, FreelyDiffusing);
  b.component(id("mol", 1), id("mcp", 1), "d", LocationNotStated);
  b.site(id("mcp", 1), id("bst", 1), "d");
  // Both ends are the same site record, because one copy of A binds another copy through the same
  // site.
  b.interaction(id("bst", 1), id("bst", 1), 0.001, 0.1, OrientationNone);
  b.complex(id("cpx", 1), "A", {id("mol", 1)});
  b.complex(id("cpx", 2), "AA", {id("mol", 1), id("mol", 1)});
  b.bond(id("cpx", 2), {0, 0, 0}, {1, 0, 0});
  b.alias(id("cpa", 1), "A", id("cpx", 1));
  b.alias(id("cpa", 2), "AA", id("cpx", 2));
  // Both reactants are the same alias with the same end, so the maps {0} and {1} alone place the
  // two copies on different molecules of "AA".
  addAssociation(b, id("cai", 1), id("cpa", 1), id("cpa", 1), id("cpa", 2), 0.001, Assoc3D, OrientationNone,
                 {0, 0, 0}, {0, 0, 0}, {0}, {1});
  // Source molecules 0 and 1 each come out as molecule 0 of an "A".
  addDissociation(b, id("cad", 1), id("cpa", 2), id("cpa", 1), id("cpa", 1), 0.1, DissocBetweenComplexes,
                  OrientationNone, {0, 0, 0}, {1, 0, 0}, {0}, {1});
}

void buildTransformationChainModel(TesModel& model, bool reversed) {
  const IdScheme id(reversed);
  ModelBuilder b(model);
  b.molecule(id("mol", 1), "A", 1.0, 0, FreelyDiffusing);
  b.component(id("mol", 1), id("mcp", 1), "p", LocationNotStated, {"s1", "s2"});
  b.complex(id("cpx", 1), "A", {id("mol", 1)});
  // One row per alias, in the order s1, s2. Neighbouring rows differ in one value, so each rule
  // below switches a single state on: first s1, then s2.
  const QVector<QVector<int>> values{{StateOff, StateOff}, {StateOn, StateOff}, {StateOn, StateOn}};
  for (int n = 0; n < 3; ++n) {
    // The three aliases share one complex and differ only in their states.
    b.alias(id("cpa", n + 1), QStringLiteral("A%1").arg(n), id("cpx", 1));
    b.aliasStates(id("cpa", n + 1), 0, 0, values[n]);
  }
  b.transformation(id("trn", 1), id("cpa", 1), id("cpa", 2), 1.0, {0}, true, OrientationNone);
  b.transformation(id("trn", 2), id("cpa", 2), id("cpa", 3), 2.0, {0}, true, OrientationNone);
}

void buildRingModel(TesModel& model, bool reversed) {
  const IdScheme id(reversed);
  ModelBuilder b(model);
  const QStringList names{"A", "B", "C"};
  // Molecule n has site 0 towards molecule n+1 and site 1 towards molecule n-1.
  for (int n = 0; n < 3; ++n) {
    b.molecule(id("mol", n + 1), names[n], 1.0, 0, FreelyDiffusing);
    b.component(id("mol", n + 1), id("mcp", n + 1), names[n].toLower(), LocationNotStated);
    // A gets sites 1 "ab" and 2 "ac", B 3 "bc" and 4 "ba", C 5 "ca" and 6 "cb". The remainder by 3
    // closes the circle, so the molecule after C is A.
    b.site(id("mcp", n + 1), id("bst", 2 * n + 1), names[n].toLower() + names[(n + 1) % 3].toLower());
    b.site(id("mcp", n + 1), id("bst", 2 * n + 2), names[n].toLower() + names[(n + 2) % 3].toLower());
    b.complex(id("cpx", n + 1), names[n], {id("mol", n + 1)});
    b.alias(id("cpa", n + 1), names[n], id("cpx", n + 1));
  }
  // A pair refers to the next molecule's site and alias, which the first loop has already added.
  // Complexes and aliases go on from 4, after the monomers' 1 to 3.
  for (int n = 0; n < 3; ++n) {
    const int next = (n + 1) % 3;
    // Joins site 0 of molecule n to site 1 of the next: records 1 and 4, 3 and 6, then 5 and 2 to
    // close the ring.
    b.interaction(id("bst", 2 * n + 1), id("bst", 2 * next + 2), 0.01, 0.1, OrientationNone);
    const QString dimer = names[n] + names[next];
    b.complex(id("cpx", n + 4), dimer, {id("mol", n + 1), id("mol", next + 1)});
    b.bond(id("cpx", n + 4), {0, 0, 0}, {1, 0, 1});
    b.alias(id("cpa", n + 4), dimer, id("cpx", n + 4));
    const QString first = id("cpa", n + 1);
    const QString second = id("cpa", next + 1);
    const QString result = id("cpa", n + 4);
    addAssociation(b, id("cai", 2 * n + 1), first, second, result, 0.01, Assoc3D, OrientationNone, {0, 0, 0},
                   {0, 0, 1}, {0}, {1});
    // Same aliases and bond as the rule before, but for two ends already in one complex. Odd rule
    // numbers act between complexes, even ones inside a complex, and the differing rates show in
    // the equations which rule was used.
    addAssociation(b, id("cai", 2 * n + 2), first, second, result, 5.0, IntraComplex, OrientationNone, {0, 0, 0},
                   {0, 0, 1}, {0}, {1});
    addDissociation(b, id("cad", 2 * n + 1), result, first, second, 0.1, DissocBetweenComplexes, OrientationNone,
                    {0, 0, 0}, {1, 0, 1}, {0}, {1});
    addDissociation(b, id("cad", 2 * n + 2), result, first, second, 0.2, IntraComplex, OrientationNone,
                    {0, 0, 0}, {1, 0, 1}, {0}, {1});
  }
}

void buildMembraneModel(TesModel& model, bool reversed) {
  const IdScheme id(reversed);
  ModelBuilder b(model);
  b.molecule(id("mol", 1), "T", 0.1, 1, MembraneAssociated);
  b.molecule(id("mol", 2), "Y", 1.0, 0, FreelyDiffusing);
  b.component(id("mol", 1), id("mcp", 1), "ext", LocationOutsideMembrane);
  // Second component of T, hence position 1 in the bonds and rules below, such as {0, 1, 0} for
  // site "y".
  b.component(id("mol", 1), id("mcp", 2), "cyt", LocationInsideMembrane);
  b.component(id("mol", 2), id("mcp", 3), "r", LocationNotStated);
  b.site(id("mcp", 1), id("bst", 1), "x");
  b.site(id("mcp", 2), id("bst", 2), "y");
  b.site(id("mcp", 3), id("bst", 3), "r");
  b.interaction(id("bst", 1), id("bst", 1), 0.01, 0.1, OrientationNone);
  b.interaction(id("bst", 1), id("bst", 2), 0.01, 0.1, OrientationNone);
  b.interaction(id("bst", 2), id("bst", 3), 0.01, 0.1, OrientationNone);
  b.complex(id("cpx", 1), "T", {id("mol", 1)});
  b.complex(id("cpx", 2), "Y", {id("mol", 2)});
  b.complex(id("cpx", 3), "TT", {id("mol", 1), id("mol", 1)});
  b.bond(id("cpx", 3), {0, 0, 0}, {1, 0, 0});
  // Has the same molecules as "TT"; only the bond, from "x" of one to "y" of the other, tells the
  // two complexes apart.
  b.complex(id("cpx", 4), "TxyT", {id("mol", 1), id("mol", 1)});
  b.bond(id("cpx", 4), {0, 0, 0}, {1, 1, 0});
  b.complex(id("cpx", 5), "TY", {id("mol", 1), id("mol", 2)});
  b.bond(id("cpx", 5), {0, 1, 0}, {1, 0, 0});
  const QStringList aliasNames{"T", "Y", "TT", "TxyT", "TY"};
  // The names must stay in the order of the complexes above, since alias n + 1 is tied to complex
  // n + 1.
  for (int n = 0; n < aliasNames.size(); ++n) b.alias(id("cpa", n + 1), aliasNames[n], id("cpx", n + 1));
  addAssociation(b, id("cai", 1), id("cpa", 1), id("cpa", 1), id("cpa", 3), 0.01, Assoc2D, OrientationNone,
                 {0, 0, 0}, {0, 0, 0}, {0}, {1});
  addAssociation(b, id("cai", 2), id("cpa", 1), id("cpa", 1), id("cpa", 4), 0.01, Assoc2D, OrientationNone,
                 {0, 0, 0}, {0, 1, 0}, {0}, {1});
  addAssociation(b, id("cai", 3), id("cpa", 1), id("cpa", 2), id("cpa", 5), 0.01, Assoc3D, OrientationNone,
                 {0, 1, 0}, {0, 0, 0}, {0}, {1});
  addDissociation(b, id("cad", 1), id("cpa", 3), id("cpa", 1), id("cpa", 1), 0.1, DissocBetweenComplexes,
                  OrientationNone, {0, 0, 0}, {1, 0, 0}, {0}, {1});
  addDissociation(b, id("cad", 2), id("cpa", 4), id("cpa", 1), id("cpa", 1), 0.1, DissocBetweenComplexes,
                  OrientationNone, {0, 0, 0}, {1, 1, 0}, {0}, {1});
  addDissociation(b, id("cad", 3), id("cpa", 5), id("cpa", 1), id("cpa", 2), 0.1, DissocBetweenComplexes,
                  OrientationNone, {0, 1, 0}, {1, 0, 0}, {0}, {1});
}

void buildPolymerModel(TesModel& model, bool reversed) {
  const IdScheme id(reversed);
  ModelBuilder b(model);
  b.molecule(id("mol", 1), "P", 1.0, 0, FreelyDiffusing);
  b.component(id("mol", 1), id("mcp", 1), "p", LocationNotStated);
  b.site(id("mcp", 1), id("bst", 1), "h");
  b.site(id("mcp", 1), id("bst", 2), "t");
  b.interaction(id("bst", 1), id("bst", 2), 0.01, 0.1, OrientationNone);
  b.complex(id("cpx", 1), "P", {id("mol", 1)});
  b.complex(id("cpx", 2), "PP", {id("mol", 1), id("mol", 1)});
  // The tail (site 1) of molecule 0 holds the head (site 0) of molecule 1. The head of molecule 0
  // and the tail of molecule 1 stay free, which is what lets a chain grow at both ends.
  b.bond(id("cpx", 2), {0, 0, 1}, {1, 0, 0});
  b.alias(id("cpa", 1), "P", id("cpx", 1));
  b.alias(id("cpa", 2), "PP", id("cpx", 2));
  addAssociation(b, id("cai", 1), id("cpa", 1), id("cpa", 1), id("cpa", 2), 0.01, Assoc3D, OrientationNone,
                 {0, 0, 1}, {0, 0, 0}, {0}, {1});
  addDissociation(b, id("cad", 1), id("cpa", 2), id("cpa", 1), id("cpa", 1), 0.1, DissocBetweenComplexes,
                  OrientationNone, {0, 0, 1}, {1, 0, 0}, {0}, {1});
}

}  // namespace tes::test
