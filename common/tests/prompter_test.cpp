#include "common/prompter.h"
#include "common/testsupport/scripted_prompter.h"
#include "common/widgets/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Prompter, ButtonValuesMatchTheMessageBoxOnes) {
  EXPECT_EQ(int(tes::Prompter::Ok), int(QMessageBox::Ok));
  EXPECT_EQ(int(tes::Prompter::Yes), int(QMessageBox::Yes));
  EXPECT_EQ(int(tes::Prompter::No), int(QMessageBox::No));
  EXPECT_EQ(int(tes::Prompter::Cancel), int(QMessageBox::Cancel));
  EXPECT_EQ(int(tes::Prompter::Save), int(QMessageBox::Save));
  EXPECT_EQ(int(tes::Prompter::Discard), int(QMessageBox::Discard));
  EXPECT_EQ(int(tes::Prompter::RestoreDefaults), int(QMessageBox::RestoreDefaults));
}

TEST(Prompter, WithoutInstalledPrompterBoxesAnswerTheirDefault) {
  EXPECT_EQ(tes::Prompter::current().information("t", "x"), tes::Prompter::Ok);
  EXPECT_EQ(tes::Prompter::current().question("t", "x", tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No),
            tes::Prompter::No);
  EXPECT_TRUE(tes::Prompter::current().openFileName({}).isEmpty());
}

TEST(Prompter, ScriptedPrompterRecordsAndAnswersInOrder) {
  tes::test::ScriptedPrompter prompter;
  prompter.answerButtons({tes::Prompter::No});
  prompter.answerFiles({"/tmp/a.dbf"});
  EXPECT_EQ(tes::Prompter::current().question("Save", "Save changes?"), tes::Prompter::No);
  EXPECT_EQ(tes::Prompter::current().warning("Lock", "Locked"), tes::Prompter::Ok);
  EXPECT_EQ(tes::Prompter::current().openFileName({"Open", "", "Model (*.dbf)", nullptr}), "/tmp/a.dbf");
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].title, "Save");
  EXPECT_EQ(prompter.messages()[1].icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(prompter.fileRequests()[0].filter, "Model (*.dbf)");
}

TEST(MessageBoxPrompter, ShowsTheBoxAsAskedAndReturnsTheClickedButton) {
  tes::MessageBoxPrompter prompter;
  QString seenTitle, seenText;
  bool defaultIsNo = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenTitle = box->windowTitle();
    seenText = box->text();
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    box->button(QMessageBox::Yes)->click();
  });
  const int answer =
      prompter.question("Netwright", "Overwrite the model?", tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No);
  EXPECT_EQ(answer, tes::Prompter::Yes);
  EXPECT_EQ(seenTitle, "Netwright");
  EXPECT_EQ(seenText, "Overwrite the model?");
  EXPECT_TRUE(defaultIsNo);
}

}  // namespace
