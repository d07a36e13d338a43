// Building a run: the model and its scaled rates, the grid, the network, the
// initial concentrations per region, cell and membrane, the events and the
// results.
#include "tesSimulator/simulation/simulation_driver.h"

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

#include "common/diagnostics.h"
#include "geometry/compartment.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace Tessura {

namespace {

// Initial membrane concentrations are given in molecules per square micron;
// elements hold mol per square metre.
constexpr double kSquareMicronsPerSquareMetre = 1e12;

SimulationFailure failWith(const QString& message, int exitCode) {
  std::printf("%s\n", message.toLocal8Bit().constData());
  std::fflush(stdout);
  return SimulationFailure{message, exitCode};
}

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

std::string SimulationDriver::resolvePath(const TesDescription& description, const std::string& name) {
  if (description.filePath.empty()) return name;
  const QFileInfo base(QString::fromLocal8Bit(description.filePath.c_str()));
  const QDir folder(base.isDir() ? base.absoluteFilePath() : base.absolutePath());
  return folder.absoluteFilePath(QString::fromLocal8Bit(name.c_str())).toLocal8Bit().toStdString();
}

SimulationBuild SimulationDriver::build(TesDescription* description) {
  std::unique_ptr<SimulationDriver> driver(new SimulationDriver(description, LinksOnly{}));
  if (std::optional<SimulationFailure> failure = driver->loadModel()) return {nullptr, std::move(failure)};
  driver->scaleRates();
  if (std::optional<SimulationFailure> failure = driver->setUp()) return {nullptr, std::move(failure)};
  return {std::move(driver), std::nullopt};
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
  if (std::optional<SimulationFailure> failure = importGeometry(compartment)) return failure;
  if (std::optional<SimulationFailure> failure = generateNetwork()) return failure;
  if (std::optional<SimulationFailure> failure = applyInitialConditions(compartment)) return failure;
  finishSetUp();
  return std::nullopt;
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

std::optional<SimulationFailure> SimulationDriver::importGeometry(tes::Compartment& compartment) {
  const std::string geometryPath = resolvePath(*description, description->GeometryName);
  if (!compartment.load(geometryPath)) {
    return failWith(QStringLiteral("Failed to import compartment from file: ") +
                        QString::fromLocal8Bit(geometryPath.c_str()),
                    255);
  }
  geometry = std::make_unique<CubicFileBasedGeometry>();
  geometry->initFromCompartment(compartment);
  geometry->getCubicGrid()->pottsParameters = &description->ThePottsParameters;
  stepGroups = geometry->regionGroupLists();
  return std::nullopt;
}

std::optional<SimulationFailure> SimulationDriver::generateNetwork() {
  // Every initial condition seeds the network, also one that names no alias.
  QStringList seeds;
  for (const InitialBiochemistry& entry : description->InitialConditions)
    seeds << QString::fromLocal8Bit(entry.Complex.c_str());
  QString refusal;
  network = ReactionNetwork::create(model.get(), description->maxComplexSize, seeds, &refusal);
  if (!network) return failWith(QStringLiteral("Cannot generate the reaction network: ") + refusal, 1);
  geometry->structure->setReactionNetwork(network.get(), nullptr);
  return std::nullopt;
}

std::optional<SimulationFailure> SimulationDriver::applyInitialConditions(const tes::Compartment& compartment) {
  std::optional<SimulationFailure> failure;
  ModelCpa** aliases = model->getCpaList();
  for (const InitialBiochemistry& entry : description->InitialConditions) {
    const auto registered = geometry->cellRegionById.find(entry.CellId);
    const tes::Cell* cell = compartment.getCellById(entry.CellId);
    // A description used with another geometry file names cells it lacks.
    if (registered == geometry->cellRegionById.end() || registered->second == nullptr || cell == nullptr) {
      tes::diag::warningAt(Q_FUNC_INFO, QStringLiteral("the initial condition of %1 names the cell %2, which the "
                                                       "geometry does not hold; it is skipped")
                                            .arg(QString::fromLocal8Bit(entry.Complex.c_str()),
                                                 QString::fromStdString(tes::geometryIdText(entry.CellId))));
      continue;
    }
    SpatialRegion& cellRegion = *registered->second;

    const ModelCpa* alias = nullptr;
    for (ModelCpa** candidate = aliases; candidate != nullptr && *candidate != nullptr && alias == nullptr;
         ++candidate)
      if ((*candidate)->name != nullptr && entry.Complex == (*candidate)->name) alias = *candidate;
    if (alias == nullptr) {
      std::printf("Complex %s in initial condition is not in the Model\n", entry.Complex.c_str());
      std::fflush(stdout);
      continue;
    }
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
  for (const auto& [when, event] : description->Protocol) {
    event->setSimulation(this);
    eventList->registerEvent(event, when.getTime());
  }
}

}  // namespace Tessura
