#include "geometry/grid_memory.h"

#include "geometry/cell.h"
#include "geometry/compartment.h"
#include "common/c_numbers.h"
#include "common/environment_table.h"
#include "common/process_memory.h"
#include "geometry/voxel_ownership.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <vector>

namespace tes {

namespace {

// A cell that changes shape keeps near its relaxed volume and surface: it
// may grow this much beyond them.
constexpr double kShapeSlack = 1.25;

// What a run of this resident peak takes of the data segment.
double dataSegmentBytes(double residentBytes) {
  return kDataSegmentBeyondResident + kDataSegmentPerResidentByte * residentBytes;
}

}  // namespace

GridElementCounts countGridElements(const Compartment& compartment, bool cellsMayMove) {
  const int width = compartment.getWidth();
  const int length = compartment.getLength();
  const int height = compartment.getHeight();
  GridElementCounts counts;
  if (width <= 0 || length <= 0 || height <= 0) return counts;
  const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(height);
  const auto inside = [&](int x, int y, int z) {
    return x >= 0 && x < width && y >= 0 && y < length && z >= 0 && z < height;
  };
  const auto index = [&](int x, int y, int z) {
    return (static_cast<std::size_t>(x) * static_cast<std::size_t>(length) + static_cast<std::size_t>(y)) *
               static_cast<std::size_t>(height) +
           static_cast<std::size_t>(z);
  };
  // The owner of each voxel (-1 outside every cell) and the nucleus voxels.
  const VoxelOwnership ownership(compartment);
  const auto owner = [&](std::size_t at) { return ownership.ownerAtIndex(at); };
  std::vector<char> nucleus;
  const std::size_t cellCount = compartment.getCells().size();
  for (const Cell* cell : compartment.getCells()) {
    std::list<Vector3D<float>> voxels;
    cell->getNucleusVoxels(ownership, voxels);
    if (voxels.empty()) continue;
    if (nucleus.empty()) nucleus.assign(total, 0);
    for (const Vector3D<float>& voxel : voxels) {
      const int x = static_cast<int>(voxel.x()), y = static_cast<int>(voxel.y()), z = static_cast<int>(voxel.z());
      if (inside(x, y, z)) nucleus[index(x, y, z)] = 1;
    }
  }

  // A region has a membrane element on every face of its cubes towards a
  // cube outside it or the box's edge.
  std::vector<double> cellCubes(cellCount, 0.0), cellFaces(cellCount, 0.0);
  // A cell changes shape only where a voxel of another owner (a cell or the
  // space outside them) meets it: one whose every face lies on the box's
  // edge has no voxel to take or give.
  std::vector<char> meetsAnotherOwner(cellCount, 0);
  static const int kSides[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < length; ++y)
      for (int z = 0; z < height; ++z) {
        const std::size_t at = index(x, y, z);
        const int own = owner(at);
        const bool inNucleus = !nucleus.empty() && nucleus[at] != 0;
        if (own < 0) {
          counts.extracellular += 1;
          continue;
        }
        if (inNucleus) counts.nucleus += 1;
        else counts.cytosol += 1;
        cellCubes[static_cast<std::size_t>(own)] += 1;
        for (const auto& side : kSides) {
          const int nx = x + side[0], ny = y + side[1], nz = z + side[2];
          const bool inBox = inside(nx, ny, nz);
          if (!inBox || owner(index(nx, ny, nz)) != own) cellFaces[static_cast<std::size_t>(own)] += 1;
          // The box's edge does not move with the cell: these stay as counted.
          if (!inBox) counts.membraneAtBoxEdge += 1;
          if (inBox && owner(index(nx, ny, nz)) != own) meetsAnotherOwner[static_cast<std::size_t>(own)] = 1;
          if (inNucleus && (!inBox || nucleus[index(nx, ny, nz)] == 0)) counts.membrane += 1;
        }
      }
  counts.cubes = static_cast<double>(total);

  for (std::size_t i = 0; i < cellCount; ++i) {
    double cubes = cellCubes[i], faces = cellFaces[i];
    if (cellsMayMove && cubes > 0 && meetsAnotherOwner[i] != 0) {
      const Cell* cell = compartment.getCells()[i];
      // Never more than the box holds, whatever its relaxed volume.
      const double grown = std::min(
          counts.cubes, std::max(cubes, kShapeSlack * cubes * static_cast<double>(cell->getRelativeRelaxedVolume())));
      // A quarter above its relaxed surface, and at least as much as its
      // grown volume takes: a surface grows with the volume to the power 2/3.
      faces = std::min(6.0 * counts.cubes,
                       std::max({faces, kShapeSlack * faces * static_cast<double>(cell->getRelativeRelaxedSurface()),
                                 faces * std::pow(grown / cubes, 2.0 / 3.0)}));
      const double taken = std::min(grown - cubes, counts.extracellular);
      counts.cytosol += taken;
      counts.extracellular -= taken;
    }
    counts.membrane += faces;
  }
  return counts;
}

GridElementCounts filledBoxElements(int width, int length, int height) {
  GridElementCounts counts;
  const double w = width, l = length, h = height;
  counts.cubes = w * l * h;
  counts.cytosol = counts.cubes;
  counts.membrane = 2.0 * (w * l + l * h + w * h);
  counts.membraneAtBoxEdge = counts.membrane;
  return counts;
}

GridMemoryEstimate estimateRunMemory(const GridElementCounts& elements, const ElementSpecies& species) {
  const auto kind = [](double cubes, double held) {
    return held > 0 ? cubes * (kChemistryBytesPerCube + held * kBytesPerElementSpecies) : 0.0;
  };
  GridMemoryEstimate estimate;
  estimate.cubes = elements.cubes;
  double bytes = kProcessBytes + elements.cubes * kGridBytesPerCube;
  bytes += kind(elements.extracellular, species.extracellular);
  bytes += kind(elements.cytosol, species.cytosol);
  bytes += kind(elements.nucleus, species.nucleus);
  bytes += elements.membrane * kBytesPerMembraneElement;
  if (species.membrane > 0)
    bytes += elements.membrane * (kMembraneChemistryBytes + species.membrane * kBytesPerMembraneSpecies +
                                  species.membraneVolumeReactions * kBytesPerMembraneVolumeReaction) +
             elements.membraneAtBoxEdge * species.membraneVolumeReactions * kBytesPerBoxEdgeVolumeReaction;
  estimate.bytes = bytes;
  estimate.data = dataSegmentBytes(bytes);
  return estimate;
}

GridMemoryEstimate estimateBoxMemory(int width, int length, int height) {
  GridMemoryEstimate estimate;
  // In doubles: a box's cube count overflows every integer type long before
  // it could be built.
  estimate.cubes = static_cast<double>(width) * static_cast<double>(length) * static_cast<double>(height);
  estimate.bytes = kProcessBytes + estimate.cubes * kGridBytesPerCube;
  estimate.data = dataSegmentBytes(estimate.bytes);
  return estimate;
}

MemoryLimitSetting memoryLimitSetting() {
  MemoryLimitSetting setting;
  setting.present = environmentText("TES_MEMORY_LIMIT_MB").has_value();
  if (const std::optional<double> megabytes = environmentNumber("TES_MEMORY_LIMIT_MB")) setting.bytes = *megabytes * 1e6;
  return setting;
}

MemoryBounds memoryRoom() {
  const MemoryLimitSetting setting = memoryLimitSetting();
  if (setting.bytes <= 0) return roomForRunByMeasure();
  return roomWithinBound(setting.bytes);
}

double memoryBoundBytes() {
  const MemoryBounds room = memoryRoom();
  return std::min({room.resident, room.addressSpace, room.data});
}

std::string readableBytes(double bytes) {
  static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int unit = 0;
  while (bytes >= 1000.0 && unit < 6) {
    bytes /= 1000.0;
    ++unit;
  }
  return cFormat(unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
}

std::string findMemoryProblem(int width, int length, int height, const GridMemoryEstimate& estimate, double species,
                              const MemoryBounds& room) {
  const auto refusal = [&](double need, const char* what, double roomBytes, const std::string& whose) {
    return "the grid of " + std::to_string(width) + " x " + std::to_string(length) + " x " + std::to_string(height) +
           " cubes" + (species > 0 ? " with " + std::to_string(static_cast<long long>(species)) + " species" : "") +
           " needs about " + readableBytes(need) + " of " + what + ", more than the " + readableBytes(roomBytes) +
           " " + whose;
  };
  // A data or address-space limit fails the run's allocations long before
  // physical memory runs out: what the run maps is checked against them.
  if (estimate.data > room.data)
    return refusal(estimate.data, "data memory", room.data,
                   "that the process's data-size limit leaves this run (ulimit -d; the setting "
                   "TES_MEMORY_LIMIT_MB replaces the limits)");
  if (estimate.data > room.addressSpace)
    return refusal(estimate.data, "address space", room.addressSpace,
                   "that the process's address-space limit leaves this run (ulimit -v; the setting "
                   "TES_MEMORY_LIMIT_MB replaces the limits)");
  if (estimate.bytes > room.resident && room.residentIsContainerLimit())
    return refusal(estimate.bytes, "memory", room.resident,
                   "that the container's memory limit leaves this run (" + room.container.source(readableBytes) +
                       "; the setting TES_MEMORY_LIMIT_MB replaces the limits)");
  if (estimate.bytes > room.resident)
    return refusal(estimate.bytes, "memory", room.resident,
                   "this run may use (the setting TES_MEMORY_LIMIT_MB raises the bound)");
  return std::string();
}

}  // namespace tes
