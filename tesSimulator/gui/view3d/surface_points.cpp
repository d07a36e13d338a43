/*
 * Turns simulation elements into data the view can place: display points for the membrane-carrying
 * elements of a cell, and integer grid positions for a list or region of elements. For display
 * points the complex is looked up once by name and then used for each element's concentration.
 */
#include "tesSimulator/gui/view3d/surface_points.h"

#include "modeldb/network/reaction_network.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {

// Edge lengths of a cube; another element counts as a cube of its volume.
std::array<double, 3> extentOf(const VolumeElement* element) {
  // The flag alone decides the downcast, so it must be set only on real Cube objects. Otherwise a
  // volume of 8 gives edges of 2.
  if (element->isCube) return static_cast<const Cube*>(element)->planeEdgeLengths;
  const double edge = std::cbrt(element->volume);
  return {edge, edge, edge};
}

double membraneMeanOf(const VolumeElement* element, const Membrane* membrane, MoleculeComplex* complex) {
  double sum = 0.0;
  int n = 0;
  for (const MembraneElement* face : element->membraneElementSlots()) {
    if (face == nullptr || membrane == nullptr || !membrane->containsElement(face)) continue;
    sum += face->getMoleculeComplexConc(complex);
    ++n;
  }
  // A nonzero sum means at least one face was counted, so n cannot be 0 in the division.
  // Concentrations 2 and 4 give 3; no matching face gives 1.0.
  return sum != 0.0 ? sum / n : 1.0;
}

}  // namespace

QList<SurfacePoint*> makeCellSurfacePoints(CubicGridCell* cell, const QString& complexName, bool membraneMean,
                                           double fallback) {
  QList<SurfacePoint*> points;
  if (cell == nullptr) return points;
  const ReactionNetwork* network = cell->structure != nullptr ? cell->structure->network() : nullptr;
  // Without a structure or network the complex stays null, and it is passed on as null to the
  // concentration calls below.
  MoleculeComplex* complex = network != nullptr ? network->getComplex(complexName) : nullptr;
  for (VolumeElement* element : cell->volumeElements) {
    // Skipped elements leave no gap in the list, so a point's position is not its element's index;
    // use point->element to get back.
    if (element->membraneElementCount() == 0) continue;
    auto* point = new SurfacePoint;
    point->x = element->x;
    point->y = element->y;
    point->z = element->z;
    const std::array<double, 3> extent = extentOf(element);
    point->extentX = extent[0];
    point->extentY = extent[1];
    point->extentZ = extent[2];
    point->element = element;
    point->colourFromValue = true;
    point->displayValue = 0.0;
    if (membraneMean) {
      point->value = membraneMeanOf(element, cell->membrane.get(), complex);
    } else {
      const double own = element->getMoleculeComplexConc(complex);
      // A concentration of exactly 0 is replaced by the reciprocal: fallback 1000 stores 0.001.
      point->value = own != 0.0 ? own : 1.0 / fallback;
    }
    points.append(point);
  }
  return points;
}

std::vector<GridIndex> makeGridPoints(VolumeElement* const* elements, int count, double gridConstant) {
  std::vector<GridIndex> indices;
  // A negative count is raised to 0 before the cast, which would otherwise make it a huge size and
  // let reserve throw.
  indices.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int n = 0; n < count; ++n) {
    const VolumeElement* e = elements[n];
    indices.push_back({gridIndexOf(e->x, gridConstant), gridIndexOf(e->y, gridConstant),
                       gridIndexOf(e->z, gridConstant)});
  }
  return indices;
}

std::vector<GridIndex> makeGridPoints(const SpatialRegion* region, double gridConstant) {
  return makeGridPoints(region->volumeElements.data(), static_cast<int>(region->volumeElements.size()),
                        gridConstant);
}

}  // namespace Tessura
