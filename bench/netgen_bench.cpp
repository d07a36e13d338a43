// Network generation and ODE text of a realistic signalling model (several
// molecule types, states, multi-site binding with rings) and of the
// combinatorial receptor models (k sites, each with a two-state component and
// its own adapter) for k = 5 to 8: species, reactions, the best generation
// and ODE-text times of several runs (wall and CPU seconds), the rates per
// reaction (equal rates from k = 5 to 8 mean linear phases), the peak memory
// after generation and after the ODE text, and the start of the SHA-1 of the
// ODE text.
//
//   netgen_bench [--runs N] [case ...]   cases: signalling, 5, 6, 7, 8 (default all)
//
// Every case runs in its own process, so its peak memory is its own.

#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/network/combinatorial_model.h"
#include "modeldb/tests/network/signalling_model.h"

#include <QCryptographicHash>
#include <QString>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each binding counted once (a record and its sister are one reaction).
long long reactionCount(const ReactionNetwork& network) {
  long long bindings = 0;
  long long others = 0;
  for (const MoleculeComplex* species : network.pool->allSpecies) {
    others += static_cast<long long>(species->decays.size() + species->transformations.size());
    for (const auto& binding : species->bindings) {
      bindings += binding->sister == binding.get() ? 2 : 1;
    }
  }
  return others + bindings / 2;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The start of the SHA-1 of the text's UTF-8 bytes, taken piece by piece so
// that the measurement adds no second copy of a large text to the peak.
QByteArray sha1Prefix(const QString& text) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  constexpr int kPiece = 1 << 20;
  for (int at = 0; at < text.size(); at += kPiece) hash.addData(text.midRef(at, kPiece).toUtf8());
  return hash.result().toHex().left(12);
}

struct Timing {
  double wall = 1e300;
  double cpu = 1e300;
  void keepBest(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

// Runs one case `runs` times and prints its line; called in a child process.
void runCase(const std::string& name, int runs) {
  const bool signalling = name == "signalling";
  const int k = signalling ? 0 : std::atoi(name.c_str());
  Timing generation;
  Timing ode;
  long long species = 0;
  long long reactions = 0;
  QByteArray digest;
  double generationPeak = 0.0;
  for (int run = 0; run < runs; ++run) {
    TesModel model;
    if (signalling) {
      tes::test::buildSignallingModel(model);
    } else {
      tes::test::buildCombinatorialModel(model, k);
    }
    const int maxSize = signalling ? tes::test::kSignallingMaxSize : k + 1;
    const QStringList seeds = signalling ? tes::test::signallingSeeds() : tes::test::combinatorialSeeds(k);

    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = cpuSeconds();
    auto network = ReactionNetwork::create(&model, maxSize, seeds);
    generation.keepBest(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                        cpuSeconds() - cpuStart);
    // The process peak only grows: after the first run it holds an ODE text too.
    if (run == 0) generationPeak = peakMegabytes();

    wallStart = std::chrono::steady_clock::now();
    cpuStart = cpuSeconds();
    const QString text = network->getOdeText();
    ode.keepBest(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                 cpuSeconds() - cpuStart);

    species = network->pool->allSpecies.top();
    reactions = reactionCount(*network);
    digest = sha1Prefix(text);
  }
  std::printf("%-10s %8lld %9lld %8.3f %8.3f %8.3f %8.3f %10.0f %10.0f %7.0f %7.0f  %s\n", name.c_str(), species,
              reactions, generation.wall, generation.cpu, ode.wall, ode.cpu, reactions / generation.cpu,
              reactions / ode.cpu, generationPeak, peakMegabytes(), digest.constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> cases;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      cases.emplace_back(argv[i]);
    }
  }
  if (cases.empty()) cases = {"signalling", "5", "6", "7", "8"};

  std::printf("best of %d runs; %ld cores online; times in seconds, memory in MB\n", runs,
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%-10s %8s %9s %8s %8s %8s %8s %10s %10s %7s %7s  %s\n", "model", "species", "reactions", "gen-wall",
              "gen-cpu", "ode-wall", "ode-cpu", "gen-r/s", "ode-r/s", "gen-MB", "peak-MB", "ode-sha1");
  std::fflush(stdout);
  int status = 0;
  for (const std::string& name : cases) {
    const pid_t child = fork();
    if (child == 0) {
      runCase(name, runs);
      std::_Exit(0);
    }
    int childStatus = 0;
    if (child < 0 || waitpid(child, &childStatus, 0) < 0 || !WIFEXITED(childStatus) ||
        WEXITSTATUS(childStatus) != 0) {
      std::fprintf(stderr, "case %s failed\n", name.c_str());
      status = 1;
    }
  }
  return status;
}
