// Takes the model-file lock as an editor does, in a process of its own:
//
//   model_lock_holder <application name> <model file> [hold|exit|warn]
//
// hold (the default): writes the result of TesShare::getLock on one line,
//   then waits until it is ended (the test ends it by a signal, as a crash
//   or a kill ends an editor).
// exit: writes the result, then ends at once without giving the lock up,
//   as a crash does.
// warn: takes it through TesShare::getLockOrWarn and writes the text of
//   the box it showed (if any), then "taken" or "refused" and a line
//   "--end--"; holds a lock it took until it is ended.
#include "common/prompter.h"
#include "modeldb/share/tes_share.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Writes every box to the standard output, answered with its default.
class PrintingPrompter final : public tes::Prompter {
 public:
  int ask(const Message& message) override {
    std::printf("%s\n", message.text.toUtf8().constData());
    return message.defaultButton;
  }
  QString openFileName(const FileRequest&) override { return QString(); }
  QString saveFileName(const FileRequest&) override { return QString(); }
  QString existingDirectory(const FileRequest&) override { return QString(); }
};

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 4 ? argv[3] : "hold";
  if (argc < 3 || argc > 4 ||
      (std::strcmp(mode, "hold") != 0 && std::strcmp(mode, "exit") != 0 && std::strcmp(mode, "warn") != 0)) {
    std::fprintf(stderr, "usage: model_lock_holder <application name> <model file> [hold|exit|warn]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  // The lock list is named after the program: the test's own.
  QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
  const QString model = QString::fromLocal8Bit(argv[2]);
  if (std::strcmp(mode, "warn") == 0) {
    PrintingPrompter prompter;
    tes::Prompter::install(&prompter);
    const bool taken = TesShare::getLockOrWarn(model);
    tes::Prompter::install(nullptr);
    std::printf("%s\n--end--\n", taken ? "taken" : "refused");
    std::fflush(stdout);
    if (!taken) return 0;
  } else {
    std::printf("%d\n", TesShare::getLock(model));
    std::fflush(stdout);
    if (std::strcmp(mode, "exit") == 0) ::_exit(0);
  }
  for (;;) ::pause();
}
