// Building a run: the model and its scaled rates, the geometry file, the
// network, the grid, the initial concentrations per region, cell and
// membrane, the events and the results.
#include "common/memory_reserve.h"
#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/simulation/description_declarations.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/simulation/observable.h"

#include "common/diagnostics.h"
#include "geometry/cell.h"
#include "geometry/compartment.h"
#include "geometry/grid_memory.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/model_records.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/network/reaction_records.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace Tessura {

namespace {

// Initial membrane concentrations are given in molecules per square micron;
// elements hold mol per square metre.
constexpr double kSquareMicronsPerSquareMetre = 1e12;

// The caller shows the message (the program's fatal box) and ends with the code.
SimulationFailure failWith(const QString& message, int exitCode) { return SimulationFailure{message, exitCode}; }

// Walks a null-terminated array that the model hands out and frees it.
template <typename Record, typename Visit>
void forEachRecord(Record** records, Visit visit) {
  for (Record** record = records; record != nullptr && *record != nullptr; ++record) visit(**record);
  delete[] records;
}

template <typename Record>
void scaleByFactor(Record& rule, const TesDescription::ParameterMapType& factors) {
  if (rule.orvixId == nullptr) return;
  const auto factor = factors.find(rule.orvixId);
  if (factor != factors.end()) rule.rate = factor->second * rule.rate;
}

SpatialRegion* firstChildOfType(const SpatialRegion& region, const char* typeName) {
  for (SpatialRegion* child : region.childRegions)
    if (child != nullptr && child->typeName == QLatin1String(typeName)) return child;
  return nullptr;
}

// The region an entry's Organelle selects: 0 the cell, 1 its nucleus.
SpatialRegion* organelleRegion(SpatialRegion& cellRegion, int organelle) {
  if (organelle == 0) return &cellRegion;
  if (organelle == 1) return firstChildOfType(cellRegion, "Nucleus");
  return nullptr;
}

// The grid indices of a cube as a point of the compartment.
tes::Vector3D<float> gridPoint(const Cube& cube) {
  return tes::Vector3D<float>(static_cast<float>(cube.gridX), static_cast<float>(cube.gridY),
                              static_cast<float>(cube.gridZ));
}

}  // namespace

namespace {

SimulationFailure outOfMemoryWhile(const QString& what) {
  return {QStringLiteral("Out of memory while ") + what + QStringLiteral("; the memory bound is ") +
              QString::fromStdString(tes::readableBytes(tes::memoryBoundBytes())),
          1};
}

}  // namespace

SimulationFailure outOfMemoryWhileBuilding() { return outOfMemoryWhile(QStringLiteral("building the run")); }
SimulationFailure outOfMemoryWhileRunning() { return outOfMemoryWhile(QStringLiteral("running the simulation")); }

std::string SimulationDriver::resolvePath(const TesDescription& description, const std::string& name) {
  if (description.filePath.empty()) return name;
  const QFileInfo base(QString::fromLocal8Bit(description.filePath.c_str()));
  const QDir folder(base.isDir() ? base.absoluteFilePath() : base.absolutePath());
  return folder.absoluteFilePath(QString::fromLocal8Bit(name.c_str())).toLocal8Bit().toStdString();
}

SimulationBuild SimulationDriver::build(TesDescription* description) {
  // A file that was refused leaves a description that names no files; the
  // run would only fail later with a misleading message.
  if (!description->getLoadRefusal().empty()) {
    return {nullptr, failWith(QStringLiteral("Refused simulation description file:") +
                                  QString::fromLocal8Bit(description->filePath.c_str()) + QStringLiteral(": ") +
                                  QString::fromStdString(description->getLoadRefusal()),
                              1)};
  }
  const std::string unrunnable = description->findUnrunnableContent();
  if (!unrunnable.empty()) {
    return {nullptr,
            failWith(QStringLiteral("Cannot run the simulation description: ") + QString::fromStdString(unrunnable), 1)};
  }
  // Made before anything is built: when memory runs out, making a message
  // may fail too.
  const SimulationFailure outOfMemory = outOfMemoryWhileBuilding();
  std::unique_ptr<SimulationDriver> driver;
  const auto refused = [&driver](std::optional<SimulationFailure> failure) {
    const bool protocolTaken = driver != nullptr && driver->protocolRegistered;
    driver.reset();
    return SimulationBuild{nullptr, std::move(failure), protocolTaken};
  };
  try {
    driver.reset(new SimulationDriver(description, LinksOnly{}));
    if (std::optional<SimulationFailure> failure = driver->loadModel()) return refused(std::move(failure));
    driver->scaleRates();
    if (std::optional<SimulationFailure> failure = driver->setUp()) return refused(std::move(failure));
    return {std::move(driver), std::nullopt, true};
  } catch (const std::bad_alloc&) {
    // What the estimates did not foresee; what was built is released first,
    // which leaves room for the caller to show the message.
    SimulationBuild build = refused(outOfMemory);
    tes::releaseMemoryReserve();
    return build;
  }
}

std::optional<SimulationFailure> SimulationDriver::checkCellTargets(const tes::Compartment& compartment) const {
  // The grid turns each cell's relative sizes into voxel and membrane
  // element counts: at most the box's voxels, and six faces for each.
  const double voxels = static_cast<double>(compartment.getWidth()) * static_cast<double>(compartment.getLength()) *
                        static_cast<double>(compartment.getHeight());
  constexpr double kLargestCount = 2147483647.0;
  for (const tes::Cell* cell : compartment.getCells()) {
    const double volume = cell->getRelativeRelaxedVolume();
    const double surface = cell->getRelativeRelaxedSurface();
    const char* which = nullptr;
    double value = 0;
    if (!(std::fabs(volume) * voxels <= kLargestCount)) which = "volume", value = volume;
    else if (!(std::fabs(surface) * 6.0 * voxels <= kLargestCount)) which = "surface", value = surface;
    if (which == nullptr) continue;
    return failWith(QStringLiteral("Cannot build the run: the relative relaxed %1 of cell %2 is %3; in this box "
                                   "it makes a count above %4")
                        .arg(QLatin1String(which), QString::fromStdString(cell->getName()))
                        .arg(value, 0, 'g', 10)
                        .arg(kLargestCount, 0, 'f', 0),
                    1);
  }
  return std::nullopt;
}

namespace {

// Stage one, the box alone: first every cube's grid, which refuses a box
// far beyond the bound before its cells are looked at, then the grid with
// its cells and membranes counted.
std::optional<std::string> cubeMemoryProblem(const tes::Compartment& compartment) {
  const int width = compartment.getWidth(), length = compartment.getLength(), height = compartment.getHeight();
  std::string problem = tes::findMemoryProblem(width, length, height, tes::estimateBoxMemory(width, length, height),
                                               0, tes::memoryRoom());
  if (problem.empty()) return std::nullopt;
  return problem;
}

std::optional<std::string> countedMemoryProblem(const tes::Compartment& compartment, bool cellsMayMove,
                                                tes::GridElementCounts* counted) {
  *counted = tes::countGridElements(compartment, cellsMayMove);
  std::string problem =
      tes::findMemoryProblem(compartment.getWidth(), compartment.getLength(), compartment.getHeight(),
                             tes::estimateRunMemory(*counted, {}), 0, tes::memoryRoom());
  if (problem.empty()) return std::nullopt;
  return problem;
}

// Stage two: the grid with the species each kind of element can hold.
std::optional<std::string> speciesMemoryProblem(const tes::Compartment& compartment,
                                                const tes::GridElementCounts& counted,
                                                const tes::ElementSpecies& species) {
  std::string problem =
      tes::findMemoryProblem(compartment.getWidth(), compartment.getLength(), compartment.getHeight(),
                             tes::estimateRunMemory(counted, species), species.total, tes::memoryRoom());
  if (problem.empty()) return std::nullopt;
  return problem;
}

QString memoryRefusal(const std::string& problem) {
  return QStringLiteral("Cannot build the run: ") + QString::fromStdString(problem);
}

// Cells change shape during the run where the grid allows it (no nucleus)
// and the description asks for it.
bool cellsMayMove(const TesDescription& description, const tes::Compartment& compartment) {
  return !compartment.hasNucleus() && description.ThePottsParameters.doPottsUpdate;
}

bool onMembrane(const MoleculeComplex& complex) {
  return complex.outerMembrane || complex.transMembrane || complex.innerMembrane;
}

// Whether a decay of a membrane complex may set a part free on the outer
// side. A complex on the inner leaflet alone holds nothing outside; any
// other releases a part on the side its broken bond faces, the inside when
// an end of it lies on a component at the inner face.
bool mayReleaseOutside(const MoleculeComplex& complex, const DecaySynth& decay) {
  if (!complex.outerMembrane && !complex.transMembrane) return false;
  const BrokenBond& bond = decay.brokenBond;
  const std::pair<int, int> ends[] = {{bond.reactantMolecule1, bond.component1},
                                      {bond.reactantMolecule2, bond.component2}};
  for (const auto& [molecule, component] : ends) {
    if (molecule < 0 || molecule >= complex.nMol || component < 0) continue;
    if (complex.molecules[static_cast<std::size_t>(molecule)]->mcp[component]->location ==
        ModelCode::LocationInsideMembrane)
      return false;
  }
  return true;
}

// The volume complexes that pore entries and protocol events setting a
// concentration outside the cells put there; none when one of them names no
// species of the network (a complex the run makes only when the event
// fires, or an id): then any volume species may come to be there.
std::optional<std::set<const MoleculeComplex*>> placedOutside(const ReactionNetwork& network,
                                                              const TesDescription& description) {
  std::set<const MoleculeComplex*> placed;
  const auto place = [&network, &placed](const std::string& name) {
    const MoleculeComplex* complex = network.getComplex(name.c_str());
    if (complex == nullptr) return false;
    placed.insert(complex);
    return true;
  };
  for (const InitialBiochemistry& entry : description.InitialConditions)
    if (entry.pore && !place(entry.Complex)) return std::nullopt;
  for (const auto& [when, event] : description.Protocol) {
    const auto* setting = dynamic_cast<const SetConstantConcentrationEvent*>(event);
    if (setting == nullptr || !(setting->getRegionName().empty() || setting->getRegionName() == "ExtraCellular"))
      continue;
    if (!place(setting->getComplexName())) return std::nullopt;
  }
  return placed;
}

// The volume species that can come to be outside the cells: those placed
// there, the parts membranes release to the outside, and what their decays,
// transformations and bindings with each other make of them there.
std::set<const MoleculeComplex*> presentOutside(const ReactionNetwork& network,
                                                const std::set<const MoleculeComplex*>& placed) {
  std::set<const MoleculeComplex*> outside;
  const auto bring = [&outside](const MoleculeComplex* complex) {
    return complex != nullptr && !onMembrane(*complex) && outside.insert(complex).second;
  };
  for (const MoleculeComplex* complex : placed) bring(complex);
  for (const MoleculeComplex* complex : network.pool->allSpecies) {
    if (complex == nullptr || !onMembrane(*complex)) continue;
    for (const auto& decay : complex->decays)
      if (mayReleaseOutside(*complex, *decay)) {
        bring(decay->product1);
        bring(decay->product2);
      }
  }
  for (bool grown = true; grown;) {
    grown = false;
    const std::vector<const MoleculeComplex*> present(outside.begin(), outside.end());
    for (const MoleculeComplex* complex : present) {
      for (const auto& decay : complex->decays) {
        grown = bring(decay->product1) || grown;
        grown = bring(decay->product2) || grown;
      }
      for (const auto& change : complex->transformations) grown = bring(change->product) || grown;
      for (const auto& binding : complex->bindings)
        if (outside.count(binding->partner) != 0) grown = bring(binding->product) || grown;
    }
  }
  return outside;
}

}  // namespace

tes::ElementSpecies speciesByElementKind(const ReactionNetwork& network, const TesDescription& description) {
  tes::ElementSpecies species;
  double volume = 0, membrane = 0;
  const auto inVolume = [](const MoleculeComplex* complex) { return complex != nullptr && !onMembrane(*complex); };
  for (const MoleculeComplex* complex : network.pool->allSpecies) {
    if (complex == nullptr) continue;
    if (!onMembrane(*complex)) {
      volume += 1;
      continue;
    }
    membrane += 1;
    for (const auto& binding : complex->bindings)
      if (inVolume(binding->partner)) species.membraneVolumeReactions += 1;
    for (const auto& decay : complex->decays)
      if (inVolume(decay->product1) || inVolume(decay->product2)) species.membraneVolumeReactions += 1;
  }
  species.total = volume + membrane;
  species.cytosol = volume;
  species.nucleus = volume;
  species.membrane = membrane;
  // Initial conditions place species in the cells only; outside them are
  // what pores and protocol events put there, what the membranes release to
  // the outside, and what these turn into there.
  const std::optional<std::set<const MoleculeComplex*>> placed = placedOutside(network, description);
  species.extracellular = placed ? static_cast<double>(presentOutside(network, *placed).size()) : volume;
  return species;
}

std::optional<SimulationFailure> SimulationDriver::checkRunMemory(const TesDescription& description,
                                                                  const tes::Compartment& compartment) {
  if (!description.getLoadRefusal().empty() || !description.findUnrunnableContent().empty()) return std::nullopt;
  tes::GridElementCounts counted;
  std::optional<std::string> problem = cubeMemoryProblem(compartment);
  if (!problem) problem = countedMemoryProblem(compartment, cellsMayMove(description, compartment), &counted);
  if (problem) return SimulationFailure{memoryRefusal(*problem), 1};

  TesModel model;
  const std::string modelPath = resolvePath(description, description.ModelName);
  if (model.loadFromFile(QString::fromLocal8Bit(modelPath.c_str())) != TesModelFileCheck::current) return std::nullopt;
  // The protocol may bring complexes the initial conditions do not: they
  // seed the network as well.
  QStringList seeds;
  for (const InitialBiochemistry& entry : description.InitialConditions)
    seeds << QString::fromStdString(entry.Complex);
  for (const auto& [when, event] : description.Protocol)
    if (const auto* setting = dynamic_cast<const SetConcentrationEvent*>(event))
      seeds << QString::fromStdString(aliasNameOfOrvixId(model, setting->getComplexName()));
  const std::unique_ptr<ReactionNetwork> network =
      ReactionNetwork::create(&model, description.maxComplexSize, seeds);
  if (!network) return std::nullopt;
  problem = speciesMemoryProblem(compartment, counted, speciesByElementKind(*network, description));
  if (problem) return SimulationFailure{memoryRefusal(*problem), 1};
  return std::nullopt;
}

std::optional<SimulationFailure> SimulationDriver::checkMemory(const tes::Compartment& compartment,
                                                               const tes::ElementSpecies& species) {
  const std::optional<std::string> problem =
      species.total > 0 ? speciesMemoryProblem(compartment, gridElements, species)
                        : countedMemoryProblem(compartment, cellsMayMove(*description, compartment), &gridElements);
  if (!problem) return std::nullopt;
  return failWith(memoryRefusal(*problem), 1);
}

std::optional<SimulationFailure> SimulationDriver::loadModel() {
  const std::string modelPath = resolvePath(*description, description->ModelName);
  if (model->loadFromFile(QString::fromLocal8Bit(modelPath.c_str())) == 1) return std::nullopt;
  return failWith(QStringLiteral("Corrupt/outdated/missing model file:") + QString::fromLocal8Bit(modelPath.c_str()), 1);
}

// Before the network exists, so that every reaction a rule implies carries
// the scaled rate.
void SimulationDriver::scaleRates() {
  const TesDescription::ParameterMapType& factors = description->ParameterMap;
  forEachRecord(model->getCaiList(), [&](ModelCai& rule) { scaleByFactor(rule, factors); });
  forEachRecord(model->getCadList(), [&](ModelCad& rule) { scaleByFactor(rule, factors); });
  forEachRecord(model->getTrnList(), [&](ModelTrn& rule) { scaleByFactor(rule, factors); });
}

std::optional<SimulationFailure> SimulationDriver::setUp() {
  tes::Compartment compartment(1, 1, 1);
  if (std::optional<SimulationFailure> failure = loadCompartment(compartment)) return failure;
  if (std::optional<QString> lacking = findRegionTheGeometryLacks(*description, compartment))
    return failWith(QStringLiteral("Cannot build the run: ") + *lacking, 1);
  // The network first: its species are part of the memory the grid will
  // take, and a run that cannot be held must be refused before the grid is
  // built.
  if (std::optional<SimulationFailure> failure = generateNetwork()) return failure;
  if (std::optional<SimulationFailure> failure = buildGrid(compartment)) return failure;
  if (std::optional<SimulationFailure> failure = applyInitialConditions(compartment)) return failure;
  finishSetUp();
  return checkObservations();
}

std::optional<SimulationFailure> SimulationDriver::checkObservations() const {
  // Numbers in one value of each kind: a point lists its element and up to
  // six faces in four ways; the state and right-hand side one number per
  // variable; the Jacobian's columns hold their species and neighbours.
  const SpatialStructure& grid = *geometry->structure;
  const double species = static_cast<double>(network->getCpxNameVector().size());
  const double variables =
      static_cast<double>(grid.volumeElements().size() + grid.layerElements().size()) * species;
  constexpr double kBytesPerNumber = 120;
  const auto valueBytes = [&](const std::string& kind) {
    if (kind == "StateObservable" || kind == "RhsObservable") return variables * kBytesPerNumber;
    if (kind == "JacobianObservable") return variables * (species + 7) * kBytesPerNumber;
    return species * 4 * 7 * kBytesPerNumber;
  };
  double perPass = 0;
  for (const auto& [when, event] : description->Protocol) {
    const auto* observation = dynamic_cast<const ObservationEvent*>(event);
    if (observation == nullptr || observation->getObservable() == nullptr) continue;
    const double occurrences =
        observation->isPeriodic() ? std::ceil(TesDescription::kPassSeconds / observation->getPeriod()) : 1.0;
    perPass += occurrences * valueBytes(observation->getObservable()->className());
  }
  if (perPass <= results->getMemoryBudget()) return std::nullopt;
  return failWith(QStringLiteral("Cannot build the run: the protocol's observations need about %1 in a pass of %2 s, "
                                 "more than the %3 the results may hold (the setting TES_RESULTS_LIMIT_MB raises it)")
                      .arg(QString::fromStdString(tes::readableBytes(perPass)))
                      .arg(TesDescription::kPassSeconds)
                      .arg(QString::fromStdString(tes::readableBytes(results->getMemoryBudget()))),
                  1);
}

void SimulationDriver::finishSetUp() {
  // The first step assembles the terms of every element of the cells.
  for (int i = 0; i < geometry->getNumberOfCells(); ++i) {
    SpatialRegion* cell = geometry->cellRegion(i);
    if (cell == nullptr) continue;
    for (MembraneElement* element : cell->membraneElements) element->markChemistryChanged();
    for (VolumeElement* element : cell->volumeElements) element->markChemistryChanged();
  }
  registerEvents();
  results = std::make_unique<Results>(description, eventList.get());
}

std::optional<SimulationFailure> SimulationDriver::loadCompartment(tes::Compartment& compartment) {
  const std::string geometryPath = resolvePath(*description, description->GeometryName);
  if (!compartment.load(geometryPath)) {
    return failWith(QStringLiteral("Failed to import compartment from file: ") +
                        QString::fromLocal8Bit(geometryPath.c_str()),
                    255);
  }
  // The box alone, before the network's work: a box beyond the bound is
  // refused whatever its species, first for its cubes alone. Cell sizes no
  // count holds are named as such before the cells are counted.
  if (std::optional<std::string> problem = cubeMemoryProblem(compartment)) return failWith(memoryRefusal(*problem), 1);
  if (std::optional<SimulationFailure> failure = checkCellTargets(compartment)) return failure;
  return checkMemory(compartment, tes::ElementSpecies{});
}

std::optional<SimulationFailure> SimulationDriver::buildGrid(const tes::Compartment& compartment) {
  // The species each kind of element can hold (without any, the box
  // alone was checked already).
  const tes::ElementSpecies species = speciesByElementKind(*network, *description);
  if (species.total > 0)
    if (std::optional<SimulationFailure> failure = checkMemory(compartment, species)) return failure;
  geometry = std::make_unique<CubicFileBasedGeometry>();
  geometry->initFromCompartment(compartment);
  geometry->getCubicGrid()->pottsParameters = &description->ThePottsParameters;
  stepGroups = geometry->regionGroupLists();
  geometry->structure->setReactionNetwork(network.get(), nullptr);
  return std::nullopt;
}

std::optional<SimulationFailure> SimulationDriver::generateNetwork() {
  // Every initial condition seeds the network, also one that names no alias.
  QStringList seeds;
  for (const InitialBiochemistry& entry : description->InitialConditions)
    seeds << QString::fromStdString(entry.Complex);
  QString refusal;
  network = ReactionNetwork::create(model.get(), description->maxComplexSize, seeds, &refusal);
  if (!network) return failWith(QStringLiteral("Cannot generate the reaction network: ") + refusal, 1);
  return std::nullopt;
}

namespace {

const ModelCpa* aliasNamed(ModelCpa** aliases, const std::string& name) {
  for (ModelCpa** candidate = aliases; candidate != nullptr && *candidate != nullptr; ++candidate)
    if ((*candidate)->name != nullptr && name == (*candidate)->name) return *candidate;
  return nullptr;
}

// "initial condition 2 (L)", as the description file's refusals name it.
QString initialConditionPlace(std::size_t index, const InitialBiochemistry& entry) {
  const QString place = QStringLiteral("initial condition %1").arg(index);
  if (entry.Complex.empty()) return place;
  return place + QStringLiteral(" (") + QString::fromStdString(entry.Complex) + QLatin1Char(')');
}

// "initial condition 1 (B) is placed in the nucleus (Organelle 1) of the
// cell "c", which has no nucleus", alike at start-up and where the run is built.
QString lackingNucleusText(std::size_t index, const InitialBiochemistry& entry, const tes::Cell& cell) {
  return QStringLiteral("%1 is placed in the nucleus (Organelle 1) of the cell \"%2\", which has no nucleus")
      .arg(initialConditionPlace(index, entry), QString::fromStdString(cell.getName()));
}

}  // namespace

std::optional<QString> SimulationDriver::findNucleusTheCellLacks(const TesDescription& description,
                                                                 const tes::Compartment& compartment) {
  const std::vector<InitialBiochemistry>& entries = description.InitialConditions;
  const bool anyInANucleus =
      std::any_of(entries.begin(), entries.end(), [](const InitialBiochemistry& entry) { return entry.Organelle == 1; });
  if (!anyInANucleus) return std::nullopt;
  const std::set<tes::GeometryId> withNucleus = compartment.cellsWithNucleus();
  for (std::size_t n = 0; n < entries.size(); ++n) {
    // A cell the geometry lacks is skipped where the entries are applied.
    const tes::Cell* cell = compartment.getCellById(entries[n].CellId);
    if (entries[n].Organelle == 1 && cell != nullptr && withNucleus.count(cell->getId()) == 0)
      return lackingNucleusText(n, entries[n], *cell);
  }
  return std::nullopt;
}

std::optional<QString> SimulationDriver::findRegionTheGeometryLacks(const TesDescription& description,
                                                                    const tes::Compartment& compartment) {
  const tes::DeclaredValue& declared = declaredDescriptionValue("Protocol/item/second/regionName");
  std::optional<QStringList> regions;
  std::size_t index = 0;
  for (const auto& [when, event] : description.Protocol) {
    const std::size_t place = index++;
    const auto* setting = dynamic_cast<const SetConstantConcentrationEvent*>(event);
    if (setting == nullptr || setting->getRegionName().empty()) continue;
    if (!regions) regions = runRegionNames(compartment);
    const QString name = QString::fromStdString(setting->getRegionName());
    if (regions->contains(name)) continue;
    QStringList quoted;
    for (const QString& region : *regions) quoted << QLatin1Char('"') + region + QLatin1Char('"');
    return QStringLiteral("%1 (regionName) of protocol event %2 is \"%3\", which names no region of the geometry: "
                          "its regions are %4; empty stands for %5")
        .arg(declared.meaning)
        .arg(place)
        .arg(name, quoted.join(QStringLiteral(", ")), declared.emptyMeans);
  }
  return std::nullopt;
}

std::optional<QString> SimulationDriver::findComplexTheModelLacks(const TesDescription& description,
                                                                  const TesModel& model) {
  ModelCpa** aliases = model.getCpaList();
  std::optional<QString> lacking;
  const std::vector<InitialBiochemistry>& entries = description.InitialConditions;
  for (std::size_t n = 0; n < entries.size() && !lacking; ++n) {
    if (aliasNamed(aliases, entries[n].Complex) != nullptr) continue;
    lacking = QStringLiteral("%1 names the complex \"%2\", which the model does not hold")
                  .arg(initialConditionPlace(n, entries[n]), QString::fromStdString(entries[n].Complex));
  }
  delete[] aliases;
  return lacking;
}

std::optional<SimulationFailure> SimulationDriver::refuseUnplaceableInitialConditions(
    const tes::Compartment& compartment) const {
  if (std::optional<QString> lacking = findComplexTheModelLacks(*description, *model)) {
    return failWith(QStringLiteral("Cannot build the run: ") + *lacking, 1);
  }
  std::optional<SimulationFailure> failure;
  const std::vector<InitialBiochemistry>& entries = description->InitialConditions;
  for (std::size_t n = 0; n < entries.size() && !failure; ++n) {
    const InitialBiochemistry& entry = entries[n];
    // A cell the geometry lacks is skipped where the entries are applied.
    const auto registered = geometry->cellRegionById.find(entry.CellId);
    const tes::Cell* cell = compartment.getCellById(entry.CellId);
    if (entry.Organelle != 1 || registered == geometry->cellRegionById.end() || registered->second == nullptr ||
        cell == nullptr)
      continue;
    if (organelleRegion(*registered->second, entry.Organelle) == nullptr) {
      failure = failWith(QStringLiteral("Cannot build the run: ") + lackingNucleusText(n, entry, *cell), 1);
    }
  }
  return failure;
}

std::optional<SimulationFailure> SimulationDriver::applyInitialConditions(const tes::Compartment& compartment) {
  if (std::optional<SimulationFailure> refused = refuseUnplaceableInitialConditions(compartment)) return refused;
  std::optional<SimulationFailure> failure;
  ModelCpa** aliases = model->getCpaList();
  for (const InitialBiochemistry& entry : description->InitialConditions) {
    const auto registered = geometry->cellRegionById.find(entry.CellId);
    const tes::Cell* cell = compartment.getCellById(entry.CellId);
    // A description used with another geometry file names cells it lacks.
    if (registered == geometry->cellRegionById.end() || registered->second == nullptr || cell == nullptr) {
      tes::diag::warningAt(Q_FUNC_INFO, QStringLiteral("the initial condition of %1 names the cell %2, which the "
                                                       "geometry does not hold; it is skipped")
                                            .arg(QString::fromStdString(entry.Complex),
                                                 QString::fromStdString(tes::geometryIdText(entry.CellId))));
      continue;
    }
    SpatialRegion& cellRegion = *registered->second;
    const ModelCpa* alias = aliasNamed(aliases, entry.Complex);
    MoleculeComplex* species = network->getComplex(alias->name);

    if (TesModel::isCpaMembraneAssociated(alias)) {
      SpatialRegion* target = organelleRegion(cellRegion, entry.Organelle);
      if (target == nullptr) continue;
      const double concentration = entry.Concentration / kAvogadroInitialMembrane * kSquareMicronsPerSquareMetre;
      for (MembraneElement* element : target->membraneElements) {
        const auto* inner = dynamic_cast<const Cube*>(element->innerElement);
        if (inner == nullptr || !cell->isInRegion(gridPoint(*inner), entry.RegionId)) continue;
        std::optional<ChemistryFailure> refused = element->setMoleculeComplexConc(species, concentration);
        if (refused && !failure) failure = SimulationFailure{refused->message, refused->exitCode};
      }
    } else if (!entry.pore) {
      const char* typeName = entry.Organelle == 0 ? "Cytosol" : "Nucleus";
      for (VolumeElement* element : cellRegion.volumeElements) {
        const auto* cube = dynamic_cast<const Cube*>(element);
        if (cube == nullptr || !cell->isInRegion(gridPoint(*cube), entry.RegionId) ||
            !element->isInRegionOfType(typeName))
          continue;
        element->setMoleculeComplexConc(species, entry.Concentration);
      }
    } else {
      SpatialRegion* owner = organelleRegion(cellRegion, entry.Organelle);
      if (owner != nullptr && owner->membrane != nullptr)
        owner->membrane->addMoleculeComplexAmount(species, static_cast<int>(entry.Concentration), entry.import);
    }
    // A membrane complex that cannot be placed ends the run: the program
    // cannot go on from half-made rows.
    if (failure) break;
  }
  delete[] aliases;
  return failure;
}

void SimulationDriver::registerEvents() {
  eventList->initialize(this);
  const PottsParameters& potts = description->ThePottsParameters;
  if (geometry->allowsMorphology() && potts.doPottsUpdate) {
    auto* shapes = new PottsEvent(this);
    shapes->setPeriodic(true);
    shapes->setPeriod(potts.morphologyStepSize);
    eventList->registerEvent(shapes, potts.morphologyStepSize);
  }
  if (description->Protocol.empty()) {
    uiEvent = new UiEvent(this);
    uiEvent->setPeriodic(true);
    uiEvent->setPeriod(1.0);
    eventList->registerEvent(uiEvent, 1.0);
    return;
  }
  // The key's priority is not consulted: each event keeps its own.
  protocolRegistered = true;
  for (const auto& [when, event] : description->Protocol) {
    event->setSimulation(this);
    eventList->registerEvent(event, when.getTime());
  }
}

}  // namespace Tessura
