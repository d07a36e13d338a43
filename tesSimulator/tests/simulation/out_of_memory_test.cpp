// Running out of memory while a run is built or runs, in a child process
// held to a data limit: the run ends with the message and exit code 1 within
// the guard time, never with a signal or a hang. The run is the
// receptor–ligand model on a lattice of small cells (membranes a large share
// of the grid); the memory check is lifted, so the build meets the limit
// itself. The limits are set from a run without one: half of what the build
// maps, just under it, and between the build and the end of two passes.
#include "tesSimulator/tests/simulation/driver_examples.h"
#include "common/testsupport/limited_process.h"

#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

#include "geometry/compartment.h"
#include "geometry/grid_memory.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Tessura {
namespace {

// The data mapped at a point the child names ("start", "built", "pass 2"); -1 when not printed.
long dataAt(const QString& output, const QString& point) {
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^data ") + point + QStringLiteral(" (\\d+)$"),
                         QRegularExpression::MultilineOption)
          .match(output);
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

class OutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  }
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    QString error;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                            folder->filePath(QStringLiteral("receptor_ligand.dbf"))));
    ASSERT_TRUE(test::writeReceptorLatticeRun(folder->path(), 24, 3, &error)) << error.toStdString();
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  // BLAS on the calling thread only, so that what the child maps does not
  // depend on when the BLAS threads take their buffers; the memory check
  // lifted.
  static QMap<QString, QString> settings() {
    return {{QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("1")},
            {QStringLiteral("TES_MEMORY_LIMIT_MB"), QStringLiteral("1000000")}};
  }
  static test::LimitedRun run(long limitKb, const QMap<QString, QString>& environment = settings()) {
    return test::runDataLimited(QStringLiteral(TES_OUT_OF_MEMORY_CHILD),
                                {folder->filePath(QStringLiteral("lattice.sdc")), QStringLiteral("2")}, environment,
                                limitKb);
  }

  static QTemporaryDir* folder;
};

QTemporaryDir* OutOfMemory::folder = nullptr;

const QString kWhileBuilding = QStringLiteral("Out of memory while building the run; the memory bound is ");
const QString kWhileRunning = QStringLiteral("Out of memory while running the simulation; the memory bound is ");

TEST_F(OutOfMemory, ALimitBelowTheRunEndsWithTheMessageAndExitCodeOne) {
  const test::LimitedRun free = run(0);
  ASSERT_TRUE(free.ended && !free.crashed && free.exitCode == 0) << free.errors.toStdString();
  const long start = dataAt(free.output, QStringLiteral("start"));
  const long built = dataAt(free.output, QStringLiteral("built"));
  const long passed = dataAt(free.output, QStringLiteral("pass 2"));
  ASSERT_GT(start, 0) << free.output.toStdString();
  // The passes must map much more than the build for a limit between them.
  ASSERT_GT(built - start, 8000) << free.output.toStdString();
  ASSERT_GT(passed - built, 8000) << free.output.toStdString();

  const struct {
    const char* name;
    long limitKb;
    const QString& message;
  } cases[] = {
      {"early in the build", start + (built - start) / 2, kWhileBuilding},
      {"late in the build", built - 1000, kWhileBuilding},
      {"in the passes", (built + passed) / 2, kWhileRunning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::LimitedRun limited = run(c.limitKb);
    ASSERT_TRUE(limited.ended) << "no end within the guard time";
    EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
    EXPECT_EQ(limited.exitCode, 1) << limited.errors.toStdString();
    EXPECT_TRUE(limited.errors.contains(c.message)) << limited.errors.toStdString();
    EXPECT_EQ(dataAt(limited.output, QStringLiteral("built")) > 0, &c.message == &kWhileRunning)
        << limited.output.toStdString();
  }
}

// A threaded BLAS would start its threads as the library loads, each taking
// a work buffer of 128 MiB; under a limit that leaves no room for them, they
// would never get theirs and keep asking, and work handed to them would
// never end. The programs link the serial library: asked for four threads,
// the child has none but main when it begins, and under a limit of half of
// what its run maps it ends with the message.
TEST_F(OutOfMemory, BlasThreadsAskedForAreNeverStartedAndHoldNeitherTheRunNorTheEnd) {
  const test::LimitedRun free = run(0);
  ASSERT_TRUE(free.ended && free.exitCode == 0) << free.errors.toStdString();
  const long start = dataAt(free.output, QStringLiteral("start"));
  const long passed = dataAt(free.output, QStringLiteral("pass 2"));
  QMap<QString, QString> environment = settings();
  environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("4"));
  const test::LimitedRun limited = run(start + (passed - start) / 2, environment);
  ASSERT_TRUE(limited.ended) << "no end within the guard time";
  EXPECT_TRUE(limited.output.contains(QStringLiteral("\nthreads start 1\n"))) << limited.output.toStdString();
  EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
  EXPECT_EQ(limited.exitCode, 1) << limited.errors.toStdString();
  EXPECT_TRUE(limited.errors.contains(kWhileBuilding) || limited.errors.contains(kWhileRunning))
      << limited.errors.toStdString();
}


// The memory check under a real data limit, with nothing lifted: the
// receptor-ligand cell over most of a 40^3 box (its membrane on every face
// of the box), whose data segment grows well beyond its resident peak.
class DataLimitCheck : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  }
  static void SetUpTestSuite() {
    folder = new QTemporaryDir;
    QString error;
    ASSERT_TRUE(test::writeLatticeModel(folder->path(), test::LatticeModel::receptorLigand));
    ASSERT_TRUE(test::writeLatticeRunFiles(folder->path(), 40, 1, false, &error, test::LatticeModel::receptorLigand,
                                           {24.0f, "", ""}))
        << error.toStdString();
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static test::LimitedRun run(long limitKb) {
    return test::runDataLimited(QStringLiteral(TES_OUT_OF_MEMORY_CHILD),
                                {folder->filePath(QStringLiteral("lattice.sdc")), QStringLiteral("2")},
                                {{QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("1")},
                                 {QStringLiteral("TES_MEMORY_LIMIT_MB"), QString()}},
                                limitKb);
  }
  // The largest data size the child printed.
  static long largestData(const QString& output) {
    long largest = 0;
    for (const QString& point : {QStringLiteral("start"), QStringLiteral("built"), QStringLiteral("pass 1"),
                                 QStringLiteral("pass 2")})
      largest = std::max(largest, dataAt(output, point));
    return largest;
  }
  static long residentPeak(const QString& output) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^resident peak (\\d+)$"), QRegularExpression::MultilineOption).match(output);
    return match.hasMatch() ? match.captured(1).toLong() : -1;
  }

  static QTemporaryDir* folder;
};

QTemporaryDir* DataLimitCheck::folder = nullptr;

// A data limit above the run's resident peak but below what it maps: the
// run is refused before it is built, naming the data limit, instead of
// running out of memory part-way through its passes.
TEST_F(DataLimitCheck, ALimitBetweenTheResidentPeakAndTheDataTheRunMapsIsRefusedAtTheStart) {
  const test::LimitedRun free = run(0);
  ASSERT_TRUE(free.ended && !free.crashed && free.exitCode == 0) << free.errors.toStdString();
  const long resident = residentPeak(free.output);
  const long data = largestData(free.output);
  ASSERT_GT(resident, 0) << free.output.toStdString();
  // Measured: about 300 MiB resident against 400 MiB of data.
  ASSERT_GT(data, resident + 40000) << free.output.toStdString();

  const test::LimitedRun limited = run((resident + data) / 2);
  ASSERT_TRUE(limited.ended) << "no end within the guard time";
  EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
  EXPECT_EQ(limited.exitCode, 1) << limited.errors.toStdString();
  EXPECT_TRUE(limited.errors.startsWith(
      QStringLiteral("Cannot build the run: the grid of 40 x 40 x 40 cubes with 5 species needs about ")))
      << limited.errors.toStdString();
  EXPECT_TRUE(limited.errors.contains(QStringLiteral(
      " of data memory, more than the %1 that the process's data-size limit leaves this run (ulimit -d; ")
                                          .arg(QString::fromStdString(tes::readableBytes((resident + data) / 2 * 1024.0)))))
      << limited.errors.toStdString();
  EXPECT_EQ(dataAt(limited.output, QStringLiteral("built")), -1) << limited.output.toStdString();
}

// Just above the data the check asks for, the run is admitted and ends.
TEST_F(DataLimitCheck, ALimitJustAboveTheDataEstimateLetsTheRunEnd) {
  TesDescription description;
  ASSERT_TRUE(description.load(folder->filePath(QStringLiteral("lattice.sdc")).toLocal8Bit().constData()));
  tes::Compartment compartment(1, 1, 1);
  ASSERT_TRUE(compartment.load(folder->filePath(QStringLiteral("lattice.geo")).toStdString()));
  TesModel model;
  ASSERT_EQ(model.loadFromFile(folder->filePath(QStringLiteral("receptor_ligand.dbf"))), 1);
  QStringList seeds;
  for (const InitialBiochemistry& entry : description.InitialConditions)
    seeds << QString::fromStdString(entry.Complex);
  const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, description.maxComplexSize, seeds);
  ASSERT_TRUE(network);
  const double needed =
      tes::estimateRunMemory(tes::countGridElements(compartment, false), speciesByElementKind(*network, description))
          .data;

  const test::LimitedRun limited = run(static_cast<long>(needed / 1024.0) + 1024);
  ASSERT_TRUE(limited.ended) << "no end within the guard time";
  EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
  EXPECT_EQ(limited.exitCode, 0) << limited.errors.toStdString();
  EXPECT_GT(dataAt(limited.output, QStringLiteral("pass 2")), 0) << limited.output.toStdString();
}

}  // namespace
}  // namespace Tessura
