/*
 * Keeps a grid cube's interfaces and membrane elements in slots indexed by side number, and uses
 * them with the neighbour pointers to pass on content and find contacts. The slots are filled
 * after construction by the calls that take a side; the inherited forms without one only log a
 * warning. Adding and removing a membrane element change the slot and the count together. The
 * transfers pick their targets here and leave the amounts to the volume and membrane elements.
 */
#include "tesSimulator/spatial/cube.h"

#include "common/diagnostics.h"

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"


namespace Tessura {

namespace {
void printLine(const char* text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(QString::fromLatin1(text).trimmed());
}
}  // namespace

Cube::Cube(double volume_, double x_, double y_, double z_, int id_) : VolumeElement(volume_, x_, y_, z_, id_) {
  // The membrane-element slots come with the first membrane element: most
  // cubes of a large grid never touch a cell.
  isCube = true;
}

// The element frees the chemistry, then the side slots' membrane elements.
Cube::~Cube() = default;

void Cube::addMembraneElement(MembraneElement*) {
  printLine("\n********* No membrane element added to Cube without information on which side.********");
}

void Cube::addInterface(VolumeInterface*) {
  printLine("\n********* No interface added to Cube without information on which side.********");
}

// Empties the slot without deleting the element. The list keeps its six entries, so the other
// sides stay at their own index.
void Cube::removeMembraneElement(MembraneElement* element) {
  if (lists_ == nullptr) return;
  for (MembraneElement*& slot : lists_->membraneElements) {
    if (slot != element) continue;
    slot = nullptr;
    --lists_->membraneCount;
  }
}

void Cube::setInterface(VolumeInterface* face, int side) {
  interfaces_[static_cast<std::size_t>(side)] = face;
  ++interfaceCount_;
}

void Cube::addMembraneElement(MembraneElement* element, int side) {
  SideLists& sides = sideLists();
  // All six slots are made at once because the side number is the index.
  if (sides.membraneElements.empty()) sides.membraneElements.assign(kCubeSides, nullptr);
  MembraneElement*& slot = sides.membraneElements[static_cast<std::size_t>(side)];
  // An occupied side keeps its element, and neither the slot nor the count changes.
  if (slot != nullptr) return printLine("\nCube already has membrane at this side.");
  slot = element;
  ++sides.membraneCount;
}

void Cube::distributeContentToRegionNeighbours(SpatialRegion* region) {
  std::vector<VolumeElement*> targets;
  for (Cube* neighbour : neighbourCubes)
    if (neighbour != nullptr && neighbour->isInRegion(region)) targets.push_back(neighbour);
  distributeContent(targets.data(), static_cast<int>(targets.size()));
}

void Cube::transferMembraneToward(int side, const ComplexList* complexes, double fraction) {
  Cube* toward = neighbourCubes[static_cast<std::size_t>(side)];
  if (toward == nullptr) return;
  for (int i = 0; i < kCubeSides; ++i) {
    // Only membrane running along the direction of transfer can lead to the target cube, so the
    // two sides across it are skipped: for side 2 these are 2 and 3, leaving 0, 1, 4 and 5.
    if (i == side || i == oppositeSide(side)) continue;
    MembraneElement* element = membraneElementAt(i);
    if (element == nullptr) continue;
    // Copy: the transfer may not change the list, but the records are read by value.
    const auto lateral = element->lateralNeighbours;
    // A link takes part only if its partner encloses the target cube; partners around a corner or
    // on another cube receive nothing.
    for (const LateralNeighbour& link : lateral)
      if (link.partner->innerElement == toward)
        element->transferFractionOfComplexes(complexes, link.partner, fraction);
  }
}

// Contact means two membranes back to back on one face: this cube's own and, on the other side of
// the interface, one whose inner element is in the named region. A neighbour in that region
// without a membrane there does not count.
bool Cube::hasContactWithRegionNamed(const char* name) const {
  for (int side = 0; side < kCubeSides; ++side) {
    MembraneElement* element = membraneElementAt(side);
    const VolumeInterface* face = interfaceAt(side);
    if (element == nullptr || face == nullptr) continue;
    MembraneElement* other = nullptr;
    if (face->side1Membrane == element)
      other = face->side2Membrane;
    else if (face->side2Membrane == element)
      other = face->side1Membrane;
    if (other != nullptr && other->innerElement != nullptr && other->innerElement->isInRegionNamed(name)) return true;
  }
  return false;
}

QString Cube::infoHeader() const { return QStringLiteral("Cube\nPosition = (%1,%2,%3)\n").arg(gridX).arg(gridY).arg(gridZ); }

}  // namespace Tessura
