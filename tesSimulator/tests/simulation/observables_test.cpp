// Snapshots of a run put together in code: species at grid points against
// hand-set concentrations, and the ODE system's state, right-hand side and
// Jacobian against the hand-worked decay of one well-mixed cube.

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/observables.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/value.h"
#include "tesSimulator/tests/simulation/observation_run.h"

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"
#include "modeldb/network/molecule_complex.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Tessura {
namespace {

// Takes ownership of the raw pointer from evaluate() and hands it on as the concrete type. On a
// wrong type the inner unique_ptr deletes the value and the caller gets null, so each caller
// asserts the result before using it. The check is an EXPECT because gtest's ASSERT macros need a
// function that returns void.
template <class ValueType>
std::unique_ptr<ValueType> evaluated(Observable& observable) {
  std::unique_ptr<Value> value(observable.evaluate());
  auto* typed = dynamic_cast<ValueType*>(value.get());
  EXPECT_NE(typed, nullptr) << observable.className();
  // Ownership is given up only after the cast succeeds. Without the release, both unique_ptrs
  // would delete the same object.
  if (typed != nullptr) value.release();
  return std::unique_ptr<ValueType>(typed);
}

// Every name of the list has an entry, and only those.
void expectNames(const std::map<std::string, double>& map, const std::vector<std::string>& names) {
  // Equal sizes plus each name present make the two sets equal, as long as the names hold no
  // duplicate. A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(map.size(), names.size());
  for (const std::string& name : names) EXPECT_EQ(map.count(name), 1u) << name;
}

TEST(PointObservables, AnElementWithoutChemistryListsEveryNameWithZero) {
  test::ObservationRun run(test::boxCompartment(3, 3, 3, 0));
  // The clock is set by hand and nothing is integrated, so the 2.5 in the value can only come from
  // the driver.
  SimulationDriverTestAccess::setSimulatedTime(*run.driver, 2.5);
  PointInCubicGridObservable observable(run.driver.get());
  observable.setLocation(tes::Vector3D<int>(1, 1, 1));
  Cube* cube = run.grid().getInnerCube(1, 1, 1);
  ASSERT_EQ(observable.getPoint(), cube);

  const auto value = evaluated<PointValue>(observable);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->getTime(), 2.5);
  const ReactionNetwork& network = *run.driver->getNetwork();
  // The rows hold references into the value, so the value must outlive this table. Molecule names
  // serve two maps, while patterns and complexes each have a list of their own.
  const struct {
    const VolumeAbundanceData& data;
    std::vector<std::string> names;
  } volumes[] = {
      {value->VolumeMoleculeConcentrations, network.getMolNameVector()},
      {value->VolumeComplexWithMoleculeConcentrations, network.getMolNameVector()},
      {value->VolumePatternConcentrations, network.getPatternNameVector()},
      {value->VolumeComplexConcentrations, network.getCpxNameVector()},
  };
  for (const auto& volume : volumes) {
    expectNames(volume.data.Abundance, volume.names);
    for (const auto& entry : volume.data.Abundance) EXPECT_EQ(entry.second, 0.0) << entry.first;
    // The extent is the cube's volume even where all concentrations are zero, so it does not
    // depend on there being chemistry.
    EXPECT_EQ(volume.data.extent.value(), cube->volume);
  }
  // With an empty name list the complex row of the loop above would pass without checking a
  // species.
  EXPECT_FALSE(network.getCpxNameVector().empty());
  EXPECT_TRUE(value->SurfaceMoleculeConcentrations.empty());
  EXPECT_TRUE(value->SurfacePatternConcentrations.empty());
}

// The cell owns the centre voxel and its six face neighbours: the neighbour
// at x = 1 has membrane elements on every side but +x (side 0), where the
// centre voxel lies.
TEST(PointObservables, ConcentrationsOfTheElementAndItsMembraneElementsInSideOrder) {
  test::ObservationRun run(test::boxCompartment(5, 5, 5, 2));
  Cube* cube = run.grid().getInnerCube(1, 2, 2);
  // Confirms the geometry the test rests on: side 0 faces the centre voxel, so the loop below may
  // start at side 1.
  ASSERT_EQ(cube->membraneElementAt(0), nullptr);
  cube->setMoleculeComplexConc(run.net.ligand, 3e-6);
  cube->setMoleculeComplexConc(run.net.adaptor, 5e-7);
  std::vector<int> sides;
  for (int side = 1; side < kCubeSides; ++side) {
    ASSERT_NE(cube->membraneElementAt(side), nullptr) << side;
    // Each side gets its own value, for example 3e-9 on side 3, so a swapped or shifted entry
    // shows up in the comparison below.
    cube->membraneElementAt(side)->setMoleculeComplexConc(run.net.receptor, side * 1e-9);
    sides.push_back(side);
  }

  PointInCubicGridObservable inGrid(run.driver.get());
  inGrid.setLocation(tes::Vector3D<int>(1, 2, 2));
  // Reaches the same cube by pointer instead of by grid position, so both observables must give
  // the same numbers.
  PointObservable atElement(run.driver.get());
  atElement.setPoint(cube);
  // The list type is spelled out because the two pointers have different types, and a bare braced
  // list would not deduce a common one.
  for (Observable* observable : std::initializer_list<Observable*>{&inGrid, &atElement}) {
    SCOPED_TRACE(observable->className());
    const auto value = evaluated<PointValue>(*observable);
    ASSERT_TRUE(value);
    // The at() calls throw on a missing name, so a species left out of the map fails the test
    // instead of reading as zero.
    EXPECT_EQ(value->VolumeComplexConcentrations.Abundance.at("L"), 3e-6);
    EXPECT_EQ(value->VolumeComplexConcentrations.Abundance.at("Y"), 5e-7);
    // A species that was never set is still listed, with zero.
    EXPECT_EQ(value->VolumeComplexConcentrations.Abundance.at("TL"), 0.0);
    EXPECT_EQ(value->VolumeMoleculeConcentrations.Abundance.at("L"), 3e-6);
    EXPECT_EQ(value->VolumeComplexWithMoleculeConcentrations.Abundance.at("Y"), 5e-7);

    const auto& complexes = value->SurfaceComplexConcentrations;
    ASSERT_EQ(complexes.size(), sides.size());
    EXPECT_EQ(value->SurfaceMoleculeConcentrations.size(), sides.size());
    EXPECT_EQ(value->SurfaceComplexWithMoleculeConcentrations.size(), sides.size());
    EXPECT_EQ(value->SurfacePatternConcentrations.size(), sides.size());
    // The surface entries are matched to sides by order alone: both iterators advance once per
    // side, in step with the sides vector, so the first entry belongs to side 1.
    auto molecules = value->SurfaceMoleculeConcentrations.begin();
    auto entry = complexes.begin();
    for (const int side : sides) {
      const MembraneElement* element = cube->membraneElementAt(side);
      // The same product was stored above, so an exact comparison holds without a tolerance.
      EXPECT_EQ(entry->Abundance.at("T"), side * 1e-9) << side;
      // The ligand set in the cube's volume must not leak into the membrane entries, where it is
      // listed with zero.
      EXPECT_EQ(entry->Abundance.at("L"), 0.0);
      EXPECT_EQ(molecules->Abundance.at("T"), side * 1e-9) << side;
      EXPECT_EQ(entry->extent.value(), element->area);
      ++entry;
      ++molecules;
    }
  }
}

TEST(PointObservables, WithoutAPointOrARunTheValueHoldsOnlyItsTime) {
  test::ObservationRun run(test::boxCompartment(3, 3, 3, 0));
  SimulationDriverTestAccess::setSimulatedTime(*run.driver, 4.0);
  PointInCubicGridObservable outside(run.driver.get());
  // Valid x indices run from 0 to 2 here, so 3 is the first one outside. The location is kept as
  // given, although it yields no cube.
  outside.setLocation(tes::Vector3D<int>(3, 0, 0));
  EXPECT_EQ(outside.getPoint(), nullptr);
  EXPECT_EQ(outside.getLocation(), tes::Vector3D<int>(3, 0, 0));
  PointInCubicGridObservable unbound;
  // Holds references, so the loop evaluates the two observables themselves. The one outside the
  // grid still takes its time from the run, while the unbound one keeps the default of -1.
  const struct {
    PointInCubicGridObservable& observable;
    double time;
  } cases[] = {{outside, 4.0}, {unbound, -1.0}};
  for (const auto& c : cases) {
    const auto value = evaluated<PointValue>(c.observable);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getTime(), c.time);
    EXPECT_TRUE(value->VolumeComplexConcentrations.Abundance.empty());
    EXPECT_EQ(value->VolumeComplexConcentrations.extent.value(), 0.0);
    EXPECT_TRUE(value->SurfaceComplexConcentrations.empty());
  }
}

// One cube holding TL = c, which decays into T + L at rate k (binding off):
// F(TL) = -k c, F(T) = F(L) = k c; the dimer TT that the species closure adds
// decays into two T.
class OdeObservables : public testing::Test {
 protected:
  // These give k * c = 0.5 * 2e-6 = 1e-6, the size of each nonzero rate expected below.
  static constexpr double k = 0.5, c = 2e-6;

  void SetUp() override {
    cube = run.grid().getInnerCube(0, 0, 0);
    cube->setMoleculeComplexConc(run.net.receptorLigand, c);
    run.setRates(0, k);
    SimulationDriverTestAccess::setSimulatedTime(*run.driver, 7.0);
  }
  // Variable index by species.
  std::map<const MoleculeComplex*, int> indices(const std::vector<std::string>& annotation) const {
    std::map<const MoleculeComplex*, int> found;
    for (const MoleculeComplex* complex :
         {run.net.receptorLigand, run.net.receptor, run.net.ligand, run.net.dimer}) {
      for (std::size_t i = 0; i < annotation.size(); ++i) {
        if (annotation[i] == complex->toStdString(false)) found[complex] = static_cast<int>(i);
      }
    }
    return found;
  }

  // gtest builds a new fixture for each test, so concentrations, rates and time set in one test do
  // not reach the next.
  test::ObservationRun run{test::boxCompartment(1, 1, 1, 0)};
  Cube* cube = nullptr;
};

TEST_F(OdeObservables, RightHandSideAndStateMatchTheHandWorkedDecay) {
  RhsObservable rhsObservable(run.driver.get());
  const auto rhs = evaluated<VectorValue>(rhsObservable);
  StateObservable stateObservable(run.driver.get());
  const auto state = evaluated<VectorValue>(stateObservable);
  ASSERT_TRUE(rhs && state);
  EXPECT_EQ(rhs->getTime(), 7.0);
  const int n = run.ode().getVariableCount();
  ASSERT_EQ(n, 4);
  ASSERT_EQ(rhs->data.size(), 4u);
  ASSERT_EQ(state->data.size(), 4u);
  // Equal annotations mean one index map, built from the right-hand side, is valid for the state
  // vector too.
  EXPECT_EQ(rhs->annotation, state->annotation);
  auto at = indices(rhs->annotation);
  ASSERT_EQ(at.size(), 4u);
  // With the numbers filled in, TL holds 2e-6 and changes at -1e-6, while T and L start at zero
  // and gain 1e-6 each. The dimer has a decay rate as well, but its concentration is zero, so it
  // neither changes nor feeds T.
  const struct {
    const MoleculeComplex* species;
    double state, rate;
  } expected[] = {{run.net.receptorLigand, c, -k * c},
                  {run.net.receptor, 0, k * c},
                  {run.net.ligand, 0, k * c},
                  {run.net.dimer, 0, 0}};
  for (const auto& e : expected) {
    const auto i = static_cast<std::size_t>(at.at(e.species));
    // The hand-worked values may differ from the computed ones by rounding, so a few units in the
    // last place are allowed. The last check of the loop compares with the ODE system's own state
    // and is exact.
    EXPECT_DOUBLE_EQ(state->data[i], e.state) << state->annotation[i];
    EXPECT_DOUBLE_EQ(rhs->data[i], e.rate) << rhs->annotation[i];
    EXPECT_EQ(state->data[i], run.ode().state[i]);
  }
}

TEST_F(OdeObservables, JacobianColumnsAreTheAnalyticOnesAndEmptyColumnsStay) {
  JacobianObservable observable(run.driver.get());
  const auto jacobian = evaluated<MatrixValue>(observable);
  ASSERT_TRUE(jacobian);
  ASSERT_EQ(jacobian->data.size(), 4u);
  ASSERT_EQ(jacobian->annotation.size(), 4u);
  auto at = indices(jacobian->annotation);
  ASSERT_EQ(at.size(), 4u);
  const int tl = at.at(run.net.receptorLigand), t = at.at(run.net.receptor), l = at.at(run.net.ligand),
            tt = at.at(run.net.dimer);
  // Entry (j, i) = dF_j / dy_i; rows in increasing order.
  const auto sorted = [](MatrixValue::Column column) {
    std::sort(column.begin(), column.end());
    return column;
  };
  // One TL lost gives one T and one L, so the column holds -0.5 in its own row and 0.5 in the
  // other two.
  EXPECT_EQ(jacobian->data[static_cast<std::size_t>(tl)], sorted({{tl, -k}, {t, k}, {l, k}}));
  // One dimer lost gives two T, hence 2 * 0.5 = 1 in the row of T. The decay is linear, so these
  // entries are present although the dimer's concentration is zero.
  EXPECT_EQ(jacobian->data[static_cast<std::size_t>(tt)], sorted({{t, 2 * k}, {tt, -k}}));
  // T and L would act only through binding, whose rate is zero, so their columns have no entries.
  // They still take up a place, which keeps column i tied to variable i.
  EXPECT_TRUE(jacobian->data[static_cast<std::size_t>(t)].empty());
  EXPECT_TRUE(jacobian->data[static_cast<std::size_t>(l)].empty());
  EXPECT_EQ(jacobian->annotation[static_cast<std::size_t>(l)], run.net.ligand->toStdString(false));
}

TEST(Observables, NamesAndDefaultTimes) {
  const std::pair<std::unique_ptr<Observable>, const char*> kinds[] = {
      {std::make_unique<PointObservable>(), "PointObservable"},
      {std::make_unique<PointInCubicGridObservable>(), "PointInCubicGridObservable"},
      {std::make_unique<StateObservable>(), "StateObservable"},
      {std::make_unique<RhsObservable>(), "RhsObservable"},
      {std::make_unique<JacobianObservable>(), "JacobianObservable"},
  };
  for (const auto& [observable, name] : kinds) {
    EXPECT_EQ(observable->className(), name);
    EXPECT_EQ(observable->getSimulation(), nullptr);
    // Unbound: a value of the right kind with the default time.
    EXPECT_EQ(std::unique_ptr<Value>(observable->evaluate())->getTime(), -1.0) << name;
  }
  EXPECT_EQ(PointValue().getTime(), -1.0);
  EXPECT_EQ(VectorValue().getTime(), -1.0);
  EXPECT_EQ(MatrixValue().getTime(), -1.0);
  EXPECT_EQ(MatrixValue(3.0).getTime(), 3.0);
  EXPECT_EQ(AreaAbundanceData().extent.value(), 0.0);
}

// An observation event stores one value per firing, each with the time of
// that firing; a run without results keeps nothing and does not fail.
TEST(ObservationEvents, EachFiringStoresItsValueUnderTheEvent) {
  test::ObservationRun run(test::boxCompartment(1, 1, 1, 0));
  run.grid().getInnerCube(0, 0, 0)->setMoleculeComplexConc(run.net.ligand, 1e-6);
  // Not deleted in this test: once registered, the event belongs to the run.
  auto* event = new ObservationEvent(std::make_unique<StateObservable>());
  event->setPeriodic(true);
  event->setPeriod(2.0);
  event->setPriority(5.0);
  EventList& list = *run.driver->getEventList();
  list.initialize(run.driver.get());
  // A first firing at 2 and a period of 2 put the firings at 2, 4 and 6, the times the loop below
  // sets.
  list.registerEvent(event, 2.0);
  // Setting the run on the event passes it on to the observable inside, as the next check shows.
  event->setSimulation(run.driver.get());
  EXPECT_EQ(event->getObservable()->getSimulation(), run.driver.get());
  for (double time : {2.0, 4.0, 6.0}) {
    // Firing does not supply the time of the value here, so the driver's clock is moved first.
    // Otherwise the stored values would not carry 2, 4 and 6.
    SimulationDriverTestAccess::setSimulatedTime(*run.driver, time);
    list.fireNextEvent();
  }
  const auto& observed = run.driver->getResults()->getObservedResults();
  ASSERT_EQ(observed.count(event), 3u);
  // A multiset makes the comparison independent of the storage order and would still reveal a time
  // stored twice.
  std::multiset<double> times;
  for (auto [it, end] = observed.equal_range(event); it != end; ++it) times.insert(it->second->getTime());
  EXPECT_EQ(times, (std::multiset<double>{2.0, 4.0, 6.0}));

  test::ObservationRun withoutResults(test::boxCompartment(1, 1, 1, 0), false);
  ObservationEvent lone(std::make_unique<RhsObservable>());
  lone.setSimulation(withoutResults.driver.get());
  // This event lives on the stack and is never registered, so it is passed to the driver directly
  // instead of being fired from the list.
  withoutResults.driver->observe(lone);
  EXPECT_EQ(withoutResults.driver->getResults(), nullptr);
}

// An observable read from a description is bound to the run with its event,
// and a place in the grid finds its cube again.
TEST(ObservationEvents, AnObservableReadFromAFileIsBoundWithItsEvent) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("protocol.sdc").toStdString();
  {
    TesDescription written;
    auto grid = std::make_unique<PointInCubicGridObservable>();
    grid->setLocation(tes::Vector3D<int>(1, 2, 2));
    auto* event = new ObservationEvent(std::move(grid));
    event->setPriority(3.0);
    // The key repeats the event's own priority. Both events share time 1, so the priority decides
    // their order, and the reading code below counts on the grid event coming first.
    written.Protocol[EventTime(1.0, 3.0)] = event;
    auto* state = new ObservationEvent(std::make_unique<StateObservable>());
    state->setPriority(4.0);
    written.Protocol[EventTime(1.0, 4.0)] = state;
    ASSERT_TRUE(written.save(path.c_str()));
    // Neither event was registered with a run, so the test deletes both itself.
    delete event;
    delete state;
  }
  test::ObservationRun run(test::boxCompartment(5, 5, 5, 2));
  ASSERT_TRUE(run.description.load(path.c_str()));
  ASSERT_EQ(run.description.Protocol.size(), 2u);
  auto* event = dynamic_cast<ObservationEvent*>(run.description.Protocol.begin()->second);
  auto* state = dynamic_cast<ObservationEvent*>(std::next(run.description.Protocol.begin())->second);
  ASSERT_TRUE(event && state);
  auto* grid = dynamic_cast<PointInCubicGridObservable*>(event->getObservable());
  ASSERT_NE(grid, nullptr);
  // Loading alone binds nothing: the observable has no run yet, and the grid place knows its
  // coordinates but no cube.
  EXPECT_EQ(dynamic_cast<StateObservable*>(state->getObservable())->getSimulation(), nullptr);
  EXPECT_EQ(grid->getLocation(), tes::Vector3D<int>(1, 2, 2));
  EXPECT_EQ(grid->getPoint(), nullptr);
  for (auto& entry : run.description.Protocol) entry.second->setSimulation(run.driver.get());
  EXPECT_EQ(grid->getSimulation(), run.driver.get());
  EXPECT_EQ(grid->getPoint(), run.grid().getInnerCube(1, 2, 2));
  EXPECT_EQ(state->getObservable()->getSimulation(), run.driver.get());
  // The events are the run's to delete once registered; here nobody registered them.
  for (auto& entry : run.description.Protocol) delete entry.second;
  // The run's description outlives the deleted events, so clearing the map keeps it from holding
  // dangling pointers.
  run.description.Protocol.clear();

  // A place in the grid labelled with the class of a plain point is refused
  // before the library reads it as one.
  std::string text;
  {
    std::ifstream file(path);
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
  }
  std::smatch gridClass;
  // The first observable in the text is the grid place, since its event sorts first. Group 1
  // captures just the digits of its class number.
  ASSERT_TRUE(std::regex_search(text, gridClass, std::regex("<observable class_id=\"(\\d+)\"")));
  // Only the digits are replaced, by the number one lower: a captured 7 would become 6. The match
  // refers into the text itself, so position, length and number must be read before the text
  // changes, and they are, because arguments are evaluated before the call.
  text.replace(static_cast<std::size_t>(gridClass.position(1)), static_cast<std::size_t>(gridClass.length(1)),
               std::to_string(std::stoi(gridClass[1]) - 1));
  // The temporary stream closes at the end of the statement, so the whole text is on disk before
  // the reload.
  std::ofstream(path) << text;
  TesDescription reloaded;
  EXPECT_FALSE(reloaded.load(path.c_str()));
  EXPECT_TRUE(reloaded.Protocol.empty());
}

// Descriptions may now hold observation events: damaged ones are refused
// cleanly or read whole.
TEST(ObservationEvents, RandomlyDamagedDescriptionsWithObservablesAreRefusedOrReadWhole) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("observed.sdc").toStdString();
  {
    TesDescription written;
    // The second number of each pair serves as time, priority and map key. The numbers must
    // differ, or one event would overwrite another in the map and be lost. The grid observable
    // appears twice, first and last.
    const std::pair<Observable*, double> observables[] = {
        {new PointInCubicGridObservable, 1.0}, {new StateObservable, 2.0}, {new RhsObservable, 3.0},
        {new JacobianObservable, 4.0},         {new PointObservable, 5.0}, {new PointInCubicGridObservable, 6.0}};
    for (const auto& [observable, priority] : observables) {
      // The event takes over the raw pointer from the table, so deleting the events after saving
      // also frees the observables.
      auto* event = new ObservationEvent(std::unique_ptr<Observable>(observable));
      event->setPriority(priority);
      written.Protocol[EventTime(priority, priority)] = event;
    }
    ASSERT_TRUE(written.save(path.c_str()));
    for (auto& entry : written.Protocol) delete entry.second;
  }
  std::string text;
  {
    std::ifstream file(path);
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
  }
  // The number of rounds and the seed can be set from the environment, for a longer run or a
  // different sequence of damage.
  const int rounds = tes::test::environmentNumber("TES_SDC_FUZZ_ITERATIONS", 200);
  tes::test::XmlArchiveMutator mutator(static_cast<unsigned>(tes::test::environmentNumber("TES_SDC_FUZZ_SEED", 3)));
  tes::test::DiagnosticCapture capture;
  int read = 0;
  for (int round = 0; round < rounds; ++round) {
    std::ofstream(path) << mutator.mutate(text);
    TesDescription loaded;
    if (loaded.load(path.c_str())) {
      ++read;
      for (const auto& entry : loaded.Protocol) {
        const auto* event = dynamic_cast<const ObservationEvent*>(entry.second);
        // The cast also yields null for an empty entry, so a load that reports success may hold
        // neither null events nor events of another kind.
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->getObservable(), nullptr);
      }
    }
    // One event may be listed at several times.
    std::set<Event*> events;
    // Gathering the pointers in a set makes sure a shared event is deleted once. This runs after a
    // refused load too, so anything left in the map is freed.
    for (auto& entry : loaded.Protocol) events.insert(entry.second);
    for (Event* event : events) delete event;
  }
  // At least one round must be refused, or the damage had no effect and the test proved nothing.
  // This also means that zero rounds fail, since 0 < 0 is false.
  EXPECT_LT(read, rounds);
}

}  // namespace
}  // namespace Tessura
