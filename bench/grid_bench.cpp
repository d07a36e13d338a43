// Building cubic grids of 50^3, 100^3 and 150^3 cubes (with their faces,
// layer elements, vertices, edges and diffusion links), once with every cube
// extracellular and once with a few cells: seconds and peak memory per cube.
// Then the geometry of a compartment with 10 cells (each with a nucleus)
// built the way the simulator builds it.
// A size whose projected memory exceeds what the machine has free is skipped.
// "grid_bench N [cells]" builds one N^3 grid in this process and prints its
// line (for running under a profiler); "grid_bench budget N" prints where the
// bytes of an N^3 grid go, by kind (record sizes times counts, list
// capacities), beside the measured peak; "grid_bench box N" builds the
// geometry of driver_bench's run (one cell filling an N^3 box).
// Building is mostly writing fresh memory, and a machine (above all a
// virtual one) may charge far more for a page's first touch than for the
// writes: the bench measures that price first (in small pages and in huge
// pages, which the element pools ask for) and prints, beside each build, the
// seconds that merely touching its peak memory in huge pages takes here.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "bench/machine_readings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Tessura::Cube;
using Tessura::CubicGrid;
using Tessura::CubicGridCell;
using Tessura::SpatialRegion;

// kB from a line "Name:   123 kB" of /proc/self/status or /proc/meminfo.
long readKb(const char* file, const char* name) {
  std::ifstream in(file);
  std::string line;
  const std::size_t length = std::strlen(name);
  while (std::getline(in, line))
    if (line.compare(0, length, name) == 0) return std::stol(line.substr(length + 1));
  return -1;
}

// Restarts the peak-memory mark at the current size.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Seconds per byte to touch freshly mapped memory once per page.
double freshMemorySecondsPerByte(bool hugePages) {
  const std::size_t bytes = std::size_t{256} << 20;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 0.0;
#if defined(MADV_HUGEPAGE)
  if (hugePages) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  auto* bytesAt = static_cast<volatile char*>(memory);
  const long page = sysconf(_SC_PAGESIZE);
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < bytes; i += static_cast<std::size_t>(page)) bytesAt[i] = 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  munmap(memory, bytes);
  return seconds / static_cast<double>(bytes);
}

struct Result {
  double seconds;
  double bytesPerCube;
};

// Cells of 4 x 4 x 4 cubes spread along the diagonal.
void addCells(CubicGrid& grid, int cells) {
  std::vector<SpatialRegion*> made;
  for (int c = 0; c < cells; ++c) {
    const int origin = (c + 1) * grid.nx / (cells + 1) - 2;
    std::vector<Cube*> cubes;
    for (int z = 0; z < 4; ++z)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) cubes.push_back(grid.getCube(origin + x, origin + y, origin + z));
    cubes.push_back(nullptr);
    made.push_back(new CubicGridCell(QStringLiteral("Cell%1").arg(c), QStringLiteral("CellType1"),
                                     QStringLiteral("Membrane1"), &grid, cubes.data(), 64, 2));
  }
  made.push_back(nullptr);
  grid.createComplementRegion(QStringLiteral("ExtraCellular"), made.data());
}

// Ten cells of radius 8 (about 340 voxels each) with a nucleus, spread
// through the box.
tes::Compartment compartmentWithCells(int n) {
  tes::Compartment compartment(n, n, n);
  for (int c = 0; c < 10; ++c) {
    const float at = static_cast<float>((c + 1) * n) / 11.0f;
    tes::Cell* cell = compartment.addCell(tes::Vector3D<float>(at, at, static_cast<float>(n) / 2));
    cell->addProtrusion(tes::Vector3D<float>(0, 0, 0))->setRadius(8.0f);
    cell->setName("Cell" + std::to_string(c));
    cell->addNucleus(tes::Vector3D<float>(0, 0, 0))->setRadius(3.0f);
  }
  return compartment;
}

// One cell filling the whole box, as the 40^3 run of driver_bench has it:
// every cube in the cell, a membrane all along the border.
tes::Compartment boxFilledByOneCell(int n) {
  tes::Compartment compartment(n, n, n);
  const float middle = static_cast<float>(n - 1) / 2.0f;
  tes::Cell* cell = compartment.addCell(tes::Vector3D<float>(middle, middle, middle));
  cell->setName("Box");
  while (!cell->getProtrusions().empty()) cell->removeProtrusion(cell->getProtrusions().front());
  cell->addProtrusion(tes::Vector3D<float>(0, 0, 0))->setRadius(2.0f * static_cast<float>(n));
  return compartment;
}

Result buildFromCompartment(const tes::Compartment& compartment) {
  const int n = compartment.getWidth();
  const long before = readKb("/proc/self/status", "VmRSS:");
  resetPeak();
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0.0;
  long peak = 0;
  {
    Tessura::CubicFileBasedGeometry geometry;
    geometry.initFromCompartment(compartment);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = readKb("/proc/self/status", "VmHWM:");
  }
  const double cubes = static_cast<double>(n) * n * n;
  return {seconds, (peak - before) * 1024.0 / cubes};
}

Result build(int n, int cells) {
  if (cells == 10) return buildFromCompartment(compartmentWithCells(n));
  const long before = readKb("/proc/self/status", "VmRSS:");
  resetPeak();
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0.0;
  long peak = 0;
  {
    CubicGrid grid(1e-6, n, n, n);
    grid.center();
    addCells(grid, cells);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = readKb("/proc/self/status", "VmHWM:");
  }
  const double cubes = static_cast<double>(n) * n * n;
  return {seconds, (peak - before) * 1024.0 / cubes};
}

// Bytes per cube by kind, from record sizes and the lists as built. Links
// count by their records: the links a grid makes (cubes and layers) have
// none (the grid defines them); chemistries count those made (an element
// gets one when something first needs it).
void printBudget(int n) {
  const long before = readKb("/proc/self/status", "VmRSS:");
  resetPeak();
  CubicGrid grid(1e-6, n, n, n);
  grid.center();
  addCells(grid, 0);
  const long peak = readKb("/proc/self/status", "VmHWM:");
  const double cubes = static_cast<double>(grid.cubes().size());
  const double faces = static_cast<double>(grid.interfaces().size());
  const double vertices = static_cast<double>(grid.gridVertices().size());
  double links = 0.0, sideSlots = 0.0, regionSlots = 0.0, lists = 0.0, chemistries = 0.0;
  for (const auto& element : grid.volumeElements()) {
    if (element->existingChemistry() != nullptr) ++chemistries;
    links += static_cast<double>(element->neighbourList().storedCapacity());
    // A cube's interface slots are part of its record.
    const std::size_t storedInterfaceSlots = element->isCube ? 0 : element->interfaceSlots().capacity();
    sideSlots += static_cast<double>(storedInterfaceSlots + element->membraneElementSlots().capacity());
    regionSlots += static_cast<double>(element->regionList().capacity());
  }
  for (const Tessura::VolumeElement* layer : grid.layerElements()) {
    if (layer->existingChemistry() != nullptr) ++chemistries;
    links += static_cast<double>(layer->neighbourList().storedCapacity());
    regionSlots += static_cast<double>(layer->regionList().capacity());
  }
  // The cubes and layer elements are read through the volume elements and
  // the interfaces: no lists of their own.
  lists += static_cast<double>(grid.volumeElements().capacity() + grid.interfaces().capacity() +
                               grid.gridVertices().capacity());
  for (const auto& region : grid.regions()) lists += static_cast<double>(region->volumeElements.capacity());
  struct Kind {
    const char* name;
    double count;
    double bytes;
  };
  const Kind kinds[] = {
      {"cubes", cubes, sizeof(Cube)},
      {"layer elements", faces, sizeof(Tessura::VolumeElement)},
      {"interfaces", faces, sizeof(Tessura::VolumeInterface)},
      {"chemistries", chemistries, sizeof(Tessura::VolumeChemistry)},
      {"grid vertices", vertices, sizeof(Tessura::GridVertex)},
      {"grid edges", 3 * vertices, sizeof(Tessura::GridEdge)},
      {"diffusion links", links, sizeof(Tessura::VolumeNeighbour)},
      {"cube side slots", sideSlots, sizeof(void*)},
      {"element region slots", regionSlots, sizeof(void*)},
      {"structure and region lists", lists, sizeof(void*)},
  };
  std::printf("%d^3 grid, bytes per cube by kind:\n", n);
  std::printf("%-28s %12s %8s %12s\n", "kind", "per cube", "bytes", "bytes/cube");
  double total = 0.0;
  for (const Kind& kind : kinds) {
    const double perCube = kind.count * kind.bytes / cubes;
    total += perCube;
    std::printf("%-28s %12.3f %8.0f %12.1f\n", kind.name, kind.count / cubes, kind.bytes, perCube);
  }
  std::printf("%-28s %12s %8s %12.1f\n", "sum", "", "", total);
  std::printf("%-28s %12s %8s %12.1f\n", "measured peak", "", "", (peak - before) * 1024.0 / cubes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "budget") == 0) {
    printBudget(std::atoi(argv[2]));
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[1], "box") == 0) {
    const int n = std::atoi(argv[2]);
    const Result r = buildFromCompartment(boxFilledByOneCell(n));
    std::printf("%d^3 box filled by one cell: %.3f s, %.0f bytes per cube (load %s)\n", n, r.seconds, r.bytesPerCube,
                loadAverage().c_str());
    return 0;
  }
  if (argc > 1) {
    const int n = std::atoi(argv[1]);
    const int cells = argc > 2 ? std::atoi(argv[2]) : 0;
    const Result r = build(n, cells);
    std::printf("%d^3, %d cells: %.3f s, %.0f bytes per cube (load %s)\n", n, cells, r.seconds, r.bytesPerCube,
                loadAverage().c_str());
    return 0;
  }
  const double smallPageCost = freshMemorySecondsPerByte(false);
  const double touchCost = freshMemorySecondsPerByte(true);
  std::printf("cells 10: the geometry of a compartment (ownership, grid, regions, membranes)\n");
  std::printf("fresh memory here, at its first touch: %.2f s per GB in small pages, %.2f s per GB in huge pages\n"
              "(\"touch s\": the huge-page price of the peak)\n",
              smallPageCost * 1e9, touchCost * 1e9);
  std::printf("%-8s %-6s %12s %10s %10s %14s %14s  %s\n", "n", "cells", "cubes", "seconds", "touch s", "us per cube",
              "bytes per cube", "load");
  double bytesPerCube = 0.0;
  for (int n : {50, 100, 150}) {
    const double cubes = static_cast<double>(n) * n * n;
    const double freeBytes = readKb("/proc/meminfo", "MemAvailable:") * 1024.0;
    if (bytesPerCube > 0.0 && bytesPerCube * cubes > 0.6 * freeBytes) {
      std::printf("%d^3: skipped, needs about %.1f GB of %.1f GB free\n", n, bytesPerCube * cubes / 1e9,
                  freeBytes / 1e9);
      continue;
    }
    for (int cells : {0, 5, 10}) {
      // Each build in a fresh process, so freed memory of the last one does
      // not hide this one's peak.
      int pipeEnds[2];
      if (pipe(pipeEnds) != 0) return 1;
      const pid_t child = fork();
      if (child == 0) {
        const Result r = build(n, cells);
        if (write(pipeEnds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
        _exit(0);
      }
      Result r{};
      const bool got = read(pipeEnds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
      waitpid(child, nullptr, 0);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      if (!got) return 1;
      bytesPerCube = std::max(bytesPerCube, r.bytesPerCube);
      std::printf("%-8d %-6d %12.0f %10.3f %10.3f %14.3f %14.0f  %s\n", n, cells, cubes, r.seconds,
                  touchCost * r.bytesPerCube * cubes, r.seconds * 1e6 / cubes, r.bytesPerCube, loadAverage().c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
