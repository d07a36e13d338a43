// The cell-shape (Potts) update of one cell: boundary sides are offered one
// at a time for the cell to grow beyond or to give up, each offer priced by
// volume, surface, coherence, direction and binding energies and accepted
// with a Boltzmann-like probability.

#include "common/random_source.h"
#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <cmath>

namespace Tessura {

namespace {
// Multiplies the sixth power of the grid constant in the volume costs. With the fallback grid
// constant of 1e-6 that product is 3.4e34 * 1e-36 = 0.034 per unit of the bracket.
constexpr double kVolumeScale = 3.4e34;
// Goes with the fourth power of the grid constant, since a squared area is priced: at 1e-6 this
// gives 0.015 per squared membrane side.
constexpr double kSurfaceScale = 1.5e22;
constexpr double kBindingScale = 1e24;
// Starting price of a move that is not on offer, far above ordinary costs, so that the other move
// wins the comparison in tryMove.
constexpr double kForbidden = 1e200;
// Applied to growth and shrinking alike, so it leaves their comparison unchanged and only shifts
// the acceptance chance.
constexpr double kCostFactor = 0.1;
constexpr double kTemperature = 10.0;
constexpr double kBoltzmannBase = 2.71828;  // the base the energies were tuned with
// Upper bound of the chance for a move that costs energy: just above zero energy it is about one
// half, while at zero the move is certain.
constexpr double kAcceptanceFactor = 0.5;
constexpr int kRandomRange = 32767;
// Lies outside the valid side numbers; pickBoundarySide leaves it in place when it returns no
// cube.
constexpr int kNoSide = 255;

// Falls back to one shared default set when the structure is null, is not a cubic grid or carries
// no parameters, so callers need no test of their own.
const PottsParameters& parametersOf(const SpatialStructure* structure) {
  static const PottsParameters defaults;
  const auto* grid = dynamic_cast<const CubicGrid*>(structure);
  return grid != nullptr && grid->pottsParameters != nullptr ? *grid->pottsParameters : defaults;
}

double gridConstantOf(const SpatialStructure* structure) {
  const auto* grid = dynamic_cast<const CubicGrid*>(structure);
  return grid != nullptr ? grid->gridConstant : 1e-6;
}

// Holds only for a face with a membrane element on each side. A face with membrane on one side has
// no second cell that could take the cube.
bool bothSidesCarryMembrane(const VolumeInterface* face) {
  return face != nullptr && face->side1Membrane != nullptr && face->side2Membrane != nullptr;
}

// Cosine of the angle between (cube - centre) and the centre itself; 0 when
// either vector has no length.
double directionCosine(const Cube* cube, const tes::Vector3D<float>& centre) {
  tes::Vector3D<float> v(static_cast<float>(cube->gridX), static_cast<float>(cube->gridY),
                         static_cast<float>(cube->gridZ));
  v -= centre;
  const float lengths = v.norm() * centre.norm();
  return lengths > 0.0f ? static_cast<double>(tes::cosAngle(v, centre)) : 0.0;
}
}  // namespace

// The result runs from just below 0 to just below 1, because 1 is taken off before the division.
// Callers that turn it into an index must clamp at the lower end.
double CubicGridCell::draw(tes::RandomSource& random) {
  const auto r = random.uniformInt(0, kRandomRange);
  return static_cast<double>(r - 1) / static_cast<double>(kRandomRange);
}

// A move that costs nothing is taken without drawing, so the number of random values used depends
// on the energies. For energy 10 the chance is 0.5 * 2.71828^-1, about 0.18; for 20 it is about
// 0.07.
bool CubicGridCell::accept(tes::RandomSource& random, double energy) {
  if (energy <= 0.0) return true;
  return draw(random) <= kAcceptanceFactor * std::pow(kBoltzmannBase, -energy / kTemperature);
}

// One to five joined neighbours as tuned; none (a cube of another cell) and
// six count as neutral.
double CubicGridCell::coherenceWeight(int joined) {
  // Entry n - 1 belongs to n joined neighbours: four give -10. Negative weights make a
  // well-embedded cube cheap to gain and, with the sign turned in lossCost, dear to lose.
  static constexpr double kTable[] = {1.0, 0.0, -1.0, -10.0, -25.0};
  return joined >= 1 && joined <= 5 ? kTable[joined - 1] : 0.0;
}

// Draws twice: first a membrane element, which fixes the cube, then one of that cube's sides lying
// in this membrane. The side returned need not be the element drawn, and a cube with three
// boundary sides is three times as likely to be chosen as one with a single side.
Cube* CubicGridRegion::pickBoundarySide(tes::RandomSource& random, int* side) const {
  *side = kNoSide;
  if (!membrane || membrane->elementList().empty()) return nullptr;
  const std::vector<MembraneElement*>& elements = membrane->elementList();
  const double count = static_cast<double>(elements.size());
  // With 10 elements a draw of 0.57 gives 5.7 and so index 5.
  auto index = static_cast<long>(CubicGridCell::draw(random) * count);
  // A draw of 0 gives a value just below zero: it truncates to 0.
  index = std::max(0L, std::min(index, static_cast<long>(elements.size()) - 1));
  auto* cube = dynamic_cast<Cube*>(elements[static_cast<std::size_t>(index)]->innerElement);
  if (cube == nullptr) return nullptr;
  std::vector<int> sides;
  for (int s = 0; s < kCubeSides; ++s) {
    const MembraneElement* element = cube->membraneElementAt(s);
    // Sides that carry an element of another membrane are left out, so the side offered belongs to
    // this region's own boundary.
    if (element != nullptr && element->isInMembrane(membrane.get())) sides.push_back(s);
  }
  if (sides.empty()) return nullptr;
  auto pick = static_cast<long>(CubicGridCell::draw(random) * static_cast<double>(sides.size()));
  pick = std::max(0L, std::min(pick, static_cast<long>(sides.size()) - 1));
  *side = sides[static_cast<std::size_t>(pick)];
  return cube;
}

// Difference of the squared deviation when one cube joins: (v + 1 - V)^2 - (v - V)^2 = 2(v - V) +
// 1, with v and V counted in cubes. At v = 100 and V = 110 the bracket is -19, so growth is
// rewarded.
double CubicGridCell::volumeGainCost() const {
  const double h = gridConstantOf(structure);
  const double v = static_cast<double>(volumeElements.size());
  return kVolumeScale * std::pow(h, 6) * (2.0 * (v - relaxedVolume) + 1.0);
}

double CubicGridCell::volumeLossCost() const {
  // The last cube is priced out, since giving it up would leave the cell without volume.
  if (volumeElements.size() == 1) return kForbidden;
  const double h = gridConstantOf(structure);
  const double v = static_cast<double>(volumeElements.size());
  // Mirror of the gain: (v - 1 - V)^2 - (v - V)^2. At v = 100 and V = 110 the bracket is 21.
  return kVolumeScale * std::pow(h, 6) * (2.0 * (relaxedVolume - v) + 1.0);
}

namespace {
// Expands (A + dA - R)^2 - (A - R)^2, with areas counted in cube sides. For dA = 4, A = 100 and R
// = 90 the bracket is 16 + 80 = 96.
double surfaceChange(double dA, double area, double relaxed, double h) {
  return kSurfaceScale * std::pow(h, 4) * (dA * dA + 2.0 * dA * (area - relaxed));
}
}  // namespace

// Where a neighbour already shows this cell's membrane towards the target, that element would
// vanish; elsewhere a new one would arise, also at the grid edge where there is no neighbour. A
// target touching the cell on one side gives 5 - 1 = +4.
double CubicGridCell::surfaceGainCost(const Cube* target) const {
  int created = 0, removed = 0;
  for (int s = 0; s < kCubeSides; ++s) {
    const Cube* across = target->neighbourCubes[static_cast<std::size_t>(s)];
    const MembraneElement* far = across != nullptr ? across->membraneElementAt(oppositeSide(s)) : nullptr;
    if (far != nullptr && far->isInMembrane(membrane.get()))
      ++removed;
    else
      ++created;
  }
  return surfaceChange(created - removed, static_cast<double>(membraneElements.size()), relaxedSurface,
                       gridConstantOf(structure));
}

double CubicGridCell::surfaceLossCost(const Cube* cube) const {
  int removed = 0;
  for (int s = 0; s < kCubeSides; ++s) {
    const MembraneElement* element = cube->membraneElementAt(s);
    if (element != nullptr && element->isInMembrane(membrane.get())) ++removed;
  }
  // Each joined neighbour would show a new side once the cube is gone. One membrane side and five
  // joined neighbours give a change of +4.
  const int created = countJoinedNeighbours(cube);
  return surfaceChange(created - removed, static_cast<double>(membraneElements.size()), relaxedSurface,
                       gridConstantOf(structure));
}

// Both direction costs lie between -1 and 1. A target lying beyond the centre along the centre's
// own vector costs -1 to gain, and the same cube costs +1 to lose.
double CubicGridCell::directionGainCost(const Cube* target) const { return -directionCosine(target, centre); }
double CubicGridCell::directionLossCost(const Cube* cube) const { return directionCosine(cube, centre); }

// Sums the bonds the cube holds across its sides, leaving out the side `except`, through which
// another cell would move in. Pass an element of this cube there; null excludes no bound side.
double CubicGridCell::bindingEnergyExcept(const Cube* cube, const MembraneElement* except) const {
  const PottsParameters& parameters = parametersOf(structure);
  double total = 0.0;
  for (int s = 0; s < kCubeSides; ++s) {
    const MembraneElement* element = cube->membraneElementAt(s);
    if (element == nullptr || element == except || element->contactPartners.empty()) continue;
    // A side is priced against its first contact partner alone, with the mean of the two areas as
    // weight.
    const MembraneElement* partner = element->contactPartners.front().partner;
    const double weight = (partner->area + element->area) * 0.5;
    double strength = 0.0;
    for (const BindingTerm& term : parameters.BindingTerms)
      strength += term.strength * element->getBondConc(term.molecules[0].c_str(), term.molecules[1].c_str(),
                                                       term.components[0], term.components[1], term.sites[0],
                                                       term.sites[1]);
    total += weight * strength;
  }
  return total * kBindingScale;
}

// Price for this cell to take the cube across `side` of its own `cube`. That neighbour is used
// without a null test, so canGrowInto must have agreed first, as it has in tryMove and
// collectTakers.
double CubicGridCell::gainCost(int side, Cube* cube) {
  const PottsParameters& p = parametersOf(structure);
  const Cube* target = cube->neighbourCubes[static_cast<std::size_t>(side)];
  const double h = gridConstantOf(structure);
  double cost = p.volumeConservation * volumeGainCost() + p.areaConservation * surfaceGainCost(target) +
                p.coherence * coherenceScale * coherenceWeight(countJoinedNeighbours(target)) * h +
                p.direction * directionGainCost(target);
  // The first term of the list is not asked.
  for (std::size_t i = 1; i < p.pottsterms.size(); ++i) cost += p.pottsterms[i]->neighbourMoveEnergy(cube, side);
  return cost;
}

// Uses the same terms as gainCost, but the coherence term is subtracted: a cube with five joined
// neighbours has weight -25 and so becomes expensive to give up. A new energy term has to be added
// to both methods to keep the two prices comparable.
double CubicGridCell::lossCost(Cube* cube) {
  const PottsParameters& p = parametersOf(structure);
  const double h = gridConstantOf(structure);
  double cost = p.volumeConservation * volumeLossCost() + p.areaConservation * surfaceLossCost(cube) -
                p.coherence * coherenceScale * coherenceWeight(countJoinedNeighbours(cube)) * h +
                p.direction * directionLossCost(cube);
  // Starts at the second term, in step with gainCost.
  for (std::size_t i = 1; i < p.pottsterms.size(); ++i) cost += p.pottsterms[i]->elementEnergy(cube);
  return cost;
}

// Lists the cells that could grow into `cube`, one entry per face, so a cell touching it on two
// faces can appear twice. The side stored is seen from the taker's cube; oppositeSide leads back
// from `cube` to that cube.
std::vector<CubicGridCell::Taker> CubicGridCell::collectTakers(Cube* cube) {
  std::vector<Taker> takers;
  for (int i = 0; i < kCubeSides; ++i) {
    if (!bothSidesCarryMembrane(cube->interfaceAt(i))) continue;
    Cube* across = cube->neighbourCubes[static_cast<std::size_t>(i)];
    auto* taker = across != nullptr ? dynamic_cast<CubicGridCell*>(across->ownerCell) : nullptr;
    bool ignored = false;
    if (taker != nullptr && taker->canGrowInto(oppositeSide(i), across, &ignored))
      takers.push_back({taker, oppositeSide(i)});
  }
  return takers;
}

// Prices growth across `side` against giving up `cube`, then offers only the cheaper of the two to
// accept. A tie goes to growth.
void CubicGridCell::tryMove(tes::RandomSource& random, Cube* cube, int side) {
  Cube* target = cube->neighbourCubes[static_cast<std::size_t>(side)];
  double growth = kForbidden;
  double shrink = kForbidden;
  bool contact = false;
  const bool grow = canGrowInto(side, cube, &contact);
  // Set only when the target is held by another cell, which then has to lose it before this cell
  // can grow.
  CubicGridCell* owner = contact && target != nullptr ? dynamic_cast<CubicGridCell*>(target->ownerCell) : nullptr;
  if (grow) {
    double extra = 0.0;
    // The present owner's loss and its bonds on the other sides belong to the price, so growth
    // into a cell costs both cells' changes.
    if (owner != nullptr)
      extra = owner->lossCost(target) +
              owner->bindingEnergyExcept(target, target->membraneElementAt(oppositeSide(side)));
    growth = (gainCost(side, cube) + extra) * kCostFactor;
  }
  const bool fixed = isCubeFixed(cube);
  Taker taker{nullptr, 0};
  if (!fixed) {
    const double binding = parametersOf(structure).BindingTerms.empty() ? 0.0 : bindingEnergy(cube);
    // Starting price of leaving the cube to no cell, never below zero. A neighbour becomes the
    // taker only if its total is strictly lower, and the cheapest one wins.
    double best = binding < 0.0 ? 0.0 : binding;
    for (const Taker& candidate : collectTakers(cube)) {
      Cube* next = cube->neighbourCubes[static_cast<std::size_t>(oppositeSide(candidate.side))];
      const double cost =
          bindingEnergyExcept(cube, cube->membraneElementAt(oppositeSide(candidate.side))) +
          candidate.cell->gainCost(candidate.side, next);
      if (best > cost) {
        best = cost;
        taker = candidate;
      }
    }
    shrink = (best + lossCost(cube)) * kCostFactor;
  }
  // When neither move is possible both prices are equal, this test fails, and the `!grow` test
  // below ends the call.
  if (growth > shrink) {
    if (fixed || !accept(random, shrink)) return;
    Cube* next = taker.cell != nullptr ? cube->neighbourCubes[static_cast<std::size_t>(oppositeSide(taker.side))]
                                       : nullptr;
    // The cube leaves this cell before the taker grows into it; the growth branch keeps the same
    // order with the former owner.
    releaseCube(cube);
    if (taker.cell != nullptr) taker.cell->growInto(taker.side, next);
    return;
  }
  if (!grow || !accept(random, growth)) return;
  if (owner != nullptr) owner->releaseCube(target);
  growInto(side, cube);
}

void CubicGridCell::pottsStep(tes::RandomSource& random) {
  const PottsParameters& p = parametersOf(structure);
  // Fixed before the loop, so growth during the step does not add trials. The product is
  // truncated: 0.1 of 9 elements gives no trial at all.
  const auto trials = static_cast<long>(p.surfaceFraction * static_cast<double>(membraneElements.size()));
  for (long n = 0; n < trials; ++n) {
    int side = 0;
    Cube* cube = pickBoundarySide(random, &side);
    if (cube == nullptr) break;
    tryMove(random, cube, side);
  }
  if (membrane) {
    // Lateral links are dropped on every element before the geometry is fitted, and built anew
    // only after the areas and their total are settled.
    for (MembraneElement* element : membrane->elementList()) element->clearLateralNeighbours();
    fitMembraneGeometry();
    // The total follows the fitted areas, so pores spread later keep
    // their density.
    membrane->recomputeTotalArea();
    linkLateralNeighbours();
  }
  updateMembraneGeometry();
  updateCentre();
}

}  // namespace Tessura
