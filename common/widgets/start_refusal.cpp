#include "common/widgets/start_refusal.h"

#include "common/environment_table.h"
#include "common/process_memory.h"
#include "common/prompter.h"
#include "common/widgets/message_box_prompter.h"

#include <QApplication>
#include <QByteArray>
#include <QtGui/qtgui-config.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tes {

namespace {

// What the application and a critical box take, without OpenGL, measured
// under Xvfb (docs/limits.md): the peaks of VmData, VmSize, VmRSS and of
// the anonymous memory a container's limit counts while Shapewright's and
// Runwright's boxes were shown, taken as their growth from main (which
// counts what the process held at main twice), and a quarter more.
ProcessMemory boxMemory() {
  ProcessMemory need;
  need.data = 27e6;
  need.addressSpace = 435e6;
  need.resident = 75e6;
  need.anonymous = 10e6;
  return need;
}

// The value of Qt's option `option` ("-platform") among the program's
// arguments; null where it is not given.
const char* qtOption(int argc, char** argv, const char* option) {
  const char* value = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0 || (argv[i][0] == '-' && std::strcmp(argv[i] + 1, option) == 0))
      value = argv[i + 1];
  return value;
}

// The platform Qt will show windows on: the program's -platform option,
// else QT_QPA_PLATFORM, else Qt's default; the first of a list, without
// its options.
QByteArray platformName(int argc, char** argv) {
  QByteArray name = QT_QPA_DEFAULT_PLATFORM_NAME;
  // Qt takes an empty setting for its default, as an unset one.
  if (const std::optional<std::string> set = environmentText("QT_QPA_PLATFORM"); set && !set->empty())
    name = QByteArray::fromStdString(*set);
  if (const char* option = qtOption(argc, argv, "-platform")) name = option;
  return name.split(';').value(0).split(':').value(0);
}

// Where Qt cannot connect to its display it aborts: the box is made only
// on an X display (the program's -display option, else DISPLAY) that takes
// a connection.
bool xDisplayTakesConnection(int argc, char** argv) {
  xcb_connection_t* connection = xcb_connect(qtOption(argc, argv, "-display"), nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return connected;
}

bool roomForBox(int argc, char** argv) {
  if (!memoryRefusal(boxMemory(), std::string(), std::string()).empty()) return false;
  return platformName(argc, argv) == "xcb" && xDisplayTakesConnection(argc, argv);
}

}  // namespace

int refuseStart(int& argc, char** argv, const std::string& refusal, const QString& title) {
  std::fprintf(stderr, "%s\n", refusal.c_str());
  std::fflush(stderr);
  if (!roomForBox(argc, argv)) return 1;
  // A box needs no OpenGL: without it Qt's X11 platform loads no GL driver,
  // whose libraries took the most of a box's memory.
  setEnvironment("QT_XCB_GL_INTEGRATION", "none");
  QApplication application(argc, argv);
  MessageBoxPrompter prompter;
  Prompter::install(&prompter);
  tellStartRefusal(refusal, title);
  Prompter::install(nullptr);
  return 1;
}

void endRefusedStart(int exitCode) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::quick_exit(exitCode);
}

void tellStartRefusal(const std::string& refusal, const QString& title) {
  Prompter::Message box;
  box.icon = Prompter::Icon::Critical;
  box.title = title;
  box.text = QString::fromLocal8Bit(refusal.c_str());
  // It names the container's limit file: shown as it is, never as markup.
  box.plainText = true;
  Prompter::current().ask(box);
}

}  // namespace tes
