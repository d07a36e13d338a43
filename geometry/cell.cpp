/*
 * Manages the heap-allocated source terms that shape a cell, and tells which region or nucleus a
 * grid point falls in. The cell's three source lists own their pointers, so copying, removing and
 * destroying go through the templates at the top. Sources sit relative to the cell's position, so
 * the membership queries first subtract it from the point. Listing nucleus voxels also needs the
 * compartment, which says which voxels the cell owns.
 */
#include "geometry/cell.h"

#include "geometry/compartment.h"
#include "geometry/voxel_ownership.h"

#include <algorithm>

namespace tes {

namespace {

template <typename Source>
void deleteAll(std::list<Source*>& sources) {
  for (Source* source : sources) delete source;
  sources.clear();
}

// Copy construction keeps each source's id, whereas Compartment::copyCell uses clone() to give the
// sources new ones.
template <typename Source>
std::list<Source*> copyAll(const std::list<Source*>& sources) {
  std::list<Source*> copies;
  for (const Source* source : sources) copies.push_back(new Source(*source));
  return copies;
}

// Removes every entry equal to the pointer; deletes it only when the list held
// it, so a stray pointer can never be freed twice.
template <typename Source>
void removeAndDelete(std::list<Source*>& sources, Source* source) {
  if (source == nullptr) {
    sources.remove(nullptr);
    return;
  }
  // The size before and after shows whether the list held the pointer, and one delete is enough
  // even if it held it several times.
  const auto before = sources.size();
  sources.remove(source);
  if (sources.size() != before) delete source;
}

}  // namespace

Cell::Cell() : cellId(newGeometryId()) {}

// Only stores the compartment pointer; Compartment::addCell and copyCell put the cell into the
// compartment's list.
Cell::Cell(const Vector3D<float>& position, int colorIndex, Compartment* compartment)
    : colorIndex(colorIndex), position(position), theCompartment(compartment), cellId(newGeometryId()) {}

// The copy still points at the original's compartment, which does not list it.
// Compartment::operator= therefore sets the pointer anew after copying.
Cell::Cell(const Cell& other)
    : Protrusions(copyAll(other.Protrusions)),
      Regions(copyAll(other.Regions)),
      NucleusSource(copyAll(other.NucleusSource)),
      colorIndex(other.colorIndex),
      name(other.name),
      position(other.position),
      regionThreshold(other.regionThreshold),
      nuclearThreshold(other.nuclearThreshold),
      relativeRelaxedSurface(other.relativeRelaxedSurface),
      relativeRelaxedVolume(other.relativeRelaxedVolume),
      theCompartment(other.theCompartment),
      cellId(other.cellId) {}

Cell::~Cell() {
  deleteAll(Protrusions);
  deleteAll(Regions);
  deleteAll(NucleusSource);
}

// The position is relative to the cell. The returned pointer stays owned by the cell and dangles
// once the source is removed or the cell is destroyed.
SourceTerm* Cell::addProtrusion(const Vector3D<float>& at) {
  Protrusions.push_back(new SourceTerm(at));
  return Protrusions.back();
}

SourceTerm* Cell::addNucleus(const Vector3D<float>& at) {
  NucleusSource.push_back(new SourceTerm(at));
  return NucleusSource.back();
}

LabeledSourceTerm* Cell::addRegion(const Vector3D<float>& at, float radius) {
  Regions.push_back(new LabeledSourceTerm(at, radius));
  return Regions.back();
}

void Cell::removeProtrusion(SourceTerm* source) { removeAndDelete(Protrusions, source); }

void Cell::removeNucleusSource(SourceTerm* source) { removeAndDelete(NucleusSource, source); }

void Cell::removeRegion(LabeledSourceTerm* region) { removeAndDelete(Regions, region); }

LabeledSourceTerm* Cell::getRegionById(const GeometryId& id) const {
  for (LabeledSourceTerm* region : Regions) {
    if (region->getId() == id) return region;
  }
  return nullptr;
}

float Cell::getTotalProtrusionRadius() const {
  float total = 0.0f;
  for (const SourceTerm* protrusion : Protrusions) total += protrusion->getRadius();
  return total;
}

float Cell::getNucleusDensity(const Vector3D<float>& point) const {
  const Vector3D<float> relative = point - position;
  float density = 0.0f;
  for (const SourceTerm* source : NucleusSource) density += source->valueAt(relative, true);
  return density;
}

void Cell::getNucleusVoxels(std::list<Vector3D<float>>& out) const {
  // Tested here as well as in the overload, because building the ownership dereferences the
  // compartment and is wasted work without a nucleus source.
  if (NucleusSource.empty() || theCompartment == nullptr) return;
  getNucleusVoxels(VoxelOwnership(*theCompartment), out);
}

// Appends to the output without clearing it. The ownership must belong to this cell's compartment,
// as the cell's index there selects the voxels.
void Cell::getNucleusVoxels(const VoxelOwnership& ownership, std::list<Vector3D<float>>& out) const {
  if (NucleusSource.empty() || theCompartment == nullptr) return;
  std::list<Vector3D<float>> interior;
  std::list<Vector3D<float>> boundary;
  theCompartment->splitCellVoxels(ownership, theCompartment->getCellIndex(this), interior, boundary);
  // Boundary voxels never join the nucleus: it keeps a layer of cytoplasm.
  for (const Vector3D<float>& voxel : interior) {
    if (getNucleusDensity(voxel) > nuclearThreshold) out.push_back(voxel);
  }
}

int Cell::getRegionIndexAt(const Vector3D<float>& point) const {
  const Vector3D<float> relative = point - position;
  float best = -1.0f;
  int result = -1;
  int index = 0;
  for (const LabeledSourceTerm* region : Regions) {
    const float value = region->valueAt(relative, true);
    // Both comparisons are strict, so the first region wins a tie: with threshold 0.5 and values
    // 0.6, 0.9, 0.9 the result is 1.
    if (value > regionThreshold && value > best) {
      best = value;
      result = index;
    }
    ++index;
  }
  return result;
}

// Where regions overlap, a point belongs only to the strongest one, so this can be false although
// the named region exceeds the threshold there.
bool Cell::isInRegion(const Vector3D<float>& point, const GeometryId& id) const {
  const int index = getRegionIndexAt(point);
  // Must come before std::next, which would otherwise step back from the start of the list.
  if (index < 0) return false;
  return (*std::next(Regions.begin(), index))->getId() == id;
}

}  // namespace tes
