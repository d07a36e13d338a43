// What Runwright's loader and Netwright's export make of every model the
// repository holds: the model files checked in (examples and test data) and
// those the test suites write through their fixture builders, the cases
// of stored values over every column of the example included. One line per
// model: its name, then the network (its species count and a digest of its
// ODE text) or the refusal's reason, and where Netwright's export reads the
// file otherwise than Runwright's loader, what the export gives.
//
// A tool for comparing two builds: run it on each and compare the outputs
// (docs/benchmarks.md). Files or folders named on the command line are read
// as well, after the others.

#include "common/c_numbers.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/broken_references.h"
#include "modeldb/tests/support/combinatorial_model_db.h"
#include "modeldb/tests/support/flag_states_model_db.h"
#include "modeldb/tests/support/quiet_stdout.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/renamed_examples.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/export/export_job.h"
#include "modeler/tests/example_models.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxComplexSize = 4;

struct ModelFile {
  QString name;
  QString path;
};

// Every named alias of the file, sorted: the seeds of both readings.
QStringList seedsOf(const QString& path) {
  QStringList seeds;
  tes::db::ScopedConnection probe(QStringLiteral("modelOutcomesSeeds"), path, tes::db::ScopedConnection::Mode::readOnly);
  if (!probe.open()) return seeds;
  QSqlQuery query(probe.db());
  if (query.exec(QStringLiteral("select distinct alias from cpxAlias where alias <> '' order by alias")))
    while (query.next()) seeds << query.value(0).toString();
  return seeds;
}

int speciesOf(const QString& odes) {
  static const QRegularExpression line(QStringLiteral("^ydot\\(\\d+\\) = "), QRegularExpression::MultilineOption);
  return static_cast<int>(odes.count(line));
}

QString networkLine(const QString& odes) {
  const QByteArray digest = QCryptographicHash::hash(odes.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("network of %1 species, %2").arg(speciesOf(odes)).arg(QString::fromLatin1(digest));
}

QString refusalLine(const TesModel& model) {
  return QStringLiteral("refused: %1")
      .arg(model.loadFailure() ? model.loadFailure()->reason : QStringLiteral("(no reason given)"));
}

QString runwrightOutcome(const QString& path, const QStringList& seeds) {
  TesModel model;
  const int code = model.loadFromFile(path);
  if (code != TesModelFileCheck::current) {
    if (model.loadFailure()) return refusalLine(model);
    return QStringLiteral("refused: the file check answers %1").arg(code);
  }
  const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, kMaxComplexSize, seeds);
  return networkLine(network ? network->getOdeText() : QString());
}

// The export's reading of the model Netwright holds open.
QString exportOutcome(const QString& path, const QStringList& seeds) {
  TesDbSqliteModel db;
  db.openDbFile(path);
  auto model = std::make_unique<TesModel>();
  QString outcome;
  if (!model->loadFromDb(&db)) {
    outcome = refusalLine(*model);
  } else {
    GeneratedNetwork network(NetworkChoice{seeds, kMaxComplexSize}, std::move(model));
    ExportRequest odes;
    odes.kind = ExportRequest::Kind::Odes;
    outcome = networkLine(runExport(network, odes).text);
  }
  db.close();
  return outcome;
}

// Copies `source` to `target` and runs the statements on the copy; false,
// with why, when one fails.
bool copyChanged(const QString& source, const QString& target, const QStringList& statements, QString* error) {
  QFile::remove(target);
  if (!QFile::copy(source, target)) {
    *error = QStringLiteral("cannot copy %1 to %2").arg(source, target);
    return false;
  }
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  tes::db::ScopedConnection connection(QStringLiteral("modelOutcomesChange"), target);
  if (!connection.open()) {
    *error = QStringLiteral("cannot open %1").arg(target);
    return false;
  }
  for (const QString& sql : statements) {
    QSqlQuery query(connection.db());
    if (!query.exec(sql)) {
      *error = QStringLiteral("%1 failed on %2").arg(sql, target);
      return false;
    }
  }
  return true;
}

// Model files the builders write into `folder`; a builder that fails is
// named on the error output and its model left out.
class MadeModels {
 public:
  explicit MadeModels(const QString& folder) : folder_(folder) {}

  const std::vector<ModelFile>& files() const { return files_; }

  // A model written into a fresh model database through the entity
  // operations.
  void writeThroughDb(const QString& name, const std::function<bool(TesDbSqliteModel&)>& write) {
    const QString path = pathOf(name);
    bool written = false;
    {
      tes::test::TempModelDb model;
      written = model.isReady() && write(model.db());
      model.db().close();
      written = written && QFile::copy(model.path(), path);
    }
    add(name, path, written, QString());
  }

  void writeFile(const QString& name, const std::function<bool(const QString&, QString*)>& write) {
    const QString path = pathOf(name);
    QString error;
    add(name, path, write(path, &error), error);
  }

  void changeBySql(const QString& name, const QString& source, const QStringList& statements) {
    const QString path = pathOf(name);
    QString error;
    add(name, path, copyChanged(source, path, statements, &error), error);
  }

  QString pathOf(const QString& name) const {
    return folder_ + QLatin1Char('/') + QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + ".dbf";
  }

 private:
  void add(const QString& name, const QString& path, bool made, const QString& error) {
    if (made) {
      files_.push_back({name, path});
    } else {
      std::fprintf(stderr, "%s was not made%s%s\n", qPrintable(name), error.isEmpty() ? "" : ": ", qPrintable(error));
    }
  }

  QString folder_;
  std::vector<ModelFile> files_;
};

// The model files checked into the repository, by their paths in it.
std::vector<ModelFile> checkedIn() {
  const QDir source(QStringLiteral(TES_SOURCE_DIR));
  QStringList paths;
  QDirIterator walk(source.path(), QDir::Dirs | QDir::NoDotAndDotDot);
  while (walk.hasNext()) {
    const QString folder = walk.next();
    const QString name = walk.fileName();
    // Build trees hold copies the tests wrote.
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QStringLiteral("build"))) continue;
    QDirIterator files(folder, {QStringLiteral("*.dbf")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) paths << files.next();
  }
  paths.sort();
  std::vector<ModelFile> files;
  for (const QString& path : paths) files.push_back({source.relativeFilePath(path), path});
  return files;
}

void madeByTheModelLibrarysBuilders(MadeModels& made) {
  made.writeThroughDb("receptor model", tes::test::writeReceptorModel);
  made.writeThroughDb("flag states model", tes::test::writeFlagStatesModel);
  for (int k = 2; k <= 4; ++k)
    made.writeThroughDb(QStringLiteral("combinatorial model k=%1").arg(k),
                        [k](TesDbSqliteModel& db) { return tes::test::writeCombinatorialModel(db, k); });
  for (const tes::test::RenamedExample& example : tes::test::renamedExamples())
    made.writeFile(QStringLiteral("renamed %1").arg(QLatin1String(example.caseName)),
                   [&example](const QString& path, QString* error) {
                     return tes::test::writeRenamedModel(
                         QStringLiteral(TES_SOURCE_DIR "/examples/") + QLatin1String(example.modelFile), path,
                         example, error);
                   });
}

// The example with a row in every table, and each stored value the tests
// write over every column of it.
void madeFromTheExampleWithEveryTable(MadeModels& made) {
  made.changeBySql("every table", QStringLiteral(TES_SOURCE_DIR "/examples/receptor_ligand.dbf"),
                   tes::test::rowsOfTheTablesTheExampleLeavesEmpty());
  if (made.files().empty() || made.files().back().name != QLatin1String("every table")) return;
  const QString everyTable = made.files().back().path;
  std::vector<tes::test::StoredValueCase> cases;
  for (const QString& table : tes::db::ModelSchema::tableNames())
    for (tes::test::StoredValueCase& c : tes::test::valuesOverEveryColumn(everyTable, table))
      cases.push_back(std::move(c));
  for (tes::test::StoredValueCase& c : tes::test::selfReferencingRules()) cases.push_back(std::move(c));
  for (const tes::test::StoredValueCase& c : cases)
    made.changeBySql(QStringLiteral("every table/%1").arg(QString::fromStdString(c.name)), everyTable, c.statements);
}

void madeByTheSimulatorsBuilders(MadeModels& made) {
  using namespace Tessura::test;
  const auto byPath = [](const std::function<bool(const QString&)>& write) {
    return [write](const QString& path, QString*) { return write(path); };
  };
  made.writeFile("small run abc model", byPath(writeAbcModel));
  made.writeFile("five species model", byPath(writeFiveSpeciesModel));
  for (int species = 1; species <= 21; ++species)
    made.writeFile(QStringLiteral("species chain model %1").arg(species),
                   byPath([species](const QString& path) { return writeSpeciesChainModel(path, species); }));
  for (int species = 2; species <= 24; species += 2)
    made.writeFile(QStringLiteral("membrane chain model %1").arg(species),
                   byPath([species](const QString& path) { return writeMembraneChainModel(path, species); }));
  for (const LatticeModel model : {LatticeModel::receptorLigand, LatticeModel::abc, LatticeModel::membraneChain,
                                   LatticeModel::membranePair, LatticeModel::membraneStates}) {
    const QString name = QStringLiteral("lattice %1").arg(QLatin1String(latticeModelFile(model)));
    made.writeFile(name, [model](const QString& path, QString* error) {
      const QString folder = QFileInfo(path).absolutePath() + QStringLiteral("/lattice");
      if (!QDir().mkpath(folder) || !writeLatticeModel(folder, model)) {
        *error = QStringLiteral("the lattice model was not written");
        return false;
      }
      const QString written = folder + QLatin1Char('/') + QLatin1String(latticeModelFile(model));
      QFile::remove(path);
      return QFile::rename(written, path);
    });
  }
}

// The example models made as a user makes them, on Netwright's pages.
void madeOnNetwrightsPages(MadeModels& made) {
  made.writeFile("pages' abc_model", tes::test::makeAbcModel);
  made.writeFile("pages' receptor_ligand", tes::test::makeReceptorLigandModel);
}

// The files and the model files of the folders named on the command line.
std::vector<ModelFile> named(const QStringList& arguments) {
  std::vector<ModelFile> files;
  for (const QString& argument : arguments) {
    const QFileInfo info(argument);
    if (!info.isDir()) {
      files.push_back({argument, info.absoluteFilePath()});
      continue;
    }
    QStringList paths;
    QDirIterator walk(argument, {QStringLiteral("*.dbf")}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) paths << walk.next();
    paths.sort();
    for (const QString& path : paths) files.push_back({path, QFileInfo(path).absoluteFilePath()});
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  // Netwright's pages make two of the models: drawn off the screen.
  std::vector<char*> arguments(argv, argv + argc);
  char platform[] = "-platform";
  char offscreen[] = "offscreen";
  arguments.insert(arguments.begin() + 1, {platform, offscreen});
  int count = static_cast<int>(arguments.size());
  QApplication app(count, arguments.data());
  tes::useCNumbers();
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "No temporary folder: %s\n", qPrintable(folder.errorString()));
    return 1;
  }
  MadeModels made(folder.path());
  {
    const tes::test::QuietStdout quiet;
    madeByTheModelLibrarysBuilders(made);
    madeFromTheExampleWithEveryTable(made);
    madeByTheSimulatorsBuilders(made);
    madeOnNetwrightsPages(made);
  }

  std::vector<ModelFile> models = checkedIn();
  for (const ModelFile& file : made.files()) models.push_back({QStringLiteral("made/") + file.name, file.path});
  for (const ModelFile& file : named(app.arguments().mid(1))) models.push_back(file);
  for (const ModelFile& model : models) {
    // Each reading on a copy of its own: no reading sees what another left.
    const QString copy = folder.filePath(QStringLiteral("read.dbf"));
    const QString exported = folder.filePath(QStringLiteral("exported.dbf"));
    QString error;
    if (!copyChanged(model.path, copy, {}, &error) || !copyChanged(model.path, exported, {}, &error)) {
      std::printf("%s\tnot read: %s\n", qPrintable(model.name), qPrintable(error));
      continue;
    }
    const QStringList seeds = seedsOf(copy);
    QString runwright;
    QString netwright;
    {
      // The generator's banners would mix with the lines.
      const tes::test::QuietStdout quiet;
      runwright = runwrightOutcome(copy, seeds);
      netwright = exportOutcome(exported, seeds);
    }
    std::printf("%s\t%s%s\n", qPrintable(model.name), qPrintable(runwright),
                netwright == runwright ? "" : qPrintable(QStringLiteral("\texport: ") + netwright));
    std::fflush(stdout);
    QFile::remove(copy);
    QFile::remove(exported);
  }
  return 0;
}
