/*
 * Checks the application-wide functions of Tes: the one-time start and shutdown, copying table
 * models, the autosave interval and the stored settings. The start test needs a process in which
 * Tes::init() has not run yet, and it closes the window again so that the global links end up
 * null. Tests that write settings hold a SettingsSandbox for their whole length.
 */
#include "modeler/app/tes.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/tests/settings_sandbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Hidden windows are among the top-level widgets too, so a second main window that was made but
// not shown would also be counted.
int mainWindowCount() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<TesMainWindow*>(widget)) ++count;
  return count;
}

// The lines of the program, without the offscreen platform's note that it
// cannot pass a window's size limits on (any laid-out window causes it).
QStringList programLines(const tes::test::DiagnosticCapture& capture, QtMsgType type) {
  // Whole lines equal to the note are removed, so a line that merely contains it would still fail
  // the checks.
  QStringList lines = capture.lines(type);
  lines.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
  return lines;
}

TEST(TesInit, ASecondInitOnlyWarnsAndKeepsTheFirstObjects) {
  tes::test::SettingsSandbox settings;
  // If an earlier test had started the application, the first init() below would already be the
  // second one.
  ASSERT_EQ(Tes::instance, nullptr);
  tes::test::DiagnosticCapture capture;

  Tes::init();
  Tes* const first = Tes::instance;
  TesDbSqliteModel* const db = Tes::dbModel;
  // A QPointer turns null when its object is deleted, so the check after closing does not read a
  // dangling address.
  QPointer<TesMainWindow> window = Tes::mainWindow;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(db, nullptr);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(programLines(capture, QtDebugMsg).isEmpty()) << capture.text().toStdString();
  EXPECT_TRUE(programLines(capture, QtWarningMsg).isEmpty()) << capture.text().toStdString();

  Tes::init();
  EXPECT_EQ(Tes::instance, first);
  EXPECT_EQ(Tes::dbModel, db);
  EXPECT_EQ(Tes::mainWindow, window);
  EXPECT_EQ(mainWindowCount(), 1);
  // The capture has been running since before the first init(), so this list covers both calls and
  // shows that the warning came once.
  EXPECT_EQ(programLines(capture, QtWarningMsg), QStringList{"Warning: Tes has been initialized"});
  EXPECT_TRUE(programLines(capture, QtDebugMsg).isEmpty()) << capture.text().toStdString();

  // What the user sees: one visible window, no model file open yet; the id
  // services work on the same database object.
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(db->isOpen());
  EXPECT_EQ(TesShare::modelDb(), db);
  EXPECT_EQ(Tes::instance->metaObject()->className(), QByteArray("Tes"));

  // Closing, once the exit question is answered Yes, deletes the window and
  // the database object; the application object's links then read null.
  tes::test::ScriptedPrompter prompter;
  // The answer is queued before close(), because the exit question is asked during that call.
  prompter.answerButtons({tes::Prompter::Yes});
  window->close();
  // No event loop runs here, so the deletion that close() leaves pending has to be delivered by
  // hand before the pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(Tes::mainWindow.isNull());
  EXPECT_EQ(Tes::dbModel, nullptr);
  EXPECT_EQ(TesShare::modelDb(), nullptr);
}

// Makes a target of 4 rows and 5 columns with its own headers and a text in the last cell, so
// leftovers of any of these show up after a copy. The parent owns it.
QStandardItemModel* filledTarget(QObject* parent) {
  auto* target = new QStandardItemModel(4, 5, parent);
  target->setHorizontalHeaderLabels({"a", "b", "c", "d", "e"});
  target->setItem(3, 4, new QStandardItem("old"));
  return target;
}

TEST(TesCopyToStandardItemModel, HeadersWithoutRowsReplaceEverythingInTheTarget) {
  QObject owner;
  QStandardItemModel source(0, 3);
  source.setHorizontalHeaderLabels({"Id", "Name", "Annotation"});
  QStandardItemModel* target = filledTarget(&owner);

  ASSERT_TRUE(Tes::copyToStandardItemModel(&source, target));
  EXPECT_EQ(target->rowCount(), 0);
  ASSERT_EQ(target->columnCount(), 3);
  // The source's three labels must replace a to e, and the columns d and e must be gone.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(target->horizontalHeaderItem(c)->text(), source.horizontalHeaderItem(c)->text());
}

// The first cell carries a check mark, an icon and user data next to its text. The copy must drop
// these extras, so that the target is a plain table of texts.
TEST(TesCopyToStandardItemModel, CopiesCellTextsOnly) {
  QStandardItemModel source(0, 2);
  source.setHorizontalHeaderLabels({"Id", "Name"});
  auto* checked = new QStandardItem("mol-000001");
  checked->setCheckable(true);
  checked->setCheckState(Qt::Checked);
  QPixmap red(4, 4);
  red.fill(Qt::red);
  checked->setIcon(QIcon(red));
  checked->setData(42, Qt::UserRole);
  source.appendRow({checked, new QStandardItem("EGFR")});
  source.appendRow({new QStandardItem("mol-000002"), new QStandardItem("")});

  QStandardItemModel target;
  ASSERT_TRUE(Tes::copyToStandardItemModel(&source, &target));
  ASSERT_EQ(target.rowCount(), 2);
  ASSERT_EQ(target.columnCount(), 2);
  EXPECT_EQ(target.item(0, 0)->text(), "mol-000001");
  EXPECT_EQ(target.item(0, 1)->text(), "EGFR");
  EXPECT_EQ(target.item(1, 0)->text(), "mol-000002");
  EXPECT_EQ(target.item(1, 1)->text(), "");
  EXPECT_TRUE(target.item(0, 0)->icon().isNull());
  // An invalid value means that no check state was set at all, which differs from an unchecked
  // box.
  EXPECT_FALSE(target.item(0, 0)->data(Qt::CheckStateRole).isValid());
  EXPECT_FALSE(target.item(0, 0)->data(Qt::UserRole).isValid());
  EXPECT_FALSE(target.item(0, 0)->isCheckable());
}

// Null on either side returns false. The target has to keep its size and old text, so the null
// check must come before any clearing.
TEST(TesCopyToStandardItemModel, ANullModelLeavesTheTargetUntouched) {
  QObject owner;
  QStandardItemModel* target = filledTarget(&owner);
  EXPECT_FALSE(Tes::copyToStandardItemModel(nullptr, target));
  EXPECT_EQ(target->rowCount(), 4);
  EXPECT_EQ(target->item(3, 4)->text(), "old");
  QStandardItemModel source(1, 1);
  EXPECT_FALSE(Tes::copyToStandardItemModel(&source, nullptr));
}

TEST(TesAutosaveInterval, ConvertsValueAndUnitToMilliseconds) {
  struct Case {
    QStringList items;
    int expected;
  };
  // An item list needs exactly two entries and a lower-case unit, or the result is -1. A number
  // that cannot be read counts as 0, and a negative one passes through. The largest whole minute
  // value is 35791: 35791 * 60000 = 2147460000, just below the int limit 2147483647. For 100000
  // minutes the product is 6000000000, which would wrap to 1705032704 and look like a usable
  // interval.
  const Case cases[] = {
      {{"10", "second"}, 10000},
      {{"5", "minute"}, 300000},
      {{"1", "hour"}, -1},  // named in the resource's comment, yet not a unit here
      {{"5"}, -1},
      {{}, -1},
      {{"5", "minute", "x"}, -1},
      {{"abc", "second"}, 0},
      {{"10", "Second"}, -1},
      {{"-2", "second"}, -2000},
      // Milliseconds beyond int would wrap to a wrong interval.
      {{"100000", "minute"}, -1},
      {{"35791", "minute"}, 2147460000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tes::detail::autosaveIntervalOf(c.items), c.expected) << c.items.join(",").toStdString();
}

TEST(TesAutosaveInterval, TheShippedDefaultIsFiveMinutes) {
  // The default is read from the property resource, which has to be set up first. 5 * 60 * 1000
  // gives the 300000.
  tes::initPropertyResource();
  EXPECT_EQ(Tes::getAutosaveInterval(), 300000);
}

// Keys are the names of declared settings, used as given.
TEST(TesSettings, StoresAndReadsValuesUnderUnchangedKeys) {
  tes::test::SettingsSandbox sandbox;
  EXPECT_FALSE(Tes::hasSetting("LineSpace"));
  EXPECT_EQ(Tes::getSettingInt("LineSpace"), -1);
  EXPECT_EQ(Tes::getSettingString("LineSpace"), "");

  ASSERT_TRUE(Tes::setSetting("LineSpace", 12));
  ASSERT_TRUE(Tes::setSetting("lastModel", QString("abc")));
  ASSERT_TRUE(Tes::setSetting("exportTessura", QString("-7")));
  EXPECT_TRUE(Tes::hasSetting("LineSpace"));
  EXPECT_EQ(Tes::getSettingInt("LineSpace"), 12);
  EXPECT_EQ(Tes::getSettingString("LineSpace"), "12");
  // Text that is not a number gives the same -1 as a missing key, so hasSetting() is what tells
  // the two apart.
  EXPECT_EQ(Tes::getSettingInt("lastModel"), -1);
  EXPECT_EQ(Tes::getSettingString("lastModel"), "abc");
  EXPECT_EQ(Tes::getSettingInt("exportTessura"), -7);
  // The key is used as given: no program-path prefix as the editor's settings carry.
  EXPECT_EQ(QSettings().value("LineSpace").toInt(), 12);
}

// A key no declaration names is never written, nor read.
TEST(TesSettings, AKeyWithoutADeclarationIsNotStored) {
  tes::test::SettingsSandbox sandbox;
  tes::test::DiagnosticCapture diagnostics;
  EXPECT_FALSE(Tes::setSetting("Name", QString("abc")));
  EXPECT_FALSE(Tes::setSetting("Neg", -7));
  EXPECT_EQ(QSettings().allKeys(), QStringList());
  EXPECT_EQ(diagnostics.lines().size(), 2) << diagnostics.text().toStdString();
  // Written past Tes, so the value does exist in the store. The empty results below then come from
  // the missing declaration and not from a missing value.
  QSettings().setValue("Name", "abc");
  EXPECT_EQ(Tes::getSettingString("Name"), "");
  EXPECT_EQ(Tes::getSettingInt("Name"), -1);
}

TEST(TesSettings, AnUnreadableStoreGivesNeutralResults) {
  tes::test::SettingsSandbox sandbox;
  // A folder where the settings file should be makes the store unreadable.
  const QString file = QSettings().fileName();
  ASSERT_TRUE(QDir().mkpath(file));
  // Makes sure the folder really breaks the store, since the checks below would otherwise test an
  // ordinary empty one.
  ASSERT_NE(QSettings().status(), QSettings::NoError);
  // LineSpace is a declared key that can be stored elsewhere, so this refusal comes from the
  // store. Name has no declaration and would be refused in any case.
  EXPECT_FALSE(Tes::setSetting("LineSpace", 12));
  EXPECT_FALSE(Tes::setSetting("Name", QString("abc")));
  EXPECT_FALSE(Tes::hasSetting("LineSpace"));
  EXPECT_EQ(Tes::getSettingInt("LineSpace"), -1);
  EXPECT_EQ(Tes::getSettingString("Name"), "");
}

}  // namespace
