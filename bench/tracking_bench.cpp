// The tracking data of a long run as the main window writes it at every GUI
// step and a time-trace window that keeps every curve updated reads and draws
// it: processor time, bytes written and bytes read per step, early against
// late in the run.
//
//   tracking_bench [steps=900, at least 400] [cells=2] [species=8]
#include "common/c_numbers.h"
#include "tesSimulator/gui/plots/cell_trace.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "bench/machine_readings.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Running totals of the process since it started, so a step's share is the difference of two
// readings. They are doubles because the results are averaged and divided.
struct Io {
  double written = 0;
  double read = 0;
};

// The kernel counts here what read and write calls passed, also when the page cache served them,
// so the figures do not depend on how fast the disk is. If the file cannot be opened, both counts
// stay 0.
Io io() {
  std::ifstream file("/proc/self/io");
  Io counts;
  std::string key;
  double value = 0;
  while (file >> key >> value) {
    if (key == "wchar:") counts.written = value;
    if (key == "rchar:") counts.read = value;
  }
  return counts;
}

struct StepCost {
  double seconds = 0, written = 0, read = 0;
};

// Averages the steps with indices from `from` up to but not including `to`. The sum is divided by
// the width of the range, not by the number of entries found, so the range must lie within
// `costs`.
StepCost mean(const std::vector<StepCost>& costs, size_t from, size_t to) {
  StepCost sum;
  for (size_t i = from; i < to && i < costs.size(); ++i) {
    sum.seconds += costs[i].seconds;
    sum.written += costs[i].written;
    sum.read += costs[i].read;
  }
  const double n = static_cast<double>(to - from);
  return {sum.seconds / n, sum.written / n, sum.read / n};
}

// Looks for "name=value" at the start of an argument: for "steps=500" the text after the six
// characters "steps=" is read as 500. The first match wins, and `fallback` stands in when there is
// none.
int argument(int argc, char** argv, const std::string& name, int fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string text = argv[i];
    if (text.rfind(name + "=", 0) == 0) return std::stoi(text.substr(name.size() + 1));
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is built, so this must come first. A
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tes::useCNumbers();
  // With at least 400 steps the late range (301-400 at the least) never overlaps steps 201-300,
  // which it is compared with.
  const int steps = std::max(argument(argc, argv, "steps", 900), 400);
  const int cells = argument(argc, argv, "cells", 2);
  const int species = argument(argc, argv, "species", 8);

  QStringList names;
  for (int i = 0; i < species; ++i) names << QStringLiteral("Species(s%1~u)").arg(i);
  TrackingFile file;
  if (!file.isValid()) {
    std::fprintf(stderr, "no tracking file: %s\n", qPrintable(file.error()));
    return 1;
  }
  TimeTraceWindow window(names, names, names, file.path());
  // Builds the record from the step number alone, so every run writes the same data. Each cell
  // gets four amounts per species, falling with time: 100000 at step 0 in cell 0, about 9091 at
  // step 9 in cell 1.
  const auto record = [&](int step) {
    TrackingRecord entry;
    for (int cell = 0; cell < cells; ++cell) {
      Cell_tTrace trace;
      trace.setTime(0.1 * step);
      trace.setVolume(1.3e-15);
      for (const QString& name : names)
        for (const char* kind : {"molecules", "complex_containing_molecule", "complex", "pattern"})
          trace.setAmount(kind, name.toStdString(), 1.0e5 / (1.0 + step + cell));
      entry[cell] = trace;
    }
    return entry;
  };
  // The first record and the window's set-up come before the loop, so their cost is in no step.
  file.append(record(0));
  window.selectCell(0);
  window.names()->selectAll();
  window.graphAll()->click();
  window.keepUpdated()->setChecked(true);

  std::vector<StepCost> costs;
  // Taken after record 0, so that only traces written in the loop are counted.
  const std::uint64_t tracesBefore = Cell_tTrace::tracesWritten();
  for (int step = 1; step <= steps; ++step) {
    // The clock is read before the first I/O reading and again after the second, so the time
    // includes both readings and the building of the record.
    const double start = processorSeconds();
    const Io before = io();
    // What the main window does for the tracking data and the time traces at a step.
    if (!file.append(record(step))) {
      std::fprintf(stderr, "step %d: %s\n", step, qPrintable(file.error()));
      return 1;
    }
    window.refreshCurrentItem();
    window.setSpeciesLists(names, names, names);
    // The program's event loop runs between two steps: the replaced plots go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Events the refresh has left pending are handled inside the measured part, so their cost
    // belongs to this step.
    QCoreApplication::processEvents();
    const Io after = io();
    costs.push_back({processorSeconds() - start, after.written - before.written, after.read - before.read});
  }
  const StepCost early = mean(costs, 0, 100);
  // The first steps also make the plot's fonts and caches: steps 201-300 are
  // the first ones without them.
  const StepCost settled = mean(costs, 200, 300);
  // Step k has index k - 1: with 900 steps this takes indices 800 to 899, which are steps 801-900.
  const StepCost late = mean(costs, static_cast<size_t>(steps) - 100, static_cast<size_t>(steps));
  std::printf("tracking_bench: %d steps, %d cells, %d species per kind, %d curves kept updated\n", steps, cells, species,
              species);
  std::printf("  steps 1-100:   %.3f ms processor, %.0f bytes written, %.0f bytes read per step\n",
              1e3 * early.seconds, early.written, early.read);
  std::printf("  steps 201-300: %.3f ms processor, %.0f bytes written, %.0f bytes read per step\n",
              1e3 * settled.seconds, settled.written, settled.read);
  std::printf("  steps %d-%d: %.3f ms processor, %.0f bytes written, %.0f bytes read per step\n", steps - 99, steps,
              1e3 * late.seconds, late.written, late.read);
  // A ratio near 1 means that a step costs the same however long the run already is: 2.0 ms early
  // and 2.4 ms late give 1.20. The goals are only printed; the exit code does not depend on them.
  std::printf("  late/early: processor %.2f, written %.2f, read %.2f (goal <= 1.3); traces serialised per step %.2f\n",
              late.seconds / early.seconds, late.written / early.written, late.read / early.read,
              static_cast<double>(Cell_tTrace::tracesWritten() - tracesBefore) / steps);
  std::printf("  late/steps 201-300: processor %.2f (goal <= 1.3)\n", late.seconds / settled.seconds);
  std::printf("  tracking file at the end: %lld bytes, %llu records parsed by the window\n",
              static_cast<long long>(QFileInfo(file.path()).size()),
              static_cast<unsigned long long>(window.trackingReader().recordsParsed()));
  return 0;
}
