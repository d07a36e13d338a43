// Cell-shape updates of one large cell: a ball of radius r cubes (r = 6, 10,
// 14) in a grid with room around it, stepped a fixed number of updates with
// a seeded random source. Prints the time per update and per trial; the
// trials per update grow with the surface, the cost of a trial should not
// grow with the volume.

#include "common/random_source.h"
#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Tessura::Cube;
using Tessura::CubicGrid;
using Tessura::CubicGridCell;

void run(int radius, int updates) {
  const int n = 2 * radius + 8;
  CubicGrid grid(1e-6, n, n, n);
  Tessura::PottsParameters parameters;
  grid.pottsParameters = &parameters;
  std::vector<Cube*> cubes;
  const int c = n / 2;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z)
        if ((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= radius * radius)
          cubes.push_back(grid.getCube(x, y, z));
  cubes.push_back(nullptr);
  auto* cell = new CubicGridCell(QStringLiteral("cell"), QStringLiteral("CellType1"), QStringLiteral("Membrane1"),
                                 &grid, cubes.data(), static_cast<int>(cubes.size()) - 1, 2);
  cell->claimCubes();
  cell->relaxedSurface = static_cast<int>(cell->membraneElements.size());
  tes::RandomSource random(11);
  long trials = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int u = 0; u < updates; ++u) {
    trials += static_cast<long>(parameters.surfaceFraction * static_cast<double>(cell->membraneElements.size()));
    cell->pottsStep(random);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("radius %2d: %6zu cubes, %5zu membrane elements, %ld trials: %8.3f ms per update, %7.2f us per trial\n",
              radius, cell->volumeElements.size(), cell->membraneElements.size(), trials, 1e3 * seconds / updates,
              1e6 * seconds / static_cast<double>(trials));
}

}  // namespace

int main() {
  for (int radius : {6, 10, 14}) run(radius, 20);
  return 0;
}
