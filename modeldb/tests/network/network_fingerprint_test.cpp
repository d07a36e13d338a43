// The complete result of generating two mid-size networks, pinned by a
// digest taken from the generator as first written: the species in pool
// order with their notations, every reaction record with its products,
// partners, ends, molecule maps and rates, the pattern lists and the ODE
// text. Any change of a result or of its order changes the digest, so a
// faster generator must reproduce it exactly.

#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/network/combinatorial_model.h"
#include "modeldb/tests/network/signalling_model.h"

#include <QCryptographicHash>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using namespace tes::test;

int indexOf(const MoleculeComplex* complex) { return complex ? complex->poolIndex : -1; }

void writeInts(QTextStream& out, const std::vector<int>& values) {
  out << '[';
  for (int value : values) out << value << ',';
  out << ']';
}

// Everything a user or the simulator reads from the network, as text.
QString networkDump(ReactionNetwork& network) {
  QString dump;
  QTextStream out(&dump);
  for (const MoleculeComplex* species : network.pool->allSpecies) {
    out << species->poolIndex << ' ' << species->nMol << ' ' << QString::fromStdString(species->notation) << '\n';
    for (const auto& decay : species->decays) {
      const BrokenBond& bond = decay->brokenBond;
      out << " d " << indexOf(decay->product1) << ' ' << indexOf(decay->product2) << ' ' << decay->rate << ' '
          << bond.site1 << ' ' << bond.site2 << ' ' << bond.component1 << ' ' << bond.component2 << ' '
          << bond.productPosition1 << ' ' << bond.productPosition2 << ' ' << bond.reactantMolecule1 << ' '
          << bond.reactantMolecule2 << ' ';
      writeInts(out, decay->map1);
      writeInts(out, decay->map2);
      out << '\n';
    }
    for (const auto& t : species->transformations) {
      out << " t " << indexOf(t->product) << ' ' << t->rate << ' ' << t->bondBroken << t->bondCreated << ' '
          << t->orientation << ' ' << t->molecule << ':' << t->component << ':' << t->site << ' '
          << t->partnerMolecule << ':' << t->partnerComponent << ':' << t->partnerSite << ' ';
      writeInts(out, t->map);
      out << '\n';
    }
    for (const auto& b : species->bindings) {
      int sisterIndex = -1;
      for (std::size_t n = 0; b->sister && b->partner && n < b->partner->bindings.size(); ++n) {
        if (b->partner->bindings[n].get() == b->sister) sisterIndex = static_cast<int>(n);
      }
      out << " b " << indexOf(b->partner) << ' ' << indexOf(b->product) << ' ' << sisterIndex << ' ' << b->rate
          << ' ' << b->orientation << ' ' << b->twoDimensional << ' ' << b->molecule << ':' << b->component << ':'
          << b->site << ' ' << b->partnerMolecule << ':' << b->partnerComponent << ':' << b->partnerSite << ' '
          << b->productMolecule << ' ' << b->partnerProductMolecule << ' ';
      writeInts(out, b->map);
      writeInts(out, b->partnerMap);
      out << '\n';
    }
  }
  for (const std::string& name : network.getPatternNameVector()) {
    out << "pattern " << QString::fromStdString(name) << ':';
    for (const MoleculeComplex* species : *network.patternList(name.c_str())) out << ' ' << species->poolIndex;
    out << '\n';
  }
  out << "dormant " << network.pool->dormant.top() << '\n';
  out.flush();
  return dump + network.getOdeText();
}

QByteArray digestOf(const QString& text) {
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
}

TEST(NetworkFingerprint, CombinatorialNetworkOfFourSitesIsUnchanged) {
  TesModel model;
  buildCombinatorialModel(model, 4);
  auto network = ReactionNetwork::create(&model, 5, combinatorialSeeds(4));
  ASSERT_TRUE(network);
  ASSERT_EQ(network->pool->allSpecies.top(), combinatorialSpeciesCount(4));
  EXPECT_EQ(digestOf(networkDump(*network)).toStdString(), "a1cf64d2dd24986b78dcb8ada73d6c48caea52d1");
}

TEST(NetworkFingerprint, SignallingNetworkWithRingsIsUnchanged) {
  TesModel model;
  buildSignallingModel(model);
  auto network = ReactionNetwork::create(&model, 4, signallingSeeds());
  ASSERT_TRUE(network);
  EXPECT_EQ(network->pool->allSpecies.top(), 171);
  // The network holds what the digest is to guard: ring closures and openings,
  // state changes and bindings between complexes.
  int closures = 0;
  int openings = 0;
  int stateChanges = 0;
  for (const MoleculeComplex* species : network->pool->allSpecies) {
    for (const auto& t : species->transformations) {
      closures += t->bondCreated ? 1 : 0;
      openings += t->bondBroken ? 1 : 0;
      stateChanges += !t->bondCreated && !t->bondBroken ? 1 : 0;
    }
  }
  EXPECT_EQ(closures, 60);
  EXPECT_EQ(openings, 60);
  EXPECT_EQ(stateChanges, 318);
  EXPECT_EQ(digestOf(networkDump(*network)).toStdString(), "5d68e0aa85c9c5cc4bad1f3c0f9bc23bed17b959");
}

TEST(NetworkFingerprint, NetworkGrownByActivationIsUnchanged) {
  // Activation adds species to a finished network: what the generator keeps
  // about its species must hold for the new ones and the old ones alike.
  TesModel model;
  buildSignallingModel(model);
  auto network = ReactionNetwork::create(&model, 4, {"L", "R", "A"});
  ASSERT_TRUE(network);
  const int before = network->pool->allSpecies.top();
  QString made;
  for (const MoleculeComplex* complex : network->activateComplex("K")) {
    made += QString::fromStdString(complex->notation) + '\n';
  }
  EXPECT_GT(network->pool->allSpecies.top(), before + 1);
  EXPECT_EQ(digestOf(made + networkDump(*network)).toStdString(), "60bda901b9165915e3ae209b8f035f679563571b");
}

}  // namespace
