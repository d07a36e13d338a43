// Runwright under data and address-space limits, as `ulimit -d` and
// `ulimit -v` set them, on a real display with the system's GL driver
// (Xvfb): the program's own start-up and windows run in a child process
// (runwright_probe) with scripted answers. Under every limit it either
// runs, or ends within seconds with exit code 1 and a message about memory
// on standard error (and in a box where its windows can show one); never a
// signal or a hang. Without a display these tests are skipped.
#include "tesSimulator/tests/simulation/driver_examples.h"
#include "common/testsupport/limited_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace Tessura {
namespace {

// What the run comes to under the limit.
enum class Outcome {
  refusedAtStart,  // before any window: standard error only
  refusedInBox,    // "Simulation is too large." in a box and on standard error
  runs,            // the windows and a timed run, closed after a few seconds
  refusedAtStartOrInBox,  // one of the two refusals, whichever the room allows
};

// The receptor-ligand example (two cells, about 75 MiB estimated) or the
// receptor-ligand run on 512 cells in 60^3 (about 1.9 GiB estimated).
enum class Description { receptorLigand, lattice };

QString writeDescription(Description run, const QTemporaryDir& folder, QString* error) {
  if (run == Description::receptorLigand) return QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.sdc");
  if (!QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                   folder.filePath(QStringLiteral("receptor_ligand.dbf"))) ||
      !test::writeLatticeRunFiles(folder.path(), 60, 8, true, error))
    return QString();
  return folder.filePath(QStringLiteral("lattice.sdc"));
}

constexpr long kMB = 1000 * 1000 / 1024;  // kB in a megabyte of the messages

// The probe with its windows shown and a timed run going for a few seconds,
// under the limit (kB; 0 for none).
test::LimitedRun runProbe(const QString& description, int resource, long limitKb, test::MemoryPeaks* peaks = nullptr) {
  // The user's environment as it is, the display's platform.
  const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "xcb"},
                                        {"TES_MEMORY_LIMIT_MB", QString()},
                                        {"TES_PROBE_SDC", description},
                                        {"TES_PROBE_CLOSE", "timed"},
                                        {"TES_PROBE_SECONDS", "100000"},
                                        {"TES_PROBE_CLOSE_MS", "2500"}};
  return test::runLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, resource, limitKb, 40000, peaks);
}

// What the program takes, its windows and the example's run, is measured
// here on this machine without a limit. Under a limit clearly below it the
// program must refuse to start at once (exit code 1, the limit named on
// standard error): where it did not, it hung (Qt's bus thread, the GL
// driver's render threads could not start) or crashed in the GL driver. A
// limit comfortably above it runs the example, and refuses the lattice,
// which the room left cannot hold, in its box, with its message on standard
// error as well.
TEST(RunwrightUnderMemoryLimits, EndsWithAMessageAboutMemoryOrRuns) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  QTemporaryDir folder;
  QString error;
  const QString example = writeDescription(Description::receptorLigand, folder, &error);
  const QString lattice = writeDescription(Description::lattice, folder, &error);
  ASSERT_FALSE(lattice.isEmpty()) << error.toStdString();

  test::MemoryPeaks need;
  const test::LimitedRun unlimited = runProbe(example, RLIMIT_DATA, 0, &need);
  ASSERT_EQ(unlimited.exitCode, 0) << unlimited.errors.toStdString();
  ASSERT_TRUE(unlimited.output.contains(QStringLiteral("box: Really Quit?|")));
  ASSERT_GT(need.data, 0);
  const auto scaled = [](long kb, double factor) { return static_cast<long>(static_cast<double>(kb) * factor); };

  const struct {
    const char* name;
    int resource;
    long limitKb;
    QString description;
    Outcome outcome;
  } cases[] = {
      {"-d 24 MB", RLIMIT_DATA, 24 * kMB, example, Outcome::refusedAtStart},
      {"-d 0.8 of the need", RLIMIT_DATA, scaled(need.data, 0.8), example, Outcome::refusedAtStart},
      {"-v 0.8 of the need", RLIMIT_AS, scaled(need.addressSpace, 0.8), example, Outcome::refusedAtStart},
      // Three times: on one core the allowance lies up to 1.7 times above the
      // need (the line through the measures on more cores), and the example
      // run's own estimate comes on top of it.
      {"-d 3 times the need", RLIMIT_DATA, scaled(need.data, 3), example, Outcome::runs},
      {"-v 3 times the need", RLIMIT_AS, scaled(need.addressSpace, 3), example, Outcome::runs},
      {"-d 3 times the need, lattice", RLIMIT_DATA, scaled(need.data, 3), lattice, Outcome::refusedInBox},
      // Room for the windows on two cores and more, not for the lattice's
      // address space; on one core not even for the windows' allowance:
      // refused either way, with its message.
      {"-v 1.6 times the need, lattice", RLIMIT_AS, scaled(need.addressSpace, 1.6), lattice,
       Outcome::refusedAtStartOrInBox},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", need " + std::to_string(need.data / kMB) + " MB of data, " +
                 std::to_string(need.addressSpace / kMB) + " MB of address space");
    QElapsedTimer clock;
    clock.start();
    const test::LimitedRun limited = runProbe(c.description, c.resource, c.limitKb);
    const qint64 elapsedMs = clock.elapsed();
    ASSERT_TRUE(limited.ended) << "no end within the guard time";
    EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
    const std::string shown = limited.output.toStdString() + limited.errors.toStdString();
    Outcome outcome = c.outcome;
    if (outcome == Outcome::refusedAtStartOrInBox)
      outcome = limited.output.contains(QStringLiteral("box: ")) ? Outcome::refusedInBox : Outcome::refusedAtStart;
    switch (outcome) {
      case Outcome::refusedAtStart: {
        EXPECT_EQ(limited.exitCode, 1) << shown;
        EXPECT_TRUE(limited.errors.startsWith(QStringLiteral("Not enough memory: Runwright needs about "))) << shown;
        const QString limitText = QStringLiteral(" beside any run, more than the %1 MB that the process's %2.\n")
                                      .arg(c.limitKb * 1024 / 1000000)
                                      .arg(c.resource == RLIMIT_AS
                                               ? QStringLiteral("address-space limit allows (ulimit -v)")
                                               : QStringLiteral("data-size limit allows (ulimit -d)"));
        EXPECT_TRUE(limited.errors.endsWith(limitText)) << shown;
        EXPECT_FALSE(limited.output.contains(QStringLiteral("box: "))) << shown;
        // Before Qt, where no thread of it could wait: at once.
        EXPECT_LT(elapsedMs, 10000);
        break;
      }
      case Outcome::refusedInBox:
        EXPECT_EQ(limited.exitCode, 1) << shown;
        EXPECT_EQ(limited.output.count(QStringLiteral("box: ")), 1) << shown;
        EXPECT_TRUE(limited.output.contains(QStringLiteral(
            "box: Simulation is too large.|Cannot build the run: the grid of 60 x 60 x 60 cubes ")))
            << shown;
        EXPECT_TRUE(limited.errors.contains(QStringLiteral("Cannot build the run: the grid of 60 x 60 x 60 cubes ")))
            << shown;
        // Checked by what the run maps, against the limit that was set.
        EXPECT_TRUE(limited.errors.contains(c.resource == RLIMIT_DATA
                                                ? QStringLiteral(" of data memory, more than the ")
                                                : QStringLiteral(" of address space, more than the ")))
            << shown;
        // Reading the 512 cells and the check take about a second.
        EXPECT_LT(elapsedMs, 20000);
        break;
      case Outcome::runs:
        EXPECT_EQ(limited.exitCode, 0) << shown;
        EXPECT_TRUE(limited.output.contains(QStringLiteral("box: Really Quit?|"))) << shown;
        break;
      case Outcome::refusedAtStartOrInBox:
        ADD_FAILURE() << "resolved above";
        break;
    }
  }
}

}  // namespace
}  // namespace Tessura
