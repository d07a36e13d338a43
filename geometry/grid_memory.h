#pragma once
// What the simulator's cubic grid of a box takes in memory, estimated from
// the box alone before anything is built, and the memory a run may take.
// The designer and the simulator both refuse boxes that cannot be built,
// instead of failing half-way through building them.

#include <cstdint>
#include <string>

namespace tes {

// Fitted to the peaks of whole runs (driver_bench species=N: one cell filling
// the box, every cube holding every species, ten passes of 1 s) in boxes of
// 20^3 to 100^3 with 1 to 20 species: the estimate is 1.1 to 1.45 times each
// peak (the table in memory_estimate_test.cpp).
// The program itself: code, libraries, the model and the network.
constexpr double kProcessBytes = 24.0 * 1048576.0;
// One cube: its faces, layer elements, vertices and edges, the regions'
// lists of them, and the chemistry, numbering and integrator entries that
// any species brings (1.1 to 1.6 kB of it is the grid alone).
constexpr double kGridBytesPerCube = 1800.0;
// Per species held by a cube: its concentration, terms and code tables, its
// variable and the integrator's state, work and Krylov vectors. The Krylov
// vectors a run uses grow with its species and its box: a species cost 0.3
// to 0.9 kB more per cube in the runs measured; with all of them in use it
// costs about 0.95 kB, which the estimate keeps for the largest runs.
constexpr double kBytesPerElementSpecies = 930.0;

struct GridMemoryEstimate {
  double cubes = 0;
  double bytes = 0;
};

// The run of a box of width x length x height cubes, with `species` species
// in every cube (0: the program and the grid alone).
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
