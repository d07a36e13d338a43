// Runwright's help launcher driven from standard input, for the test of the
// help under the user's process limit, which starts it as a user of its
// own: every line read is one Help request, answered on standard output by
// one line, "box: <the box's text> <its informative text>" where the
// request ended in a box, else "viewer <the viewer's process id>". The
// launcher's viewer is the tests' stand-in. Ends when its input ends.
#include "common/prompter.h"
#include "tesSimulator/gui/plots/help_launcher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace {

// Answers every box with its default and remembers the last.
class RememberingPrompter final : public tes::Prompter {
 public:
  int ask(const Message& message) override {
    lastBox_ = message.text + QLatin1Char(' ') + message.informativeText;
    return message.defaultButton;
  }
  QString openFileName(const FileRequest&) override { return QString(); }
  QString saveFileName(const FileRequest&) override { return QString(); }
  QString existingDirectory(const FileRequest&) override { return QString(); }

  // The text of the box shown since the last call; empty where none was.
  QString takeLastBox() { return std::exchange(lastBox_, QString()); }

 private:
  QString lastBox_;
};

void answer(RememberingPrompter& prompter) {
  showHelpPage(QStringLiteral("node16.html"));
  const QString box = prompter.takeLastBox();
  const QByteArray line = box.isEmpty() ? "viewer " + QByteArray::number(assistantLauncher().process()->processId())
                                        : "box: " + box.toLocal8Bit();
  std::printf("%s\n", line.constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  RememberingPrompter prompter;
  tes::Prompter::install(&prompter);
  assistantLauncher().setProgram(QStringLiteral(TES_ASSISTANT_STUB));
  QSocketNotifier requests(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&requests, &QSocketNotifier::activated, [&] {
    char read[256];
    const ssize_t count = ::read(STDIN_FILENO, read, sizeof read);
    if (count <= 0) {
      requests.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    for (ssize_t i = 0; i < count; ++i)
      if (read[i] == '\n') answer(prompter);
  });
  const int result = QCoreApplication::exec();
  tes::Prompter::install(nullptr);
  return result;
}
