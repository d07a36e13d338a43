// The export of a large network as SBML: loading the model from its
// database, generating the network once, and writing and checking the SBML
// text in each of the three levels, for the combinatorial receptor model
// with k sites (4^k + k species). Best wall time of several runs per stage.
//
//   export_bench [--runs N] [k ...]   (default: 4)

#include "common/c_numbers.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/combinatorial_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/export/tes_sbml.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Returns the shortest of the timed runs, which is the one least disturbed by other load. Whatever
// the last run leaves in captured variables stays there, and main goes on to use it. With runs
// below 1 the work is not called and 1e300 comes back.
double bestSeconds(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// For k = 2 this gives R, A1, A2: always k + 1 names for k of 0 or more, the count main passes
// beside the list.
QStringList seeds(int k) {
  QStringList names{"R"};
  for (int s = 1; s <= k; ++s) names << QStringLiteral("A%1").arg(s);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tes::useCNumbers();
  int runs = 3;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // At least one run is forced, since model and network are only filled inside the timed work.
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {4};
  // Pairs of SBML level and version, in the order of the sbml columns in the header below.
  const unsigned int levels[][2] = {{3, 1}, {2, 4}, {2, 1}};

  std::printf("best of %d runs; wall seconds\n", runs);
  std::printf("%3s %8s %8s %8s %9s %9s %9s %9s %9s\n", "k", "species", "load", "generate", "sbml-3.1", "sbml-2.4",
              "sbml-2.1", "errors", "warnings");
  for (int k : sizes) {
    tes::test::TempModelDb db;
    if (!db.isReady() || !tes::test::writeCombinatorialModel(db.db(), k)) {
      std::fprintf(stderr, "cannot write the model for k = %d\n", k);
      return 1;
    }
    // Declared after db and before network, so that destruction runs network, model, database.
    std::unique_ptr<TesModel> model;
    const double load = bestSeconds(runs, [&] {
      model = std::make_unique<TesModel>();
      model->loadFromDb(&db.db());
    });
    std::unique_ptr<ReactionNetwork> network;
    const double generate = bestSeconds(runs, [&] {
      // Frees the previous run's network first, so two never exist at once; from the second run
      // on, that release is part of the time.
      network.reset();
      network = ReactionNetwork::create(model.get(), k + 1, seeds(k));
    });
    double perLevel[3];
    SbmlCheckReport report;
    for (int l = 0; l < 3; ++l) {
      perLevel[l] = bestSeconds(runs, [&] {
        TesSBML writer(network.get(), "Cell");
        writer.setInitialConcentrations({{"R", "1e-6"}});
        writer.getSbmlText(levels[l][0], levels[l][1]);
        // Overwritten by each run, so the printed errors and warnings come from the last pair,
        // level 2 version 1.
        report = writer.checkReport();
      });
    }
    std::printf("%3d %8lld %8.3f %8.3f %9.3f %9.3f %9.3f %9u %9u\n", k,
                static_cast<long long>(network->pool->allSpecies.top()), load, generate, perLevel[0], perLevel[1],
                perLevel[2], report.errors, report.warnings);
    std::fflush(stdout);
    network.reset();
  }
  return 0;
}
