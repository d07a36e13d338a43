/*
 * Checks the Recent Models menu by comparing three things: the path list held in
 * TesModelerSettings, the menu entries the window shows, and the model that is open. Tests fill
 * the list either by opening files through the dialog or by writing it before the window is made,
 * so that the menu starts from it. They then trigger entries, delete files or clear the menu, and
 * read list and menu back. The start paths are tested on the stored list alone, without a window.
 */
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_recent_models.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;

class RecentModels : public ModelFileTest {
 protected:
  // The visible entries of the Recent Models menu: text, data and tip.
  QList<QStringList> shownEntries() const {
    QList<QStringList> entries;
    // The menu also holds hidden actions, a separator and the clear action, so these are filtered
    // out. The order of the rest is kept, because tests compare by position.
    for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
      if (entry->isVisible() && !entry->isSeparator() && entry->objectName() != "actionClear_Menu")
        entries << QStringList{entry->text(), entry->data().toString(), entry->statusTip()};
    return entries;
  }
  // Finds the entry by the full path in its data, since the text carries only a number and the
  // file name. It returns right after the trigger, so no entry is touched once the menu may have
  // changed; a path without a visible entry fails the test.
  void triggerEntry(const QString& path) {
    for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
      if (entry->isVisible() && entry->data().toString() == path) return entry->trigger();
    ADD_FAILURE() << "no entry for " << path.toStdString();
  }
  QAction* clearMenu() const { return window->findChild<QAction*>("actionClear_Menu"); }
};

TEST_F(RecentModels, TheSixthModelPushesOutTheOldestAndReopeningMovesAnEntryUp) {
  QStringList files;
  for (const char* name : {"m1.dbf", "m2.dbf", "m3.dbf", "m4.dbf", "m5.dbf", "m6.dbf"}) files << modelFile(name);
  makeWindowWithSavingPages();
  EXPECT_TRUE(shownEntries().isEmpty());
  EXPECT_FALSE(clearMenu()->isEnabled());
  // Each open leaves the model before (the questions' default is Yes).
  for (const QString& file : files) openThroughDialog(file);
  ASSERT_EQ(openPath(), files[5]);
  // Newest first and five at most: m6 to m2 remain and m1 is gone.
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList({files[5], files[4], files[3], files[2], files[1]}));

  // m3 stands fourth here; opening it moves it to the front without a second entry, and the others
  // keep their order.
  triggerEntry(files[2]);
  EXPECT_EQ(openPath(), files[2]);
  const QStringList expected{files[2], files[5], files[4], files[3], files[1]};
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), expected);
  QList<QStringList> entries;
  // Numbers follow the position, not the file: m3 is now "&1 m3.dbf" and m6 "&2 m6.dbf". Data and
  // status tip both hold the full path.
  for (int i = 0; i < expected.size(); ++i)
    entries << QStringList{QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(expected[i]).fileName()), expected[i],
                           expected[i]};
  EXPECT_EQ(shownEntries(), entries);
  EXPECT_TRUE(clearMenu()->isEnabled());
  // Only the Open dialog's own question and the leave questions were asked.
  for (const Prompter::Message& message : prompter.messages())
    EXPECT_TRUE(message.text == "A current model is found" || message.text.isEmpty()) << message.text.toStdString();
}

TEST_F(RecentModels, AFileDeletedOutsideVanishesFromTheNextMenuAndAMissingOneSaysSo) {
  const QString a = modelFile("a.dbf"), b = modelFile("b.dbf"), c = modelFile("c.dbf");
  TesModelerSettings::setRecentDbFileList({a, b, c});
  makeWindowWithSavingPages();
  ASSERT_EQ(shownEntries().size(), 3);

  ASSERT_TRUE(QFile::remove(b));
  // The update drops the missing file from the stored list too, and c moves from third to second
  // place.
  window->updateRecentFileActions();
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList({a, c}));
  EXPECT_EQ(shownEntries().value(1).value(0), "&2 c.dbf");

  // Removed after the menu was built: clicking it says so and drops it.
  ASSERT_TRUE(QFile::remove(c));
  triggerEntry(c);
  // Exactly one message also shows that dropping b above was silent.
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text, "The file does not exist.");
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});
  EXPECT_EQ(shownEntries().size(), 1);
  EXPECT_EQ(openPath(), "");
}

TEST_F(RecentModels, ClearMenuHidesEveryEntryAndForgetsTheList) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(shownEntries().size(), 1);
  window->findChild<QAction*>("actionClear_Menu")->trigger();
  EXPECT_TRUE(shownEntries().isEmpty());
  EXPECT_FALSE(clearMenu()->isEnabled());
  EXPECT_TRUE(TesModelerSettings::getRecentDbFileList().isEmpty());
  EXPECT_EQ(window->lastModelPath(), "");
  // A default QDir is the current folder, the fallback when no entry is left.
  EXPECT_EQ(window->defaultModelDirectory(), QDir());
}

TEST_F(RecentModels, StartPathsComeFromTheFirstEntry) {
  const QString a = modelFile("a.dbf");
  TesModelerSettings::setRecentDbFileList({a});
  EXPECT_EQ(TesRecentModels::lastPath(), a);
  EXPECT_EQ(TesRecentModels::defaultDirectory(), QDir(dir.path()));
  EXPECT_EQ(TesRecentModels::strippedName(a), "a.dbf");
  // A first entry that is gone gives the current folder.
  TesModelerSettings::setRecentDbFileList({dir.filePath("gone.dbf"), a});
  // Both entries lie in the same existing folder, so this result depends on the first file itself
  // being gone; the second entry is not tried. The last path below is returned without such a
  // check.
  EXPECT_EQ(TesRecentModels::defaultDirectory(), QDir());
  EXPECT_EQ(TesRecentModels::lastPath(), dir.filePath("gone.dbf"));
}

TEST_F(RecentModels, ScreenshotOfTheMenuWithThreeModels) {
  QStringList files;
  for (const char* name : {"receptor.dbf", "ligand binding.dbf", "Model.DBF"}) files << modelFile(name);
  TesModelerSettings::setLastScreenSize(QSize(1000, 700));
  makeWindow();  // the program's own pages
  for (const QString& file : files) openThroughDialog(file);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(window->grab().save(QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath("netwright_model_open.png")));

  auto* menu = window->findChild<QMenu*>("menuRecent_Models");
  // popup() returns at once, unlike exec(), so the test can go on to grab the open menu.
  menu->popup(window->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  ASSERT_TRUE(menu->grab().save(QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath("netwright_recent_models.png")));
  // Every entry's text fits the menu.
  for (QAction* entry : menu->actions()) {
    if (!entry->isVisible()) continue;
    const QRect box = menu->actionGeometry(entry);
    // The ampersand only marks the shortcut key and is not drawn, so it is left out of the
    // measured width.
    EXPECT_GE(box.width(), menu->fontMetrics().horizontalAdvance(entry->text().remove('&')))
        << entry->text().toStdString();
  }
  EXPECT_EQ(shownEntries().value(0).value(0), "&1 Model.DBF");
  menu->close();
}

}  // namespace
