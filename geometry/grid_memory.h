#pragma once
// What a simulator run of a box takes in memory, estimated before anything
// is built, and the memory a run may take. The designer and the simulator
// both refuse runs that cannot be held, instead of failing half-way through
// building them.
//
// The estimate counts the box's elements by kind (cubes outside every cell,
// cytosol and nucleus cubes, membrane elements) and, for each kind, the
// species that can live there: a box mostly outside its cells costs its grid
// there, not its chemistry.

#include "common/process_memory.h"

#include <cstdint>
#include <string>

namespace tes {

class Compartment;

// Fitted to the peaks of whole runs measured by driver_bench: one cell
// filling the box with 1 to 20 species in every cube (20^3 to 100^3), five
// small cells in a box mostly outside them (83^3 to 150^3), and lattices of
// 125 to 3,375 small cells with a species on every membrane (40^3 to
// 100^3), lattices of small cells whose membranes hold one to twelve
// species, and one cell filling most of its box. The estimate is 1.0 to 1.5
// times each peak (the tables in memory_estimate_test.cpp).
// The program itself: code, libraries, the model and the network.
constexpr double kProcessBytes = 24.0 * 1048576.0;
// Every cube of the box: its faces with their layer elements, vertices and
// edges and the regions' lists of them, whether or not it holds a species.
constexpr double kGridBytesPerCube = 1150.0;
// A cube whose kind holds species: its chemistry, numbering and integrator
// entries that any species brings.
constexpr double kChemistryBytesPerCube = 600.0;
// Per species held by a cube: its concentration, terms and code tables, its
// variable and the integrator's state, work and Krylov vectors. The Krylov
// vectors a run uses grow with its species and its box: a species cost 0.3
// to 0.9 kB more per cube in the runs measured; with all of them in use it
// costs about 0.95 kB, which the estimate keeps for the largest runs.
constexpr double kBytesPerElementSpecies = 930.0;
// A membrane element: the element, its links to its neighbours and its two
// layers.
constexpr double kBytesPerMembraneElement = 500.0;
// Where membrane species live, the membrane element's chemistry: its term
// lists, rows and numbering, whatever species it holds.
constexpr double kMembraneChemistryBytes = 2300.0;
// Per membrane species held by a membrane element: its amount, its moves to
// four neighbours in the membrane, its turns into other states, and the
// integrator's vectors. Fitted to lattices of small cells, where the
// membranes hold most of the run: one species without rules, 12 states
// that only turn into each other.
constexpr double kBytesPerMembraneSpecies = 1900.0;
// Per reaction of a membrane species with a volume species (a binding of a
// volume partner, a decay that sets a volume part free): the terms it gives
// the membrane element and the layer beside it, where the volume species
// takes part. Volume species that only pass the layers cost next to
// nothing there. Fitted to membranes that bind their partner from the
// cytosol (one and six states) and from outside the cells.
constexpr double kBytesPerMembraneVolumeReaction = 900.0;
// Per reaction of a membrane species with a volume species, a membrane
// element on the box's edge more: its volume partner outside lives in the
// layer beyond the box's last cube. Such a cell is a large one, and its
// volume species cost more per cube the larger it is (the integrator keeps
// more Krylov vectors): the charge here carries that too, so that a
// receptor cell over most of its box is estimated at 1.1 (100^3) to 1.35
// (40^3) times its resident peak; at 3.5 kB it was 1.0 at 100^3.
constexpr double kBytesPerBoxEdgeVolumeReaction = 7100.0;
// The data segment (VmData) a run maps, against its resident estimate: the
// heap the run freed but the allocator kept for later, and pages allocated
// but never touched, which a data-size limit (ulimit -d) counts and the
// resident peak does not. A receptor cell over most of its box mapped 1.35
// (40^3), 1.23 (60^3) and 1.21 (100^3) times its resident peak.
constexpr double kDataSegmentPerResidentByte = 1.2;
constexpr double kDataSegmentBeyondResident = 16.0 * 1048576.0;
// The elements of a run's grid by kind.
struct GridElementCounts {
  double cubes = 0;          // every cube of the box
  double extracellular = 0;  // cubes outside every cell
  double cytosol = 0;        // cubes of the cells outside their nuclei
  double nucleus = 0;        // cubes of the nuclei
  double membrane = 0;       // faces of the cells and of their nuclei
  double membraneAtBoxEdge = 0;  // of those, the cells' faces on the box's edge
};

// The species that can live in each kind of element.
struct ElementSpecies {
  double extracellular = 0;
  double cytosol = 0;
  double nucleus = 0;
  double membrane = 0;
  // Every species of the run, for messages.
  double total = 0;
  // Reactions of membrane species with volume species: bindings of a
  // volume partner and decays that set a volume part free.
  double membraneVolumeReactions = 0;
};

struct GridMemoryEstimate {
  double cubes = 0;
  // The resident peak: what the run holds in physical memory at most.
  double bytes = 0;
  // What the run takes of the data segment (VmData), which a data-size
  // limit (ulimit -d) counts: beyond the resident peak, the heap memory
  // the run freed but the allocator kept, and allocated pages never
  // touched.
  double data = 0;
};

// The elements of the compartment's grid, as the simulator builds it from
// the cells' voxels and nuclei. Where cells change shape during the run
// (`cellsMayMove`), each cell is counted at the larger of its voxels and a
// quarter above its relaxed volume, and its membrane likewise; a cell that
// meets no voxel of another owner (one filling the box) keeps its shape.
GridElementCounts countGridElements(const Compartment& compartment, bool cellsMayMove);
// One cell filling a box of width x length x height cubes: every cube
// cytosol, the box's faces its membrane.
GridElementCounts filledBoxElements(int width, int length, int height);

// The whole run with these elements and species; with no species, the grid
// and the program alone.
GridMemoryEstimate estimateRunMemory(const GridElementCounts& elements, const ElementSpecies& species);
// The least any run of the box takes: the program and every cube's grid,
// known before the box's cells are looked at.
GridMemoryEstimate estimateBoxMemory(int width, int length, int height);

// The room a run has by each measure: when the environment setting
// TES_MEMORY_LIMIT_MB is a positive number, what it leaves beside all else the
// program holds (roomWithinBound in process_memory.h; no limit on data or
// address space), otherwise roomForRunByMeasure.
MemoryBounds memoryRoom();

// The environment setting TES_MEMORY_LIMIT_MB, read through the
// environment's table (common/environment_table.h), which refuses the start
// of a program reading it while it holds anything but a positive number.
struct MemoryLimitSetting {
  // Set to a positive number of megabytes.
  bool present = false;
  // In bytes when present, 0 otherwise.
  double bytes = 0;
};
MemoryLimitSetting memoryLimitSetting();

// The memory a run may take, in bytes: the environment setting
// TES_MEMORY_LIMIT_MB (in megabytes of 1,000,000 bytes, the unit the
// messages name) when it is a positive number, otherwise the machine's
// physical memory, lowered to what the container's memory limit leaves or to
// the process's address-space or data-size limit when one is set, each less
// what the program set aside beside its run: the smallest of memoryRoom().
double memoryBoundBytes();

// "12.3 GB", "512 MB", "2.0 kB": a byte count for messages, in units of
// 1000 (a megabyte is 1,000,000 bytes).
std::string readableBytes(double bytes);

// Why the run cannot be held in `room`: its data estimate against the data
// and address-space room, its resident estimate against the physical
// memory or the container's limit: "the grid of W x L x H cubes [with N
// species] needs about X of data memory, more than the Y that the process's
// data-size limit leaves this run (ulimit -d; ...)", "... of memory, more
// than the Y this run may use (...)", "... of memory, more than the Y that
// the container's memory limit leaves this run (memory.max of the
// process's cgroup: ...; ...)"; empty when it fits.
std::string findMemoryProblem(int width, int length, int height, const GridMemoryEstimate& estimate,
                              double species, const MemoryBounds& room);

}  // namespace tes
