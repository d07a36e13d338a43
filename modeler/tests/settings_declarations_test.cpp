// Netwright's settings are outside input: every key the program writes has a
// declaration, and a stored value the declaration does not hold is named in
// a box and not used, the program going on with the setting's default.
#include "common/settings_table.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_preferences_dialog.h"
#include "modeler/tests/shell_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <functional>

namespace {

using S = TesModelerSettings;

class StoredSettings : public tes::test::ShellTest {
 protected:
  // The settings' names in the store: the program's keys without their path.
  static QStringList storedNames() {
    // The store lists keys without a leading slash.
    QString prefix = QCoreApplication::applicationFilePath() + QLatin1Char('_');
    while (prefix.startsWith(QLatin1Char('/'))) prefix.remove(0, 1);
    QStringList names;
    for (QString key : QSettings().allKeys()) {
      while (key.startsWith(QLatin1Char('/'))) key.remove(0, 1);
      names << (key.startsWith(prefix) ? key.mid(prefix.size()) : key);
    }
    return names;
  }
};

// The keys are listed as the program's own writers leave them in a fresh
// store: the preferences' Apply, the main window's resizes and recent list,
// a page's default save, and the settings class's writers. A key written
// without a declaration would be read without one: the test fails on it.
TEST_F(StoredSettings, EveryKeyTheProgramWritesHasADeclaration) {
  TesMainWindow& w = makeWindowWithFakePages();
  w.show();
  w.resize(900, 640);
  QCoreApplication::processEvents();
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  w.openModelFile(model.path());
  {
    TesPreferencesDialog d(nullptr);
    d.findChild<QRadioButton*>("radioButton_iconSizeCustomize")->click();
    d.findChild<QAbstractButton*>("pushButton_apply")->click();
  }
  tes::test::FakePage page(1, nullptr);
  page.saveData(true);
  S::setRecentDbFilePath(model.path());
  S::setRecentDbFileList({model.path()});
  S::setStartScreenSizeType(2);
  S::setLastScreenSize(QSize(800, 600));
  S::setStartPageType(1);
  S::setApplicationTitleType(1);
  S::setMoleculeTootipsType(1);
  S::setIconSizeType(3);
  S::setIconSize(QSize(30, 30));
  S::setLineSpace(5);

  const QStringList names = storedNames();
  EXPECT_GE(names.size(), 11) << names.join(", ").toStdString();
  for (const QString& name : names)
    EXPECT_NE(S::table().declaration(name), nullptr) << "no declaration of the setting " << name.toStdString();
  // What the program writes it reads back as written, without a box.
  S::nameRefusedSettings();
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).text.toStdString();

  // A first start without a model leaves an empty recent list, which the
  // store's file keeps as no value at all ("@Invalid()"), read back at the
  // next start as a value that is none.
  tes::test::SettingsSandbox::setModelerSetting(S::RecentDbFileList, QVariant());
  EXPECT_TRUE(S::getRecentDbFileList().isEmpty());
  S::nameRefusedSettings();
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).text.toStdString();
}

// Each stored text the declaration does not hold: the read answers the
// default, the box names the setting and the text once in a run, and the
// stored text stays.
TEST_F(StoredSettings, AValueOutsideItsDeclarationIsNamedOnceAndTheDefaultIsUsed) {
  using Read = std::function<QVariant()>;
  const Read startScreenSize = [] { return QVariant(S::getStartScreenSizeType()); };
  const Read lineSpace = [] { return QVariant(S::getLineSpace()); };
  const Read iconSize = [] { return QVariant(S::getIconSize()); };
  struct Case {
    QString name;
    QVariant stored;
    Read read;
    QVariant whenAbsent;
    QString why;
  };
  const QString codes = QStringLiteral("is not one of the codes of %1: %2");
  const QString wholeNumber =
      QStringLiteral("is no whole number: %1 holds a whole number in the C form, as \"%2\"");
  const QList<Case> cases = {
      {S::StartScreenSizeType, "7", startScreenSize, 1,
       codes.arg("StartScreenSizeType", "0 (a fixed 1400 x 900), 1 (the last size), 2 (full screen)")},
      {S::StartScreenSizeType, "abc", startScreenSize, 1, wholeNumber.arg("StartScreenSizeType").arg(1)},
      {S::StartPageType, "-1", [] { return QVariant(S::getStartPageType()); }, 0,
       codes.arg("StartPageType", "0 (the home page), 1 (the last model)")},
      {S::IconSizeType, "4", [] { return QVariant(S::getIconSizeType()); }, 0,
       codes.arg("IconSizeType", "0 (20 x 15), 1 (40 x 30), 2 (80 x 60), 3 (the custom size)")},
      {S::ApplicationTitleType, "", [] { return QVariant(S::getApplicationTitleType()); }, 2,
       wholeNumber.arg("ApplicationTitleType").arg(2)},
      {S::MoleculeTootipsType, "1.5", [] { return QVariant(S::getMoleculeTootipsType()); }, 2,
       wholeNumber.arg("MoleculeTootipsType").arg(2)},
      {S::LineSpace, "1,5", lineSpace, 10, wholeNumber.arg("LineSpace").arg(10)},
      {S::LineSpace, "100", lineSpace, 10, "is above 99: LineSpace lies from 0 to 99"},
      {S::LineSpace, "-1", lineSpace, 10, "is negative: LineSpace is zero or more"},
      {S::IconSize, QSize(0, 15), iconSize, QSize(20, 15), "is below 1: its width is 1 or more"},
      {S::IconSize, QSize(20, 201), iconSize, QSize(20, 15), "is above 200: its height lies from 1 to 200"},
      {S::IconSize, "20x15", iconSize, QSize(20, 15), "is no size: IconSize holds a width and a height"},
      {S::LastScreenSize, QSize(-5, 900), [] { return QVariant(S::getLastScreenSize()); }, QSize(1440, 900),
       "is below 1: its width is 1 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.name + " " + tes::storedSettingText(c.stored)).toStdString());
    tes::forgetNamedSettingRefusals();
    const qsizetype before = prompter.messages().size();
    tes::test::SettingsSandbox::setModelerSetting(c.name, c.stored);
    EXPECT_EQ(c.read(), c.whenAbsent);
    EXPECT_EQ(c.read(), c.whenAbsent);
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const tes::Prompter::Message& box = prompter.messages().last();
    EXPECT_EQ(box.title, "Netwright");
    EXPECT_EQ(box.icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(box.text, QString("Netwright did not use its setting %1: \"%2\" %3.")
                            .arg(c.name, tes::storedSettingText(c.stored), c.why));
    EXPECT_EQ(box.informativeText,
              QString("Netwright goes on with the setting's default, %1, and leaves the stored text as it is until "
                      "the setting is stored anew.")
                  .arg(S::table().declaration(c.name)->defaultText()));
    EXPECT_EQ(tes::storedSettingText(QSettings().value(S::settingKey(c.name))), tes::storedSettingText(c.stored));
    QSettings().remove(S::settingKey(c.name));
  }
}

// The installation's switch of the export: "abc" is no 0, and no number at
// all; it is named and the export stays shown, as without the switch.
TEST_F(StoredSettings, TheExportSwitchHoldingNoNumberIsNamedAndTheExportShown) {
  QSettings().setValue("exportTessura", "abc");
  TesMainWindow& w = makeWindow();
  QAction* exportAction = w.findChild<QAction*>("actionExportTessuraModel");
  ASSERT_NE(exportAction, nullptr);
  EXPECT_TRUE(exportAction->isVisible());
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text,
            "Netwright did not use its setting exportTessura: \"abc\" is no whole number: exportTessura holds a "
            "whole number in the C form, as \"1\".");
}

// At start every setting is read once: a refused one is named before the
// window shows, once, and the window starts as with the default.
TEST_F(StoredSettings, ARefusedSettingIsNamedAtStartOnceAndTheWindowStartsWithTheDefault) {
  tes::test::SettingsSandbox::setModelerSetting(S::StartScreenSizeType, "2,0");
  TesMainWindow& w = makeWindow();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith(
      "Netwright did not use its setting StartScreenSizeType: \"2,0\" is no whole number"))
      << prompter.messages()[0].text.toStdString();
  EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
  TesPreferencesDialog d(nullptr);
  EXPECT_TRUE(d.findChild<QRadioButton*>("radioButton_screenSizeLast")->isChecked());
  EXPECT_EQ(prompter.messages().size(), 1);
  // Apply stores the setting anew: read again, it is used without a box.
  d.findChild<QRadioButton*>("radioButton_screenSizeFull")->click();
  d.findChild<QAbstractButton*>("pushButton_apply")->click();
  EXPECT_EQ(S::getStartScreenSizeType(), 2);
  EXPECT_EQ(prompter.messages().size(), 1);
}

}  // namespace
