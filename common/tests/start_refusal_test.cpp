// A program refused at start by a limit says why on standard error and in a
// box. Where no user can see a window it says so on standard error only,
// and at once: a box on the offscreen platform would wait for an answer for
// ever, and Qt aborts where its X display takes no connection.
#include "common/testsupport/scripted_prompter.h"
#include "common/widgets/start_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StartRefusal, TheBoxShowsTheRefusalAsPlainTextUnderTheProgramsTitle) {
  tes::test::ScriptedPrompter prompter;
  // A container's limit file is named in the text; <b> would be markup.
  const std::string refusal =
      "Not enough memory: Shapewright needs about 101 MB of memory, more than the 60 MB that the container's memory "
      "limit leaves (/sys/fs/cgroup/<b>/memory.max of the process's cgroup: 60 MB).";
  tes::tellStartRefusal(refusal, QStringLiteral("Tessura Shapewright"));
  ASSERT_EQ(prompter.messages().size(), 1);
  const tes::Prompter::Message& box = prompter.messages().front();
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Tessura Shapewright"));
  EXPECT_EQ(box.text.toStdString(), refusal);
  EXPECT_TRUE(box.plainText);
  EXPECT_EQ(box.buttons, tes::Prompter::Ok);
}

TEST(StartRefusal, WhereNoUserCanSeeAWindowItIsOnStandardErrorOnly) {
  const std::vector<std::vector<std::string>> cases = {
      {"program", "-platform", "offscreen"},
      {"program", "-platform", "minimal"},
      // No X server has this display.
      {"program", "-platform", "xcb", "-display", ":65000"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[2]);
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());
    tes::test::ScriptedPrompter prompter;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tes::refuseStart(argc, argv.data(), "Not enough memory: the refusal.", QStringLiteral("Title")), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not enough memory: the refusal.\n");
    EXPECT_TRUE(prompter.messages().isEmpty());
  }
}

}  // namespace
