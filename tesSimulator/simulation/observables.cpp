/*
 * Takes snapshots of a running simulation, each returned as a newly allocated value stamped with
 * the simulated time, or with -1 when no run is bound. Point snapshots read the abundances of one
 * volume element and its membrane elements through one shared template. The ODE snapshots reach
 * the equation system through the run's geometry; the right-hand side and Jacobian first renumber
 * its variables, then evaluate partition by partition and gather the results under global indices.
 * Where something on the way is missing, the value comes back with its time alone.
 */
#include "tesSimulator/simulation/observables.h"

#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/value.h"

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"

#include <cstddef>
#include <utility>

namespace Tessura {

namespace {

// The species names of the run's network, sorted; none without a network.
struct SpeciesNames {
  explicit SpeciesNames(const ReactionNetwork* network) {
    // Empty name lists keep every loop in fillAbundances from running, so the null network is not
    // dereferenced there.
    if (network == nullptr) return;
    molecules = network->getMolNameVector();
    patterns = network->getPatternNameVector();
    complexes = network->getCpxNameVector();
  }
  std::vector<std::string> molecules, patterns, complexes;
};

// Fills the four abundance records of one element (volume or membrane);
// every name gets an entry, 0 where the element has none of it.
template <class Element, class Data>
void fillAbundances(const Element& element, const SpeciesNames& names, const ReactionNetwork* network, Data& molecules,
                    Data& complexesWithMolecule, Data& patterns, Data& complexes) {
  // The molecule names key two records, the molecule itself and the complexes that contain it, so
  // both get the same set of entries.
  for (const std::string& name : names.molecules) {
    molecules.Abundance[name] = element.getMoleculeConc(name.c_str());
    complexesWithMolecule.Abundance[name] = element.getComplexesWithMoleculeConc(name.c_str());
  }
  for (const std::string& name : names.patterns) patterns.Abundance[name] = element.getPatternConc(name.c_str());
  for (const std::string& name : names.complexes) {
    // Complexes are looked up by object, not by name, which is why the network is passed along
    // with the names.
    complexes.Abundance[name] = element.getMoleculeComplexConc(network->getComplex(name.c_str()));
  }
}

OdeSystem* odeSystemOf(const SimulationDriver* driver) {
  // Each link from the driver to the system may be absent; a null result is what makes the callers
  // return a value without data.
  if (driver == nullptr || driver->getGeometry() == nullptr) return nullptr;
  const SpatialStructure* structure = driver->getGeometry()->structure.get();
  return structure != nullptr ? structure->odeSystem() : nullptr;
}

// Brings the variable map up to date, as before a step.
OdeSystem* rebuiltOdeSystemOf(const SimulationDriver* driver) {
  OdeSystem* system = odeSystemOf(driver);
  if (system == nullptr) return nullptr;
  // The group list must outlive the call below, which gets a bare pointer into it. Callers read
  // the variable count after this function, since the renumbering can change it.
  const std::vector<RegionGroup> groups = driver->getGeometry()->regionGroupLists();
  system->rebuildVariables(groups.data(), static_cast<int>(groups.size()));
  return system;
}

// The number of variables that can be read from both arrays. A count of 5 with 8 entries in each
// gives 5; a count of 5 with 4 states gives 0, so the snapshot is empty instead of reading past
// the end.
int variableCountOf(const OdeSystem& system) {
  const int count = system.getVariableCount();
  // The arrays may hold spare entries beyond the numbered variables.
  if (count < 0 || static_cast<std::size_t>(count) > system.state.size() ||
      static_cast<std::size_t>(count) > system.variables.size()) {
    return 0;
  }
  return count;
}

// The integrator callbacks work on one partition and its own numbering:
// each partition's part of `global` goes in, its result goes back to the
// partition's global indices. Variables no partition integrates (held by a
// concentration rule) get 0.
template <class Evaluate>
std::vector<double> overPartitions(OdeSystem& system, int n, Evaluate evaluate) {
  // With globalOfLocal = {4, 1}, the callback sees y = {state[4], state[1]}, and its out[0] goes
  // to result[4], out[1] to result[1]. Variables of a skipped partition keep the 0 set here.
  std::vector<double> result(static_cast<std::size_t>(n), 0.0);
  for (int p = 0; p < system.partitionCount(); ++p) {
    const OdePartition& partition = *system.partitions[static_cast<std::size_t>(p)];
    // A partition without terms has no evaluators.
    if (partition.size <= 0 || static_cast<std::size_t>(p) >= system.rhsModules.size() ||
        static_cast<std::size_t>(p) >= system.jacvModules.size() || !system.rhsModules[static_cast<std::size_t>(p)] ||
        !system.jacvModules[static_cast<std::size_t>(p)]) {
      continue;
    }
    std::vector<double> y(static_cast<std::size_t>(partition.size));
    for (int k = 0; k < partition.size; ++k) {
      y[static_cast<std::size_t>(k)] =
          system.state[static_cast<std::size_t>(partition.globalOfLocal[static_cast<std::size_t>(k)])];
    }
    // Starts at zero so that a callback may return without writing and still contribute zeros; the
    // Jacobian relies on this.
    std::vector<double> out(static_cast<std::size_t>(partition.size), 0.0);
    evaluate(p, partition, y, out);
    for (int k = 0; k < partition.size; ++k) {
      const int global = partition.globalOfLocal[static_cast<std::size_t>(k)];
      // A partition may number variables at or beyond n, for example when the count was cut to 0;
      // their results are dropped.
      if (global >= 0 && global < n) result[static_cast<std::size_t>(global)] = out[static_cast<std::size_t>(k)];
    }
  }
  return result;
}

}  // namespace

std::string odeVariableAnnotation(const OdeSystem& system, int index) {
  // A variable without a complex gets an empty text, so annotations stay aligned with the data by
  // index.
  const MoleculeComplex* complex = system.complexOfVariable(index);
  return complex != nullptr ? complex->toStdString(false) : std::string();
}

// --- point snapshots

std::vector<MembraneElement*> PointObservable::surfaceElements() const {
  std::vector<MembraneElement*> elements;
  // Needs a point: evaluate tests for one before it asks for the surface elements. Empty slots are
  // skipped, so a position in the result is not a slot number.
  for (MembraneElement* element : point->membraneElementSlots()) {
    if (element != nullptr) elements.push_back(element);
  }
  return elements;
}

Value* PointObservable::evaluate() {
  auto* value = new PointValue(simulation != nullptr ? simulation->getSimulatedTime() : -1.0);
  // A location the grid does not resolve, or an observable never bound to a
  // run, has nothing to look at: the value holds only its time.
  if (simulation == nullptr || point == nullptr) return value;
  const ReactionNetwork* network = simulation->getNetwork();
  const SpeciesNames names(network);
  // The extent's type is taken from the record itself, so no unit is named here. The four volume
  // records describe the same element and share one extent.
  const auto volume = decltype(VolumeAbundanceData::extent)::from_value(point->volume);
  value->VolumeMoleculeConcentrations.extent = volume;
  value->VolumeComplexWithMoleculeConcentrations.extent = volume;
  value->VolumePatternConcentrations.extent = volume;
  value->VolumeComplexConcentrations.extent = volume;
  fillAbundances(*point, names, network, value->VolumeMoleculeConcentrations,
                 value->VolumeComplexWithMoleculeConcentrations, value->VolumePatternConcentrations,
                 value->VolumeComplexConcentrations);
  // Each membrane element adds one record to each of the four surface lists in the same pass, so
  // index k means the same element in all of them.
  for (const MembraneElement* element : surfaceElements()) {
    AreaAbundanceData molecules, complexesWithMolecule, patterns, complexes;
    const auto area = decltype(AreaAbundanceData::extent)::from_value(element->area);
    molecules.extent = complexesWithMolecule.extent = patterns.extent = complexes.extent = area;
    fillAbundances(*element, names, network, molecules, complexesWithMolecule, patterns, complexes);
    value->SurfaceMoleculeConcentrations.push_back(std::move(molecules));
    value->SurfaceComplexWithMoleculeConcentrations.push_back(std::move(complexesWithMolecule));
    value->SurfacePatternConcentrations.push_back(std::move(patterns));
    value->SurfaceComplexConcentrations.push_back(std::move(complexes));
  }
  return value;
}

void PointInCubicGridObservable::setLocation(const tes::Vector3D<int>& where) {
  // The location is kept even when no grid or cube is found, so that setSimulation can resolve it
  // later.
  location = where;
  const SimulationGeometry* geometry = simulation != nullptr ? simulation->getGeometry() : nullptr;
  const CubicGrid* grid = geometry != nullptr ? simulation->getGeometry()->getCubicGrid() : nullptr;
  point = grid != nullptr ? grid->getInnerCube(where.x(), where.y(), where.z()) : nullptr;
}

void PointInCubicGridObservable::setSimulation(SimulationDriver* driver) {
  // The base must store the driver first, because setLocation looks for the grid through it.
  // Without this second lookup the point would still refer to a cube of the previous run.
  PointObservable::setSimulation(driver);
  setLocation(location);
}

std::vector<MembraneElement*> PointInCubicGridObservable::surfaceElements() const {
  std::vector<MembraneElement*> elements;
  const auto* cube = dynamic_cast<const Cube*>(point);
  // A point that is not a cube, such as one given through setPoint, falls back to the stored order
  // of its membrane slots.
  if (cube == nullptr) return PointObservable::surfaceElements();
  for (int side = 0; side < kCubeSides; ++side) {
    // With membranes on sides 0 and 3 alone, the list has two entries, at positions 0 and 1; the
    // side number is not kept.
    if (MembraneElement* element = cube->membraneElementAt(side)) elements.push_back(element);
  }
  return elements;
}

// --- the ODE system

Value* StateObservable::evaluate() {
  auto* value = new VectorValue(simulation != nullptr ? simulation->getSimulatedTime() : -1.0);
  // Unlike the other two ODE snapshots, this one does not rebuild the variables: it reads the
  // state under the numbering that is in place.
  const OdeSystem* system = odeSystemOf(simulation);
  if (system == nullptr) return value;
  const int n = variableCountOf(*system);
  value->data.reserve(static_cast<std::size_t>(n));
  value->annotation.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    value->data.push_back(system->state[static_cast<std::size_t>(i)]);
    value->annotation.push_back(odeVariableAnnotation(*system, i));
  }
  return value;
}

Value* RhsObservable::evaluate() {
  auto* value = new VectorValue(simulation != nullptr ? simulation->getSimulatedTime() : -1.0);
  // Rebuilding comes before the count is read, so that n, the partitions and the annotations all
  // follow the same numbering.
  OdeSystem* system = rebuiltOdeSystemOf(simulation);
  if (system == nullptr) return value;
  const int n = variableCountOf(*system);
  const double t = simulation->getSimulatedTime();
  const std::vector<double> f =
      overPartitions(*system, n, [&](int p, const OdePartition& partition, std::vector<double>& y, std::vector<double>& out) {
        // The callback takes its arguments by address; p tells it which partition the local
        // vectors belong to.
        system->rowmapFcn(&partition.size, &t, y.data(), out.data(), nullptr, &p);
      });
  value->data = f;
  value->annotation.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) value->annotation.push_back(odeVariableAnnotation(*system, i));
  return value;
}

Value* JacobianObservable::evaluate() {
  auto* value = new MatrixValue(simulation != nullptr ? simulation->getSimulatedTime() : -1.0);
  OdeSystem* system = rebuiltOdeSystemOf(simulation);
  if (system == nullptr) return value;
  const int n = variableCountOf(*system);
  const double t = simulation->getSimulatedTime();
  value->data.reserve(static_cast<std::size_t>(n));
  value->annotation.reserve(static_cast<std::size_t>(n));
  // One pass over the partitions per variable, so the cost grows with n times the cost of a full
  // product. The state is not changed between columns.
  for (int i = 0; i < n; ++i) {
    // Column i is J e_i; a partition that does not integrate variable i sees 0.
    const std::vector<double> z = overPartitions(
        *system, n, [&](int p, const OdePartition& partition, std::vector<double>& y, std::vector<double>& out) {
          std::vector<double> v(static_cast<std::size_t>(partition.size), 0.0);
          // The map may be shorter than the global numbering; an index beyond it counts as not
          // integrated by this partition.
          const int local = i < static_cast<int>(partition.localOfGlobal.size())
                                ? partition.localOfGlobal[static_cast<std::size_t>(i)]
                                : -1;
          if (local < 0) return;
          // For local index 1 in a partition of three, v is {0, 1, 0}, and the product is the
          // second column of that partition's block.
          v[static_cast<std::size_t>(local)] = 1.0;
          system->rowmapJacv(&partition.size, &t, y.data(), v.data(), out.data(), nullptr, &p);
        });
    MatrixValue::Column column;
    for (int j = 0; j < n; ++j) {
      // Columns are stored sparsely as row and value: z = {0, 2.5, 0, -1} becomes (1, 2.5), (3,
      // -1). A NaN differs from 0 and is kept.
      if (z[static_cast<std::size_t>(j)] != 0.0) column.emplace_back(j, z[static_cast<std::size_t>(j)]);
    }
    // An empty column is stored as well, so that data[i] stays the column of variable i.
    value->data.push_back(std::move(column));
    value->annotation.push_back(odeVariableAnnotation(*system, i));
  }
  return value;
}

}  // namespace Tessura
