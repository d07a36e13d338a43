// Netwright's settings are outside input: every key the program writes has a
// declaration, and a stored value the declaration does not hold is named in
// a box and not used, the program going on with the setting's default.
#include "common/settings_table.h"
#include "common/testsupport/project_sources.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_preferences_dialog.h"
#include "modeler/tests/shell_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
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
// default, the box names the setting and the text as the store's file holds
// it once in a run, and the stored text stays.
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
    QString shown;  // the stored text as the box names it
  };
  const QString codes = QStringLiteral("is not one of the codes of %1: %2");
  const QString wholeNumber =
      QStringLiteral("is no whole number: %1 holds a whole number in the C form, as \"%2\"");
  const QList<Case> cases = {
      {S::StartScreenSizeType, "7", startScreenSize, 1,
       codes.arg("StartScreenSizeType", "0 (a fixed 1400 x 900), 1 (the last size), 2 (full screen)"), "7"},
      {S::StartScreenSizeType, "abc", startScreenSize, 1, wholeNumber.arg("StartScreenSizeType").arg(1), "abc"},
      {S::StartPageType, "-1", [] { return QVariant(S::getStartPageType()); }, 0,
       codes.arg("StartPageType", "0 (the home page), 1 (the last model)"), "-1"},
      {S::IconSizeType, "4", [] { return QVariant(S::getIconSizeType()); }, 0,
       codes.arg("IconSizeType", "0 (20 x 15), 1 (40 x 30), 2 (80 x 60), 3 (the custom size)"), "4"},
      {S::ApplicationTitleType, "", [] { return QVariant(S::getApplicationTitleType()); }, 2,
       wholeNumber.arg("ApplicationTitleType").arg(2), ""},
      {S::MoleculeTootipsType, "1.5", [] { return QVariant(S::getMoleculeTootipsType()); }, 2,
       wholeNumber.arg("MoleculeTootipsType").arg(2), "1.5"},
      {S::LineSpace, "1,5", lineSpace, 10, wholeNumber.arg("LineSpace").arg(10), "1,5"},
      {S::LineSpace, "100", lineSpace, 10, "is above 99: LineSpace lies from 0 to 99", "100"},
      {S::LineSpace, "-1", lineSpace, 10, "is negative: LineSpace is zero or more", "-1"},
      {S::IconSize, QSize(0, 15), iconSize, QSize(20, 15), "is below 1: its width is 1 or more", "@Size(0 15)"},
      {S::IconSize, QSize(20, 201), iconSize, QSize(20, 15), "is above 200: its height lies from 1 to 200",
       "@Size(20 201)"},
      {S::IconSize, "20x15", iconSize, QSize(20, 15), "is no size: IconSize holds a width and a height", "20x15"},
      {S::LastScreenSize, QSize(-5, 900), [] { return QVariant(S::getLastScreenSize()); }, QSize(1440, 900),
       "is below 1: its width is 1 or more", "@Size(-5 900)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.name + " " + c.shown).toStdString());
    tes::forgetNamedSettingRefusals();
    const qsizetype before = prompter.messages().size();
    tes::test::SettingsSandbox::setModelerSetting(c.name, c.stored);
    EXPECT_EQ(c.read(), c.whenAbsent);
    EXPECT_EQ(c.read(), c.whenAbsent);
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const tes::Prompter::Message& box = prompter.messages().last();
    EXPECT_EQ(box.title, "Netwright");
    EXPECT_EQ(box.icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(box.text, QString("Netwright did not use its setting %1: \"%2\" %3.").arg(c.name, c.shown, c.why));
    EXPECT_EQ(box.informativeText,
              QString("Netwright goes on with the setting's default, %1, and leaves the stored text as it is until "
                      "the setting is stored anew.")
                  .arg(S::table().declaration(c.name)->defaultText()));
    EXPECT_EQ(tes::storedSettingText(QSettings().value(S::settingKey(c.name))), tes::storedSettingText(c.stored));
    QSettings().remove(S::settingKey(c.name));
  }
}

// Five settings the declarations do not hold, as a user or another program
// wrote them into the store's file: one box names them all, before the
// window shows, each with the text the file holds (not Qt's reading of it:
// "@Size(a b)" is no "0 x 0", "1,5" no list of two); the window starts with
// their defaults and names none of them again, also where a write of
// another setting made Qt write the file again in its reading.
TEST_F(StoredSettings, SettingsRefusedAtStartAreNamedInOneBoxWithTheirStoredTexts) {
  // The file's lines are made by the store itself, then their values written over.
  const QList<QPair<QString, QString>> written = {{S::StartScreenSizeType, "7"},
                                                  {S::StartPageType, "-1"},
                                                  {S::ApplicationTitleType, "1,5"},
                                                  {S::IconSize, "@Size(a b)"},
                                                  {S::LineSpace, "abc"}};
  for (const auto& [name, text] : written) tes::test::SettingsSandbox::setModelerSetting(name, QStringLiteral("0"));
  const QString fileName = QSettings().fileName();
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString content = QString::fromUtf8(file.readAll());
  file.close();
  for (const auto& [name, text] : written) {
    const QRegularExpression line(QStringLiteral("(?m)^(\\S*") + QRegularExpression::escape(name) + QStringLiteral(")=0$"));
    ASSERT_TRUE(line.match(content).hasMatch()) << name.toStdString() << " in\n" << content.toStdString();
    content.replace(line, QStringLiteral("\\1=") + text);
  }
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content.toUtf8());
  file.close();
  ASSERT_EQ(QSettings().value(S::settingKey(S::IconSize)).toSize(), QSize(0, 0));
  ASSERT_EQ(QSettings().value(S::settingKey(S::ApplicationTitleType)).toStringList(), (QStringList{"1", "5"}));

  TesMainWindow& w = makeWindow();
  ASSERT_EQ(prompter.messages().size(), 1);
  const tes::Prompter::Message& box = prompter.messages()[0];
  EXPECT_EQ(box.title, "Netwright");
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(box.text,
            "Netwright did not use 5 of its settings:\n"
            "StartScreenSizeType: \"7\" is not one of the codes of StartScreenSizeType: 0 (a fixed 1400 x 900), 1 (the "
            "last size), 2 (full screen).\n"
            "StartPageType: \"-1\" is not one of the codes of StartPageType: 0 (the home page), 1 (the last model).\n"
            "ApplicationTitleType: \"1,5\" is no whole number: ApplicationTitleType holds a whole number in the C "
            "form, as \"2\".\n"
            "IconSize: \"@Size(a b)\" is below 1: its width is 1 or more.\n"
            "LineSpace: \"abc\" is no whole number: LineSpace holds a whole number in the C form, as \"10\".");
  EXPECT_EQ(box.informativeText,
            "Netwright goes on with each setting's default (StartScreenSizeType 1 (the last size), StartPageType 0 (the "
            "home page), ApplicationTitleType 2 (the path and name), IconSize 20 x 15, LineSpace 10) and leaves the "
            "stored texts as they are until each setting is stored anew.");
  // The window as with the defaults, and the settings read again without a box.
  EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(S::getIconSize(), QSize(20, 15));
  EXPECT_EQ(S::getLineSpace(), 10);
  TesPreferencesDialog d(nullptr);
  EXPECT_EQ(prompter.messages().size(), 1);
  // Nothing of them was stored over or removed.
  for (const auto& [name, text] : written) EXPECT_TRUE(QSettings().contains(S::settingKey(name))) << name.toStdString();
}

// What `source` writes to a Qt settings store: setValue, remove or clear on a
// store made in place or held under a name the source gives one, with lines.
QStringList storeWrites(const QString& source) {
  static const QRegularExpression named(QStringLiteral("\\bQSettings\\s*[&*]?\\s+(\\w+)\\s*[;,)({=]"));
  QStringList stores{QStringLiteral("QSettings\\s*\\(\\s*\\)")};
  for (auto match = named.globalMatch(source); match.hasNext();)
    stores << QStringLiteral("\\b") + QRegularExpression::escape(match.next().captured(1)) + QStringLiteral("\\b");
  const QRegularExpression write(QStringLiteral("(?:") + stores.join(QLatin1Char('|')) +
                                 QStringLiteral(")\\s*(?:\\.|->)\\s*(setValue|remove|clear)\\s*\\("));
  QStringList found;
  for (auto match = write.globalMatch(source); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    found << QStringLiteral("%1: %2").arg(tes::test::lineAt(source, m.capturedStart())).arg(m.captured(1));
  }
  return found;
}

TEST(StoredSettingsScan, FindsEveryWriteToASettingsStore) {
  const struct {
    const char* source;
    int writes;
  } cases[] = {
      {"QSettings().setValue(\"lastModel\", path);", 1},
      {"QSettings settings;\nsettings.setValue(key, value);\nsettings.remove(key);", 2},
      {"void f(QSettings& store) { store.clear(); }", 1},
      {"QSettings* s = new QSettings; s->setValue(k, v);", 1},
      {"QSettings settings; return settings.value(key); QString t; t.remove(0, 1);", 0},
      {"table().write(settings, key, name, value);", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(storeWrites(QString::fromLatin1(c.source)).size(), c.writes) << c.source;
}

// No code path writes a setting around the settings table: every store write
// of the programs' code is the table's own, found in their sources (a key
// written as the window closes, by a page's save or anywhere else, included).
TEST(StoredSettingsScan, NoCodeWritesASettingAroundItsTable) {
  const QList<tes::test::SourceFile> sources = tes::test::programSources();
  ASSERT_GT(sources.size(), 100) << "the project's sources were not found";
  QStringList around;
  int tableWrites = 0;
  for (const tes::test::SourceFile& file : sources) {
    const QStringList writes = storeWrites(file.text);
    if (file.path == QLatin1String("common/settings_table.cpp")) tableWrites = writes.size();
    else for (const QString& write : writes) around << file.path + QLatin1Char(':') + write;
  }
  EXPECT_TRUE(around.isEmpty()) << "write settings through the program's settings table:\n"
                                << around.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(tableWrites, 2) << "the table's own write and removal";
}

// Every name Netwright's settings store writes or removes, found in its
// source, names a declared setting.
TEST(StoredSettingsScan, EveryNameTheStoreWritesOrRemovesIsDeclared) {
  const QString source = tes::test::projectFile(QStringLiteral("modeler/shell/tes_modeler_settings.cpp"));
  ASSERT_FALSE(source.isEmpty());
  QMap<QString, QString> names;  // by the constant that holds it
  static const QRegularExpression constant(
      QStringLiteral("const QString TesModelerSettings::(\\w+) = QStringLiteral\\(\"([^\"]*)\"\\);"));
  for (auto match = constant.globalMatch(source); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    names.insert(m.captured(1), m.captured(2));
  }
  static const QRegularExpression call(QStringLiteral("(?<![.\\w])(write|remove)\\((\\w+)\\s*[,)]"));
  QStringList undeclared, written;
  for (auto match = call.globalMatch(source); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    const QString name = names.value(m.captured(2));
    written << name;
    if (name.isEmpty() || S::table().declaration(name) == nullptr)
      undeclared << QStringLiteral("%1: %2(%3)").arg(tes::test::lineAt(source, m.capturedStart())).arg(m.captured(1),
                                                                                                    m.captured(2));
  }
  EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(QLatin1Char('\n')).toStdString();
  // Each of the ten path keys is written and removed, the open model's path written.
  EXPECT_EQ(written.size(), 21) << written.join(QStringLiteral(", ")).toStdString();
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
