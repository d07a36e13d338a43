/*
 * Checks how a run's event list orders, keeps and fires events. Entries are keyed by time and then
 * priority; registering an event whose priority is taken moves it up a little, and firing advances
 * the current position while the fired entries stay in the schedule. A periodic event puts its
 * next occurrence into the schedule when it fires. Initializing the list adds the start at time 0,
 * from which runs proceed, so tests that fire events do it first. Registered events are made with
 * new, because the list deletes them.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/simulation/event_list.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tessura {
namespace {

// Compared as a whole line with what the list prints, so any change of the wording there has to be
// made here too.
const QString kTooMany = QStringLiteral("too many events registered in priority interval. Event order will be undefined.");
const double kInf = std::numeric_limits<double>::infinity();

// An event that counts how many of its kind are alive.
class CountedEvent : public Event {
 public:
  // The priority is set before registration, since registering may replace it when it is taken.
  explicit CountedEvent(SimulationDriver* driver, double priority) : Event(driver) {
    setPriority(priority);
    ++alive;
  }
  ~CountedEvent() override { --alive; }
  // Shared by the tests of this program, so each must leave it at zero: a later test expects
  // exactly its own two events to be alive.
  static int alive;
};
int CountedEvent::alive = 0;

class EventListTest : public testing::Test {
 protected:
  EventList& list() { return *driver.getEventList(); }

  // Fires every entry up to and including time `until`.
  void runUntil(double until) {
    // timeToNextEvent counts from the current entry, so the sum is the absolute time of the next
    // one: at 3 with 0.25 to go it is 3.25. Infinity means nothing is pending, and testing it
    // first keeps getCurrent from being read on a list without a start. With a periodic event,
    // `until` must be finite or the loop never ends.
    while (list().timeToNextEvent() != kInf &&
           list().getCurrent()->first.getTime() + list().timeToNextEvent() <= until) {
      list().fireNextEvent();
    }
  }

  // The occurrences that fired, in order, as (time, label).
  std::vector<std::pair<double, std::string>> fired(const std::map<const Event*, std::string>& labels) {
    std::vector<std::pair<double, std::string>> result;
    for (const auto& [when, event] : list().getOccuredEvents()) result.emplace_back(when.getTime(), labels.at(event));
    return result;
  }

  // Must stay above the driver, which takes its address: members are built in this order and
  // destroyed in reverse.
  TesDescription description;
  SimulationDriver driver{&description, SimulationDriver::LinksOnly{}};
};

TEST_F(EventListTest, EachKindStartsWithItsOwnPriority) {
  // The smallest positive normal double. At time 0 the start therefore sorts after an event of
  // priority 0 and before one of any ordinary positive priority.
  EXPECT_EQ(InitEvent(&driver).getPriority(), 2.2250738585072014e-308);
  EXPECT_GT(InitEvent(&driver).getPriority(), 0.0);
  EXPECT_EQ(PottsEvent(&driver).getPriority(), 0.0);
  EXPECT_EQ(UiEvent(&driver).getPriority(), 1000.0);
  EXPECT_EQ(SetConcentrationEvent(&driver, "A").getPriority(), 0.0);
  EXPECT_EQ(SetConstantConcentrationEvent(&driver, "A", 1.0, nullptr, false).getPriority(), 0.0);
  // Lives on the stack, so it must not be registered with the list.
  const UiEvent ui(&driver);
  EXPECT_FALSE(ui.isPeriodic());
  EXPECT_EQ(ui.getPeriod(), 0.0);
  EXPECT_EQ(ui.getSimulation(), &driver);
}

TEST_F(EventListTest, ATakenPriorityMovesHalfwayToTheNextHigherOne) {
  // With nothing above it, 1000 moves to 1005; a third 1000 then finds 1005 above it and takes
  // 1002.5. A zero can move only when something lies above it: the start's tiny priority gives
  // half of that, but in a list without a start the zero stays and the message is printed. The
  // start counts although it is at time 0 and these events are at 5, so priorities are compared
  // across times.
  const struct {
    const char* what;
    bool initialized;
    std::vector<double> priorities;  // registered in this order, all at time 5
    std::vector<double> expected;    // the priorities they end with
    int messages;
  } cases[] = {
      {"a second screen update", false, {1000.0, 1000.0}, {1000.0, 1005.0}, 0},
      {"a third screen update", false, {1000.0, 1000.0, 1000.0}, {1000.0, 1005.0, 1002.5}, 0},
      {"below a higher one", false, {1.0, 3.0, 1.0}, {1.0, 3.0, 2.0}, 0},
      {"two zeros after the start", true, {0.0, 0.0}, {0.0, 1.1125369292536007e-308}, 0},
      {"two zeros with nothing above", false, {0.0, 0.0}, {0.0, 0.0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh description and driver for each case, so priorities taken in one case cannot shift
    // those of the next.
    TesDescription own;
    SimulationDriver run(&own, SimulationDriver::LinksOnly{});
    if (c.initialized) run.getEventList()->initialize(&run);
    std::vector<Event*> events;
    tes::test::DiagnosticCapture said;
    for (double priority : c.priorities) {
      events.push_back(new CountedEvent(&run, priority));
      run.getEventList()->registerEvent(events.back(), 5.0);
    }
    const QStringList printed = said.lines();
    std::vector<double> actual;
    for (const Event* event : events) actual.push_back(event->getPriority());
    // Exact comparison works because these midpoints have exact double values. Half of the start's
    // priority is a subnormal number, which would become 0 in a build that flushes those to zero.
    EXPECT_EQ(actual, c.expected);
    QStringList expectedLines;
    for (int i = 0; i < c.messages; ++i) expectedLines << kTooMany;
    EXPECT_EQ(printed, expectedLines);
  }
  // The event that kept a taken priority was kept too, and deleted with its list.
  EXPECT_EQ(CountedEvent::alive, 0);
}

TEST_F(EventListTest, AnUnresolvableClashKeepsTheEventAndDropsOnlyTheDuplicateOccurrence) {
  auto* first = new CountedEvent(&driver, 0.0);
  auto* second = new CountedEvent(&driver, 0.0);
  tes::test::DiagnosticCapture said;
  // The list is not initialized, so no start lies above priority 0 and the clash cannot be
  // resolved.
  list().registerEvent(first, 2.0);
  list().registerEvent(second, 2.0);
  list().registerEvent(second, 3.0);  // a second registration only schedules
  EXPECT_EQ(said.lines(), QStringList{kTooMany});
  EXPECT_EQ(CountedEvent::alive, 2);
  // One entry for two living events: the size of this container does not tell how many events the
  // list has to delete.
  EXPECT_EQ(list().getRegistredEvents().size(), 1u);
  // Same time and priority as the first: the second's occurrence at 2 is dropped.
  ASSERT_EQ(list().getScheduledEvents().size(), 2u);
  EXPECT_EQ(list().getScheduledEvents().at(EventTime(2.0, 0.0)), first);
  EXPECT_EQ(list().getScheduledEvents().at(EventTime(3.0, 0.0)), second);
}

TEST_F(EventListTest, PeriodicEventsFireInTimeThenPriorityOrder) {
  struct Registration {
    std::string label;
    double priority;
    bool periodic;
    double period;
    double time;
  };
  using Fired = std::vector<std::pair<double, std::string>>;
  // The end time of 100 lets the cases without a repeating event run until nothing is pending. In
  // the case at time 0, "early" has the key (0, 0), which lies before the start and is never
  // reached; "late" is moved to a priority just above 0 and still fires at 0.5.
  const struct {
    const char* what;
    std::vector<Registration> registrations;
    double until;
    Fired expected;
  } cases[] = {
      {"potts before screen update at equal times",
       {{"ui", 1000.0, true, 1.0, 1.0}, {"potts", 0.0, true, 2.0, 2.0}},
       4.0,
       {{1, "ui"}, {2, "potts"}, {2, "ui"}, {3, "ui"}, {4, "potts"}, {4, "ui"}}},
      {"a second screen update fires after the first",
       {{"ui1", 1000.0, true, 2.0, 2.0}, {"ui2", 1000.0, true, 2.0, 2.0}, {"potts", 0.0, true, 3.0, 3.0}},
       6.0,
       {{2, "ui1"}, {2, "ui2"}, {3, "potts"}, {4, "ui1"}, {4, "ui2"}, {6, "potts"}, {6, "ui1"}, {6, "ui2"}}},
      {"period 2 from 2", {{"p", 0.0, true, 2.0, 2.0}}, 7.0, {{2, "p"}, {4, "p"}, {6, "p"}}},
      {"period 0 fires once", {{"p", 0.0, true, 0.0, 1.0}}, 100.0, {{1, "p"}}},
      {"not periodic", {{"once", 0.0, false, 1.0, 1.5}}, 100.0, {{1.5, "once"}}},
      {"time 0 priority 0 sorts before the start",
       {{"early", 0.0, false, 0.0, 0.0}, {"late", 0.0, false, 0.0, 0.5}},
       100.0,
       {{0.5, "late"}}},
      {"before time 0", {{"past", 1000.0, false, 0.0, -1.0}, {"zero", 1000.0, false, 0.0, 0.0}}, 100.0, {{0, "zero"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TesDescription own;
    SimulationDriver run(&own, SimulationDriver::LinksOnly{});
    EventList& events = *run.getEventList();
    events.initialize(&run);
    std::map<const Event*, std::string> labels;
    for (const Registration& r : c.registrations) {
      // A UiEvent stands in for each label, "potts" included, because only the priority, period
      // and time given here decide the order.
      auto* event = new UiEvent(&run);
      event->setPriority(r.priority);
      event->setPeriodic(r.periodic);
      event->setPeriod(r.period);
      // Keyed by the event itself, so a label still fits after registration has changed the
      // priority.
      labels[event] = r.label;
      events.registerEvent(event, r.time);
    }
    while (events.timeToNextEvent() != kInf &&
           events.getCurrent()->first.getTime() + events.timeToNextEvent() <= c.until) {
      events.fireNextEvent();
    }
    Fired actual;
    // at() throws for an event without a label, so the case also fails if the start is ever
    // recorded as having occurred.
    for (const auto& [when, event] : events.getOccuredEvents()) actual.emplace_back(when.getTime(), labels.at(event));
    EXPECT_EQ(actual, c.expected);
  }
}

TEST_F(EventListTest, TheStartIsTheCurrentPositionAndNeverFires) {
  EXPECT_EQ(list().timeToNextEvent(), kInf);
  list().fireNextEvent();  // nothing to fire
  list().initialize(&driver);
  ASSERT_EQ(list().getScheduledEvents().size(), 1u);
  const Event* start = list().getCurrent()->second;
  EXPECT_EQ(start->className(), "InitEvent");
  EXPECT_EQ(list().getCurrent()->first, EventTime(0.0, 2.2250738585072014e-308));
  // The start is in the schedule but counts as already passed, so nothing is pending.
  EXPECT_EQ(list().timeToNextEvent(), kInf);
  list().fireNextEvent();  // still nothing after the start
  EXPECT_TRUE(list().getOccuredEvents().empty());

  auto* ui = new UiEvent(&driver);
  list().registerEvent(ui, 2.5);
  EXPECT_EQ(list().timeToNextEvent(), 2.5);
  list().fireNextEvent();
  EXPECT_TRUE(ui->hasFired());
  EXPECT_EQ(list().getCurrent()->second, ui);
  EXPECT_EQ(list().timeToNextEvent(), kInf);
  EXPECT_EQ(list().getOccuredEvents().size(), 1u);
}

TEST_F(EventListTest, UnschedulingRemovesOnlyThePendingOccurrence) {
  list().initialize(&driver);
  auto* ui = new UiEvent(&driver);
  ui->setPeriodic(true);
  ui->setPeriod(1.0);
  list().registerEvent(ui, 1.0);
  auto* potts = new PottsEvent(&driver);
  potts->setPeriodic(true);
  potts->setPeriod(10.0);
  list().registerEvent(potts, 10.0);
  runUntil(3.0);
  // By now the schedule holds six entries: the start, the screen updates at 1, 2 and 3 that have
  // fired, the one pending at 4 and the Potts step at 10.
  ASSERT_EQ(list().getCurrent()->first, EventTime(3.0, 1000.0));
  EXPECT_TRUE(list().getScheduledEvents().count(EventTime(4.0, 1000.0)));

  // The screen-update interval becomes 0.25 at time 3.
  list().unscheduleEvent(ui);
  EXPECT_FALSE(list().getScheduledEvents().count(EventTime(4.0, 1000.0)));
  EXPECT_EQ(list().getCurrent()->first, EventTime(3.0, 1000.0));
  for (double t : {1.0, 2.0, 3.0}) EXPECT_TRUE(list().getScheduledEvents().count(EventTime(t, 1000.0))) << t;
  EXPECT_TRUE(list().getScheduledEvents().count(EventTime(10.0, 0.0)));
  list().unscheduleEvent(ui);  // nothing pending: nothing changes
  EXPECT_EQ(list().getScheduledEvents().size(), 5u);  // start, 1, 2, 3 and the Potts step

  // A new period takes effect only when the event next fires, so the first occurrence at the new
  // interval is scheduled by hand at 3 + 0.25. The old one at 4 had to be removed before that, or
  // it would remain beside the new series.
  ui->setPeriod(0.25);
  EXPECT_TRUE(list().scheduleEvent(ui, 3.25).second);
  EXPECT_EQ(list().timeToNextEvent(), 0.25);
  runUntil(4.0);
  std::vector<double> times;
  for (const auto& [when, event] : list().getOccuredEvents()) {
    if (event == ui) times.push_back(when.getTime());
  }
  // Multiples of 0.25 are exact in a double, so the times can be compared for equality.
  EXPECT_EQ(times, (std::vector<double>{1.0, 2.0, 3.0, 3.25, 3.5, 3.75, 4.0}));

  // A fired entry is never removed by time either; a pending one is.
  list().unscheduleEventAt(ui, 3.0);
  EXPECT_TRUE(list().getScheduledEvents().count(EventTime(3.0, 1000.0)));
  list().unscheduleEventAt(ui, 4.25);
  EXPECT_FALSE(list().getScheduledEvents().count(EventTime(4.25, 1000.0)));
  // The current position is 4, so the step at 10 is 6 away.
  EXPECT_EQ(list().timeToNextEvent(), 6.0);  // the Potts step at 10
}

TEST_F(EventListTest, RecordingAndSchedulingKeepAnOccupiedKey) {
  list().initialize(&driver);
  auto* a = new UiEvent(&driver);
  list().registerEvent(a, 1.0);
  UiEvent unregistered(&driver);
  // The unregistered event has the same default priority of 1000, so its key (1, 1000) is taken.
  // Unlike registerEvent, scheduleEvent does not move the priority: it returns false with the
  // entry already there. The list thus keeps no pointer to this stack object.
  const auto taken = list().scheduleEvent(&unregistered, 1.0);
  EXPECT_FALSE(taken.second);
  EXPECT_EQ(taken.first->second, a);
  // The key is taken as given and need not match the event's own priority or any scheduled time.
  list().recordOccurrence(a, EventTime(7.0, 1.0));
  list().recordOccurrence(&unregistered, EventTime(7.0, 1.0));
  EXPECT_EQ(list().getOccuredEvents().at(EventTime(7.0, 1.0)), a);
}

TEST_F(EventListTest, RegisteringAfterAReferencePlacesTheEventJustAboveIt) {
  list().initialize(&driver);
  auto* ui = new UiEvent(&driver);
  list().registerEvent(ui, 1.0);
  auto* potts = new PottsEvent(&driver);
  list().registerEvent(potts, 1.0);
  auto* afterPotts = new PottsEvent(&driver);
  list().registerEventAfter(afterPotts, potts, 1.0);
  // Halfway between the reference's 0 and the next priority above it, the start's.
  EXPECT_EQ(afterPotts->getPriority(), 2.2250738585072014e-308 / 2);
  auto* afterUi = new PottsEvent(&driver);
  list().registerEventAfter(afterUi, ui, 1.0);
  // The priority comes from the reference: a Potts event, which starts at 0, ends above the screen
  // update's 1000.
  EXPECT_EQ(afterUi->getPriority(), 1005.0);
  // The start and the four events registered here, each with a priority of its own.
  EXPECT_EQ(list().getRegistredEvents().size(), 5u);
}

}  // namespace
}  // namespace Tessura
