/*
 * Holds the state of one patch of membrane and puts off making its chemistry until something needs
 * to write to it or asks for the object. Until then a flag stands in for the chemistry's own
 * changed mark, and concentration reads give zero. Setting or adding an amount converts it to a
 * concentration through the element's area and hands it to the chemistry. An emptied chemistry can
 * be released again, which returns the element to the first state.
 */
#include "tesSimulator/spatial/membrane_element.h"

#include "common/diagnostics.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <algorithm>
#include <utility>

namespace Tessura {

namespace {
void printLine(const char* text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(QString::fromLatin1(text).trimmed());
}
}  // namespace

// Area and position are copied from the face, so later changes to the face do not reach the
// element by themselves. The previous area starts equal to the area.
MembraneElement::MembraneElement(VolumeInterface* face, tes::Vector3D<double> direction_, int id_)
    : area(face->area),
      previousArea(face->area),
      sourceInterface(face),
      direction(direction_),
      position(face->position),
      id(id_) {
  polygon.owner = this;
}

// An element without a face: direction and position keep their defaults, and sourceInterface is
// null, so code that follows it must check.
MembraneElement::MembraneElement(int id_, double area_)
    : area(area_), previousArea(area_), sourceInterface(nullptr), id(id_) {
  // The polygon finds its element through this address, in both constructors.
  polygon.owner = this;
}

MembraneElement::~MembraneElement() = default;

void MembraneElement::addMembrane(Membrane* membrane) { membranes.push_back(membrane); }

// Removes one entry by moving the last into its place, so the order of the list is not kept. A
// membrane that is not listed is ignored, which suits elements whose membrane was built from a
// ready list and never registered with them.
void MembraneElement::removeMembrane(Membrane* membrane) {
  auto found = std::find(membranes.begin(), membranes.end(), membrane);
  if (found == membranes.end()) return;
  *found = membranes.back();
  membranes.pop_back();
}

bool MembraneElement::isInMembrane(const Membrane* membrane) const {
  return std::find(membranes.begin(), membranes.end(), membrane) != membranes.end();
}

// Only records the pore; no chemistry is made. A second call for the same complex adds another
// entry instead of raising the first density.
void MembraneElement::addPore(MoleculeComplex* complex, double density, bool import) {
  pores.push_back({complex, import, density});
}

void MembraneElement::createChemistry() {
  chemistry_ = std::make_unique<MembraneChemistry>(this);
  // A mark set before the chemistry existed moves into it, and the flag is reset so that the mark
  // is held in one place only.
  if (std::exchange(chemistryMarked_, false)) chemistry_->setDirty();
}

// Makes the chemistry on first use, so the result is not null. Callers that only want to look
// should use existingChemistry, as Membrane does for its sums, or they create one for each element
// they visit.
MembraneChemistry* MembraneElement::chemistry() const {
  // Elements are never const objects: a const one is only a view.
  if (!chemistry_) const_cast<MembraneElement*>(this)->createChemistry();
  return chemistry_.get();
}

// Once a chemistry exists its own mark counts, and the flag is no longer consulted.
bool MembraneElement::isChemistryMarkedChanged() const { return chemistry_ ? chemistry_->dirty : chemistryMarked_; }

void MembraneElement::markChemistryChanged() {
  if (chemistry_)
    chemistry_->setDirty();
  else
    chemistryMarked_ = true;
}

// An existing chemistry is emptied but kept; giving up the object is left to
// releaseEmptyChemistry.
void MembraneElement::clearChemistry() {
  if (chemistry_) return chemistry_->clear();
  // What clearing an empty chemistry does: unmarked, and the species'
  // tables forget the slot.
  chemistryMarked_ = false;
  if (odeSystem != nullptr) odeSystem->clearElementSlot(slot);
}

void MembraneElement::releaseEmptyChemistry() {
  if (!chemistry_) return;
  const MembraneChemistry& c = *chemistry_;
  // A pending change mark counts as content too: dropping the chemistry here would lose it.
  // Leftover terms or concentrations also keep it alive.
  if (c.dirty || !c.instances.empty() || !c.concentrations.empty() || c.termCount != 0 || c.totalTermEntries() != 0)
    return;
  // Pointers obtained earlier from chemistry() are invalid from here on.
  chemistry_.reset();
  chemistryMarked_ = false;
}

void MembraneElement::replaceOuter(VolumeElement* oldOuter, VolumeElement* newOuter) {
  // Without a chemistry there are no rows that could name the old element, so nothing needs
  // replacing.
  if (chemistry_) chemistry_->replaceElementInRows(oldOuter, newOuter);
}

QString* MembraneElement::getInfoText(const QString& pattern) const {
  // An element whose chemistry is not made yet reports an empty one.
  const MembraneChemistry empty(const_cast<MembraneElement*>(this));
  return (chemistry_ ? *chemistry_ : empty).patternReport(pattern);
}

QString* MembraneElement::getReactionInfoText() const {
  const MembraneChemistry empty(const_cast<MembraneElement*>(this));
  return (chemistry_ ? *chemistry_ : empty).reactionReport();
}

// --- concentrations (element conversions use kAvogadroElement) ---

std::optional<ChemistryFailure> MembraneElement::setMoleculeComplexConc(MoleculeComplex* complex, double concentration) {
  // A null complex is reported through the diagnostics, not the return value, and is caught before
  // a chemistry is made for nothing.
  if (complex == nullptr) {
    printLine("\ncannot set molecule concentration: no such complex");
    return std::nullopt;
  }
  if (!chemistry_) createChemistry();
  return SetMolComplexConc(chemistry_.get(), complex, concentration);
}

std::optional<ChemistryFailure> MembraneElement::setMoleculeComplexAmount(MoleculeComplex* complex, double molecules) {
  if (complex == nullptr) {
    printLine("\ncannot set molecule amount: no such complex");
    return std::nullopt;
  }
  if (!chemistry_) createChemistry();
  // Molecules per area, scaled by the constant. If area times constant is 50, then 100 molecules
  // become a concentration of 2, and getMoleculeComplexAmount turns 2 back into 100.
  return SetMolComplexConc(chemistry_.get(), complex, molecules / (area * kAvogadroElement));
}

std::optional<ChemistryFailure> MembraneElement::addMoleculeComplexConc(MoleculeComplex* complex, double concentration) {
  if (complex == nullptr) {
    printLine("\ncannot add molecule concentration: no such complex");
    return std::nullopt;
  }
  if (!chemistry_) createChemistry();
  return AddMolComplexConc(chemistry_.get(), complex, concentration);
}

std::optional<ChemistryFailure> MembraneElement::addMoleculeComplexAmount(MoleculeComplex* complex, double molecules) {
  if (complex == nullptr) {
    printLine("\ncannot add molecule amount: no such complex");
    return std::nullopt;
  }
  if (!chemistry_) createChemistry();
  // Converted like the set variant, but added to what is there, so repeated calls accumulate.
  return AddMolComplexConc(chemistry_.get(), complex, molecules / (area * kAvogadroElement));
}

double MembraneElement::getMoleculeComplexConc(MoleculeComplex* complex) const {
  // A missing chemistry reads as zero and is not created, so scanning many untouched elements
  // costs no memory.
  return complex != nullptr && chemistry_ ? chemistry_->getMoleculeComplexConc(complex) : 0.0;
}

double MembraneElement::getMoleculeComplexAmount(MoleculeComplex* complex) const {
  // Uses the current area: if the area changes while the concentration stays, the amount reported
  // changes with it.
  return getMoleculeComplexConc(complex) * area * kAvogadroElement;
}

double MembraneElement::getPatternConc(const char* patternName) const {
  return patternName != nullptr && chemistry_ ? chemistry_->getPatternConc(patternName) : 0.0;
}

double MembraneElement::getComplexesWithMoleculeConc(const char* typeName) const {
  return chemistry_ ? chemistry_->getComplexesWithMoleculeConc(typeName) : 0.0;
}

double MembraneElement::getMoleculeConc(const char* typeName) const {
  return chemistry_ ? chemistry_->getMoleculeConc(typeName) : 0.0;
}

double MembraneElement::getLocalMoleculeConc(const char* typeName) const {
  return chemistry_ ? chemistry_->getLocalMoleculeConc(typeName) : 0.0;
}

}  // namespace Tessura
