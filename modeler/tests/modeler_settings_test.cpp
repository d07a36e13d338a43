/*
 * Checks the program's persistent settings by writing through typed accessors and looking at the
 * raw QSettings store beside them. A table pairs the accessors of a setting with its default and a
 * sample value, and one loop takes each row through absent, stored and removed. Further tests
 * cover out-of-range values, separation by install path, key composition and the fatal exit on an
 * empty key name. Tests that touch the store create a sandbox first, because their expectations of
 * defaults hold only while the keys are absent.
 */
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/tests/settings_sandbox.h"
#include "common/testsupport/scripted_prompter.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>

namespace {

using S = TesModelerSettings;

// One row of the table. The accessors differ in type, so lambdas wrap them to take and return
// QVariant, which lets a single loop compare ints, sizes, strings and lists.
struct Setting {
  const char* name;
  std::function<QVariant()> read;
  std::function<void(const QVariant&)> write;
  std::function<void()> remove;
  QVariant whenAbsent;
  // Must differ from whenAbsent, or the read after a write would pass even if nothing had been
  // stored.
  QVariant stored;
};

QList<Setting> allSettings() {
  return {
      {"RecentDbFilePath", [] { return QVariant(S::getRecentDbFilePath()); },
       [](const QVariant& v) { S::setRecentDbFilePath(v.toString()); }, S::removeRecentDbFilePath, QString(),
       QString("/m/a.dbf")},
      {"RecentDbFileList", [] { return QVariant(S::getRecentDbFileList()); },
       [](const QVariant& v) { S::setRecentDbFileList(v.toStringList()); }, S::removeRecentDbFileList, QStringList(),
       QStringList{"/m/a.dbf", "/m/b.dbf"}},
      {"StartScreenSizeType", [] { return QVariant(S::getStartScreenSizeType()); },
       [](const QVariant& v) { S::setStartScreenSizeType(v.toInt()); }, S::removeStartScreenSizeType, 1, 0},
      {"LastScreenSize", [] { return QVariant(S::getLastScreenSize()); },
       [](const QVariant& v) { S::setLastScreenSize(v.toSize()); }, S::removeLastScreenSize, QSize(1440, 900),
       QSize(800, 600)},
      {"StartPageType", [] { return QVariant(S::getStartPageType()); },
       [](const QVariant& v) { S::setStartPageType(v.toInt()); }, S::removeStartPageType, 0, 1},
      {"ApplicationTitleType", [] { return QVariant(S::getApplicationTitleType()); },
       [](const QVariant& v) { S::setApplicationTitleType(v.toInt()); }, S::removeApplicationTitleType, 2, 0},
      {"MoleculeTootipsType", [] { return QVariant(S::getMoleculeTootipsType()); },
       [](const QVariant& v) { S::setMoleculeTootipsType(v.toInt()); }, S::removeMoleculeTootipsType, 2, 0},
      {"IconSizeType", [] { return QVariant(S::getIconSizeType()); },
       [](const QVariant& v) { S::setIconSizeType(v.toInt()); }, S::removeIconSizeType, 0, 3},
      {"IconSize", [] { return QVariant(S::getIconSize()); }, [](const QVariant& v) { S::setIconSize(v.toSize()); },
       S::removeIconSize, QSize(20, 15), QSize(200, 1)},
      // A stored 0 is a value, not a missing key.
      {"LineSpace", [] { return QVariant(S::getLineSpace()); }, [](const QVariant& v) { S::setLineSpace(v.toInt()); },
       S::removeLineSpace, 10, 0},
  };
}

// The steps depend on their order: the first read needs an absent key, and the last two checks
// need the removal before them.
TEST(TesModelerSettings, EveryKeyReadsItsDefaultWhenAbsentItsValueWhenStoredAndTheDefaultAfterRemoval) {
  tes::test::SettingsSandbox sandbox;
  for (const Setting& s : allSettings()) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.read(), s.whenAbsent);
    s.write(s.stored);
    EXPECT_EQ(s.read(), s.stored);
    // Stored under the program path, "_" and the exact key name.
    EXPECT_TRUE(QSettings().contains(QCoreApplication::applicationFilePath() + "_" + s.name));
    s.remove();
    EXPECT_EQ(s.read(), s.whenAbsent);
    // Checked after the read above, so it also shows that falling back to the default does not
    // write the default into the store.
    EXPECT_FALSE(QSettings().contains(QCoreApplication::applicationFilePath() + "_" + s.name));
  }
}

TEST(TesModelerSettings, RemovingTheIconSizeTypeKeepsTheCustomSizeAndOutOfRangeValuesAreKept) {
  tes::test::SettingsSandbox sandbox;
  S::setIconSize(QSize(33, 44));
  S::setIconSizeType(3);
  S::removeIconSizeType();
  EXPECT_EQ(S::getIconSizeType(), 0);
  EXPECT_EQ(S::getIconSize(), QSize(33, 44));
  // A value outside its declaration is stored as written, and read as the
  // default (named in a box: StoredSettings.*).
  tes::test::ScriptedPrompter prompter;
  // The prompter has to exist before this line, since it collects the message that the
  // out-of-range value 7 causes. Writing and reading together may raise just one.
  S::setStartScreenSizeType(7);
  EXPECT_EQ(S::getStartScreenSizeType(), 1);
  EXPECT_EQ(QSettings().value(S::settingKey(S::StartScreenSizeType)).toString(), "7");
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_FALSE(S::containsRecentDbFilePath());
  // An empty string still counts as a stored value: contains goes from false to true, although the
  // text equals the default.
  S::setRecentDbFilePath("");
  EXPECT_TRUE(S::containsRecentDbFilePath());
}

TEST(TesModelerSettings, TwoInstallPathsKeepSeparateValues) {
  tes::test::SettingsSandbox sandbox;
  const QString other = QStringLiteral("/opt/other-copy/netwright_");
  // Written straight to QSettings under a foreign path prefix. The values 3 and 2 differ from the
  // defaults 10 and 1, so a lookup that ignored the path would show up below.
  QSettings().setValue(other + "LineSpace", 3);
  QSettings().setValue(other + "StartScreenSizeType", 2);
  EXPECT_EQ(S::getLineSpace(), 10);
  EXPECT_EQ(S::getStartScreenSizeType(), 1);
  S::setLineSpace(25);
  EXPECT_EQ(QSettings().value(other + "LineSpace").toInt(), 3);
  EXPECT_EQ(S::getLineSpace(), 25);
}

// The first flag adds the process id and the second the program path, with the id in front. For
// example, id 4711 and path /opt/app give "4711_/opt/app_LineSpace".
TEST(TesModelerSettings, KeysCarryTheProcessIdAndProgramPathOnRequest) {
  const QString path = QCoreApplication::applicationFilePath();
  const QString pid = QString::number(QCoreApplication::applicationPid());
  EXPECT_EQ(S::getKey("LineSpace", false, false), "LineSpace");
  EXPECT_EQ(S::getKey("LineSpace", false, true), path + "_LineSpace");
  EXPECT_EQ(S::getKey("LineSpace", true, false), pid + "_LineSpace");
  EXPECT_EQ(S::getKey("LineSpace", true, true), pid + "_" + path + "_LineSpace");
}

TEST(TesModelerSettingsDeathTest, AnEmptyKeyNameEndsTheProcessWithCodeOne) {
  // The call runs in a child process, so its exit does not end the test run. Both the exit code
  // and the text on stderr have to match.
  EXPECT_EXIT(S::getKey(QString(), false, true), testing::ExitedWithCode(1),
              "Error found at QString TesModelerSettings::getKey");
}

}  // namespace
