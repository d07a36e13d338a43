/*
 * Builds two small receptor models in code and derives a reaction network from each. Molecules,
 * components, sites and bonds come first, then complexes with an alias apiece, then the
 * association and dissociation rules that refer to those aliases. The network is created from the
 * finished model, and the complexes the tests need are looked up in it by name. Records refer to
 * one another by string id, so the numbering must stay in step.
 */
#include "tesSimulator/tests/support/membrane_network.h"

#include "modeldb/model/model_records.h"
#include "modeldb/tests/model/model_builder.h"

namespace Tessura::test {

using namespace ModelCode;
using tes::test::ModelBuilder;
using tes::test::SitePosition;

namespace {
// Adds a rule joining two one-molecule complexes at the given ends. A position counts molecule in
// the complex, component in the molecule and site in the component, from 0. In the result,
// molecule 0 comes from the first partner and molecule 1 from the second, so larger partners would
// need other maps.
void associate(ModelBuilder& b, const QString& id, const QString& cpa1, const QString& cpa2, const QString& result,
               SitePosition end1, SitePosition end2) {
  ModelCai* rule = b.association(id, cpa1, cpa2, result, 0.01, Assoc3D, OrientationNone);
  rule->mol1 = end1.mol;
  rule->mcp1 = end1.mcp;
  rule->bst1 = end1.bst;
  rule->mol2 = end2.mol;
  rule->mcp2 = end2.mcp;
  rule->bst2 = end2.bst;
  rule->molResult1 = 0;
  rule->molResult2 = 1;
  rule->molMap1 = newModelIntArray({0});
  rule->molMap2 = newModelIntArray({1});
}

// Adds the reverse rule, splitting a two-molecule complex. Both ends are positions in the same
// source, so their molecule numbers differ: for TY they are {0, 1, 0}, site "y" of T, and {1, 0,
// 0}, site "r" of Y. Each product has one molecule, hence mol1 and mol2 are 0, while the maps name
// the source molecule it came from.
void dissociate(ModelBuilder& b, const QString& id, const QString& source, const QString& cpa1,
                const QString& cpa2, SitePosition end1, SitePosition end2) {
  ModelCad* rule = b.dissociation(id, source, cpa1, cpa2, 0.1, DissocBetweenComplexes, OrientationNone);
  rule->molSrc1 = end1.mol;
  rule->mcp1 = end1.mcp;
  rule->bst1 = end1.bst;
  rule->molSrc2 = end2.mol;
  rule->mcp2 = end2.mcp;
  rule->bst2 = end2.bst;
  rule->mol1 = 0;
  rule->mol2 = 0;
  rule->molMap1 = newModelIntArray({0});
  rule->molMap2 = newModelIntArray({1});
}
}  // namespace

MembraneNetwork::MembraneNetwork(int maxComplexSize) {
  ModelBuilder b(model);
  b.molecule("mol-1", "T", 0.1, 1, MembraneAssociated);
  b.molecule("mol-2", "L", 1.0, 0, FreelyDiffusing);
  b.molecule("mol-3", "Y", 1.0, 0, FreelyDiffusing);
  b.component("mol-1", "mcp-1", "ext", LocationOutsideMembrane);
  b.component("mol-1", "mcp-2", "cyt", LocationInsideMembrane);
  b.component("mol-2", "mcp-3", "l", LocationNotStated);
  b.component("mol-3", "mcp-4", "r", LocationNotStated);
  b.site("mcp-1", "bst-1", "x");
  b.site("mcp-2", "bst-2", "y");
  b.site("mcp-3", "bst-3", "l");
  b.site("mcp-4", "bst-4", "r");
  b.interaction("bst-1", "bst-3", 0.01, 0.1, OrientationNone);
  b.interaction("bst-2", "bst-4", 0.01, 0.1, OrientationNone);
  // The site pairs with itself, which is what lets two T form the dimer.
  b.interaction("bst-1", "bst-1", 0.01, 0.1, OrientationNone);
  b.complex("cpx-1", "T", {"mol-1"});
  b.complex("cpx-2", "L", {"mol-2"});
  b.complex("cpx-3", "Y", {"mol-3"});
  b.complex("cpx-4", "TL", {"mol-1", "mol-2"});
  b.bond("cpx-4", {0, 0, 0}, {1, 0, 0});
  b.complex("cpx-5", "TY", {"mol-1", "mol-3"});
  b.bond("cpx-5", {0, 1, 0}, {1, 0, 0});
  b.complex("cpx-6", "TT", {"mol-1", "mol-1"});
  b.bond("cpx-6", {0, 0, 0}, {1, 0, 0});
  QStringList names{"T", "L", "Y", "TL", "TY", "TT"};
  // The molecules are listed T, T, Y despite the name, so Y is molecule 2 in the second bond. The
  // rules below do not mention this complex.
  if (maxComplexSize >= 3) {
    b.complex("cpx-7", "YTT", {"mol-1", "mol-1", "mol-3"});
    b.bond("cpx-7", {0, 0, 0}, {1, 0, 0});
    b.bond("cpx-7", {0, 1, 0}, {2, 0, 0});
    names << "YTT";
  }
  // Ties alias and complex by position in names: index 3 is "TL", which becomes cpa-4 for cpx-4.
  // The list must therefore follow the order of the complex ids, and the rules below count on the
  // same numbers.
  for (int n = 0; n < names.size(); ++n)
    b.alias(QStringLiteral("cpa-%1").arg(n + 1), names[n], QStringLiteral("cpx-%1").arg(n + 1));
  associate(b, "cai-1", "cpa-1", "cpa-2", "cpa-4", {0, 0, 0}, {0, 0, 0});
  associate(b, "cai-2", "cpa-1", "cpa-3", "cpa-5", {0, 1, 0}, {0, 0, 0});
  associate(b, "cai-3", "cpa-1", "cpa-1", "cpa-6", {0, 0, 0}, {0, 0, 0});
  dissociate(b, "cad-1", "cpa-4", "cpa-1", "cpa-2", {0, 0, 0}, {1, 0, 0});
  dissociate(b, "cad-2", "cpa-5", "cpa-1", "cpa-3", {0, 1, 0}, {1, 0, 0});
  dissociate(b, "cad-3", "cpa-6", "cpa-1", "cpa-1", {0, 0, 0}, {1, 0, 0});

  // The network is built from the address of the member model, which is declared before it and so
  // is destroyed after it.
  network = ReactionNetwork::create(&model, maxComplexSize, {"T", "L", "Y"});
  receptor = network->getComplex("T");
  ligand = network->getComplex("L");
  adaptor = network->getComplex("Y");
  receptorLigand = network->getComplex("TL");
  receptorAdaptor = network->getComplex("TY");
  dimer = network->getComplex("TT");
  if (maxComplexSize >= 3) dimerAdaptor = network->getComplex("YTT");
}

MembraneNetwork::~MembraneNetwork() = default;

TwoSiteReceptorNetwork::TwoSiteReceptorNetwork() {
  ModelBuilder b(model);
  b.molecule("mol-1", "R", 0.1, 1, MembraneAssociated);
  b.component("mol-1", "mcp-1", "ext", LocationOutsideMembrane);
  // Both sites sit on one component, so positions differ in the last number alone: 0 is "a" and 1
  // is "b".
  b.site("mcp-1", "bst-1", "a");
  b.site("mcp-1", "bst-2", "b");
  b.interaction("bst-1", "bst-1", 0.01, 0.1, OrientationNone);
  b.interaction("bst-2", "bst-2", 0.01, 0.1, OrientationNone);
  b.complex("cpx-1", "R", {"mol-1"});
  b.complex("cpx-2", "RRa", {"mol-1", "mol-1"});
  b.bond("cpx-2", {0, 0, 0}, {1, 0, 0});
  b.complex("cpx-3", "RRb", {"mol-1", "mol-1"});
  b.bond("cpx-3", {0, 0, 1}, {1, 0, 1});
  b.complex("cpx-4", "RRR", {"mol-1", "mol-1", "mol-1"});
  b.bond("cpx-4", {0, 0, 0}, {1, 0, 0});
  // The middle molecule 1 uses both its sites, "a" towards molecule 0 and "b" towards molecule 2,
  // leaving "b" free on molecule 0 and "a" free on molecule 2.
  b.bond("cpx-4", {1, 0, 1}, {2, 0, 1});
  const QStringList names{"R", "RRa", "RRb", "RRR"};
  for (int n = 0; n < names.size(); ++n)
    b.alias(QStringLiteral("cpa-%1").arg(n + 1), names[n], QStringLiteral("cpx-%1").arg(n + 1));
  associate(b, "cai-1", "cpa-1", "cpa-1", "cpa-2", {0, 0, 0}, {0, 0, 0});
  associate(b, "cai-2", "cpa-1", "cpa-1", "cpa-3", {0, 0, 1}, {0, 0, 1});
  dissociate(b, "cad-1", "cpa-2", "cpa-1", "cpa-1", {0, 0, 0}, {1, 0, 0});
  dissociate(b, "cad-2", "cpa-3", "cpa-1", "cpa-1", {0, 0, 1}, {1, 0, 1});

  // The size limit of 3 is needed for RRR, the largest complex here.
  network = ReactionNetwork::create(&model, 3, {"R"});
  receptor = network->getComplex("R");
  pairA = network->getComplex("RRa");
  pairB = network->getComplex("RRb");
  chain = network->getComplex("RRR");
}

TwoSiteReceptorNetwork::~TwoSiteReceptorNetwork() = default;

}  // namespace Tessura::test
