// A run built and stepped as Runwright's driver does it, for the tests of
// running out of memory under a data limit the test sets.
//   out_of_memory_child <description> <passes>
// Prints on standard output "data start <kB>" (the data mapped when main
// begins), "data built <kB>" and "data pass <n> <kB>" (the data mapped at each
// point), "resident peak <kB>" (VmHWM after the last pass) and "threads start <n>" (the threads when main begins: the
// libraries' own, started as they load, and main). A failed build ends through tes::fatalExit with its message and
// code; a pass that runs out of memory with the driver's message for it
// (exit code 1).
#include "common/fatal.h"
#include "common/memory_reserve.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "common/testsupport/limited_process.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <new>

int main(int argc, char** argv) {
  std::printf("data start %ld\n", Tessura::test::mappedDataKb());
  std::printf("threads start %ld\n", Tessura::test::threadCount());
  std::fflush(stdout);
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: out_of_memory_child <description> <passes>\n");
    return 2;
  }
  Tessura::TesDescription description;
  if (!description.load(argv[1])) return 2;
  // Made before memory can run out, as the program makes it, with the
  // program's reserve for writing it out.
  const QString outOfMemory = Tessura::outOfMemoryWhileRunning().message;
  tes::keepMemoryReserve();
  Tessura::SimulationBuild build = Tessura::SimulationDriver::build(&description);
  if (build.failure) tes::fatalExit(build.failure->message, build.failure->exitCode);
  std::printf("data built %ld\n", Tessura::test::mappedDataKb());
  std::fflush(stdout);
  const int passes = std::atoi(argv[2]);
  for (int pass = 1; pass <= passes; ++pass) {
    try {
      build.driver->runUntilUiEvent();
    } catch (const std::bad_alloc&) {
      tes::fatalExit(outOfMemory, 1);
    }
    std::printf("data pass %d %ld\n", pass, Tessura::test::mappedDataKb());
    std::fflush(stdout);
  }
  std::printf("resident peak %ld\n", Tessura::test::residentPeakKb());
  return 0;
}
