// Long texts in Netwright's pages: how long the model summary takes to show
// a model (as after File > Open, and on every return to it) whose annotation
// or molecule name is very long, and how long the interaction panel takes to
// show a very long annotation. Best wall time of several runs, the page
// shown at 1440 x 900 and every pending event (layout, painting) done.
//
//   long_text_bench [--runs N]

#include "modeldb/share/tes_property.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/settings_sandbox.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tes::test::SettingsSandbox settings;
  tes::initPropertyResource();
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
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
  return 0;
}
