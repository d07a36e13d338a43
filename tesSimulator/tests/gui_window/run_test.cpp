// Runs through the main window with the real simulation thread: a timed run
// of ten simulated seconds, and the amounts the window reports against the
// simulation's own element concentrations and against a run without window.
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/gui_window/window_session.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace Tessura {
namespace {

constexpr double kAvogadro = 6.02214179e23;

// Molecules of each complex in the cell, summed from the element
// concentrations: volume concentration x litres plus, on every membrane
// face, concentration x area.
std::map<std::string, double> amountsOf(const SpatialRegion& cell) {
  std::map<std::string, double> amounts;
  const ReactionNetwork* network = cell.structure->network();
  for (const QString& name : network->getCpxNameList()) {
    MoleculeComplex* complex = network->getComplex(name.toLatin1().constData());
    double mol = 0.0;
    for (const VolumeElement* element : cell.volumeElements) {
      mol += element->getMoleculeComplexConc(complex) * element->volume * 1000.0;
      for (const MembraneElement* face : element->membraneElementSlots())
        if (face != nullptr) mol += face->getMoleculeComplexConc(complex) * face->area;
    }
    amounts[name.toStdString()] = mol * kAvogadro;
  }
  return amounts;
}

std::map<std::string, double> trackedComplexes(const Cell_tTrace& trace) {
  const auto all = trace.getAmounts();
  const auto complexes = all.find("complex");
  return complexes == all.end() ? std::map<std::string, double>{} : complexes->second;
}

void expectSameAmounts(const std::map<std::string, double>& expected, const std::map<std::string, double>& actual,
                       double relative) {
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [name, amount] : expected) {
    ASSERT_TRUE(actual.count(name)) << name;
    EXPECT_NEAR(actual.at(name), amount, relative * std::max(1.0, std::abs(amount))) << name;
  }
}

TEST(RunwrightRun, TenSecondsThroughTheWindowReportTheSimulationsOwnAmounts) {
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  run.prompter.answerInts({10});
  window.controlWidget->simulateForButton->click();
  window.controlWidget->waitForThreadToFinish();

  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 10.0);
  EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  ASSERT_TRUE(reading.problem.isEmpty());
  ASSERT_EQ(reading.records.size(), 11u);
  const Cell_tTrace& last = reading.records.back().at(0);
  EXPECT_DOUBLE_EQ(last.getTime(), 10.0);

  // What the window wrote is what the simulation holds.
  const std::map<std::string, double> own = amountsOf(*window.cells.front());
  expectSameAmounts(own, trackedComplexes(last), 1e-12);

  // And what the same description gives without any window.
  TesDescription description;
  description.load(test::exampleDescription().toLocal8Bit().constData());
  SimulationBuild headless = SimulationDriver::build(&description);
  ASSERT_FALSE(headless.failure);
  for (int i = 0; i < 10; ++i) headless.driver->runUntilUiEvent();
  expectSameAmounts(amountsOf(*headless.driver->getGeometry()->cellRegion(0)), trackedComplexes(last), 1e-9);

  // The run moved something: A + B -> C made C.
  EXPECT_GT(trackedComplexes(last).at("C"), 0.0);
}

TEST(RunwrightRun, ADescriptionWithAProtocolAndNoScreenUpdateRunsThroughTheWindow) {
  test::ScriptedSession run(test::exampleFolder() + QStringLiteral("/small_cell_protocol.sdc"));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  run.prompter.answerInts({2});
  window.controlWidget->simulateForButton->click();
  window.controlWidget->waitForThreadToFinish();
  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 2.0 * window.driver->getTimeStep());
  EXPECT_EQ(readTrackingArchive(window.trackingFile).records.size(), 3u);
}

}  // namespace
}  // namespace Tessura
