#pragma once
// What the simulator's cubic grid of a box takes in memory, estimated from
// the box alone before anything is built, and the memory a run may take.
// The designer and the simulator both refuse boxes that cannot be built,
// instead of failing half-way through building them.

#include <cstdint>
#include <string>

namespace tes {

// Measured peaks (grid_bench, driver_bench): one cube with its faces, layer
// elements, vertices and edges and the regions' lists of them takes 1.2 kB
// in a bare 100^3 box and up to 2.5 kB in a small box whose cell's membrane
// crosses many of its cubes.
constexpr double kGridBytesPerCube = 2600.0;
// Per species held by a cube: its chemistry, terms and code tables and the
// integrator's state and work vectors; runs of 5 species in a cell filling
// 20^3 and 40^3 boxes took 0.85 to 0.87 kB per variable.
constexpr double kBytesPerElementSpecies = 1200.0;

struct GridMemoryEstimate {
  double cubes = 0;
  double bytes = 0;
};

// The grid of a box of width x length x height cubes, with `species`
// species in every cube (0: the grid alone).
GridMemoryEstimate estimateGridMemory(int width, int length, int height, double species = 0);

// The memory a run may take, in bytes: the environment setting
// TES_MEMORY_LIMIT_MB when it is a positive number, otherwise the
// machine's physical memory, lowered to the process's address-space or
// data-size limit when one is set.
double memoryBoundBytes();

// "12.3 GB", "512 MB", "2.0 kB": a byte count for messages.
std::string readableBytes(double bytes);

// Why the grid of that box cannot be built within boundBytes (naming the
// estimate and the bound); empty when it fits.
std::string findGridMemoryProblem(int width, int length, int height, double species, double boundBytes);

}  // namespace tes
