/*
 * Presents one cell of the running simulation as the list of elements, names, quantities and texts
 * that the slice window works with. Names and complexes are read from the network of the cell's
 * structure at each call, and come back empty or null while there is no network. The cell pointer
 * is used without a test, so it must not be null and must outlive this object.
 */
#include "tesSimulator/gui/slice/slice_region.h"

#include "modeldb/network/reaction_network.h"
#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include <cmath>
#include <memory>

namespace Tessura {
namespace {

ReactionNetwork* networkOf(const CubicGridCell* cell) {
  return cell->structure != nullptr ? cell->structure->network() : nullptr;
}

// An element that is no cube gets the edge of a cube of equal volume, so a volume of 27 gives 3.
double edgeOf(const VolumeElement* element) {
  if (element->isCube) return static_cast<const Cube*>(element)->edgeLength;
  return std::cbrt(element->volume);
}

// Takes ownership of the text and deletes it after copying; a null pointer gives an empty string.
QString takeText(QString* text) {
  const std::unique_ptr<QString> owned(text);
  return owned ? *owned : QString();
}

}  // namespace

// The list is built anew at each call, in the order of volumeElements, and one edge length serves
// all three axes.
std::vector<SliceElement> CellSliceRegion::elements() const {
  std::vector<SliceElement> list;
  list.reserve(cell_->volumeElements.size());
  for (VolumeElement* e : cell_->volumeElements) {
    const double edge = edgeOf(e);
    list.push_back({e, e->x, e->y, e->z, edge, edge, edge,
                    e->isInRegionOfType("CellType1") || e->isInRegionOfType("CellType2")});
  }
  return list;
}

SpatialStructure* CellSliceRegion::structure() const { return cell_->structure; }

QStringList CellSliceRegion::moleculeNames() const {
  const ReactionNetwork* network = networkOf(cell_);
  return network != nullptr ? network->getMolNameList() : QStringList();
}

QStringList CellSliceRegion::complexNames() const {
  const ReactionNetwork* network = networkOf(cell_);
  return network != nullptr ? network->getCpxNameList() : QStringList();
}

QStringList CellSliceRegion::patternNames() const {
  const ReactionNetwork* network = networkOf(cell_);
  return network != nullptr ? network->getPatternNameList() : QStringList();
}

MoleculeComplex* CellSliceRegion::complexNamed(const QString& name) const {
  const ReactionNetwork* network = networkOf(cell_);
  return network != nullptr ? network->getComplex(name) : nullptr;
}

double CellSliceRegion::elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                        int speciesType, int orientation, int exclusion, int kind) const {
  // Starts each call with a new CountedElements, whereas SimulationSliceQuantities passes on the
  // one its caller holds.
  return StandardCocentration::getVolumeElementQuantity(element, name, complex, speciesType, orientation, exclusion,
                                                        kind, CountedElements());
}

double CellSliceRegion::faceQuantity(const VolumeElement* element, int face, const QString& name,
                                     MoleculeComplex* complex, int speciesType) const {
  return StandardCocentration::getMembraneFaceQuantity(element, face, name, complex, speciesType);
}

QString CellSliceRegion::elementInfo(const VolumeElement* element, const QString& pattern) const {
  return takeText(element->getInfoText(pattern));
}

QStringList CellSliceRegion::membraneInfos(const VolumeElement* element, const QString& pattern) const {
  QStringList texts;
  // Empty slots are skipped, so a text's index is not its face number: with only slots 0 and 3
  // filled, the texts are 0 and 1.
  for (const MembraneElement* m : element->membraneElementSlots())
    if (m != nullptr) texts << takeText(m->getInfoText(pattern));
  return texts;
}

}  // namespace Tessura
