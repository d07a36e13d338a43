// Runwright under data and address-space limits, as `ulimit -d` and
// `ulimit -v` set them, on a real display with the system's GL driver
// (Xvfb): the program's own start-up and windows run in a child process
// (runwright_probe) with scripted answers. Under every limit it either
// runs, or ends within seconds with exit code 1 and a message about memory
// on standard error (and in a box where its windows can show one); never a
// signal or a hang. Without a display these tests are skipped.
#include "tesSimulator/tests/simulation/driver_examples.h"
#include "tesSimulator/tests/support/data_limited_process.h"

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

// The limits where, before the program counted what its windows take, it
// hung (24 and 85 MB of data: Qt's bus thread, the GL driver's render
// threads could not start), crashed in the GL driver (900 MB of address
// space), or let the lattice through where its windows left it no room
// (3.2 GB of address space; refused in the box on 1 to 11 cores). 1 GB of
// data refused the lattice in its box as now, but said nothing on standard
// error. The example runs under 6 GB of address space and 1 GB of data.
TEST(RunwrightUnderMemoryLimits, EndsWithAMessageAboutMemoryOrRuns) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  const struct {
    const char* name;
    int resource;
    long limitKb;
    Description run;
    Outcome outcome;
  } cases[] = {
      {"-d 24 MB", RLIMIT_DATA, 24 * kMB, Description::receptorLigand, Outcome::refusedAtStart},
      {"-d 85 MB", RLIMIT_DATA, 85 * kMB, Description::receptorLigand, Outcome::refusedAtStart},
      {"-v 900 MB", RLIMIT_AS, 900 * kMB, Description::receptorLigand, Outcome::refusedAtStart},
      {"-v 3.2 GB, lattice", RLIMIT_AS, 3200 * kMB, Description::lattice, Outcome::refusedInBox},
      {"-d 1 GB, lattice", RLIMIT_DATA, 1000 * kMB, Description::lattice, Outcome::refusedInBox},
      {"-v 6 GB", RLIMIT_AS, 6000 * kMB, Description::receptorLigand, Outcome::runs},
      {"-d 1 GB", RLIMIT_DATA, 1000 * kMB, Description::receptorLigand, Outcome::runs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    QString error;
    const QString description = writeDescription(c.run, folder, &error);
    ASSERT_FALSE(description.isEmpty()) << error.toStdString();
    // The user's environment as it is, the display's platform.
    const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "xcb"},
                                          {"TES_MEMORY_LIMIT_MB", QString()},
                                          {"TES_PROBE_SDC", description},
                                          {"TES_PROBE_CLOSE", "timed"},
                                          {"TES_PROBE_SECONDS", "100000"},
                                          {"TES_PROBE_CLOSE_MS", "2500"}};
    QElapsedTimer clock;
    clock.start();
    const test::LimitedRun limited =
        test::runLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, c.resource, c.limitKb, 40000);
    const qint64 elapsedMs = clock.elapsed();
    ASSERT_TRUE(limited.ended) << "no end within the guard time";
    EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
    const std::string shown = limited.output.toStdString() + limited.errors.toStdString();
    switch (c.outcome) {
      case Outcome::refusedAtStart:
        EXPECT_EQ(limited.exitCode, 1) << shown;
        EXPECT_TRUE(limited.errors.startsWith(QStringLiteral("Not enough memory: Runwright needs about "))) << shown;
        EXPECT_FALSE(limited.output.contains(QStringLiteral("box: "))) << shown;
        // Before Qt, where no thread of it could wait: at once.
        EXPECT_LT(elapsedMs, 10000);
        break;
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
    }
  }
}

}  // namespace
}  // namespace Tessura
