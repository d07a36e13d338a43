// A run of Runwright's core on a model whose components carry their states
// as independent flags (flag_states_model_db.h): one well-mixed cube,
// integrated by the step, against an independent solution of the network's
// ODE text (its right-hand side read from the text and integrated here by
// the classical Runge-Kutta rule), and against the amounts each molecule
// keeps.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/flag_states_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace Tessura {
namespace {

// The ODE text as equations: per species (numbered from 1 in the text) its
// notation and the terms of its right-hand side, each a signed rate times
// one or two amounts.
struct OdeText {
  struct Term {
    double factor;
    int first;
    int second;  // -1 for a term of one amount
  };
  std::vector<std::string> notations;
  std::vector<std::vector<Term>> equations;

  static OdeText read(const QString& text) {
    OdeText ode;
    const QRegularExpression species(QStringLiteral("^(\\d+): (.*)$"));
    const QRegularExpression equation(QStringLiteral("^ydot\\((\\d+)\\) = (.*)$"));
    const QRegularExpression term(QStringLiteral("\\s([+-])\\s(2\\*)?([^*\\s]+)\\*y\\((\\d+)\\)(?:\\*y\\((\\d+)\\))?"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (const auto match = species.match(line); match.hasMatch()) {
        ode.notations.resize(static_cast<std::size_t>(match.captured(1).toInt()));
        ode.notations.back() = match.captured(2).toStdString();
      } else if (const auto match = equation.match(line); match.hasMatch()) {
        ode.equations.resize(static_cast<std::size_t>(match.captured(1).toInt()));
        auto& terms = ode.equations.back();
        for (auto it = term.globalMatch(match.captured(2)); it.hasNext();) {
          const auto t = it.next();
          const double sign = t.captured(1) == QLatin1String("-") ? -1.0 : 1.0;
          const double twice = t.captured(2).isEmpty() ? 1.0 : 2.0;
          terms.push_back({sign * twice * t.captured(3).toDouble(), t.captured(4).toInt() - 1,
                           t.captured(5).isEmpty() ? -1 : t.captured(5).toInt() - 1});
        }
      }
    }
    return ode;
  }

  std::vector<double> rightHandSide(const std::vector<double>& y) const {
    std::vector<double> dy(y.size(), 0.0);
    for (std::size_t n = 0; n < equations.size(); ++n)
      for (const Term& t : equations[n])
        dy[n] += t.factor * y[static_cast<std::size_t>(t.first)] *
                 (t.second < 0 ? 1.0 : y[static_cast<std::size_t>(t.second)]);
    return dy;
  }

  // The classical fourth-order Runge-Kutta rule with a fixed step.
  std::vector<double> integrate(std::vector<double> y, double time, int steps) const {
    const double h = time / steps;
    const auto plus = [](const std::vector<double>& a, const std::vector<double>& b, double f) {
      std::vector<double> sum(a);
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += f * b[i];
      return sum;
    };
    for (int s = 0; s < steps; ++s) {
      const auto k1 = rightHandSide(y);
      const auto k2 = rightHandSide(plus(y, k1, h / 2));
      const auto k3 = rightHandSide(plus(y, k2, h / 2));
      const auto k4 = rightHandSide(plus(y, k3, h));
      for (std::size_t i = 0; i < y.size(); ++i) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    return y;
  }
};

constexpr double c0 = 1e-6;  // M

TEST(FlagStatesRun, OneCubeFollowsTheOdeTextAndKeepsEveryMolecule) {
  tes::test::TempModelDb file;
  ASSERT_TRUE(file.isReady());
  ASSERT_TRUE(tes::test::writeFlagStatesModel(file.db()));
  TesModel model;
  ASSERT_EQ(model.loadFromFile(file.path()), 1);
  const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, 4, {"A", "L", "C"});
  ASSERT_TRUE(network);
  const OdeText ode = OdeText::read(network->getOdeText());
  ASSERT_EQ(ode.notations.size(), 9u);
  ASSERT_EQ(ode.equations.size(), 9u);

  // Each species of the network by its place in the text.
  std::map<std::string, MoleculeComplex*> byNotation;
  for (MoleculeComplex* species : network->pool->allSpecies) byNotation[species->notation] = species;
  std::vector<MoleculeComplex*> numbered;
  for (const std::string& notation : ode.notations) {
    ASSERT_EQ(byNotation.count(notation), 1u) << notation;
    numbered.push_back(byNotation[notation]);
  }

  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(1);
  grid->setReactionNetwork(network.get());
  SpatialRegion* region = grid->createRegion(QStringLiteral("cell"));
  Cube* cube = grid->cubeAt(0, 0, 0);
  grid->addToRegion(cube, region);
  RegionGroup group{region, nullptr};
  OdeSystem& system = *grid->odeSystem();
  ASSERT_EQ(system.setRtol(1e-9), QString());
  ASSERT_EQ(system.setAtol(1e-22), QString());

  // The seeds: A with P and O off, L, C with every flag off.
  const std::map<std::string, double> seeds{{"A", c0}, {"L", 2 * c0}, {"C", c0}};
  std::vector<double> y(numbered.size(), 0.0);
  for (std::size_t n = 0; n < numbered.size(); ++n) {
    const char* name = numbered[n]->name;
    const auto seed = name ? seeds.find(name) : seeds.end();
    if (seed == seeds.end()) continue;
    y[n] = seed->second;
    cube->chemistry()->setMoleculeComplexConc(numbered[n], seed->second);
  }

  const auto moleculesOf = [&](const std::vector<double>& amounts, const char* type) {
    double total = 0;
    for (std::size_t n = 0; n < numbered.size(); ++n)
      for (int m = 0; m < numbered[n]->nMol; ++m)
        if (std::string(numbered[n]->molecules[static_cast<std::size_t>(m)]->name) == type) total += amounts[n];
    return total;
  };
  double t = 0;
  for (int s = 0; s < 8; ++s) {
    ASSERT_TRUE(grid->step(0.5, &group, 1));
    t += 0.5;
    y = ode.integrate(y, 0.5, 500);
    std::vector<double> run;
    for (MoleculeComplex* species : numbered) run.push_back(cube->chemistry()->getMoleculeComplexConc(species));
    for (std::size_t n = 0; n < numbered.size(); ++n)
      EXPECT_NEAR(run[n], y[n], 1e-7 * c0) << ode.notations[n] << " at t " << t;
    for (const auto& [type, start] : std::map<const char*, double>{{"A", c0}, {"L", 2 * c0}, {"C", c0}})
      EXPECT_NEAR(moleculesOf(run, type), start, 1e-9 * c0) << type << " at t " << t;
  }
  // Every species took part: the chain of C and A's flags moved.
  for (std::size_t n = 0; n < numbered.size(); ++n) EXPECT_GT(y[n], 1e-3 * c0) << ode.notations[n];
}

}  // namespace
}  // namespace Tessura
