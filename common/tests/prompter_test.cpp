/*
 * Checks the questions a program puts to its user, asked through tes::Prompter::current() or
 * straight to a prompter, in three settings. With nothing installed, a silent prompter answers
 * with defaults or as cancelled. While a ScriptedPrompter exists, current() reaches it: it takes
 * answers from queues filled beforehand and records what was asked. MessageBoxPrompter opens real
 * modal dialogs and does not return until they close, so each of those tests queues a zero timer
 * first, whose lambda plays the user from inside the dialog's event loop.
 */
#include "common/prompter.h"
#include "common/testsupport/scripted_prompter.h"
#include "common/widgets/message_box_prompter.h"
#include "common/testsupport/typed_number_field.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The two enums are different types, so both sides are cast to int. With equal numbers, a button
// or an OR of buttons means the same on both sides without a translation table.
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
  // Yes is offered as well, so No can only come from the last argument, the default.
  EXPECT_EQ(tes::Prompter::current().question("t", "x", tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No),
            tes::Prompter::No);
  EXPECT_TRUE(tes::Prompter::current().openFileName({}).isEmpty());
}

TEST(Prompter, ScriptedPrompterRecordsAndAnswersInOrder) {
  tes::test::ScriptedPrompter prompter;
  // One button is queued for two boxes: question() takes the No, and warning() finds the queue
  // empty and gets Ok.
  prompter.answerButtons({tes::Prompter::No});
  prompter.answerFiles({"/tmp/a.dbf"});
  EXPECT_EQ(tes::Prompter::current().question("Save", "Save changes?"), tes::Prompter::No);
  EXPECT_EQ(tes::Prompter::current().warning("Lock", "Locked"), tes::Prompter::Ok);
  EXPECT_EQ(tes::Prompter::current().openFileName({"Open", "", "Model (*.dbf)", nullptr}), "/tmp/a.dbf");
  // Three calls were made but only two are messages; the file question is kept in fileRequests().
  // The ASSERT stops the test before the indexing below can run past the end.
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].title, "Save");
  EXPECT_EQ(prompter.messages()[1].icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(prompter.fileRequests()[0].filter, "Model (*.dbf)");
}

TEST(MessageBoxPrompter, ShowsTheBoxAsAskedAndReturnsTheClickedButton) {
  tes::MessageBoxPrompter prompter;
  QString seenTitle, seenText;
  bool defaultIsNo = false;
  // Must be queued before question(), which blocks until the box is closed. The captured locals
  // outlive the lambda because question() returns only after the click inside it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenTitle = box->windowTitle();
    seenText = box->text();
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    // Yes is clicked while No is the default, so the answer shows that the click is returned and
    // not the default.
    box->button(QMessageBox::Yes)->click();
  });
  const int answer =
      prompter.question("Netwright", "Overwrite the model?", tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::No);
  EXPECT_EQ(answer, tes::Prompter::Yes);
  EXPECT_EQ(seenTitle, "Netwright");
  EXPECT_EQ(seenText, "Overwrite the model?");
  EXPECT_TRUE(defaultIsNo);
}

TEST(MessageBoxPrompter, ShowsTheInformativeTextAndNamesAsTyped) {
  tes::MessageBoxPrompter prompter;
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Question;
  // The tags matter: under Qt::AutoText this would be taken for rich text and show a bold AB,
  // while plain text shows the name with its tags as typed.
  message.text = "Do you want to delete complex dissociation '<b>AB</b>' ?";
  message.informativeText = "All unsaved changes will be lost.";
  message.plainText = true;
  // Starts at a value other than the expected PlainText, so the check below fails if the lambda
  // never read the box.
  Qt::TextFormat format = Qt::AutoText;
  QString informative;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    format = box->textFormat();
    informative = box->informativeText();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(prompter.ask(message), tes::Prompter::Ok);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(informative, "All unsaved changes will be lost.");
}

TEST(Prompter, DialogsRunThroughThePrompter) {
  QDialog dialog;
  // The silent prompter shows nothing and answers rejected.
  EXPECT_EQ(tes::Prompter::current().runDialog(dialog), 0);
  tes::test::ScriptedPrompter prompter;
  // Without a handler the scripted prompter answers 0, the value of QDialog::Rejected, yet still
  // records the dialog.
  EXPECT_EQ(tes::Prompter::current().runDialog(dialog), 0);
  // The handler stands in for the user: it gets the caller's own dialog by reference, and the
  // number it returns becomes the result of runDialog().
  prompter.setDialogHandler([](QDialog& d) {
    d.setWindowTitle("seen");
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(tes::Prompter::current().runDialog(dialog), int(QDialog::Accepted));
  EXPECT_EQ(dialog.windowTitle(), "seen");
  // Two entries for three calls, since the first was made before this prompter existed.
  EXPECT_EQ(prompter.dialogs(), QStringList({"QDialog", "QDialog"}));

  tes::MessageBoxPrompter real;
  QTimer::singleShot(0, [&] { dialog.accept(); });
  EXPECT_EQ(real.runDialog(dialog), int(QDialog::Accepted));
}

TEST(Prompter, NumberQuestionsRunThroughThePrompter) {
  tes::Prompter::IntRequest request;
  request.title = "Number of Seconds to Simulate For";
  request.label = "Simulate For: ";
  request.value = 1;
  request.minimum = 0;
  request.maximum = 1000000000;
  // The silent prompter answers as cancelled.
  EXPECT_EQ(tes::Prompter::current().askInt(request), std::nullopt);
  {
    tes::test::ScriptedPrompter prompter;
    // A queued nullopt is a cancel in its own right, so the three questions below get 7, a
    // scripted cancel, and the cancel of an empty queue.
    prompter.answerInts({7, std::nullopt});
    EXPECT_EQ(tes::Prompter::current().askInt(request), std::optional<int>(7));
    EXPECT_EQ(tes::Prompter::current().askInt(request), std::nullopt);
    EXPECT_EQ(tes::Prompter::current().askInt(request), std::nullopt);  // queue empty: cancelled
    ASSERT_EQ(prompter.intRequests().size(), 3);
    EXPECT_EQ(prompter.intRequests()[0].title, request.title);
    EXPECT_EQ(prompter.intRequests()[0].maximum, 1000000000);
  }

  // The real prompter shows the input dialog with the request's settings.
  struct Seen {
    QString title, label;
    // -1 differs from the expected 1, 0 and 1000000000, so a field the lambda never filled fails
    // its check.
    int value = -1, minimum = -1, maximum = -1;
  } seen;
  // Arranges the reply to the next dialog only, so it is called before each askInt(). The flag is
  // captured by copy because the timer fires after this function has returned; seen outlives both.
  const auto answer = [&](bool accept) {
    QTimer::singleShot(0, [&seen, accept] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* box = dialog->findChild<QSpinBox*>();
      ASSERT_NE(box, nullptr);
      seen = {dialog->windowTitle(), dialog->findChild<QLabel*>()->text(), box->value(), box->minimum(),
              box->maximum()};
      // Set on both paths, so the rejected run shows that a changed number is dropped on cancel.
      box->setValue(42);
      accept ? dialog->accept() : dialog->reject();
    });
  };
  tes::MessageBoxPrompter real;
  answer(true);
  EXPECT_EQ(real.askInt(request), std::optional<int>(42));
  EXPECT_EQ(seen.title, request.title);
  EXPECT_EQ(seen.label, request.label);
  EXPECT_EQ(seen.value, 1);
  EXPECT_EQ(seen.minimum, 0);
  EXPECT_EQ(seen.maximum, 1000000000);
  answer(false);
  EXPECT_EQ(real.askInt(request), std::nullopt);

  // Seconds are whole: "1.5" and "1,5" typed are refused with the form to
  // type, and their Return takes nothing (not 15); "15" is taken.
  QStringList hints;
  QTimer::singleShot(0, [&hints] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QSpinBox*>();
    // All three texts go into one dialog. The accepted one has to come last, since it ends the
    // dialog and lets askInt() return.
    for (const char* text : {"1.5", "1,5", "15"}) hints << tes::test::typeNumber(box, QString::fromLatin1(text));
  });
  EXPECT_EQ(real.askInt(request), std::optional<int>(15));
  // The answer 15 alone would not tell which text was taken; two hints followed by an empty string
  // show that only the third was.
  EXPECT_EQ(hints, (QStringList{tes::test::kWholeHint, tes::test::kWholeHint, QString()}));

  // While a refused text stands in the box, OK takes nothing: a click on it
  // cannot run the value the box gives back for "1,5".
  QList<bool> okEnabled;
  QTimer::singleShot(0, [&okEnabled] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QSpinBox*>();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box != nullptr && buttons != nullptr);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    for (const char* text : {"1,5", "1.5", "3"}) {
      box->setFocus();
      // Selecting everything makes the typed keys replace the previous text; otherwise "3" would
      // be added to the refused "1.5".
      box->selectAll();
      QTest::keyClicks(box, QString::fromLatin1(text));
      okEnabled << ok->isEnabled();
    }
    // A click on a disabled button does nothing in Qt, so this closes the dialog only because "3"
    // has enabled OK again.
    ok->click();
  });
  EXPECT_EQ(real.askInt(request), std::optional<int>(3));
  EXPECT_EQ(okEnabled, (QList<bool>{false, false, true}));
}

}  // namespace
