// Long texts in Netwright's pages: how long the model summary takes to show
// a model (as after File > Open, and on every return to it) whose annotation
// or molecule name is very long, how long the interaction panel takes to
// show a very long annotation, and how long each editor page takes to open
// an entity with a 10 MiB annotation and an 8 MB name. The summary and panel
// cases print the best wall time of several runs; the page shown at
// 1440 x 900 and every pending event (layout, painting) done.
//
// Each editor page opens in a process of its own (the example model
// receptor_ligand.dbf with the long texts written into one entity), which is
// given up after --timeout seconds for all its runs: a page that freezes is
// reported as such. A user meets the first run of a fresh process, with its
// first layouts, fonts and caches; it is printed beside the best run.
//
// Then the example model with a 10 MiB annotation in every entity: in a
// fresh process per page, File > Open (the summary shown), the page, and the
// summary again through the Model button, each step's first run and best.
//
//   long_text_bench [--runs N] [--timeout S]
//   long_text_bench --page NAME [--annotated-model FILE] [--runs N]   one process's runs
//   long_text_bench --write-annotated-model FILE                      the model, for profiling

#include "common/c_numbers.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/app/tes.h"
#include "modeler/association/cai_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/example_entity_pages.h"
#include "modeler/tests/settings_sandbox.h"
#include "modeler/transformation/trn_edit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

constexpr int kMiB = 1 << 20;

double bestSeconds(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

QString words(int length) {
  QString text;
  while (text.size() < length) text += QStringLiteral("kinase cascade ");
  text.truncate(length);
  return text;
}

// The model summary over a small model whose annotation or first molecule's
// name is replaced; the time of one refresh, the page already shown.
double summaryCase(int runs, const QString& annotation, const QString& moleculeName) {
  tes::test::TempModelDb model;
  if (!model.isReady()) std::exit(1);
  TesDbSqliteModel* previous = Tes::dbModel;
  Tes::dbModel = &model.db();
  model.db().insertMol("mol-000001", moleculeName, "", "Other", "1", "", "Freely Diffusing", "", "", "");
  model.db().insertMol("mol-000002", "B", "", "Other", "1", "", "Freely Diffusing", "", "", "");
  model.db().modSetInfo(0, "long texts");
  model.db().modSetInfo(1, annotation);
  ModelSummary page;
  page.resize(1440, 900);
  page.show();
  QApplication::processEvents();
  const double seconds = bestSeconds(runs, [&] {
    page.refresh();
    page.on_toolButton_showAll_clicked();
  });
  Tes::dbModel = previous;
  return seconds;
}

double interactionCase(int runs, const QString& annotation) {
  TesDetailsMli panel(true, nullptr);
  panel.resize(600, 430);
  panel.show();
  QApplication::processEvents();
  SdcMli interaction;
  interaction.setProperty(SdcKey::orvixId, QStringLiteral("mli-000001"));
  interaction.setProperty(SdcKey::annotation, annotation);
  return bestSeconds(runs, [&] {
    panel.setSdc(nullptr);
    panel.setSdc(&interaction);
  });
}

// ---- the editor pages and the model of long annotations: each measurement
// in a process of its own, so that its first run is what a user meets after
// starting the program

using PageCase = tes::test::ExampleEntityPage;
const auto& kPages = tes::test::kExampleEntityPages;

// The tables of the example model's entities: every row gets a long annotation.
const char* const kEntityTables[] = {"mol", "mcp", "bst", "mli", "cpx", "cpxAlias", "cxi", "cad", "trn"};

// Runs `change` on the model file at `path`; false when a statement failed.
bool changeModelFile(const QString& path, const std::function<bool(QSqlDatabase&)>& change) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("longTexts"));
    db.setDatabaseName(path);
    ok = db.open() && change(db);
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("longTexts"));
  return ok;
}

bool copyExampleModel(const QString& path) {
  return QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path) &&
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool writeLongTexts(const QString& path, const PageCase& c) {
  return changeModelFile(path, [&](QSqlDatabase& db) {
    QSqlQuery query(db);
    // Table and column names come from the fixed table of pages.
    bool ok = query.prepare(QStringLiteral("update %1 set %2 = ?, annotation = ? where orvixId = ?")
                                .arg(QLatin1String(c.table), QLatin1String(c.nameColumn)));
    query.addBindValue(QString(8000000, 'N'));
    query.addBindValue(QString(10 * kMiB, 'a'));
    query.addBindValue(QLatin1String(c.id));
    return ok && query.exec() && query.numRowsAffected() == 1;
  });
}

// The example model with a 10 MiB annotation in every entity; the number of
// entities, or -1 when the file could not be written.
int writeAnnotatedModel(const QString& path) {
  int entities = 0;
  const bool ok = copyExampleModel(path) && changeModelFile(path, [&](QSqlDatabase& db) {
                    for (const char* table : kEntityTables) {
                      QSqlQuery query(db);
                      // Table names come from the fixed list above.
                      if (!query.prepare(QStringLiteral("update %1 set annotation = ?").arg(QLatin1String(table))))
                        return false;
                      query.addBindValue(QString(10 * kMiB, 'a'));
                      if (!query.exec()) return false;
                      entities += query.numRowsAffected();
                    }
                    return true;
                  });
  return ok ? entities : -1;
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Wall and thread processor seconds of one step (the processor time of this
// thread, which a busy machine inflates less), every pending event done.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing timed(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  const double cpuStart = threadCpuSeconds();
  work();
  QApplication::processEvents();
  return {timer.nsecsElapsed() / 1e9, threadCpuSeconds() - cpuStart};
}

// The main window of a fresh session on the model at `path`, with its
// settings in a sandbox and answers scripted; closed without saving.
class Session {
 public:
  Session() {
    Tes::dbModel = new TesDbSqliteModel();
    TesShare::setModelDb(Tes::dbModel);
    window_ = std::make_unique<TesMainWindow>();
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    Tes::mainWindow = window_.get();
    window_->resize(1440, 900);
    window_->show();
    QApplication::processEvents();
  }
  ~Session() {
    window_.reset();
    Tes::mainWindow = nullptr;
    TesShare::setModelDb(nullptr);
    delete Tes::dbModel;
    Tes::dbModel = nullptr;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // File > Open, as the user chooses the file: the summary shows it.
  void open(const QString& path) {
    prompter_.answerFiles({path});
    window_->openModel();
  }
  // The Model button: the summary again.
  void showSummary() { window_->findChild<QAction*>(QStringLiteral("actionModel"))->trigger(); }
  TesMainWindow& window() { return *window_; }

 private:
  tes::test::ScriptedPrompter prompter_;
  std::unique_ptr<TesMainWindow> window_;
};

// The page with the long texts in its entity: one run's timing, or a
// negative wall time when the model could not be prepared.
Timing pageRun(const PageCase& c) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.dbf"));
  if (!copyExampleModel(path) || !writeLongTexts(path, c)) return {-1, -1};
  Session session;
  session.open(path);
  QApplication::processEvents();
  return timed([&] { c.open(session.window()); });
}

// On a copy of the model of long annotations at `model`: the open, the page,
// and the summary shown again after it.
QList<Timing> annotatedModelRun(const QString& model, const PageCase& c) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("annotated.dbf"));
  if (!QFile::copy(model, path)) return {};
  Session session;
  const Timing open = timed([&] { session.open(path); });
  const Timing page = timed([&] { c.open(session.window()); });
  const Timing back = timed([&] { session.showSummary(); });
  return {open, page, back};
}

// The runs of one child process: each run's timings on a line of its own.
int childRuns(int runs, const std::function<QList<Timing>()>& run) {
  for (int i = 0; i < runs; ++i) {
    const QList<Timing> timings = run();
    if (timings.isEmpty() || timings.first().wall < 0) return 1;
    for (const Timing& t : timings) std::printf("%.4f %.4f ", t.wall, t.cpu);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

// The first run and the best of all runs of each measured step.
struct StepFigures {
  Timing first;
  Timing best{1e300, 1e300};
};

// Runs this program again with `arguments`, given up after `timeout`
// seconds; the figures of each step, or an empty list with the reason in
// `failure` ("frozen" or "failed").
QList<StepFigures> childFigures(const QStringList& arguments, int timeout, QString* failure) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  if (!child.waitForFinished(timeout * 1000)) {
    child.kill();
    child.waitForFinished();
    *failure = QStringLiteral("frozen");
    return {};
  }
  *failure = QStringLiteral("failed");
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return {};
  QList<StepFigures> steps;
  const QStringList lines = QString::fromLatin1(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  for (int run = 0; run < lines.size(); ++run) {
    const QStringList numbers = lines[run].simplified().split(QLatin1Char(' '));
    if (numbers.size() % 2 != 0 || (run > 0 && numbers.size() != 2 * steps.size())) return {};
    for (int step = 0; step < numbers.size() / 2; ++step) {
      bool wallOk = false;
      bool cpuOk = false;
      const Timing t{numbers[2 * step].toDouble(&wallOk), numbers[2 * step + 1].toDouble(&cpuOk)};
      if (!wallOk || !cpuOk) return {};
      if (run == 0) steps.append({t, t});
      StepFigures& figures = steps[step];
      figures.best = {std::min(figures.best.wall, t.wall), std::min(figures.best.cpu, t.cpu)};
    }
  }
  return steps;
}

void printStep(const QString& what, const StepFigures& figures) {
  std::printf("%-48s %8.3f %8.3f %8.3f %8.3f\n", qPrintable(what), figures.first.wall, figures.first.cpu,
              figures.best.wall, figures.best.cpu);
  std::fflush(stdout);
}

void printFailure(const QString& what, const QString& failure) {
  std::printf("%-48s %8s\n", qPrintable(what), qPrintable(failure));
  std::fflush(stdout);
}

const PageCase* pageNamed(const char* name) {
  for (const PageCase& c : kPages)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tes::useCNumbers();
  tes::test::SettingsSandbox settings;
  tes::initPropertyResource();
  int runs = 3;
  int timeout = 120;
  const char* onlyPage = nullptr;
  const char* annotatedModel = nullptr;
  const char* modelToWrite = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) timeout = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) onlyPage = argv[++i];
    if (std::strcmp(argv[i], "--annotated-model") == 0 && i + 1 < argc) annotatedModel = argv[++i];
    if (std::strcmp(argv[i], "--write-annotated-model") == 0 && i + 1 < argc) modelToWrite = argv[++i];
  }
  if (modelToWrite) {
    const int entities = writeAnnotatedModel(QString::fromLocal8Bit(modelToWrite));
    std::printf("%d entities\n", entities);
    return entities > 0 ? 0 : 1;
  }
  if (onlyPage) {
    // One page in this process: its timings on stdout for the parent.
    const PageCase* c = pageNamed(onlyPage);
    if (!c) return 2;
    if (annotatedModel)
      return childRuns(runs, [&] { return annotatedModelRun(QString::fromLocal8Bit(annotatedModel), *c); });
    return childRuns(runs, [&] { return QList<Timing>{pageRun(*c)}; });
  }

  std::printf("best of %d runs; wall seconds\n", runs);
  const auto line = [](const char* what, double seconds) {
    std::printf("%-48s %8.3f\n", what, seconds);
    std::fflush(stdout);
  };
  line("summary, plain model", summaryCase(runs, "a short note", "A"));
  line("summary, annotation of one 1 MiB word", summaryCase(runs, QString(kMiB, 'a'), "A"));
  line("summary, annotation of one 10 MiB word", summaryCase(runs, QString(10 * kMiB, 'a'), "A"));
  line("summary, annotation of 1 MiB of words", summaryCase(runs, words(kMiB), "A"));
  line("summary, molecule name of 8 MB", summaryCase(runs, "a short note", QString(8000000, 'M')));
  line("interaction panel, annotation of one 1 MiB word", interactionCase(runs, QString(kMiB, 'a')));
  line("interaction panel, annotation of one 10 MiB word", interactionCase(runs, QString(10 * kMiB, 'a')));

  const QString runsArgument = QString::number(runs);
  std::printf("each page in a fresh process, given up after %d s; the first run in it and the best of %d,\n"
              "wall and thread CPU seconds:                      first wall  cpu    best wall  cpu\n",
              timeout, runs);
  std::printf("editor pages, 10 MiB annotation and 8 MB name in the page's entity\n");
  for (const PageCase& c : kPages) {
    const QString what = QStringLiteral("page %1").arg(QLatin1String(c.name));
    QString failure;
    const QList<StepFigures> steps =
        childFigures({QStringLiteral("--page"), QLatin1String(c.name), QStringLiteral("--runs"), runsArgument},
                     timeout, &failure);
    if (steps.size() == 1)
      printStep(what, steps[0]);
    else
      printFailure(what, failure);
  }

  QTemporaryDir dir;
  const QString model = dir.filePath(QStringLiteral("annotated.dbf"));
  const int entities = writeAnnotatedModel(model);
  if (entities <= 0) {
    std::printf("the model of long annotations could not be written\n");
    return 1;
  }
  std::printf("example model with a 10 MiB annotation in each of its %d entities (%.0f MB); File > Open,\n"
              "then the page, then the Model button\n",
              entities, QFileInfo(model).size() / 1e6);
  bool openPrinted = false;
  for (const PageCase& c : kPages) {
    const QString what = QStringLiteral("page %1").arg(QLatin1String(c.name));
    QString failure;
    const QList<StepFigures> steps =
        childFigures({QStringLiteral("--page"), QLatin1String(c.name), QStringLiteral("--annotated-model"), model,
                      QStringLiteral("--runs"), runsArgument},
                     timeout, &failure);
    if (steps.size() != 3) {
      printFailure(what, failure);
      continue;
    }
    // Every process opens the model; the first one's open is printed.
    if (!openPrinted) printStep(QStringLiteral("open, summary shown"), steps[0]);
    openPrinted = true;
    printStep(what, steps[1]);
    printStep(QStringLiteral("  summary again"), steps[2]);
  }
  return 0;
}
