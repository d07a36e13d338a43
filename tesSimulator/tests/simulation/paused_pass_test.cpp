// A pause asked for while a pass runs ends the pass within one of the
// integrator's own steps, at the run's last finished step (its clock and
// state, nothing half-integrated), and the run goes on from there as if it
// had not been paused. And tolerances the integrator does not hold, set
// through the API: refused, and the run goes on with its own.
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/event.h"
#include "tesSimulator/simulation/run_stopped.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/tests/simulation/example_run.h"
#include "tesSimulator/tests/support/held_evaluation.h"

#include "common/testsupport/diagnostic_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tessura::test {
namespace {

OdeSystem& odeOf(SimulationDriver& driver) { return *driver.getGeometry()->structure->odeSystem(); }

// The small run and the same run with a protocol (no screen update: a pass
// is one interval, with events inside it).
const char* const kRuns[] = {"small_cell_abc.sdc", "small_cell_protocol.sdc"};

// A pause asked for before a pass ends it at its first integration: the
// clock and the state stay, the request holds until cleared, and then the
// run makes the very passes a run never paused makes, to the last bit.
TEST(PausedPass, AskedBeforeThePassKeepsTheRunWhereItWasAndThenItGoesOnAsIfNeverPaused) {
  for (const char* file : kRuns) {
    SCOPED_TRACE(file);
    const std::unique_ptr<ExampleRun> plain = buildExampleRun(file, false, 1);
    const std::unique_ptr<ExampleRun> paused = buildExampleRun(file, false, 1);
    ASSERT_NE(plain->driver(), nullptr);
    ASSERT_NE(paused->driver(), nullptr);
    PassRecord plainPasses, pausedPasses;
    tes::test::DiagnosticCapture diagnostics;
    for (int pass = 0; pass < 3; ++pass) {
      ASSERT_TRUE(plain->driver()->runUntilUiEvent());
      plainPasses.recordPass(odeOf(*plain->driver()));
    }

    SimulationDriver& driver = *paused->driver();
    ASSERT_TRUE(driver.runUntilUiEvent());
    pausedPasses.recordPass(odeOf(driver));
    const double time = driver.getSimulatedTime();
    const std::vector<double> state = odeOf(driver).state;
    driver.requestPause();
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_FALSE(driver.runUntilUiEvent());
      EXPECT_EQ(driver.getSimulatedTime(), time);
      EXPECT_TRUE(sameBits(odeOf(driver).state, state));
      EXPECT_FALSE(driver.isStopped());
    }
    driver.clearPauseRequest();
    for (int pass = 1; pass < 3; ++pass) {
      ASSERT_TRUE(driver.runUntilUiEvent());
      pausedPasses.recordPass(odeOf(driver));
    }
    expectSamePasses(plainPasses, pausedPasses, 3);
    EXPECT_EQ(driver.getSimulatedTime(), plain->driver()->getSimulatedTime());
  }
}

// An event of the protocol that asks for a pause when it fires, as the
// user's Pause may come between two steps of a pass; without `pauses` it
// only splits the pass there.
class PauseAskingEvent : public Event {
 public:
  explicit PauseAskingEvent(bool pauses) : pauses(pauses) {}
  void fire(EventTime when) override {
    if (pauses) getSimulation()->requestPause();
    Event::fire(when);
  }

 private:
  const bool pauses;
};

// The protocol run (a pass is one interval of 1 s, B set at 2.5 s) with an
// event at 2.25 s: a pause asked for there ends the third pass at 2.25 s,
// its last finished step, before B is set. Resumed, the pass goes on to
// the end it had (3 s, not 3.25 s), sets B at its time, and the run makes
// the passes of a run never paused to the last bit.
TEST(PausedPass, AskedWithinAPassKeepsItsStepsDoneAndTheNextPassEndsWhereItWouldHave) {
  const auto withEventAt = [](bool pauses) {
    return [pauses](TesDescription& description) {
      description.Protocol[EventTime(2.25, 0.0)] = new PauseAskingEvent(pauses);
    };
  };
  const std::unique_ptr<ExampleRun> plain = buildExampleRun("small_cell_protocol.sdc", false, 1, withEventAt(false));
  const std::unique_ptr<ExampleRun> paused = buildExampleRun("small_cell_protocol.sdc", false, 1, withEventAt(true));
  ASSERT_NE(plain->driver(), nullptr);
  ASSERT_NE(paused->driver(), nullptr);
  ASSERT_EQ(paused->driver()->getTimeStep(), 1.0);
  tes::test::DiagnosticCapture diagnostics;
  PassRecord plainPasses, pausedPasses;
  for (int pass = 0; pass < 4; ++pass) {
    ASSERT_TRUE(plain->driver()->runUntilUiEvent());
    plainPasses.recordPass(odeOf(*plain->driver()));
  }
  SimulationDriver& driver = *paused->driver();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(driver.runUntilUiEvent());
    pausedPasses.recordPass(odeOf(driver));
  }
  EXPECT_FALSE(driver.runUntilUiEvent());
  EXPECT_EQ(driver.getSimulatedTime(), 2.25);
  driver.clearPauseRequest();
  for (const double end : {3.0, 4.0}) {
    ASSERT_TRUE(driver.runUntilUiEvent());
    EXPECT_EQ(driver.getSimulatedTime(), end);
    pausedPasses.recordPass(odeOf(driver));
  }
  expectSamePasses(plainPasses, pausedPasses, 4);
}

// The abc example in its round cell, cell shapes off, built as the program
// builds it.
struct RoundCellRun {
  RoundCellRun() {
    EXPECT_TRUE(description.load(TES_EXAMPLES_DIR "/abc_round_cell.sdc"));
    description.ThePottsParameters.doPottsUpdate = false;
    build = SimulationDriver::build(&description);
    EXPECT_FALSE(build.failure);
  }
  SimulationDriver& driver() const { return *build.driver; }
  TesDescription description;
  SimulationBuild build;
};

// A pass held inside its integration, as a long one is (a stiff model, a
// large grid), is paused from another thread, as the window's Pause does:
// it ends within seconds of the release at the last finished step. The
// evaluation no longer held, the run goes on and makes the very pass a run
// never paused makes.
TEST(PausedPass, ALongPassPausedFromAnotherThreadEndsWithinSecondsAtItsLastFinishedStep) {
  const RoundCellRun plain, paused;
  ASSERT_TRUE(plain.build.driver && paused.build.driver);
  tes::test::DiagnosticCapture diagnostics;
  SimulationDriver& driver = paused.driver();
  // Both runs numbered for the first pass, before any integration: a pass
  // paused before it begins leaves a run as if never paused.
  for (const RoundCellRun* run : {&plain, &paused}) {
    run->driver().requestPause();
    ASSERT_FALSE(run->driver().runUntilUiEvent());
    run->driver().clearPauseRequest();
  }
  const std::vector<double> state = odeOf(driver).state;
  ASSERT_FALSE(state.empty());

  using Clock = std::chrono::steady_clock;
  std::optional<HeldEvaluation> held(std::in_place, odeOf(driver));
  std::future<bool> pass = std::async(std::launch::async, [&driver] { return driver.runUntilUiEvent(); });
  ASSERT_TRUE(held->waitUntilHeld(std::chrono::seconds(60))) << "the pass never reached its integration";
  driver.requestPause();
  const Clock::time_point asked = Clock::now();
  held->release();
  ASSERT_EQ(pass.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the pause was not taken";
  const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
  EXPECT_FALSE(pass.get());
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(driver.getSimulatedTime(), 0.0);
  EXPECT_TRUE(sameBits(odeOf(driver).state, state));

  held.reset();
  driver.clearPauseRequest();
  ASSERT_TRUE(driver.runUntilUiEvent());
  ASSERT_TRUE(plain.driver().runUntilUiEvent());
  EXPECT_EQ(driver.getSimulatedTime(), 1.0);
  EXPECT_TRUE(sameBits(odeOf(driver).state, odeOf(plain.driver()).state));
}

// A tolerance outside what the integrator holds, set through the API, is
// refused in the words the integrator panel's note gives, and the run keeps
// its own: it makes the very passes of a run never asked.
TEST(ToleranceOutsideItsRange, IsRefusedAndTheRunGoesOnWithItsOwn) {
  const struct {
    bool relative;
    double value;
    QString words;
  } cases[] = {
      {false, 0.0, QStringLiteral("\"0\" is below 1e-22: an absolute tolerance is 1e-22 or more")},
      {false, 1e-30, QStringLiteral("\"1e-30\" is below 1e-22: an absolute tolerance is 1e-22 or more")},
      {false, 11.0, QStringLiteral("\"11\" is above 10: an absolute tolerance lies from 1e-22 to 10")},
      {false, std::nan(""), QStringLiteral("\"nan\" is not a finite number")},
      {true, 1e-14, QStringLiteral("\"1e-14\" is below 1e-10: a relative tolerance is 1e-10 or more")},
      {true, -1e-4, QStringLiteral("\"-0.0001\" is below 1e-10: a relative tolerance is 1e-10 or more")},
      {true, 0.5, QStringLiteral("\"0.5\" is above 0.1: a relative tolerance lies from 1e-10 to 0.1")},
  };
  const std::unique_ptr<ExampleRun> plain = buildExampleRun("small_cell_abc.sdc", false, 1);
  ASSERT_NE(plain->driver(), nullptr);
  PassRecord plainPasses;
  tes::test::DiagnosticCapture diagnostics;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(plain->driver()->runUntilUiEvent());
    plainPasses.recordPass(odeOf(*plain->driver()));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.toStdString());
    const std::unique_ptr<ExampleRun> run = buildExampleRun("small_cell_abc.sdc", false, 1);
    ASSERT_NE(run->driver(), nullptr);
    OdeSystem& ode = odeOf(*run->driver());
    const long changes = ode.changeCount();
    EXPECT_EQ(c.relative ? ode.setRtol(c.value) : ode.setAtol(c.value), c.words);
    EXPECT_EQ(ode.getRtol(), 1e-4);
    EXPECT_EQ(ode.getAtol(), 1e-14);
    EXPECT_EQ(ode.changeCount(), changes) << "nothing the run runs with changed";
    PassRecord passes;
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(run->driver()->runUntilUiEvent());
      passes.recordPass(ode);
    }
    expectSamePasses(plainPasses, passes, 2);
  }
}

}  // namespace
}  // namespace Tessura::test
