// The gradient wizard driven through its buttons: modes, validation messages
// in order, what getProfile hands out.
#include "tesSimulator/gui/slice/gradient_wizard.h"

#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/typed_number_field.h"
#include "shot.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace Tessura {
namespace {

// Stands once at the top of the box, however many complaints follow it.
const QString kHead = QStringLiteral("Unable to apply concentration profile: \n -------------------------- \n \n");

// The test framework builds a new fixture for each test, so the message list starts empty. The
// species list is passed to the wizard by address; as a member it outlives every wizard made
// inside a test body.
class GradientWizardTest : public ::testing::Test {
 protected:
  QStringList species{QStringLiteral("Ligand"), QStringLiteral("Inhibitor")};
  tes::test::ScriptedPrompter prompter;
};

TEST_F(GradientWizardTest, StartsIdleWithConstantProfile) {
  GradientWizard wizard(&species);
  EXPECT_EQ(wizard.mode(), GradientWizard::Idle);
  EXPECT_EQ(wizard.speciesBox->count(), 2);
  EXPECT_EQ(wizard.speciesBox->currentText(), QStringLiteral("Ligand"));
  EXPECT_EQ(wizard.profileBox->itemText(0), QStringLiteral("Constant"));
  EXPECT_EQ(wizard.profileBox->itemText(1), QStringLiteral("Linear Gradient"));
  EXPECT_EQ(wizard.point1Label.text(), QStringLiteral("Point 1 Not Set"));
  EXPECT_EQ(wizard.point2Label.text(), QStringLiteral("Point 2 Not Set"));
  // A constant profile has no use for a second point, so its field and button start disabled.
  EXPECT_FALSE(wizard.point2Edit->isEnabled());
  EXPECT_FALSE(wizard.point2Button->isEnabled());
  EXPECT_TRUE(wizard.point1Button->isEnabled());
  EXPECT_TRUE(wizard.applyButton->isDefault());
  // With autoDefault on, an anchor button that gets the focus would become the dialog's default in
  // place of Apply and take the Enter key.
  EXPECT_FALSE(wizard.point1Button->autoDefault());
  EXPECT_FALSE(wizard.point2Button->autoDefault());
  QStringList groups;
  for (const QGroupBox* box : wizard.findChildren<QGroupBox*>()) groups << box->title();
  // The list is compared in order, so the groups must also be created in this order.
  EXPECT_EQ(groups, (QStringList{QStringLiteral("Set Species and Concentration Profile"),
                                 QStringLiteral("Set Anchor Points"), QStringLiteral("Set Concentrations")}));

  // Setting the index from code reports a changed index but no activation by the user, so the
  // wizard has to follow the index itself to enable the fields of point 2.
  wizard.profileBox->setCurrentIndex(1);
  EXPECT_TRUE(wizard.point2Edit->isEnabled());
  EXPECT_TRUE(wizard.point2Button->isEnabled());

  // The wizard was not shown in this test, so it is given the size its layout asks for before the
  // picture is taken.
  wizard.resize(wizard.sizeHint());
  test::saveShot(wizard, QStringLiteral("gradient_wizard"));
}

TEST_F(GradientWizardTest, MessagesComeInOrder) {
  // An empty species list, no anchors, empty fields and the linear profile together bring up every
  // complaint at once.
  QStringList none;
  GradientWizard wizard(&none);
  wizard.profileBox->setCurrentIndex(1);
  wizard.setMode(GradientWizard::Open);
  wizard.show();
  QTest::mouseClick(wizard.applyButton, Qt::LeftButton);
  // All five complaints share one box, so the user sees everything that is missing after a single
  // click.
  ASSERT_EQ(prompter.messages().size(), 1);
  // The texts that were typed are quoted after the colon. Here they are empty, which leaves two
  // spaces before the line end.
  EXPECT_EQ(prompter.messages()[0].text,
            kHead + QStringLiteral("Point 1 is not set \n \nPoint 2 is not set \n \n"
                                   "The concentration for point 1 is not in an acceptable format:  \n \n"
                                   "The concentration for point 2 is not in an acceptable format:  \n \n"
                                   "No species selected."));
  EXPECT_TRUE(wizard.isVisible());  // stays open with everything as it was
  // A refused Apply does not move the mode on, so a caller that looks at it does not take the
  // profile as ready.
  EXPECT_EQ(wizard.mode(), GradientWizard::Open);
}

TEST_F(GradientWizardTest, EachMissingPieceIsNamed) {
  struct Case {
    const char* what;
    int profile;
    bool anchor1, anchor2;
    QString text1, text2;
    QString message;  // empty: accepted
  };
  // The second anchor and the second concentration count only for the linear profile: the first
  // case leaves both out, and the last one has an unreadable text there and still passes. Zero is
  // a valid concentration, a negative number is not.
  const Case cases[] = {
      {"constant needs anchor 1 only", 0, true, false, "2.5e-6", "", ""},
      {"zero is a concentration", 1, true, true, "0", "3", ""},
      {"anchor 1 missing", 0, false, true, "1", "1", "Point 1 is not set \n \n"},
      {"anchor 2 missing", 1, true, false, "1", "1", "Point 2 is not set \n \n"},
      {"negative first", 1, true, true, "-1", "1",
       "The concentration for point 1 is not in an acceptable format: -1 \n \n"},
      {"bad second", 1, true, true, "1", "abc",
       "The concentration for point 2 is not in an acceptable format: abc \n \n"},
      {"bad second ignored when constant", 0, true, true, "1", "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes the box of this case in place of the fixture's prompter, so each case counts its
    // messages from zero.
    tes::test::ScriptedPrompter local;
    GradientWizard wizard(&species);
    wizard.profileBox->setCurrentIndex(c.profile);
    // Marking a point is enough for the check; no position from the slice is needed.
    if (c.anchor1) wizard.markPoint1Set();
    if (c.anchor2) wizard.markPoint2Set();
    // setText() puts in texts such as -1 and abc as they are, so the check itself has to refuse
    // them.
    wizard.point1Edit->setText(c.text1);
    wizard.point2Edit->setText(c.text2);
    // The answer and the box must agree: true exactly when nothing was reported.
    EXPECT_EQ(wizard.validateInput(), c.message.isEmpty());
    if (c.message.isEmpty()) {
      EXPECT_TRUE(local.messages().isEmpty());
    } else {
      ASSERT_EQ(local.messages().size(), 1);
      EXPECT_EQ(local.messages()[0].text, kHead + c.message);
    }
  }
}

TEST_F(GradientWizardTest, ConstantProfileAppliesWithAnchorOneOnly) {
  GradientWizard wizard(&species);
  wizard.speciesBox->setCurrentIndex(1);
  wizard.markPoint1Set();
  EXPECT_EQ(wizard.point1Label.text(), QStringLiteral("Point 1 Is Set"));
  // The keys arrive one at a time, so the field has to let through unfinished texts such as 2.5e-
  // for the last digit to complete the number.
  QTest::keyClicks(wizard.point1Edit, QStringLiteral("2.5e-6"));
  wizard.setMode(GradientWizard::Open);
  wizard.show();
  QTest::mouseClick(wizard.applyButton, Qt::LeftButton);
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(wizard.mode(), GradientWizard::Apply);
  // Apply closes the dialog as accepted and leaves the mode at Apply, which tells the caller to
  // fetch the profile.
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_FALSE(wizard.isVisible());

  int profile = -1;
  QString name;
  // Starting values that no profile would give, so that the checks below prove each argument was
  // written.
  double c1 = -1, c2 = -1;
  // The wizard is closed by now, so its fields must still hold what was applied.
  ASSERT_TRUE(wizard.getProfile(profile, name, c1, c2));
  EXPECT_EQ(profile, 0);
  EXPECT_EQ(name, QStringLiteral("Inhibitor"));
  EXPECT_EQ(c1, 2.5e-6);
  // The second concentration is written as 0 for a constant profile, not left at -1.
  EXPECT_EQ(c2, 0.0);
}

// A typed minus sign is never dropped, which would leave 1.5 for -1.5: it
// stays with the hint, and the text is not a concentration the field takes.
TEST_F(GradientWizardTest, ATypedMinusSignStaysWithTheHintAndIsNeverTaken) {
  GradientWizard wizard(&species);
  wizard.show();
  QTest::keyClicks(wizard.point1Edit, QStringLiteral("-1.5"));
  EXPECT_EQ(wizard.point1Edit->text(), QStringLiteral("-1.5"));
  // The text may stand in the field while the field still does not accept it, so the user can
  // correct it instead of losing the sign.
  EXPECT_FALSE(wizard.point1Edit->hasAcceptableInput());
  EXPECT_EQ(tes::test::shownNumberHint(wizard.point1Edit), tes::test::kBelowZeroHint);
}

TEST_F(GradientWizardTest, LinearProfileAndSwitchBackToConstant) {
  GradientWizard wizard(&species);
  wizard.profileBox->setCurrentIndex(1);
  wizard.markPoint1Set();
  wizard.markPoint2Set();
  wizard.point1Edit->setText(QStringLiteral("1e-6"));
  wizard.point2Edit->setText(QStringLiteral("3e-6"));
  int profile = -1;
  QString name;
  double c1 = -1, c2 = -1;
  ASSERT_TRUE(wizard.getProfile(profile, name, c1, c2));
  EXPECT_EQ(profile, 1);
  // With the linear profile both concentrations are handed out, each from its own field.
  EXPECT_EQ(c2, 3e-6);

  wizard.profileBox->setCurrentIndex(0);
  EXPECT_FALSE(wizard.point2Edit->isEnabled());
  // Switching to constant only puts point 2 out of use. Its mark and its text stay, so they are
  // there again if the user goes back to the linear profile.
  EXPECT_TRUE(wizard.point2Set);
  EXPECT_EQ(wizard.point2Edit->text(), QStringLiteral("3e-6"));
  ASSERT_TRUE(wizard.getProfile(profile, name, c1, c2));
  EXPECT_EQ(profile, 0);
  // The field still reads 3e-6, but the constant profile hands out 0 for it.
  EXPECT_EQ(c2, 0.0);
}

// A decimal comma is no part of a concentration: refused as it is typed, with
// the form to type, and named when the profile is applied; never read as 0
// or as a thousandfold number.
TEST_F(GradientWizardTest, ACommaInAConcentrationIsRefusedNeverReadAsAnotherNumber) {
  // Runs the same texts through both fields by way of a pointer to the member; the number of the
  // point is needed for the expected message.
  for (QLineEdit* GradientWizard::*edit : {&GradientWizard::point1Edit, &GradientWizard::point2Edit}) {
    const int point = edit == &GradientWizard::point1Edit ? 1 : 2;
    for (const char* text : {"0,500", "1,5", "1,500", "0,5"}) {
      SCOPED_TRACE(std::to_string(point) + " " + text);
      tes::test::ScriptedPrompter local;
      GradientWizard wizard(&species);
      // The linear profile is needed here, because a constant one would ignore the second field.
      wizard.profileBox->setCurrentIndex(1);
      wizard.markPoint1Set();
      wizard.markPoint2Set();
      // Both fields start with good numbers, so the only complaint left is about the one typed
      // into next.
      wizard.point1Edit->setText(QStringLiteral("2"));
      wizard.point2Edit->setText(QStringLiteral("3"));
      wizard.show();
      // The Tab key leaves the field after the typing, and the hint must be up by then.
      EXPECT_EQ(tes::test::typeNumber(wizard.*edit, QString::fromLatin1(text), Qt::Key_Tab), tes::test::kDecimalHint);
      int profile = -1;
      QString name;
      double c1 = -1, c2 = -1;
      EXPECT_FALSE(wizard.getProfile(profile, name, c1, c2));
      // A refused profile leaves the caller's numbers at -1; a comma text read as 0 or 1500 would
      // show up here.
      EXPECT_EQ(c1, -1);
      EXPECT_EQ(c2, -1);
      ASSERT_EQ(local.messages().size(), 1);
      // The message quotes the text as typed, comma included, so the number set before must be
      // gone from the field.
      EXPECT_EQ(local.messages()[0].text,
                kHead + QStringLiteral("The concentration for point %1 is not in an acceptable format: %2 \n \n")
                            .arg(point)
                            .arg(QString::fromLatin1(text)));
    }
  }
  // The C form is read as typed.
  GradientWizard wizard(&species);
  wizard.profileBox->setCurrentIndex(1);
  wizard.markPoint1Set();
  wizard.markPoint2Set();
  wizard.show();
  // An empty answer means that no hint was shown.
  EXPECT_EQ(tes::test::typeNumber(wizard.point1Edit, QStringLiteral("0.500"), Qt::Key_Tab), QString());
  EXPECT_EQ(tes::test::typeNumber(wizard.point2Edit, QStringLiteral("1.5"), Qt::Key_Tab), QString());
  int profile = -1;
  QString name;
  double c1 = -1, c2 = -1;
  ASSERT_TRUE(wizard.getProfile(profile, name, c1, c2));
  // Trailing zeros do not matter: 0.500 is 0.5.
  EXPECT_EQ(c1, 0.5);
  EXPECT_EQ(c2, 1.5);
}

TEST_F(GradientWizardTest, FailedGetProfileLeavesTheArguments) {
  GradientWizard wizard(&species);
  int profile = 7;
  QString name = QStringLiteral("x");
  double c1 = 8, c2 = 9;
  // A new wizard has neither a first point nor a first concentration, so the check refuses it
  // before anything is written.
  EXPECT_FALSE(wizard.getProfile(profile, name, c1, c2));
  EXPECT_EQ(profile, 7);
  EXPECT_EQ(name, QStringLiteral("x"));
  EXPECT_EQ(c1, 8);
  EXPECT_EQ(c2, 9);
  // Two things are missing, yet they come in one box.
  EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(GradientWizardTest, AnchorButtonsCloseWithTheirModeWithoutValidation) {
  struct Case {
    int profile;
    QPushButton* GradientWizard::*button;
    int mode;
  };
  // The second button is enabled only with the linear profile, and a click on a disabled button
  // would do nothing, so each case brings its own profile.
  const Case cases[] = {{0, &GradientWizard::point1Button, GradientWizard::PickAnchor1},
                        {1, &GradientWizard::point2Button, GradientWizard::PickAnchor2}};
  for (const Case& c : cases) {
    GradientWizard wizard(&species);
    wizard.profileBox->setCurrentIndex(c.profile);
    wizard.setMode(GradientWizard::Open);
    wizard.show();
    QTest::mouseClick(wizard.*(c.button), Qt::LeftButton);
    // Picking a point closes the dialog as accepted, just as Apply does, so the mode is what tells
    // the caller which of them happened.
    EXPECT_EQ(wizard.mode(), c.mode);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(wizard.isVisible());
  }
  // Both fields were empty and no point was set, which Apply would have refused; leaving to pick a
  // point must not be held up by that.
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(GradientWizardTest, CancelAndResetDiscardThePreparation) {
  GradientWizard wizard(&species);
  // Every input is moved away from its starting value first, so that each check after the cancel
  // proves a reset.
  wizard.speciesBox->setCurrentIndex(1);
  wizard.profileBox->setCurrentIndex(1);
  wizard.markPoint1Set();
  wizard.markPoint2Set();
  wizard.point1Edit->setText(QStringLiteral("1"));
  wizard.point2Edit->setText(QStringLiteral("2"));
  wizard.setMode(GradientWizard::Open);
  wizard.show();
  QTest::mouseClick(wizard.cancelButton, Qt::LeftButton);
  // Back to the idle mode, so the caller finds nothing to pick or to apply.
  EXPECT_EQ(wizard.mode(), GradientWizard::Idle);
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
  EXPECT_FALSE(wizard.point1Set);
  EXPECT_FALSE(wizard.point2Set);
  EXPECT_EQ(wizard.point1Label.text(), QStringLiteral("Point 1 Not Set"));
  EXPECT_EQ(wizard.point2Label.text(), QStringLiteral("Point 2 Not Set"));
  EXPECT_TRUE(wizard.point1Edit->text().isEmpty());
  EXPECT_TRUE(wizard.point2Edit->text().isEmpty());
  EXPECT_EQ(wizard.speciesBox->currentIndex(), 0);
  EXPECT_EQ(wizard.profileBox->currentText(), QStringLiteral("Constant"));
  // Follows from the profile being constant again.
  EXPECT_FALSE(wizard.point2Button->isEnabled());

  // Escape rejects too.
  wizard.setMode(GradientWizard::Open);
  wizard.show();
  QTest::keyClick(&wizard, Qt::Key_Escape);
  EXPECT_EQ(wizard.mode(), GradientWizard::Idle);
  // Neither way out runs the validation, so no box appears although the inputs are empty by the
  // time of the Escape.
  EXPECT_TRUE(prompter.messages().isEmpty());
}

}  // namespace
}  // namespace Tessura
