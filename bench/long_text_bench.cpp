// Long texts in Netwright's pages: how long the model summary takes to show
// a model (as after File > Open, and on every return to it) whose annotation
// or molecule name is very long, how long the interaction panel takes to
// show a very long annotation, and how long each editor page takes to open
// an entity with a 10 MiB annotation and an 8 MB name. Best wall time of
// several runs, the page shown at 1440 x 900 and every pending event
// (layout, painting) done.
//
// Each editor page opens in a process of its own (the example model
// receptor_ligand.dbf with the long texts written into one entity), which is
// given up after --timeout seconds for all its runs: a page that freezes is
// reported as such.
//
//   long_text_bench [--runs N] [--timeout S] [--page NAME]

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
#include "modeler/tests/settings_sandbox.h"
#include "modeler/transformation/trn_edit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

// ---- the editor pages

struct PageCase {
  const char* name;
  const char* table;
  const char* nameColumn;
  const char* id;
  std::function<void(TesMainWindow&)> open;
};

void openMolecule(TesMainWindow& window) { window.showMolEdit()->loadMol(QStringLiteral("mol-000001")); }

const PageCase kPages[] = {
    {"molecule", "mol", "shortName", "mol-000001", openMolecule},
    {"component", "mcp", "shortName", "mcp-000001",
     [](TesMainWindow& window) {
       openMolecule(window);
       MolEdit* page = window.showMolEdit();
       page->slot_highlightSdc(page->getSdcMol()->getListSdcMcp().value(0));
     }},
    {"site", "bst", "shortName", "bst-000001",
     [](TesMainWindow& window) {
       openMolecule(window);
       MolEdit* page = window.showMolEdit();
       page->slot_highlightSdc(page->getSdcMol()->getListSdcBst().value(0));
     }},
    {"interaction", "mli", "shortName", "mli-000001",
     [](TesMainWindow& window) {
       window.showMliEdit()->loadMli(QStringLiteral("mli-000001"), QStringLiteral("mol-000001"));
     }},
    {"complex", "cpx", "shortName", "cps-000003",
     [](TesMainWindow& window) { window.showCpxEdit()->loadCpx(QStringLiteral("cps-000003")); }},
    {"alias", "cpxAlias", "alias", "cpx-000004",
     [](TesMainWindow& window) { window.showCpaEdit()->loadCpa(QStringLiteral("cpx-000004")); }},
    {"association", "cxi", "shortName", "cpi-000001",
     [](TesMainWindow& window) { window.showCaiEdit(true)->loadCai(QStringLiteral("cpi-000001")); }},
    {"dissociation", "cad", "shortName", "cpd-000001",
     [](TesMainWindow& window) { window.showCadEdit()->loadCad(QStringLiteral("cpd-000001")); }},
    {"transformation", "trn", "shortName", "trn-000001",
     [](TesMainWindow& window) { window.showTrnEdit()->loadTrn(QStringLiteral("trn-000001")); }},
};

bool writeLongTexts(const QString& path, const PageCase& c) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("longTexts"));
    db.setDatabaseName(path);
    QSqlQuery query(db);
    // Table and column names come from the fixed table above.
    ok = db.open() && query.prepare(QStringLiteral("update %1 set %2 = ?, annotation = ? where orvixId = ?")
                                        .arg(QLatin1String(c.table), QLatin1String(c.nameColumn)));
    query.addBindValue(QString(8000000, 'N'));
    query.addBindValue(QString(10 * kMiB, 'a'));
    query.addBindValue(QLatin1String(c.id));
    ok = ok && query.exec() && query.numRowsAffected() == 1;
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("longTexts"));
  return ok;
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Opens the page in this process; the wall seconds (and in `cpuSeconds`
// the processor time of this thread, which a busy machine inflates less),
// or a negative number when the model could not be prepared.
double pageCase(const PageCase& c, double* cpuSeconds) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.dbf"));
  if (!QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path) ||
      !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner) || !writeLongTexts(path, c))
    return -1;
  tes::test::ScriptedPrompter prompter;
  Tes::dbModel = new TesDbSqliteModel();
  TesShare::setModelDb(Tes::dbModel);
  auto window = std::make_unique<TesMainWindow>();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  Tes::mainWindow = window.get();
  window->resize(1440, 900);
  window->show();
  window->openModelFile(path);
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  const double cpuStart = threadCpuSeconds();
  c.open(*window);
  QApplication::processEvents();
  const double seconds = timer.nsecsElapsed() / 1e9;
  *cpuSeconds = threadCpuSeconds() - cpuStart;
  window.reset();
  Tes::mainWindow = nullptr;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tes::test::SettingsSandbox settings;
  tes::initPropertyResource();
  int runs = 3;
  int timeout = 120;
  const char* onlyPage = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) timeout = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) onlyPage = argv[++i];
  }
  if (onlyPage) {
    // One page in this process: its time on stdout for the parent.
    for (const PageCase& c : kPages) {
      if (std::strcmp(c.name, onlyPage) != 0) continue;
      double best = 1e300;
      double bestCpu = 1e300;
      for (int run = 0; run < runs; ++run) {
        double cpu = 0;
        best = std::min(best, pageCase(c, &cpu));
        bestCpu = std::min(bestCpu, cpu);
      }
      std::printf("%.3f %.3f\n", best, bestCpu);
      return best < 0 ? 1 : 0;
    }
    return 2;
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
  std::printf("editor pages, 10 MiB annotation and 8 MB name (given up after %d s); wall and thread CPU seconds\n",
              timeout);
  for (const PageCase& c : kPages) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--page"), QLatin1String(c.name), QStringLiteral("--runs"), QString::number(runs)});
    const QString what = QStringLiteral("page %1").arg(QLatin1String(c.name));
    if (!child.waitForFinished(timeout * 1000)) {
      child.kill();
      child.waitForFinished();
      std::printf("%-48s %8s\n", qPrintable(what), "frozen");
      std::fflush(stdout);
      continue;
    }
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    bool ok = figures.size() == 2;
    const double seconds = ok ? figures[0].toDouble(&ok) : 0;
    const double cpu = ok ? figures[1].toDouble(&ok) : 0;
    if (ok && child.exitCode() == 0)
      std::printf("%-48s %8.3f %8.3f\n", qPrintable(what), seconds, cpu);
    else
      std::printf("%-48s %8s\n", qPrintable(what), "failed");
    std::fflush(stdout);
  }
  return 0;
}
