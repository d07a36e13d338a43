// The X servers the tests run on: `cmake/with_x_server` (under which
// `./dev test` runs every test, and the small-screen tests run) and a test's
// own display (OwnDisplay). A display that resets when its last client
// leaves refuses the clients that connect meanwhile, and one that another
// server can take loses its socket: either makes a test fail for the
// machinery, which a user cannot tell from a fault of the programs.
#include "common/testsupport/own_display.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>

namespace {

struct Outcome {
  int exitCode = -1;
  QString output;
  QString display;  // ":<number>"
};

QString displayOf(const QString& output) {
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^display (:\\d+)$"),
                                                           QRegularExpression::MultilineOption)
                                            .match(output);
  return match.hasMatch() ? match.captured(1) : QString();
}

Outcome runShell(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess shell;
  shell.setProcessEnvironment(environment);
  shell.setProcessChannelMode(QProcess::MergedChannels);
  shell.start(program, arguments);
  Outcome outcome;
  if (!shell.waitForFinished(120000)) {
    shell.kill();
    shell.waitForFinished();
    outcome.output = QStringLiteral("test machinery: the shell did not end within 120 s");
    return outcome;
  }
  outcome.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
  outcome.output = QString::fromLocal8Bit(shell.readAll());
  outcome.display = displayOf(outcome.output);
  return outcome;
}

// The commands run on the route's display in a shell that first prints
// "display <its name>".
using Route = std::function<Outcome(const QString& commands)>;

Outcome underWithXServer(const QString& commands) {
  return runShell(QStringLiteral(TES_WITH_X_SERVER),
                  {QStringLiteral("640x480x24"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("echo \"display $DISPLAY\"; ") + commands},
                  QProcessEnvironment::systemEnvironment());
}

Outcome onOwnDisplay(const QString& commands) {
  Outcome outcome;
  {
    tes::test::OwnDisplay display;
    if (!display.isActive()) {
      outcome.output = display.why();
      return outcome;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    outcome = runShell(QStringLiteral("sh"),
                       {QStringLiteral("-c"), QStringLiteral("echo \"display $DISPLAY\"; ") + commands}, environment);
  }
  return outcome;
}

struct RouteCase {
  const char* name;
  Route run;
};

void PrintTo(const RouteCase& route, std::ostream* out) { *out << route.name; }

class TestDisplays : public ::testing::TestWithParam<RouteCase> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xprop", "xdpyinfo"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed";
  }
};

// Each client leaves before the next one comes, as a test's xdotool calls
// do: what the first one set on the display is still there for the second.
// A server that resets when its last client leaves has dropped it (and
// refuses whoever connects during the reset).
TEST_P(TestDisplays, KeepTheirStateWhenTheirLastClientLeaves) {
  const Outcome outcome = GetParam().run(QStringLiteral(
      "xprop -root -f TES_TEST_MARK 8s -set TES_TEST_MARK kept && xprop -root TES_TEST_MARK"));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("TES_TEST_MARK(STRING) = \"kept\"")))
      << outcome.output.toStdString();
}

// The display's lock file names its server, so a server asked for the same
// number refuses to start instead of replacing the display's socket, and
// tools that look for a free display by its lock pass it by.
TEST_P(TestDisplays, AreLockedSoThatNoOtherServerTakesTheirSocket) {
  const Outcome outcome = GetParam().run(QStringLiteral(
      "n=${DISPLAY#:}; "
      "echo \"holder $(cat /proc/$(tr -d ' ' </tmp/.X$n-lock)/comm)\"; "
      "echo \"socket $(stat -c %i /tmp/.X11-unix/X$n)\"; "
      "timeout 10 Xvfb \"$DISPLAY\" -nolisten local -nolisten tcp >/dev/null 2>&1; echo \"other server $?\"; "
      "echo \"socket $(stat -c %i /tmp/.X11-unix/X$n)\"; "
      "xdpyinfo >/dev/null && echo answers"));
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("holder Xvfb\n"))) << outcome.output.toStdString();
  // The other server ended at once by itself (1), it was not stopped by the
  // time limit (124) after taking the display.
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("other server 1\n"))) << outcome.output.toStdString();
  QStringList inodes;
  auto matches = QRegularExpression(QStringLiteral("^socket (\\d+)$"), QRegularExpression::MultilineOption)
                     .globalMatch(outcome.output);
  while (matches.hasNext()) inodes << matches.next().captured(1);
  ASSERT_EQ(inodes.size(), 2) << outcome.output.toStdString();
  EXPECT_EQ(inodes.at(0), inodes.at(1)) << "the display's socket was replaced";
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("answers"))) << outcome.output.toStdString();
}

// Once done, the display's lock and socket are gone: nothing is left for
// another server or tool to mistake for a display in use.
TEST_P(TestDisplays, LeaveNeitherLockNorSocket) {
  const Outcome outcome = GetParam().run(QStringLiteral("true"));
  ASSERT_FALSE(outcome.display.isEmpty()) << outcome.output.toStdString();
  const QString number = outcome.display.mid(1);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X") + number + QStringLiteral("-lock")));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number));
}

INSTANTIATE_TEST_SUITE_P(Routes, TestDisplays,
                         ::testing::Values(RouteCase{"WithXServer", underWithXServer},
                                           RouteCase{"OwnDisplay", onOwnDisplay}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// The command's status is the script's, whatever the server does.
TEST(WithXServer, ExitsWithTheCommandsStatus) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  EXPECT_EQ(underWithXServer(QStringLiteral("exit 3")).exitCode, 3);
  EXPECT_EQ(underWithXServer(QStringLiteral("true")).exitCode, 0);
}

// The keycode of `keysym` on the connection's display; 0 where no key has it.
xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
      xcb_get_keyboard_mapping_reply(
          connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
      &std::free);
  if (!mapping) return 0;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  for (int code = 0; code < count; ++code)
    for (int column = 0; column < mapping->keysyms_per_keycode; ++column)
      if (keysyms[code * mapping->keysyms_per_keycode + column] == keysym)
        return static_cast<xcb_keycode_t>(setup->min_keycode + code);
  return 0;
}

// The next event of `type` on the connection within `seconds`; false where
// none came. Taken as soon as it comes: the window that a key press closes
// is gone before the key's release.
bool waitForEvent(xcb_connection_t* connection, uint8_t type, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection), &std::free);
    if (!event) {
      pollfd incoming{xcb_get_file_descriptor(connection), POLLIN, 0};
      poll(&incoming, 1, 100);
      continue;
    }
    if ((event->response_type & 0x7f) == type) return true;
  }
  return false;
}

// A test's display is never reset, so a key left down on it repeats into
// every window that comes after: Return answered the next program's box
// before the test could see it. A key whose press closes its window, as
// Return closes a box, is released on the display all the same.
TEST(OwnDisplayKeys, AKeyWhosePressClosedItsWindowIsReleased) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  xcb_connection_t* connection = xcb_connect(display.name().toLocal8Bit().constData(), nullptr);
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closing(connection, &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(connection), 0) << "test machinery: no connection to " << display.name().toStdString();
  const xcb_keycode_t returnKey = keycodeOf(connection, 0xff0d);  // XK_Return
  ASSERT_NE(returnKey, 0);

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  xcb_map_window(connection, window);
  xcb_flush(connection);
  ASSERT_TRUE(waitForEvent(connection, XCB_EXPOSE, 20)) << "the window was not shown";
  // Focused, as a program's box takes the focus when it is shown.
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  xcb_flush(connection);

  auto pressing = std::async(std::launch::async,
                             [&] { display.pressKeys(QString::number(window), {QStringLiteral("Return")}); });
  const bool pressed = waitForEvent(connection, XCB_KEY_PRESS, 20);
  // Closed on the press, before the release comes.
  xcb_destroy_window(connection, window);
  xcb_flush(connection);
  pressing.wait();
  ASSERT_TRUE(pressed) << "the key did not reach the window";

  const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
      xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->keys[returnKey / 8] & (1 << (returnKey % 8)), 0) << "Return is still down on the display";
}

}  // namespace
