// Moving membrane content between elements row by row: a row moves when all
// its molecules sit on the source or its inner or outer volume element, and
// its codes are translated to the receiving element. Rows bound to a contact
// partner stay where they are. Amounts (concentration x area) are conserved.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

#include "modeldb/network/complex_list.h"

namespace Tessura {

namespace {
// Codes are matched by number alone, so a membrane element and its volume elements must not share
// an id. A missing inner or outer element matches nothing.
bool isOwnCode(const MembraneElement& element, int code) {
  return code == element.id || (element.innerElement != nullptr && code == element.innerElement->id) ||
         (element.outerElement != nullptr && code == element.outerElement->id);
}

// One foreign code, such as that of a contact partner, holds the whole row back, since a complex
// cannot be moved in part.
bool isMovable(const MembraneElement& source, const std::vector<int>& row) {
  for (int code : row)
    if (!isOwnCode(source, code)) return false;
  return true;
}

// A target without the outer element that the source has keeps those codes
// as they are; the shape step only moves between faces of the same kind.
std::vector<int> translateRow(const MembraneElement& from, const MembraneElement& to, std::vector<int> row) {
  // The else-if chain translates each code at most once, so a new id that happens to equal another
  // source id is not translated again. From element 7 with inner 3 to element 9 with inner 4, the
  // row 7, 3, 7 becomes 9, 4, 9.
  for (int& code : row) {
    if (code == from.id)
      code = to.id;
    else if (from.innerElement != nullptr && code == from.innerElement->id && to.innerElement != nullptr)
      code = to.innerElement->id;
    else if (from.outerElement != nullptr && code == from.outerElement->id && to.outerElement != nullptr)
      code = to.outerElement->id;
  }
  return row;
}

MembraneChemistry& chemistryOf(MembraneElement* element) {
  if (element->chemistry() == nullptr) element->createChemistry();
  return *element->chemistry();
}

std::size_t at(int index) { return static_cast<std::size_t>(index); }
}  // namespace

// Only adds to the target and leaves the source's concentrations alone. The caller takes the share
// off afterwards, using the flags, so several targets in turn all read the same undiminished
// values. Both flag vectors must cover every source slot.
void MembraneElement::moveInstanceRows(int instanceIndex, MembraneElement* target, double factor,
                                       std::vector<bool>& keep, std::vector<bool>& moved) {
  MembraneChemistry& source = *chemistry_;
  MembraneChemistry& theirs = chemistryOf(target);
  SpeciesNode* node = source.instances[at(instanceIndex)].node;
  int targetInstance = theirs.findInstance(node);
  if (targetInstance < 0) {
    targetInstance = theirs.addInstance(node);
    theirs.setDirty();
  }
  const int rows = source.instances[at(instanceIndex)].rowCount();
  for (int r = 0; r < rows; ++r) {
    // The row references are fetched anew for each row instead of being held across the call that
    // may create a row in the target.
    const MembraneInstance& from = source.instances[at(instanceIndex)];
    if (from.isFreeRow(r)) continue;
    const int sourceSlot = from.concIndex[at(r)];
    if (!isMovable(*this, from.positionRows[at(r)])) {
      keep[at(sourceSlot)] = true;
      continue;
    }
    const std::vector<int> translated = translateRow(*this, *target, from.positionRows[at(r)]);
    const MembraneInstance& to = theirs.instances[at(targetInstance)];
    // The target's row is looked up by its translated codes; a new one is created only when none
    // is found, so content that arrives twice for the same positions adds up in one slot.
    const int found = theirs.findPositionRow(to, translated, true);
    int targetSlot;
    if (found >= 0) {
      targetSlot = to.concIndex[at(found)];
    } else {
      targetSlot = createOwnInstanceOf(theirs, source, instanceIndex, r);
      theirs.setDirty();
    }
    theirs.concentrations[at(targetSlot)] += factor * source.concentrations[at(sourceSlot)];
    moved[at(sourceSlot)] = true;
  }
}

void MembraneElement::transferFraction(MembraneElement* target, double fraction) {
  distributeFraction(&target, 1, fraction, true);
}

void MembraneElement::distributeFraction(MembraneElement* const* targets, int count, double fraction,
                                         bool areaWeighted) {
  // Nothing to hand on; marked changed, as an emptied chemistry would be.
  if (!chemistry_) return markChemistryChanged();
  std::vector<bool> keep(chemistry_->concentrations.size(), false);
  std::vector<bool> moved(keep.size(), false);
  for (int t = 0; t < count; ++t) {
    // Dividing by the target's area turns a lost amount into a gained concentration. With area 2,
    // concentration 8, fraction 0.5 and two targets of area 4, the factor is 0.5 x 0.5 / 2 =
    // 0.125: each target gains 1, an amount of 4, and the source loses 4 x 2 = 8. Without the
    // weight, amounts balance only if the areas are equal.
    const double weight = areaWeighted ? area / targets[t]->area : 1.0;
    for (int p = 0; p < static_cast<int>(chemistry_->instances.size()); ++p)
      moveInstanceRows(p, targets[t], fraction * weight / count, keep, moved);
  }
  // Runs after all targets are served, as an earlier reduction would shrink the later shares. The
  // loss does not depend on the targets, so count must be at least 1 or the content would vanish.
  for (std::size_t i = 0; i < keep.size(); ++i)
    if (!keep[i]) chemistry_->concentrations[i] -= fraction * chemistry_->concentrations[i];
  chemistry_->setDirty();
}

// Needs an inner element, whose ODE system maps each complex to its species node. Complexes
// without a node or without an instance here are skipped. The list should name a species once: a
// repeat would credit the target again, while the source loses its share a single time.
void MembraneElement::transferFractionOfComplexes(const ComplexList* complexes, MembraneElement* target,
                                                  double fraction) {
  if (!chemistry_) return markChemistryChanged();
  std::vector<bool> keep(chemistry_->concentrations.size(), false);
  std::vector<bool> moved(keep.size(), false);
  const OdeSystem* ode = innerElement->odeSystem;
  for (MoleculeComplex* complex : *complexes) {
    const SpeciesNode* node = ode != nullptr ? ode->speciesNode(complex) : nullptr;
    const int p = node != nullptr ? chemistry_->findInstance(node) : -1;
    if (p < 0) continue;
    moveInstanceRows(p, target, fraction * area / target->area, keep, moved);
  }
  // Only the rows that moved lose content; other species keep theirs.
  for (std::size_t i = 0; i < moved.size(); ++i)
    if (moved[i]) chemistry_->concentrations[i] -= fraction * chemistry_->concentrations[i];
  chemistry_->setDirty();
}

// Hands on only what changed since the snapshot, which must hold one value per concentration slot
// of this element in the same order. Gains and losses both pass through, as the difference may be
// negative.
void MembraneElement::distributeChange(MembraneElement* const* targets, int count, const double* snapshot) {
  if (!chemistry_) return markChemistryChanged();
  MembraneChemistry& source = *chemistry_;
  std::vector<bool> keep(source.concentrations.size(), false);
  for (int t = 0; t < count; ++t) {
    MembraneElement* target = targets[t];
    MembraneChemistry& theirs = chemistryOf(target);
    for (int p = 0; p < static_cast<int>(source.instances.size()); ++p) {
      SpeciesNode* node = source.instances[at(p)].node;
      int targetInstance = theirs.findInstance(node);
      if (targetInstance < 0) {
        targetInstance = theirs.addInstance(node);
        theirs.setDirty();
      }
      for (int r = 0; r < source.instances[at(p)].rowCount(); ++r) {
        const MembraneInstance& from = source.instances[at(p)];
        if (from.isFreeRow(r)) continue;
        const int sourceSlot = from.concIndex[at(r)];
        const std::vector<int>& row = from.positionRows[at(r)];
        if (!isMovable(*this, row)) {
          keep[at(sourceSlot)] = true;
          continue;
        }
        // Only the element and inner positions are compared.
        int targetSlot = -1;
        const MembraneInstance& to = theirs.instances[at(targetInstance)];
        for (int tr = 0; tr < to.rowCount() && targetSlot < 0; ++tr) {
          if (to.isFreeRow(tr)) continue;
          const std::vector<int>& candidate = to.positionRows[at(tr)];
          bool same = true;
          // Codes of the outer element or of anything else do not decide the match, so the first
          // row that agrees on membrane and inner positions is taken. Candidate rows must be as
          // long as the source row, as they are indexed alike.
          for (std::size_t m = 0; m < row.size() && same; ++m) {
            if (row[m] == id) same = candidate[m] == target->id;
            else if (innerElement != nullptr && row[m] == innerElement->id)
              same = target->innerElement != nullptr && candidate[m] == target->innerElement->id;
          }
          if (same) targetSlot = to.concIndex[at(tr)];
        }
        if (targetSlot < 0) {
          targetSlot = createOwnInstanceOf(theirs, source, p, r);
          theirs.setDirty();
        }
        // The change in amount is split evenly over the targets. With area 2, a rise from 3 to 5
        // and two targets of area 4, each gains 2 x 2 / (4 x 2) = 0.5, and 0.5 x 4 x 2 equals the
        // 4 given up.
        theirs.concentrations[at(targetSlot)] +=
            (source.concentrations[at(sourceSlot)] - snapshot[sourceSlot]) * area / (target->area * count);
      }
    }
  }
  // Going back to the snapshot removes exactly the change the targets received. Rows held back
  // keep their new value, because their change went nowhere.
  for (std::size_t i = 0; i < keep.size(); ++i)
    if (!keep[i]) source.concentrations[i] = snapshot[i];
  source.setDirty();
}

}  // namespace Tessura
