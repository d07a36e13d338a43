// Model files damaged byte by byte, as a bad disk, a cut copy or a hand
// edit leaves them, loaded the way Runwright loads a model (Netwright's
// open makes the same check): the load refuses the file or takes it only
// when SQLite finds it whole, never writes to it, and a model it took goes
// on into the generator.
// Under the sanitizer build a bad memory access, undefined behaviour or a
// leak fails the run.
//
// The damage follows a fixed seed, so a run repeats exactly. By hand:
//   TES_DBF_FUZZ_ITERATIONS=20000 TES_DBF_FUZZ_SEED=7 build-asan/modeldb/tests/network/modeldb_damaged_model_tests
//   --gtest_filter='ModelFileBytesFuzz.*'
// TES_DBF_FUZZ_ITERATIONS sets the number of damaged files (default 150),
// TES_DBF_FUZZ_SEED the seed (default 1). The file being loaded is kept as
// "input-<iteration>.dbf" in a folder "tes-dbf-fuzz-*" under the temporary
// folder, which a crash leaves behind for a look at the input.
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/database_bytes_mutator.h"
#include "modeldb/tests/support/quiet_stdout.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::QuietStdout;
using tes::test::fileBytes;
using tes::test::writeFileBytes;

QString examplePath(const char* name) { return QStringLiteral(TES_EXAMPLES_DIR "/") + QLatin1String(name); }

TEST(ModelFileBytesFuzz, DamagedFilesAreRefusedOrTakenOnlyWhole) {
  const int iterations = tes::test::environmentNumber("TES_DBF_FUZZ_ITERATIONS", 150);
  const int seed = tes::test::environmentNumber("TES_DBF_FUZZ_SEED", 1);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tes-dbf-fuzz-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  // A file of its own for each input: the model connection stays open on
  // the last file loaded, and SQLite must not read a new file through the
  // pages it kept of the one before.
  const auto inputPath = [&dir](int iteration) { return dir.filePath(QStringLiteral("input-%1.dbf").arg(iteration)); };

  std::vector<QByteArray> originals;
  for (const char* name : {"receptor_ligand.dbf", "abc_model.dbf"}) {
    originals.push_back(fileBytes(examplePath(name)));
    ASSERT_FALSE(originals.back().isEmpty()) << name;
  }

  tes::test::DatabaseBytesMutator mutator(static_cast<unsigned>(seed));
  int taken = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    const QByteArray& original = originals[std::size_t(iteration) % originals.size()];
    const QByteArray damaged = mutator.mutate(original, tes::test::DatabaseBytesMutator::pageSizeOfDatabase(original));
    const QString input = inputPath(iteration);
    ASSERT_TRUE(writeFileBytes(input, damaged));
    {
      TesModel model;
      DiagnosticCapture diagnostics;  // a refusal or a row left out is said; the loader's tests check how
      const int code = model.loadFromFile(input);
      if (code == TesModelFileCheck::current) {
        ++taken;
        // SQLite reads many damaged pages without an error: a model is taken
        // only from a file SQLite finds whole.
        EXPECT_EQ(tes::test::queryFile(input, QStringLiteral("pragma integrity_check")),
                  QList<QStringList>{{QStringLiteral("ok")}})
            << "a damaged file was taken";
        EXPECT_FALSE(model.getTestReport().isEmpty());
        const QStringList seeds = [&model] {
          QStringList names;
          for (const ModelCpa* alias : model.cpaHash)
            if (alias->name) names << QString::fromLatin1(alias->name);
          return names;
        }();
        QuietStdout quiet;
        auto network = ReactionNetwork::create(&model, 2, seeds);
        ASSERT_TRUE(network);
        network->getOdeText();
      } else {
        EXPECT_TRUE(model.molHash.isEmpty() && model.cpaHash.isEmpty() && model.caiHash.isEmpty());
        EXPECT_TRUE(code == TesModelFileCheck::unreadable || code == TesModelFileCheck::older ||
                    code == TesModelFileCheck::foreign || code == TesModelFileCheck::damaged ||
                    code == TesModel::LoadFailed)
            << "code " << code;
      }
    }
    // A reader never writes: without a journal the file stays as it was.
    EXPECT_EQ(fileBytes(input), damaged) << "the load changed the file";
    if (iteration > 0) QFile::remove(inputPath(iteration - 1));
    if (testing::Test::HasFailure()) {
      const QString kept = QDir::temp().filePath(QStringLiteral("tes-dbf-fuzz-failed-%1.dbf").arg(iteration));
      writeFileBytes(kept, damaged);
      FAIL() << "seed " << seed << ", iteration " << iteration << ", input kept as " << kept.toStdString();
    }
  }
  // The damage must leave some files readable, or the loop only tests refusals.
  if (iterations >= 100) {
    EXPECT_GT(taken, iterations / 20);
  }
  RecordProperty("taken", taken);
}

}  // namespace
