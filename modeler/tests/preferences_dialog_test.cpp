/*
 * Drives the preferences dialog through its controls, found by object name, and checks the outcome
 * through TesModelerSettings, the messages shown and the main window. Stored settings reach the
 * controls when the dialog is constructed, so a test that needs particular values writes them
 * first. Apply and OK carry the controls back to the store, and with a window open they also
 * update its title and refresh the current page. Default works on the store directly, without
 * waiting for Apply.
 */
#include "modeler/shell/tes_preferences_dialog.h"

#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/tests/shell_fixture.h"
#include "common/testsupport/typed_number_field.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

using S = TesModelerSettings;

// Adds short lookups by object name to the shell fixture, which supplies the window, the fake
// pages and the prompter that records messages and dialogs.
class PreferencesDialog : public tes::test::ShellTest {
 protected:
  // Buttons are the usual target, hence the default type; spin boxes and frames name their own. A
  // missing control is reported by name with EXPECT_NE, since the ASSERT macros cannot be used in
  // a function that returns a value.
  template <typename W = QAbstractButton>
  W* get(QDialog& dialog, const char* name) {
    auto* w = dialog.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  bool checked(QDialog& d, const char* name) { return get(d, name)->isChecked(); }
  // Looked up as QWidget because the frames asked about are not buttons.
  bool enabled(QDialog& d, const char* name) { return get<QWidget>(d, name)->isEnabled(); }
  // click() is what a mouse click on the button's text does; wide buttons
  // in a grid have their text away from the middle a mouse click would hit.
  void click(QDialog& d, const char* name) {
    // Only a hidden dialog is shown, so after a click it is visible unless the button itself
    // closed it.
    if (!d.isVisible()) d.show();
    get(d, name)->click();
  }
  int spin(QDialog& d, const char* name) { return get<QSpinBox>(d, name)->value(); }
};

TEST_F(PreferencesDialog, AnEmptyStoreShowsTheDefaults) {
  // Must exist before the dialog, as the warnings of interest are printed during its construction.
  tes::test::DiagnosticCapture capture;
  TesPreferencesDialog d(nullptr);
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
  EXPECT_EQ(d.windowTitle(), "Preferences");
  EXPECT_EQ(d.size(), QSize(764, 490));
  for (const char* on : {"radioButton_screenSizeLast", "radioButton_startPageHome", "checkBox_applicationTitle",
                         "radioButton_modelFilePathAndName", "radioButton_iconSizeSmall",
                         "checkBox_molTooltipsDisplay", "radioButton_molTooltipsNamesWithParent"})
    EXPECT_TRUE(checked(d, on)) << on;
  for (const char* off : {"radioButton_screenSize1440By900", "radioButton_screenSizeFull", "radioButton_startPageLast",
                          "radioButton_modelFileNameOnly", "radioButton_iconSizeCustomize"})
    EXPECT_FALSE(checked(d, off)) << off;
  EXPECT_EQ(spin(d, "spinBox_iconSizeWidth"), 20);
  EXPECT_EQ(spin(d, "spinBox_iconSizeHeight"), 15);
  EXPECT_EQ(spin(d, "spinBox_iconViewLineSpace"), 10);
  // Follows from the small icon size: the frame with the custom width and height is usable only
  // while Customize is chosen. The two frames below are enabled because their check boxes are on
  // by default.
  EXPECT_FALSE(enabled(d, "frame_iconSizeCustomize"));
  EXPECT_TRUE(enabled(d, "frame_modelFile"));
  EXPECT_TRUE(enabled(d, "frame_molTooltips"));
  EXPECT_EQ(get(d, "pushButton_reset")->text(), "Default");
  EXPECT_EQ(get(d, "pushButton_cancel")->text(), "Close");
  EXPECT_EQ(get(d, "radioButton_molTooltipsNameOnly")->text(), "Molecule Component or Binding Site Name Only ");
}

// A stored code the setting does not have is named and not used: the
// dialog shows the default, and Apply stores it.
TEST_F(PreferencesDialog, AnUnknownScreenSizeIsNamedTheDefaultShownAndApplyStoresIt) {
  // The codes these tests see are 0 for 1440 by 900, 1 for the last size and 2 for full screen, so
  // 5 matches no radio button.
  S::setStartScreenSizeType(5);
  tes::test::DiagnosticCapture capture;
  TesPreferencesDialog d(nullptr);
  EXPECT_FALSE(capture.contains("Error found at void TesPreferencesDialog::loadScreenSize()")) << capture.text().toStdString();
  // Asserted, not just expected, because the next check reads the first message.
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("Netwright did not use its setting StartScreenSizeType: \"5\""))
      << prompter.messages()[0].text.toStdString();
  EXPECT_TRUE(checked(d, "radioButton_screenSizeLast"));
  for (const char* name : {"radioButton_screenSize1440By900", "radioButton_screenSizeFull"})
    EXPECT_FALSE(checked(d, name)) << name;
  click(d, "pushButton_apply");
  // Last size is the default and has code 1, so Apply replaces the stored 5.
  EXPECT_EQ(S::getStartScreenSizeType(), 1);
  // Fails only if Apply both hid the dialog and accepted it, which is what OK does.
  EXPECT_FALSE(d.isHidden() && d.result() == QDialog::Accepted);
}

TEST_F(PreferencesDialog, ApplyWritesEveryChoice) {
  TesPreferencesDialog d(nullptr);
  click(d, "radioButton_screenSizeFull");
  click(d, "radioButton_startPageLast");
  click(d, "radioButton_iconSizeCustomize");
  EXPECT_TRUE(enabled(d, "frame_iconSizeCustomize"));
  // A spin box clamps setValue to its range, so reading back 200, 1 and 0 also shows that the
  // ranges admit these values.
  get<QSpinBox>(d, "spinBox_iconSizeWidth")->setValue(200);
  get<QSpinBox>(d, "spinBox_iconSizeHeight")->setValue(1);
  get<QSpinBox>(d, "spinBox_iconViewLineSpace")->setValue(0);
  click(d, "radioButton_molTooltipsNameOnly");
  click(d, "radioButton_modelFileNameOnly");
  click(d, "pushButton_apply");
  EXPECT_EQ(S::getStartScreenSizeType(), 2);
  EXPECT_EQ(S::getStartPageType(), 1);
  // The title check box and the two file radio buttons share one setting: box on with file name
  // only gives 1, and box off gives 0, as the title test shows.
  EXPECT_EQ(S::getApplicationTitleType(), 1);
  EXPECT_EQ(S::getIconSizeType(), 3);
  EXPECT_EQ(S::getIconSize(), QSize(200, 1));
  EXPECT_EQ(S::getLineSpace(), 0);
  EXPECT_EQ(S::getMoleculeTootipsType(), 1);

  // Small keeps the custom size at the spin boxes' values.
  click(d, "radioButton_iconSizeSmall");
  EXPECT_FALSE(enabled(d, "frame_iconSizeCustomize"));
  click(d, "radioButton_screenSize1440By900");
  // The tooltip setting is combined in the same way: name only was stored as 1 above, and
  // switching the display off stores 0 whichever radio button is checked.
  click(d, "checkBox_molTooltipsDisplay");
  EXPECT_FALSE(enabled(d, "frame_molTooltips"));
  click(d, "pushButton_apply");
  EXPECT_EQ(S::getIconSizeType(), 0);
  EXPECT_EQ(S::getIconSize(), QSize(200, 1));
  EXPECT_EQ(S::getStartScreenSizeType(), 0);
  EXPECT_EQ(S::getMoleculeTootipsType(), 0);
}

// The whole-number boxes refuse a point or a comma as it is typed, with the
// form to type, instead of dropping it ("1.5" became 15); Apply stores the
// values the boxes had.
TEST_F(PreferencesDialog, ThePointOrCommaTypedInASizeIsRefusedWithTheForm) {
  TesPreferencesDialog d(nullptr);
  // The size boxes sit in a frame that is disabled until Customize is chosen, and a disabled box
  // takes no typing.
  click(d, "radioButton_iconSizeCustomize");
  d.activateWindow();
  // Typed keys need keyboard focus, which a widget gets only in the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  // The starting values differ from what the texts would give without their separator: "1.5" would
  // become 15 and "0,5" would become 5, neither of which is 40, 30 or 10.
  get<QSpinBox>(d, "spinBox_iconSizeWidth")->setValue(40);
  get<QSpinBox>(d, "spinBox_iconSizeHeight")->setValue(30);
  get<QSpinBox>(d, "spinBox_iconViewLineSpace")->setValue(10);
  for (const char* name : {"spinBox_iconSizeWidth", "spinBox_iconSizeHeight", "spinBox_iconViewLineSpace"}) {
    for (const char* text : {"1.5", "1,5", "1,500", "0,5"}) {
      SCOPED_TRACE(std::string(name) + " " + text);
      EXPECT_EQ(tes::test::typeNumber(get<QSpinBox>(d, name), QString::fromLatin1(text), Qt::Key_Tab),
                tes::test::kWholeHint);
    }
  }
  click(d, "pushButton_apply");
  EXPECT_EQ(S::getIconSize(), QSize(40, 30));
  EXPECT_EQ(S::getLineSpace(), 10);
  // The opposite case: a plain whole number brings no hint and is taken over. The height stays 30,
  // so Apply stores 15 by 30.
  EXPECT_EQ(tes::test::typeNumber(get<QSpinBox>(d, "spinBox_iconSizeWidth"), QStringLiteral("15"), Qt::Key_Tab),
            QString());
  click(d, "pushButton_apply");
  EXPECT_EQ(S::getIconSize(), QSize(15, 30));
}

TEST_F(PreferencesDialog, TheTitleChoiceTakesEffectAtOnceAndTheCurrentPageIsRefreshed) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  makeWindowWithFakePages().openModelFile(model.path());
  window->showMolEdit();
  // Taken after the page is shown, so that only the refresh caused by Apply is counted.
  const int refreshes = fake(MolEditPage)->refreshes;
  ASSERT_TRUE(window->windowTitle().contains(model.path()));

  TesPreferencesDialog d(nullptr);
  click(d, "checkBox_applicationTitle");
  EXPECT_FALSE(enabled(d, "frame_modelFile"));
  // Path and name was the default, so clearing the title box also moves the choice to file name
  // only. Ticking the box again below does not move it back, which is why OK then stores 1 and the
  // title ends with the bare file name.
  EXPECT_TRUE(checked(d, "radioButton_modelFileNameOnly"));
  click(d, "pushButton_apply");
  EXPECT_EQ(S::getApplicationTitleType(), 0);
  // With title type 0 the model is left out although it is still open.
  EXPECT_EQ(window->windowTitle(), "Tessura Modeler  2.0.1");
  EXPECT_EQ(fake(MolEditPage)->refreshes, refreshes + 1);

  click(d, "checkBox_applicationTitle");
  click(d, "pushButton_ok");
  EXPECT_EQ(S::getApplicationTitleType(), 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(window->windowTitle().endsWith("(current model file: " + QFileInfo(model.path()).fileName() + ")"));
}

TEST_F(PreferencesDialog, DefaultRemovesSixKeysAndKeepsTheSizes) {
  // Each value differs from its default and is stored before the dialog is built, so both the
  // controls and the later removal have something to show.
  S::setIconSizeType(2);
  S::setStartScreenSizeType(2);
  S::setApplicationTitleType(0);
  S::setLineSpace(30);
  S::setMoleculeTootipsType(0);
  S::setStartPageType(1);
  S::setIconSize(QSize(50, 60));
  S::setLastScreenSize(QSize(1000, 800));
  TesPreferencesDialog d(nullptr);
  EXPECT_TRUE(checked(d, "radioButton_iconSizeLarge"));
  EXPECT_FALSE(checked(d, "checkBox_molTooltipsDisplay"));
  // The keys are removed at this click. Closing afterwards rejects the dialog but does not bring
  // them back.
  click(d, "pushButton_reset");
  click(d, "pushButton_cancel");
  EXPECT_EQ(d.result(), QDialog::Rejected);
  QSettings store;
  // Asks whether the key exists, since the getters return the default for a missing key and could
  // not tell it from a stored default.
  for (const QString& key : {S::IconSizeType, S::StartScreenSizeType, S::ApplicationTitleType, S::LineSpace,
                             S::MoleculeTootipsType, S::StartPageType})
    EXPECT_FALSE(store.contains(S::settingKey(key))) << key.toStdString();
  EXPECT_EQ(S::getIconSize(), QSize(50, 60));
  EXPECT_EQ(S::getLastScreenSize(), QSize(1000, 800));
  // The controls show the defaults again, the sizes as stored.
  EXPECT_TRUE(checked(d, "radioButton_iconSizeSmall"));
  EXPECT_TRUE(checked(d, "checkBox_molTooltipsDisplay"));
  // The icon size is not among the removed keys, so the box shows the stored 50 and not the
  // default 20, while the line space falls from 30 back to 10.
  EXPECT_EQ(spin(d, "spinBox_iconSizeWidth"), 50);
  EXPECT_EQ(spin(d, "spinBox_iconViewLineSpace"), 10);
}

TEST_F(PreferencesDialog, TheMainWindowRunsItModally) {
  makeWindow();
  QString title;
  // Installed before the action is triggered; the handler receives the dialog in place of a user
  // and answers 0, the value of QDialog::Rejected. The title is copied there, while the dialog is
  // sure to exist.
  prompter.setDialogHandler([&](QDialog& dialog) {
    title = dialog.windowTitle();
    return 0;
  });
  window->findChild<QAction*>("actionPreferences")->trigger();
  EXPECT_EQ(prompter.dialogs(), QStringList{"TesPreferencesDialog"});
  EXPECT_EQ(title, "Preferences");
}

}  // namespace
