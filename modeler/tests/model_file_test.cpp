/*
 * Drives the main window's New, Open, Save, Save As and Close actions on model files in a
 * temporary folder. A typical test makes its files first, builds the window, queues the answers
 * for the coming dialogs and boxes, triggers an action, and then compares what the prompter
 * recorded, what the folder holds and who has the lock. Another editor is mostly imitated by the
 * test taking the lock itself through TesShare, and an interrupted save by a journal left beside
 * the file. Many checks compare bytes from before and after, since a refused or failed action must
 * leave files and the open model as they were.
 */
#include "modeler/shell/tes_model_file_controller.h"

#include "common/testsupport/long_path.h"
#include "common/testsupport/storage_limits.h"
#include "modeldb/db/database_path_limit.h"
#include "modeldb/tests/support/damaged_model_file.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeldb/tests/support/read_protection.h"
#include "modeldb/tests/support/write_protection.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeldb/tests/share/lock_test_support.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QImage>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QTest>

#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;
using tes::test::SavingPage;
using tes::db::ModelFileWriter;

// One text serves for a foreign database, plain text, an empty file, a damaged model, an
// unreadable file and a folder alike. The reason that tells them apart stands in the box's
// informative text, so both are compared.
const QString kNotAModel =
    "The file is not a Tessura model file, or not compatible with the current version of the modeler.";

// The name is the object name of an action somewhere beneath the window. findChild gives null for
// an unknown name, and callers dereference the result at once.
QAction* action(QWidget& window, const char* name) { return window.findChild<QAction*>(name); }

// ------------------------------------------------------------ names

using OldVersionCopy = ModelFileTest;

TEST_F(OldVersionCopy, NameTakesTheFirstFreeNumberAndKeepsOnlyALowerCaseExtension) {
  // An empty file is enough to occupy a name: with x_old_v1.dbf present, x.dbf goes on to number
  // 2, while y.dbf, which has no such neighbour, starts at 1.
  QFile(dir.filePath("x_old_v1.dbf")).open(QIODevice::WriteOnly);
  struct Case {
    QString file;
    QString copy;
  };
  // The number goes before a lower-case ".dbf" and at the very end otherwise, so "Model.DBF" is
  // treated like a name without an extension and gives "Model.DBF_old_v1".
  for (const Case& c : {Case{"x.dbf", "x_old_v2.dbf"}, Case{"y.dbf", "y_old_v1.dbf"}, Case{"model", "model_old_v1"},
                        Case{"Model.DBF", "Model.DBF_old_v1"}})
    EXPECT_EQ(TesModelFileController::oldVersionCopyName(dir.filePath(c.file)), dir.filePath(c.copy)) << c.file.toStdString();
}

// ------------------------------------------------------------ new

using NewModel = ModelFileTest;

TEST_F(NewModel, CreatesLocksListsAndShowsTheSummaryKeepingAnyCaseOfTheExtension) {
  makeWindowWithSavingPages();
  struct Case {
    QString chosen;
    QString created;
  };
  // "fresh" has no extension and gets ".dbf"; "Model.DBF" already has one in capitals and must be
  // created under exactly that name.
  for (const Case& c : {Case{"fresh", "fresh.dbf"}, Case{"Model.DBF", "Model.DBF"}}) {
    SCOPED_TRACE(c.chosen.toStdString());
    // The second round would otherwise find fresh.dbf open and New would ask about it first.
    // Closing here keeps that question away, which the empty message list at the end depends on.
    window->closeCurrentModel(false);
    prompter.answerFiles({dir.filePath(c.chosen)});
    action(*window, "actionNew")->trigger();
    const QString path = dir.filePath(c.created);
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
    EXPECT_EQ(openPath(), path);
    EXPECT_TRUE(Tes::dbModel->isOpen());
    EXPECT_TRUE(isLocked(path));
    // The newest model stands first in the list. value(0) gives an empty string for an empty list,
    // so a lost entry shows as a failed comparison and not as a crash.
    EXPECT_EQ(TesModelerSettings::getRecentDbFileList().value(0), path);
    EXPECT_EQ(window->getCurrentPage(), window->page(ModelSummaryPage));
    EXPECT_TRUE(action(*window, "actionSave")->isEnabled());
    EXPECT_TRUE(window->windowTitle().endsWith("(current model file: " + path + ")"));
  }
  // The extension test ignores case here, unlike the one for old-version copies: a second
  // extension must not be hung onto "Model.DBF".
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Model.DBF.dbf")));
  ASSERT_EQ(prompter.fileRequests().size(), 2);
  EXPECT_EQ(prompter.fileRequests()[0].caption, "New Model File");
  EXPECT_EQ(prompter.fileRequests()[0].filter, "Sqlites (*.dbf)");
  EXPECT_EQ(prompter.fileRequests()[0].parent, window.get());
  // The second dialog starts in the folder of the last model.
  EXPECT_EQ(QDir(prompter.fileRequests()[1].directory), QDir(dir.path()));
  EXPECT_TRUE(prompter.messages().isEmpty());
}

// A model is written only at a path SQLite can open again: New and Save As
// refuse a longer one naming its length, write nothing there and keep the
// open model open; at the longest path SQLite opens both work.
TEST_F(NewModel, AndSaveAsRefuseAPathLongerThanSqliteOpensAndWriteNothing) {
  // The limit is asked from the program and not written as a number, so the cases just below and
  // above it move along with it.
  const int longest = tes::db::longestDatabasePathBytes();
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  struct Case {
    const char* action;
    const char* file;
    int bytes;
    QString refusal;  // empty: written and opened
    QChar letter = QLatin1Char('d');  // of the folders' names: "é" and "漢" take more than one byte
  };
  // In UTF-8 "é" takes two bytes and "漢" three. A limit checked in characters would let paths of
  // these letters through although they are too long in bytes.
  const QChar e(0x00E9), han(0x6F22);
  const QString tooLong = "%1\"%2\": its path is %3 bytes long, more than the %4 bytes that a model file's path may "
                          "have (SQLite, which reads and writes model files, opens no longer one).";
  // Both actions are tried on each side of the limit: exactly the longest length must work, and
  // one byte more must be refused. The letters are swapped between the actions so that each meets
  // both two-byte and three-byte folder names.
  const std::vector<Case> cases = {
      {"actionNew", "new.dbf", 520, "The new model cannot be created at "},
      {"actionSave_As", "copy.dbf", 520, "The model cannot be saved as "},
      {"actionNew", "new.dbf", longest, ""},
      {"actionSave_As", "copy.dbf", longest, ""},
      {"actionNew", "new.dbf", longest + 1, "The new model cannot be created at ", e},
      {"actionSave_As", "copy.dbf", longest + 1, "The model cannot be saved as ", han},
      {"actionNew", "new.dbf", longest, "", han},
      {"actionSave_As", "copy.dbf", longest, "", e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.bytes) + " " + QString(c.letter).toStdString());
    // The helper gives an empty string when it cannot build a folder for that length. The skip
    // leaves the whole test, so the cases after this one are not run either.
    const QString folder = tes::test::folderForPathOfBytes(dir.path(), c.file, c.bytes, c.letter);
    if (folder.isEmpty()) GTEST_SKIP() << "the temporary folder's path is too long for " << c.bytes << " bytes";
    const QString path = folder + '/' + c.file;
    // Each round starts with a open and locked, whatever the round before left open. A refusal can
    // then be checked against a known model that must stay.
    window->closeCurrentModel(false);
    openThroughDialog(a);
    ASSERT_EQ(openPath(), a);
    // New first asks whether to save the open model (Yes, the default).
    const qsizetype before = prompter.messages().size() + (std::string(c.action) == "actionNew" ? 1 : 0);
    prompter.answerFiles({path});
    action(*window, c.action)->trigger();
    if (c.refusal.isEmpty()) {
      EXPECT_EQ(prompter.messages().size(), before) << prompter.messages().last().text.toStdString();
      EXPECT_EQ(openPath(), path);
      EXPECT_TRUE(Tes::dbModel->isOpen());
      EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
      continue;
    }
    ASSERT_EQ(prompter.messages().size(), before + 1);
    // The two-string arg fills %1 and %2 in one pass; the numbers that follow then take the lowest
    // places left, %3 for the path's length and %4 for the limit.
    EXPECT_EQ(prompter.messages().last().text, tooLong.arg(c.refusal, path).arg(c.bytes).arg(longest));
    EXPECT_EQ(prompter.messages().last().informativeText, "Choose a folder whose path is shorter.");
    EXPECT_EQ(openPath(), a);
    EXPECT_TRUE(Tes::dbModel->isOpen());
    EXPECT_TRUE(isLocked(a));
    // Lock files begin with a dot, so the Hidden filter is needed for this check to notice one
    // left behind by the refused action.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}

TEST_F(NewModel, NeverReplacesAFileAnotherEditorHoldsAndAsksBeforeReplacingOne) {
  const QString old = modelFile("old.dbf");
  // The molecule marks the old content: as long as it is there the file was not replaced, and its
  // absence at the end shows that a new model took the place.
  ASSERT_TRUE(execOnFile(old, "insert into mol (orvixId) values ('mol-000001')"));
  const QByteArray before = bytes(old);
  makeWindowWithSavingPages();

  // Held by another editor: refused after the replace question, untouched.
  ASSERT_EQ(TesShare::getLock(old), TesShare::LockTaken);
  // The name is given without its extension. The question that follows names "old.dbf", so the
  // extension is added before the window looks for an existing file.
  prompter.answerFiles({dir.filePath("old")});
  prompter.answerButtons({Prompter::Yes});
  action(*window, "actionNew")->trigger();
  ASSERT_EQ(prompter.messages().size(), 2);
  const Prompter::Message& replace = prompter.messages()[0];
  EXPECT_EQ(replace.text, "\"old.dbf\" already exists.\nDo you want to replace it?");
  EXPECT_EQ(replace.buttons, Prompter::Yes | Prompter::No);
  EXPECT_EQ(replace.defaultButton, Prompter::No);
  EXPECT_TRUE(prompter.messages()[1].text.startsWith("The file is locked.\n\n\"" + old + "\""));
  EXPECT_EQ(bytes(old), before);
  // With no model object at all openPath gives a null QString, which compares equal to "", so this
  // check covers both ways of having nothing open.
  EXPECT_EQ(openPath(), "");
  // The replace question comes from the window and not from the file dialog. A dialog's own check
  // would look for the typed "old", which does not exist, and stay silent.
  EXPECT_FALSE(prompter.fileRequests()[0].confirmOverwrite);
  // The other editor lets go here. Without this, the Yes further down would end at the same locked
  // box and the replacement could not be checked.
  TesShare::releaseLock(old);

  // No keeps the file.
  prompter.answerFiles({old});
  prompter.answerButtons({Prompter::No});
  action(*window, "actionNew")->trigger();
  EXPECT_EQ(bytes(old), before);
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(old));

  // Yes replaces it with a new, empty model.
  prompter.answerFiles({old});
  // This time nobody holds the lock, so Yes goes through. The molecule list is empty afterwards
  // because the old file was replaced, not opened.
  prompter.answerButtons({Prompter::Yes});
  action(*window, "actionNew")->trigger();
  EXPECT_EQ(openPath(), old);
  EXPECT_TRUE(Tes::dbModel->molGetList().isEmpty());
  EXPECT_TRUE(isLocked(old));
}

TEST_F(NewModel, NothingStandsAtThePathBeforeTheCompleteModelDoes) {
  // The lock is taken once the new model waits, complete, for its name;
  // another editor holding the path (its lock beside it) shows what stands
  // in the folder then.
  const QString path = dir.filePath("fresh.dbf");
  ASSERT_EQ(TesShare::getLock(path), TesShare::LockTaken);
  // A lock is a hidden file beside the model, named with a dot, the model's file name and the
  // suffix seen here. It can stand there although the model file itself does not exist.
  const QStringList othersLock{".fresh.dbf.netwright-lock"};
  makeWindowWithSavingPages();
  QStringList entriesAtTheLock;
  // The observer runs when a box is put up, so it catches the folder at the moment of the refusal.
  // The listing after the action alone would miss a file that was there for a while and then
  // removed.
  prompter.setMessageObserver([&](const Prompter::Message&) { entriesAtTheLock = folderEntries(); });
  prompter.answerFiles({path});
  action(*window, "actionNew")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("The file is locked."));
  // Neither fresh.dbf nor a half-made file under another name may be visible at that moment: the
  // other editor's lock has to be the single entry.
  EXPECT_EQ(entriesAtTheLock, othersLock);
  EXPECT_EQ(folderEntries(), othersLock);
  EXPECT_EQ(openPath(), "");
  // The refused New left no file at the path, and a lock is freed only for a path that has one.
  // The helper therefore makes a file for the moment of the release.
  releaseLockOfMissingFile(path);

  prompter.answerFiles({path});
  action(*window, "actionNew")->trigger();
  // The same action now succeeds and leaves exactly two entries, the model and the window's own
  // lock. The listing is sorted by name, which puts the one with the leading dot first.
  EXPECT_EQ(folderEntries(), QStringList({".fresh.dbf.netwright-lock", "fresh.dbf"}));
  EXPECT_EQ(openPath(), path);
  EXPECT_TRUE(isLocked(path));
}

TEST_F(NewModel, WhereNoFileCanBeMadeItSaysWhyAndHoldsNoLock) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("shelf"));
  // The folder has to exist before it is protected. The assertion after it matters, because
  // without working protection New would succeed and the second case would check nothing of the
  // kind.
  const tes::test::WriteProtection protection(dir.filePath("shelf"));
  ASSERT_TRUE(protection.isActive());
  makeWindowWithSavingPages();
  struct Case {
    QString path;
    QString text;
  };
  const QString missing = dir.filePath("no/such/folder/m.dbf");
  // Two ways to fail with two texts: a parent folder that does not exist is named together with
  // the path, while a folder that takes no files gets the general sentence about permission.
  for (const Case& c :
       {Case{missing, "The new model could not be created at \"" + missing + "\": the folder does not exist."},
        Case{dir.filePath("shelf/m.dbf"), "You may not have permission to create a file at the specified location."}}) {
    SCOPED_TRACE(c.path.toStdString());
    prompter.answerFiles({c.path});
    // Boxes add up over the rounds, so the count is taken afresh each time and exactly one more is
    // expected.
    const int before = prompter.messages().size();
    action(*window, "actionNew")->trigger();
    ASSERT_EQ(prompter.messages().size(), before + 1);
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Information);
    EXPECT_EQ(prompter.messages().last().text, c.text);
    EXPECT_EQ(prompter.messages().last().informativeText, "Try to change a directory for the new model file");
    EXPECT_FALSE(QFileInfo::exists(c.path));
    // isLocked answers true for a lock that is already listed and false for every other result, so
    // a place where no lock can be made counts as not locked.
    EXPECT_FALSE(isLocked(c.path));
    EXPECT_EQ(openPath(), "");
    EXPECT_EQ(window->getCurrentPage(), window->homePage());
    EXPECT_FALSE(action(*window, "actionSave")->isEnabled());
  }
}

TEST_F(NewModel, WithAModelOpenAsksAndClosesItFirst) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(openPath(), a);

  // No must stop New before its file dialog appears. The single file request counted below is the
  // one that opened a.
  prompter.answerButtons({Prompter::No});
  action(*window, "actionNew_2")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.icon, Prompter::Icon::Question);
  EXPECT_EQ(question.text, "A current model is found");
  EXPECT_EQ(question.informativeText, "The current model file under editing:\n\"" + a +
                                          "\"\n\n\nDo you want to save the current model and then create a new "
                                          "model?\n");
  EXPECT_EQ(question.defaultButton, Prompter::Yes);
  EXPECT_EQ(prompter.fileRequests().size(), 1);  // only the Open's
  EXPECT_EQ(openPath(), a);

  // Yes goes on with New: "b" becomes b.dbf, and the window's lock passes from a to the new file,
  // so that a is free for other editors again.
  prompter.answerButtons({Prompter::Yes});
  prompter.answerFiles({dir.filePath("b")});
  action(*window, "actionNew")->trigger();
  EXPECT_EQ(openPath(), dir.filePath("b.dbf"));
  EXPECT_FALSE(isLocked(a));
  EXPECT_TRUE(isLocked(dir.filePath("b.dbf")));
}

// ------------------------------------------------------------ open

using OpenModel = ModelFileTest;

// Opening the open file again has to be recognised by the file and not by the spelling of its
// path. Otherwise the window would meet its own lock, or ask about leaving the model it is about
// to open.
TEST_F(OpenModel, TakesTheLockAndOpeningTheOpenFileAgainIsSilent) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_EQ(prompter.fileRequests()[0].caption, "Open File");
  EXPECT_EQ(prompter.fileRequests()[0].filter, "Sqlites (*.dbf);;All(*)");
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
  EXPECT_EQ(window->getCurrentPage(), window->page(ModelSummaryPage));
  // The page factory of these tests makes a SavingSummaryPage for this key, so the cast holds. One
  // expansion means that opening through the dialog clicked the summary's expand-all button once.
  EXPECT_EQ(static_cast<tes::test::SavingSummaryPage*>(window->page(ModelSummaryPage))->expansions, 1);
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});

  // Again, under another spelling and through the recent list: nothing.
  openThroughDialog(dir.path() + "/./a.dbf");
  EXPECT_EQ(prompter.fileRequests()[1].directory, a);  // starts at the last model
  // A recent entry carries its file's path in data(). The entries are compared by that path, so
  // their visible labels do not matter here.
  for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
    if (entry->data().toString() == a) entry->trigger();
  EXPECT_TRUE(prompter.messages().isEmpty());
  // The window keeps the path under which it first opened the file, not the "/./" spelling given
  // later.
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
}

TEST_F(OpenModel, AnOlderFileIsCopiedUnderTheNextFreeNameBeforeItIsUpgraded) {
  const QString x = modelFile("x.dbf", Kind::Older);
  QFile(dir.filePath("x_old_v1.dbf")).open(QIODevice::WriteOnly);
  // The bytes are kept from before the window touches the file. They serve twice: after No the
  // file must still equal them, and after Yes the copy must.
  const QByteArray original = bytes(x);
  makeWindowWithSavingPages();

  prompter.answerButtons({Prompter::No});
  openThroughDialog(x);
  ASSERT_EQ(prompter.messages().size(), 1);
  const QString copy = dir.filePath("x_old_v2.dbf");
  EXPECT_EQ(prompter.messages()[0].text,
            "The file is in an old version format. The modeler may try to upgrade it and keep the original copy as \"" +
                copy + "\". \n\nDo you like to upgrade and open the upgraded model file?");
  EXPECT_EQ(prompter.messages()[0].defaultButton, Prompter::Yes);
  // The box already names the copy, yet nothing may be written before the user agrees: no copy, no
  // upgrade and no open model after No.
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_EQ(bytes(x), original);
  EXPECT_EQ(openPath(), "");

  prompter.answerButtons({Prompter::Yes});
  openThroughDialog(x);
  // The copy holds the file byte for byte as it was before the upgrade, while x itself becomes
  // current under its old name.
  EXPECT_EQ(bytes(copy), original);
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(x), TesModelFileCheck::current);
  EXPECT_EQ(openPath(), x);
  EXPECT_TRUE(isLocked(x));
  // One upgrade question for each of the two tries, and no further box: a successful upgrade is
  // not announced.
  EXPECT_EQ(prompter.messages().size(), 2);
}

TEST_F(OpenModel, AnOlderFileFromTheRecentListIsCopiedAndUpgradedAlike) {
  const QString y = modelFile("y.dbf", Kind::Older);
  const QString a = modelFile("a.dbf");
  const QByteArray original = bytes(y);
  // The list is stored before the window is built, because the window fills its menu of recent
  // models from it.
  TesModelerSettings::setRecentDbFileList({y});
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // Upgrade: Yes; leave a: Yes (the defaults).
  for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
    if (entry->data().toString() == y) entry->trigger();
  EXPECT_EQ(bytes(dir.filePath("y_old_v1.dbf")), original);
  EXPECT_EQ(openPath(), y);
  // Opened from the list, the summary is shown as it was, not expanded.
  EXPECT_EQ(window->getCurrentPage(), window->page(ModelSummaryPage));
  EXPECT_EQ(static_cast<tes::test::SavingSummaryPage*>(window->page(ModelSummaryPage))->expansions, 1);
  EXPECT_FALSE(isLocked(a));
  // The first box is the upgrade question, the second the one about leaving a. Both are answered
  // by their defaults, as no answer was queued.
  ASSERT_EQ(prompter.messages().size(), 2);
  // The question on the recent-list route leaves the main text empty and puts all its words into
  // the informative text, unlike the dialog route with "A current model is found".
  EXPECT_EQ(prompter.messages()[1].text, "");
  EXPECT_EQ(prompter.messages()[1].informativeText,
            "Do you want to save the current model and then open the recent model?\n\n"
            "The current model file under editing:\n\t\"" + a + "\"\n\n\n\n"
            "The recent model file to open:\n\t\"" + y + "\"\n");
}

TEST_F(OpenModel, FilesThatAreNoModelsAreRefusedAndDroppedFromTheRecentList) {
  const QString foreign = modelFile("foreign.dbf", Kind::Foreign);
  const QString text = modelFile("notes.dbf", Kind::NotADatabase);
  // An empty file (as an interrupted program may leave one) is no model of
  // any version: refused like the others, never offered an upgrade.
  const QString empty = modelFile("empty.dbf", Kind::Empty);
  const QString tableless = QFileInfo(dir.filePath("tableless.dbf")).absoluteFilePath();
  // Setting user_version makes SQLite write the database header. The result is a proper SQLite
  // file with no table in it, which is a different case from the file of zero bytes.
  ASSERT_TRUE(execOnFile(tableless, "pragma user_version = 7"));
  // A recent model replaced by a folder of its name is no database either,
  // but the reason is that it is a folder, not what it holds.
  const QString folder = QFileInfo(dir.filePath("folder.dbf")).absoluteFilePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  // A model whose pages SQLite reads without an error, but wrongly.
  const QString damaged = modelFile("damaged.dbf");
  // The damage needs real rows in mol: the helper below bends a pointer to a row, so the table
  // must hold some.
  ASSERT_TRUE(execOnFile(damaged, "insert into mol (orvixId, shortName) values ('mol-000001', 'A')"));
  ASSERT_TRUE(execOnFile(damaged, "insert into mol (orvixId, shortName) values ('mol-000002', 'B')"));
  tes::test::withRowPointerOutOfItsPage(damaged, "mol");
  // The box names the file and says in words what it is instead of a model.
  struct Case {
    QString path;
    QString reason;
  };
  std::vector<Case> cases = {
      {foreign, "is not a Tessura model file: it is an SQLite database with tables that no Tessura model file has."},
      {text, "is not a Tessura model file: it is no SQLite database."},
      {empty, "is empty: it holds no Tessura model."},
      {tableless, "is not a Tessura model file: it is an SQLite database without tables, or its list of tables "
                  "cannot be read."},
      {damaged, "is a damaged Tessura model file: SQLite's check of its content fails, so its rows cannot be "
                "trusted. Use a copy of the file from before it was damaged, or keep it if you report the problem."},
      {folder, "is a folder, not a model file."},
  };
  QStringList entries{"damaged.dbf", "empty.dbf", "folder.dbf", "foreign.dbf", "notes.dbf", "tableless.dbf"};
  // A model the user may not read: the reason is the permission, not its
  // content (the superuser reads every file, so there is nothing to show).
  const QString locked = QFileInfo(dir.filePath("locked.dbf")).absoluteFilePath();
  if (geteuid() != 0) {
    ASSERT_EQ(modelFile("locked.dbf"), locked);
    // Write permission alone stays, so the file cannot be read although it is a complete model.
    // Its content must not be blamed in the box.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    cases.push_back({locked, "cannot be read: permission denied."});
    entries << "locked.dbf";
    // The folder listing is compared in name order, and "locked.dbf" belongs between "foreign.dbf"
    // and "notes.dbf" and not at the end.
    entries.sort();
  }
  QStringList recent;
  for (const Case& c : cases) recent << c.path;
  TesModelerSettings::setRecentDbFileList(recent);
  makeWindowWithSavingPages();
  // Each path is tried twice, first through the dialog and then from the recent list. Both must
  // show the same box, but they differ in what happens to the list entry.
  for (const Case& c : cases) {
    const QString& path = c.path;
    SCOPED_TRACE(path.toStdString());
    const QByteArray before = bytes(path);
    const QString named = "The file \"" + path + "\" " + c.reason;
    openThroughDialog(path);
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages().last().text, kNotAModel);
    EXPECT_EQ(prompter.messages().last().informativeText, named);
    // A refusal in the dialog leaves the list alone. The entry goes only when the user picked it
    // from the list itself, which is checked after the second try.
    EXPECT_TRUE(TesModelerSettings::getRecentDbFileList().contains(path));
    for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
      if (entry->isVisible() && entry->data().toString() == path) entry->trigger();
    EXPECT_EQ(prompter.messages().last().text, kNotAModel);
    EXPECT_EQ(prompter.messages().last().informativeText, named);
    EXPECT_FALSE(TesModelerSettings::getRecentDbFileList().contains(path));
    EXPECT_EQ(openPath(), "");
    EXPECT_FALSE(isLocked(path));
    // bytes gives an empty array for anything that cannot be opened, such as the folder, so this
    // comparison has its weight for the readable files.
    EXPECT_EQ(bytes(path), before);
  }
  for (const QString& text : messageTexts()) EXPECT_EQ(text, kNotAModel);
  // Two boxes for each case and no others: 14 for the seven cases of an ordinary user, 12 for the
  // superuser, who has no unreadable file. An upgrade offered for any of them would add a box with
  // another text.
  EXPECT_EQ(messageTexts().size(), 2 * static_cast<int>(cases.size()));
  // The tries must leave nothing beside the files: no lock, no journal and no old-version copy.
  EXPECT_EQ(folderEntries(), entries);
  // Gives the unreadable file its owner's permissions back. For the superuser the file was not
  // made, and the call then has no effect.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// SQLite opens no model whose path is longer than its limit. Such a model is
// refused naming its path's length, never called "not a model", and stays
// listed; the longest path SQLite opens opens.
TEST_F(OpenModel, AModelAtAPathLongerThanSqliteOpensIsRefusedNamingItsLengthAndStaysListed) {
  const int longest = tes::db::longestDatabasePathBytes();
  const QString original = modelFile("a.dbf");
  makeWindowWithSavingPages();
  // Folders of letters of two and three bytes: the length is counted in the
  // bytes SQLite sees, never in letters.
  struct Case {
    int bytes;
    QChar letter;
  };
  const QChar d = QLatin1Char('d'), e(0x00E9), han(0x6F22);
  // The lengths lie on both sides of the limit, and for each letter the pair "longest" and
  // "longest + 1" marks its exact edge. 400 and 520 bytes are one shorter and one longer length
  // away from that edge.
  for (const Case& c : {Case{400, d}, Case{longest, d}, Case{longest + 1, d}, Case{520, d}, Case{longest, e},
                        Case{longest + 1, e}, Case{longest, han}, Case{longest + 1, han}}) {
    const int bytes = c.bytes;
    SCOPED_TRACE(QString("%1 bytes of %2").arg(bytes).arg(c.letter).toStdString());
    const QString folder = tes::test::folderForPathOfBytes(dir.path(), "model.dbf", bytes, c.letter);
    if (folder.isEmpty()) GTEST_SKIP() << "the temporary folder's path is too long for " << bytes << " bytes";
    const QString path = folder + "/model.dbf";
    // The model is copied into place because SQLite could not create one at a path over its own
    // limit.
    ASSERT_TRUE(QFile::copy(original, path));
    TesModelerSettings::setRecentDbFileList({path});
    // The window already exists in this test, so a list stored behind its back reaches the menu
    // only through this call.
    window->updateRecentFileActions();
    for (bool fromTheRecentList : {false, true}) {
      // With nothing open, neither route asks about leaving a model, and the number of boxes shows
      // the refusal alone.
      window->closeCurrentModel(false);
      const qsizetype before = prompter.messages().size();
      if (fromTheRecentList) {
        for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
          if (entry->isVisible() && entry->data().toString() == path) entry->trigger();
      } else {
        openThroughDialog(path);
      }
      if (bytes <= longest) {
        EXPECT_EQ(prompter.messages().size(), before) << prompter.messages().last().informativeText.toStdString();
        EXPECT_EQ(openPath(), path);
        EXPECT_TRUE(Tes::dbModel->isOpen());
        EXPECT_TRUE(isLocked(path));
        continue;
      }
      ASSERT_EQ(prompter.messages().size(), before + 1);
      EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
      EXPECT_EQ(prompter.messages().last().text, "The model file cannot be opened.");
      EXPECT_EQ(prompter.messages().last().informativeText,
                QString("The file \"%1\" cannot be opened: its path is %2 bytes long, more than the %3 bytes that a "
                        "model file's path may have (SQLite, which reads and writes model files, opens no longer "
                        "one). Move the file to a folder whose path is shorter.")
                    .arg(path)
                    .arg(bytes)
                    .arg(longest));
      EXPECT_EQ(openPath(), "");
      EXPECT_FALSE(isLocked(path));
      // Unlike a file that is no model, this one stays in the list even when it was picked from
      // there: moved to a shorter path it would be usable.
      EXPECT_TRUE(TesModelerSettings::getRecentDbFileList().contains(path));
    }
  }
}

TEST_F(OpenModel, ALockedFileChangesNothing) {
  const QString a = modelFile("a.dbf");
  const QString b = modelFile("b.dbf", Kind::Older);
  const QByteArray before = bytes(b);
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // The molecule page is brought to the front because a successful open would show the summary.
  // The page still in front afterwards proves that the window did not move on.
  window->showMolEdit();
  ASSERT_EQ(TesShare::getLock(b), TesShare::LockTaken);  // another editor has it

  openThroughDialog(b);  // upgrade: Yes; leave a: Yes
  // The boxes are the upgrade question, the question about leaving a, and the refusal. Both
  // questions are answered by default with Yes, so only the lock stops the action.
  ASSERT_EQ(prompter.messages().size(), 3);
  EXPECT_TRUE(prompter.messages()[2].text.startsWith("The file is locked.")) << prompter.messages()[2].text.toStdString();
  // The lock is needed before the file is copied or upgraded. Changing b first and asking for the
  // lock later would alter a file that another editor is working on.
  EXPECT_EQ(bytes(b), before);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("b_old_v1.dbf")));
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(Tes::dbModel->isOpen());
  EXPECT_TRUE(isLocked(a));
  EXPECT_EQ(window->getCurrentPage(), window->page(MolEditPage));
  // The pages were not emptied either, so the user can go on with a as if nothing had been tried.
  EXPECT_EQ(savingPage(MolEditPage)->clears, 0);
}

TEST_F(OpenModel, AFailedBackupCopyIsToldAndTheFileIsNeitherUpgradedNorOpened) {
  // The copy's name is longer than a file name may be.
  const QString old = dir.filePath(QString(248, 'm') + ".dbf");
  // The file is made under a short name and then renamed. SQLite's journal would need eight more
  // characters than the long name, 260 in all, and could not be made beside it.
  ASSERT_TRUE(QFile::rename(modelFile("short.dbf", Kind::Older), old));
  const QByteArray before = bytes(old);
  makeWindowWithSavingPages();
  openThroughDialog(old);
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[1].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[1].text, "The original copy could not be written, so the file has not been upgraded.");
  EXPECT_EQ(bytes(old), before);
  // Still an older file: without the copy of the original the upgrade must not start, since
  // nothing could bring the old content back.
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(old), TesModelFileCheck::older);
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(old));
}

TEST_F(OpenModel, AFileWhoseUpgradeFailsIsNotOpenedAndTheOpenModelStays) {
  const QString a = modelFile("a.dbf");
  // A view under the name of the missing table: the upgrade cannot create it.
  const QString odd = modelFile("odd.dbf", Kind::Older);
  ASSERT_TRUE(execOnFile(odd, "create view iconImage as select 1"));
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // Set up after a is open, so the captured text comes from the attempt on the odd file. The
  // failure is reported twice, once here with the path and once to the user in a box.
  tes::test::DiagnosticCapture capture;
  openThroughDialog(odd);
  EXPECT_TRUE(capture.contains("Error found in upgrade file " + odd + " in TesMainWindow")) << capture.text().toStdString();
  ASSERT_EQ(prompter.messages().size(), 3);
  EXPECT_EQ(prompter.messages()[2].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[2].text, "The file could not be upgraded and has not been opened.");
  // The failed upgrade leaves the file recognisable as an older model, so it can be tried again.
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(odd), TesModelFileCheck::older);
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
  // The lock needed for the upgrade attempt is given back, while the one on a is kept throughout.
  EXPECT_FALSE(isLocked(odd));
}

TEST_F(OpenModel, WithAModelOpenAsksFirstAndNoKeepsIt) {
  const QString a = modelFile("a.dbf");
  const QString b = modelFile("b.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  prompter.answerButtons({Prompter::No});
  openThroughDialog(b);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "A current model is found");
  EXPECT_EQ(prompter.messages()[0].informativeText,
            "The current model file under editing:\n\"" + a + "\"\n\n\nThe selected model to open:\n\"" + b +
                "\"\n\n\nDo you want to save the current model and then open the selected model?\n");
  EXPECT_EQ(openPath(), a);
  EXPECT_FALSE(isLocked(b));

  // No answer is queued this time, so the default applies and b replaces a. The lock moves along
  // with the open model.
  openThroughDialog(b);
  EXPECT_EQ(openPath(), b);
  EXPECT_FALSE(isLocked(a));
  EXPECT_TRUE(isLocked(b));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList({b, a}));
}

// ------------------------------------------------------------ files left by a killed save

using KilledSave = ModelFileTest;

TEST_F(KilledSave, ItsFileOpensWithTheLastCommitFromTheDialogAndTheRecentListAndStaysListed) {
  // Both files have one committed molecule and a hot journal. Two are needed because each goes
  // through another route, and opening the second also shows that the first is let go.
  const QString a = killedModelFile("a.dbf");
  const QString b = killedModelFile("b.dbf");
  // What a save killed while it replaced a file leaves beside it.
  QFile(dir.filePath(".a.dbf.partial-x1Y2z3")).open(QIODevice::WriteOnly);
  TesModelerSettings::setRecentDbFileList({b});
  makeWindowWithSavingPages();
  struct Case {
    QString path;
    std::function<void()> open;
  };
  // a goes through the dialog and b through the recent list, with a still open at that time. This
  // is where the one question about leaving a model comes from.
  const Case cases[] = {{a, [&] { openThroughDialog(a); }},
                        {b, [&] {
                           for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
                             if (entry->data().toString() == b) entry->trigger();
                         }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    c.open();
    EXPECT_EQ(openPath(), c.path);
    EXPECT_TRUE(isLocked(c.path));
    EXPECT_EQ(Tes::dbModel->getOrvixIdList("mol"), QStringList{"mol-000001"});
    // The journal disappears once it has been played back. If it stayed, the next opening would
    // find an interrupted save again.
    EXPECT_FALSE(QFileInfo::exists(c.path + "-journal"));
    EXPECT_TRUE(TesModelerSettings::getRecentDbFileList().contains(c.path));
  }
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList({b, a}));
  // Gone are both journals, the partial file beside a, and a's lock, which ended when b was
  // opened. What stays is the two models and the lock of the open one.
  EXPECT_EQ(folderEntries(), QStringList({".b.dbf.netwright-lock", "a.dbf", "b.dbf"}));
  // Only the question about leaving the first model was asked.
  EXPECT_EQ(messageTexts(), QStringList{""});
}

TEST_F(KilledSave, ItsFileIsRolledBackOnlyByTheEditorThatHoldsItsLock) {
  const QString a = killedModelFile("a.dbf");
  const QByteArray before = bytes(a);
  TesModelerSettings::setRecentDbFileList({a});
  ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);  // another editor
  makeWindowWithSavingPages();
  for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
    if (entry->data().toString() == a) entry->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("The file is locked.")) << prompter.messages()[0].text.toStdString();
  // File and journal must both stay as they are without the lock. For all the window knows the
  // other editor is in the middle of its save, and playing the journal back would undo pages that
  // are being written.
  EXPECT_EQ(bytes(a), before);
  EXPECT_TRUE(QFileInfo::exists(a + "-journal"));
  EXPECT_EQ(openPath(), "");
  // A lock is a passing obstacle, so the entry stays in the list for another try.
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});
  EXPECT_TRUE(TesShare::releaseLock(a));  // the other editor's entry is still there
}

TEST_F(KilledSave, ItsFileInAReadOnlyFolderIsToldSoAndStaysListed) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("shelf"));
  const QString a = killedModelFile("shelf/a.dbf");
  TesModelerSettings::setRecentDbFileList({a});
  makeWindowWithSavingPages();
  // The folder is protected last, because the interrupted save had to leave its journal there
  // first.
  tes::test::WriteProtection protection(dir.filePath("shelf"));
  if (!protection.isActive()) GTEST_SKIP() << "cannot write-protect a folder here";
  openThroughDialog(a);
  for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
    if (entry->data().toString() == a) entry->trigger();
  // One box for the dialog and one for the recent list, with the same words. Neither route may
  // fall back to calling the file no model.
  ASSERT_EQ(prompter.messages().size(), 2);
  for (const Prompter::Message& message : prompter.messages()) {
    EXPECT_EQ(message.icon, Prompter::Icon::Warning);
    EXPECT_EQ(message.text,
              "A save of this model file was interrupted. Its last saved content can be restored only where the "
              "file and its folder can be written, and they are read-only here.");
    EXPECT_EQ(message.informativeText, "\"" + a + "\"");
  }
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(a));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});
}

// A model file beside a hot journal that is not its own; the file is whole
// as it is. Opening it sets the journal aside, keeps the file and says so.
class UnfitJournal : public ModelFileTest {
 protected:
  // The file name is fixed: the checks in expectSetAsideOnOpen spell out the names derived from
  // "model.dbf", the lock and the set-aside journal.
  QString modelWithOneMolecule() {
    const QString path = modelFile("model.dbf");
    EXPECT_TRUE(
        execOnFile(path, "insert into mol (orvixId, shortName, diffCoeff) values ('mol-000001', 'kept', '0')"));
    return path;
  }

  // Expects the model and the unfit journal to lie in place and builds the window itself, so it is
  // called last in a test. It compares the file and the journal byte for byte and then reads the
  // molecule through the open model. The argument is the short name that the file holds at that
  // time, which a played-back journal could have changed.
  void expectSetAsideOnOpen(const QString& path, const QString& molecule = "kept") {
    const QByteArray before = bytes(path);
    const QByteArray journal = bytes(path + "-journal");
    // bytes also gives an empty array for a file that does not exist, so this stops the helper
    // when the test's preparation left no journal.
    ASSERT_FALSE(journal.isEmpty());
    makeWindowWithSavingPages();
    openThroughDialog(path);
    ASSERT_EQ(prompter.messages().size(), 1);
    const Prompter::Message& told = prompter.messages()[0];
    EXPECT_EQ(told.icon, Prompter::Icon::Warning);
    EXPECT_EQ(told.text,
              "The journal of an interrupted save beside this model file does not fit the file: played back, it "
              "would damage the file. It may belong to another model, or the file may have been put back from a "
              "copy. The file has been kept as it was, and the journal has been set aside as "
              "\"model.dbf.unapplied-journal\".");
    EXPECT_EQ(told.informativeText, "\"" + path + "\"");
    EXPECT_EQ(bytes(path), before);
    EXPECT_EQ(bytes(path + ".unapplied-journal"), journal);
    // The exact listing also shows that nothing remains under the "-journal" name, where SQLite
    // would pick it up, and that no "-savemark" stays behind.
    EXPECT_EQ(folderEntries(),
              (QStringList{".model.dbf.netwright-lock", "model.dbf", "model.dbf.unapplied-journal"}));
    // The model opens as the file holds it.
    EXPECT_EQ(openPath(), path);
    EXPECT_TRUE(isLocked(path));
    EXPECT_EQ(Tes::dbModel->getOrvixIdList("mol"), QStringList{"mol-000001"});
    EXPECT_EQ(Tes::dbModel->statement("select shortName from mol").firstColumn(), QStringList{molecule});
  }
};

TEST_F(UnfitJournal, AnotherModelsJournalIsSetAsideAndTheFileKeptAsItWas) {
  const QString path = modelWithOneMolecule();
  const QString other = modelFile("other.dbf");
  {
    // The writer lives in its own block and is closed there, so its connection is finished before
    // the interrupted write is staged on the same file.
    TesDbSqliteModel writer;
    writer.openDbFile(other);
    // The other model gets content of its own, so that its journal describes pages which have
    // nothing to do with the one molecule of model.dbf.
    ASSERT_TRUE(tes::test::writeReceptorModel(writer));
    writer.close();
  }
  ASSERT_EQ(tes::test::leaveInterruptedWrite(other), "");
  // The rename is what makes the journal a wrong one: SQLite finds a journal by its name alone,
  // the database's name with "-journal" added.
  ASSERT_TRUE(QFile::rename(other + "-journal", path + "-journal"));
  ASSERT_TRUE(QFile::remove(other));
  // The folder must hold just the model and the foreign journal, as the helper compares the
  // complete listing at the end.
  ASSERT_TRUE(QFile::remove(other + "-savemark"));
  expectSetAsideOnOpen(path);
}

TEST_F(UnfitJournal, AStaleJournalBesideARestoredBackupIsSetAsideAndTheBackupKept) {
  const QString path = modelWithOneMolecule();
  const QString backup = dir.filePath("backup");
  ASSERT_TRUE(QFile::copy(path, backup));
  // Adds mol-000002 to mol-000006, each with 3000 characters, so the file grows by more than 15000
  // characters over the backup. The journal that follows then belongs to a much larger state of
  // the same model.
  for (int i = 2; i <= 6; ++i)
    ASSERT_TRUE(execOnFile(path, QString("insert into mol (orvixId, shortName, annotation) values "
                                         "('mol-00000%1', 'later', '%2')").arg(i).arg(QString(3000, 'x'))));
  ASSERT_EQ(tes::test::leaveInterruptedWrite(path), "");
  // The file goes away but its journal stays, and the backup takes the file's name. The save mark
  // of the interrupted save stays too, and the helper's listing shows that opening clears it.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(backup, path));
  expectSetAsideOnOpen(path);
}

TEST_F(UnfitJournal, BytesOfNoJournalUnderTheJournalsNameAreSetAsideAndTheModelOpens) {
  const QString path = modelWithOneMolecule();
  QByteArray noise(2048, '\0');
  // The formula gives the same bytes in every run, each between 1 and 251 and so not zero: i = 0
  // gives 13 + 1 = 14, and i = 1 gives 7932 % 251 + 1 = 152. The first byte already differs from
  // the one that starts an SQLite journal.
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251 + 1);
  QFile journal(path + "-journal");
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  ASSERT_EQ(journal.write(noise), noise.size());
  // Closing writes out what QFile still buffers. The helper reads the journal through another
  // handle and would otherwise see less than all of it.
  journal.close();
  expectSetAsideOnOpen(path);
}

// Two copies of a model saved apart; the first's killed save left its
// journal, which lands beside the second (a synced folder).
TEST_F(UnfitJournal, AnotherCopysJournalIsSetAsideAndTheCopysLastSaveKept) {
  const QString path = modelWithOneMolecule();
  const QString copy = modelFile("copy.dbf");
  // modelFile served to get the path. QFile::copy does not overwrite, so the empty model has to go
  // before the real copy can take its name.
  ASSERT_TRUE(QFile::remove(copy));
  ASSERT_TRUE(QFile::copy(path, copy));
  {
    // This save reaches the first file and not the copy. From here on the two differ by it,
    // although they share their earlier history.
    TesDbSqliteModel writer;
    writer.openDbFile(path);
    ASSERT_TRUE(writer.statement("update mol set shortName = 'B_b'").run());
    writer.close();
  }
  ASSERT_EQ(tes::test::leaveInterruptedWrite(copy), "");
  ASSERT_TRUE(QFile::rename(copy + "-journal", path + "-journal"));
  // Journal and save mark both move, so they agree with each other. That the save is not this
  // file's own must be found out from the file.
  ASSERT_TRUE(QFile::rename(copy + "-savemark", path + "-savemark"));
  ASSERT_TRUE(QFile::remove(copy));
  // "B_b" is the later save. Playing the copy's journal back could bring older pages with "kept"
  // over it, so the new name shows that nothing was applied.
  expectSetAsideOnOpen(path, "B_b");
}

// Not the file's own journal, in a folder that takes no new names: the model
// opens read-only as the file stands, and the box names what is in the way.
TEST_F(UnfitJournal, AJournalThatCannotBeMovedNamesItselfAndTheModelOpensReadOnly) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("shelf"));
  const QString path = modelFile("shelf/model.dbf");
  ASSERT_TRUE(
      execOnFile(path, "insert into mol (orvixId, shortName, diffCoeff) values ('mol-000001', 'kept', '0')"));
  QFile journal(path + "-journal");
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  ASSERT_EQ(journal.write(QByteArray(2048, char(0x42))), 2048);
  journal.close();
  const QByteArray before = bytes(path);
  makeWindowWithSavingPages();
  // The journal is written before the protection starts, and the protection must be in force while
  // the window tries to move it away.
  tes::test::WriteProtection protection(dir.filePath("shelf"));
  if (!protection.isActive()) GTEST_SKIP() << "cannot write-protect a folder here";
  openThroughDialog(path);
  // First the box about the journal, then the usual one for a read-only model. The file is opened
  // all the same, since its own content is sound.
  ASSERT_EQ(prompter.messages().size(), 2) << messageTexts().join("\n").toStdString();
  EXPECT_EQ(prompter.messages()[0].text,
            "The file \"model.dbf-journal\" beside this model file is not the journal of this file's interrupted "
            "save, and it could not be set aside (the folder is read-only). The model file is sound and has been "
            "left as it was, but while \"model.dbf-journal\" is beside it, the model can only be looked at. To "
            "change the model, move \"model.dbf-journal\" out of the folder \"" +
                dir.filePath("shelf") +
                "\" (or rename it, for example to \"model.dbf.unapplied-journal\"), then open the model again.");
  EXPECT_EQ(prompter.messages()[0].informativeText, "\"" + path + "\"");
  EXPECT_EQ(prompter.messages()[1].text, "The model to open is readonly.");
  EXPECT_EQ(openPath(), path);
  EXPECT_EQ(Tes::dbModel->getOrvixIdList("mol"), QStringList{"mol-000001"});
  // The connection itself refuses the write, so the rows stay even if some code tries to change
  // them. Running quietly keeps the expected failure from being reported.
  EXPECT_FALSE(Tes::dbModel->statement("delete from mol").runQuietly());
  EXPECT_EQ(bytes(path), before);
  EXPECT_EQ(bytes(path + "-journal"), QByteArray(2048, char(0x42)));
}

TEST_F(KilledSave, ThroughALinkItOpensWithTheLastCommitAndTheLinkStays) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString real = modelFile("real/a.dbf");
  ASSERT_TRUE(
      execOnFile(real, "insert into mol (orvixId, shortName, diffCoeff) values ('mol-000001', 'committed', '0')"));
  const QString link = dir.filePath("a.dbf");
  // The target is given relative to the link's own folder, so it leads to the file in "real".
  ASSERT_TRUE(QFile::link("real/a.dbf", link));
  ASSERT_EQ(tes::test::leaveInterruptedWrite(link), "");
  // The interrupted write went through the link, yet its journal stands beside the real file.
  // Opening the link must therefore look for it there and not beside the link.
  ASSERT_TRUE(QFileInfo::exists(real + "-journal"));
  TesModelerSettings::setRecentDbFileList({link});
  makeWindowWithSavingPages();
  for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
    if (entry->data().toString() == link) entry->trigger();
  // The journal belongs to this file, so it is applied without any box. Nothing else was open, so
  // there is no question either.
  EXPECT_TRUE(prompter.messages().isEmpty()) << messageTexts().join("\n").toStdString();
  EXPECT_EQ(openPath(), link);
  EXPECT_EQ(Tes::dbModel->getOrvixIdList("mol"), QStringList{"mol-000001"});
  // Restoring replaces the file. Had that been done at the link's path, the link would have turned
  // into a file of its own and the real one would have kept the torn save.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // The lock is beside the file the link points to.
  EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden),
            QStringList({".a.dbf.netwright-lock", "a.dbf"}));
  EXPECT_TRUE(isLocked(real));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{link});
}

TEST_F(KilledSave, UnderAFileSizeLimitOpenSaysTheSaveCannotBeCompletedHere) {
  const QString a = killedModelFile("a.dbf");
  const QByteArray before = bytes(a);
  const QByteArray journal = bytes(a + "-journal");
  TesModelerSettings::setRecentDbFileList({a});
  makeWindowWithSavingPages();
  {
    // Half the file's size is too little for a complete restored file: one of 40960 bytes could be
    // written up to 20480. The limit applies to the whole process, so the block ends it right
    // after the action.
    tes::test::FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
    if (!limit.isActive()) GTEST_SKIP() << "cannot limit the file size here";
    for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
      if (entry->data().toString() == a) entry->trigger();
  }
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text,
            "A save of this model file was interrupted, and it cannot be completed here: restoring the file's last "
            "saved content failed (the file is larger than this program may write here). The file and its journal "
            "have been left as they are.");
  EXPECT_EQ(prompter.messages()[0].informativeText, "\"" + a + "\"");
  // The attempt to restore must not touch the originals, as the two together are still needed to
  // recover the last save elsewhere.
  EXPECT_EQ(bytes(a), before);
  EXPECT_EQ(bytes(a + "-journal"), journal);
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(a));
  // A model all the same: it stays listed.
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});
}

// The file's own journal made unreadable: Open says so with the reason and
// keeps both; readable again, the journal restores the last save.
TEST_F(KilledSave, ItsJournalUnreadableIsNamedWithTheReasonAndRestoresTheFileOnceReadable) {
  const QString a = killedModelFile("a.dbf");
  const QByteArray before = bytes(a);
  const QByteArray journal = bytes(a + "-journal");
  TesModelerSettings::setRecentDbFileList({a});
  makeWindowWithSavingPages();
  {
    // The protection ends with the block, so the second opening below finds the same journal
    // readable and can show the difference.
    tes::test::ReadProtection unreadable(a + "-journal");
    ASSERT_TRUE(unreadable.isActive());
    openThroughDialog(a);
  }
  ASSERT_EQ(prompter.messages().size(), 1) << messageTexts().join("\n").toStdString();
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text,
            "A save of this model file may have been interrupted, but the journal beside it, \"a.dbf-journal\", "
            "cannot be read (permission denied): whether it restores the file's last saved content is not known, "
            "so nothing has been applied, and the model file and \"a.dbf-journal\" have been left as they are. "
            "Make \"a.dbf-journal\" readable for you (give yourself read permission for it), then open the model "
            "again: if it is the journal of this file's interrupted save, the file's last saved content is "
            "restored.");
  EXPECT_EQ(prompter.messages()[0].informativeText, "\"" + a + "\"");
  // A journal that cannot be read could be the file's own. It is therefore not set aside like an
  // unfit one, and the file is not opened without it.
  EXPECT_EQ(bytes(a), before);
  EXPECT_EQ(bytes(a + "-journal"), journal);
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(a));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});

  // Nothing but the permission has changed, and now the journal is applied silently: the count of
  // boxes stays at one, and the journal and the save mark are gone from the folder.
  openThroughDialog(a);
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(openPath(), a);
  EXPECT_EQ(Tes::dbModel->getOrvixIdList("mol"), QStringList{"mol-000001"});
  EXPECT_EQ(folderEntries(), QStringList({".a.dbf.netwright-lock", "a.dbf"}));
}

// The file's own journal cut short beside the page its save tore: Open
// says the last save is lost, opens nothing and keeps both files.
TEST_F(KilledSave, ItsJournalCutShortBesideItsTornFileIsKeptAndTheLastSaveCalledLost) {
  const QString a = modelFile("a.dbf");
  ASSERT_TRUE(
      execOnFile(a, "insert into mol (orvixId, shortName, diffCoeff) values ('mol-000001', 'committed', '0')"));
  // The helper answers with an empty string when the torn state could be made. Otherwise the text
  // says why, and the test stops here.
  ASSERT_EQ(tes::test::leaveTornWrite(a, true), "");
  const QByteArray before = bytes(a);
  const QByteArray journal = bytes(a + "-journal");
  TesModelerSettings::setRecentDbFileList({a});
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(prompter.messages().size(), 1) << messageTexts().join("\n").toStdString();
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text,
            "A save of this model file was interrupted, and the file's last saved content cannot be restored: its "
            "journal \"a.dbf-journal\" is cut short or damaged (played back on a copy, it gives no sound model), "
            "and the model file, as the interrupted save left it, is damaged (its integrity check fails). The model "
            "file and \"a.dbf-journal\" have been left as they are. Use a copy of the model from before that save "
            "if you have one, and keep both files if you report the problem.");
  EXPECT_EQ(prompter.messages()[0].informativeText, "\"" + a + "\"");
  EXPECT_EQ(bytes(a), before);
  EXPECT_EQ(bytes(a + "-journal"), journal);
  // All three files stay under their own names. In contrast to an unfit journal nothing is set
  // aside, because neither the file nor the journal is sound alone.
  EXPECT_EQ(folderEntries(), (QStringList{"a.dbf", "a.dbf-journal", "a.dbf-savemark"}));
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(a));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{a});
}

// ------------------------------------------------------------ save

using SaveModel = ModelFileTest;

TEST_F(SaveModel, AsksOnlyPagesWithUnsavedChangesAndNamesThoseThatFail) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // Showing the editors creates their pages, which savingPage can then reach. Opening the model
  // had already made the summary page.
  window->showMolEdit();
  window->showCpxEdit();
  savingPage(CpxEditPage)->setContentChanged(true);
  action(*window, "actionSave")->trigger();
  EXPECT_EQ(savingPage(MolEditPage)->saves, 0);
  EXPECT_EQ(savingPage(CpxEditPage)->saves, 1);
  // The page is asked to save silently: it must not put up boxes of its own, as the window gathers
  // the failures into a single one.
  EXPECT_TRUE(savingPage(CpxEditPage)->savedSilently);
  EXPECT_EQ(savingPage(ModelSummaryPage)->saves, 0);
  EXPECT_TRUE(prompter.messages().isEmpty());

  // The molecule page comes first and refuses. The complex page must be saved in spite of it, and
  // only the one that failed may be named.
  savingPage(MolEditPage)->setContentChanged(true);
  savingPage(MolEditPage)->saveSucceeds = false;
  savingPage(CpxEditPage)->setContentChanged(true);
  action(*window, "actionSave_2")->trigger();
  EXPECT_EQ(savingPage(CpxEditPage)->saves, 2);  // a failure does not stop the others
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text, "Not all changes were saved.");
  EXPECT_EQ(prompter.messages()[0].informativeText, "Could not be saved: molecule editor.");
}

TEST_F(SaveModel, AbortStopsAndNamesThePagesLeftUnsaved) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  window->showMolEdit();
  window->showCpxEdit();
  // All three pages need saving, so the progress has three steps and the abort during the first
  // leaves two to be named.
  for (int key : {MolEditPage, CpxEditPage, ModelSummaryPage}) savingPage(key)->setContentChanged(true);
  QString label;
  // The hook runs inside the first page's save, which is when the progress dialog exists and can
  // be examined. The assertion in it leaves just the hook, not the test.
  savingPage(MolEditPage)->onSave = [&] {
    auto* progress = window->findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    label = progress->labelText();
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_TRUE(progress->isModal());
    // Cancelling does not break off the page that is being saved. It takes effect before the next
    // one, so the molecule page counts one save and the others none.
    progress->cancel();
  };
  action(*window, "actionSave")->trigger();
  EXPECT_EQ(label, "Save Model...");
  EXPECT_EQ(savingPage(MolEditPage)->saves, 1);
  EXPECT_EQ(savingPage(CpxEditPage)->saves, 0);
  EXPECT_EQ(savingPage(ModelSummaryPage)->saves, 0);
  ASSERT_EQ(prompter.messages().size(), 1);
  // The saved molecule page is not in the list, and the wording differs from that for a failure,
  // since the other two pages were not even asked.
  EXPECT_EQ(prompter.messages()[0].informativeText,
            "Not saved, the save was aborted: complex editor, model summary.");
  // A page left out by the abort keeps its mark of unsaved changes, so a later save will ask it
  // again.
  EXPECT_TRUE(savingPage(CpxEditPage)->isContentChanged());
}

// ------------------------------------------------------------ another name

// Whatever route gave the window its file (New, a new model over the open
// one, Open, Open of a file that is rolled back, Save As), the lock is on the file the window has open: another
// editor that reaches it under another name (a hard link) is refused. Once
// the window has closed the model, that editor takes it.
using AnotherNameOfTheOpenFile = ModelFileTest;

TEST_F(AnotherNameOfTheOpenFile, IsRefusedToAnotherEditorWhateverRouteOpenedIt) {
  const QString existing = modelFile("existing.dbf");
  const QString killed = killedModelFile("killed.dbf");
  const QString created = dir.filePath("created.dbf"), copied = dir.filePath("copied.dbf");
  makeWindowWithSavingPages();
  struct Case {
    const char* route;
    QString path;
    std::function<void()> open;
  };
  // The order counts: "New over the open model" opens the file that the first case created, and
  // each case starts after the previous one has closed its model.
  const Case cases[] = {
      {"New", created,
       [&] {
         prompter.answerFiles({created});
         action(*window, "actionNew")->trigger();
       }},
      {"New over the open model", created,
       [&] {
         openThroughDialog(created);
         prompter.answerButtons({Prompter::Yes, Prompter::Yes});  // leave the open model; replace its file
         prompter.answerFiles({created});
         action(*window, "actionNew")->trigger();
       }},
      {"Open", existing, [&] { openThroughDialog(existing); }},
      // Rolled back on a copy, which replaces the file.
      {"Open of a model whose save was killed", killed, [&] { openThroughDialog(killed); }},
      {"Save As", copied,
       [&] {
         openThroughDialog(existing);
         prompter.answerFiles({copied});
         action(*window, "actionSave_As")->trigger();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // A name of its own: the second editor is killed, and leaves its locks.
    const QString link = dir.filePath(QStringLiteral("link-%1.dbf").arg(&c - cases));
    c.open();
    ASSERT_EQ(openPath(), c.path);
    // The hard link is made after the file was opened. Some routes replace the file by a new one
    // under the same name, and an earlier link would still lead to the old one. QFile::link would
    // make a symbolic link, hence the system call.
    ASSERT_EQ(::link(QFile::encodeName(c.path).constData(), QFile::encodeName(link).constData()), 0);
    tes::test::lock::SecondEditor warned;
    warned.mode = "warn";
    {
      // The second editor's LockHolder lives in a block of its own, so this first one is finished
      // before the window closes the model and the next one tries.
      tes::test::lock::LockHolder other(link, warned);
      const std::optional<tes::test::lock::LockHolder::Warned> report = other.warned();
      ASSERT_TRUE(report) << other.why();
      EXPECT_EQ(report->outcome, "refused");
      EXPECT_EQ(report->box, ("The file is locked.\n\n\"" + link +
                              "\"\n\nIt is open in another editor under another name (a hard link to the same file), "
                              "or in one whose lock beside the file was removed. Close the file in that editor first "
                              "and then try again.")
                                 .toStdString());
    }
    // Closing has to free the file under every name. The same attempt through the same link is
    // repeated after it and must now succeed without a box.
    ASSERT_TRUE(window->closeCurrentModel(false));
    {
      tes::test::lock::LockHolder other(link, warned);
      const std::optional<tes::test::lock::LockHolder::Warned> report = other.warned();
      ASSERT_TRUE(report) << other.why();
      EXPECT_EQ(report->outcome, "taken");
      EXPECT_EQ(report->box, "");
    }
  }
}

// The window's own file under another name is the open file: opening it
// changes nothing, and a Save As onto it saves.
TEST_F(AnotherNameOfTheOpenFile, IsTheOpenFileToTheWindow) {
  const QString a = modelFile("a.dbf");
  const QString link = dir.filePath("link.dbf");
  ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(link).constData()), 0);
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // The link has a path of its own but leads to the same file. Comparing paths would miss that,
  // and the window would ask to leave a or run into its own lock.
  openThroughDialog(link);
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(openPath(), a);

  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);
  // Saving a file as itself through its link must not copy: the window would be replacing the very
  // file it is reading. The changed page is saved in place instead.
  prompter.answerFiles({link});
  action(*window, "actionSave_As")->trigger();
  EXPECT_EQ(savingPage(MolEditPage)->saves, 1);
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
  struct stat file {}, linked {};
  ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &file), 0);
  ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &linked), 0);
  EXPECT_EQ(linked.st_ino, file.st_ino);  // still one file, not a copy
  // No lock may be left under the link's name, since the open file is already held through the
  // name it was opened by.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(".link.dbf.netwright-lock")));
}

// ------------------------------------------------------------ save as

using SaveModelAs = ModelFileTest;

TEST_F(SaveModelAs, MovesTheModelAndItsLockToTheSavedCopy) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // The row goes straight into the open database and not through a page, so it must reach the copy
  // with the file's content.
  ASSERT_TRUE(Tes::dbModel->execQuery("insert into mol (orvixId) values ('mol-000001')"));
  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);

  // The extension is added here as it is for New, so the model ends up in b.dbf.
  prompter.answerFiles({dir.filePath("b")});
  action(*window, "actionSave_As")->trigger();
  const QString b = dir.filePath("b.dbf");
  ASSERT_EQ(prompter.fileRequests().size(), 2);
  EXPECT_EQ(prompter.fileRequests()[1].caption, "Save As ...");
  EXPECT_EQ(prompter.fileRequests()[1].filter, "Sqlite (*.dbf);; All(*)");
  EXPECT_EQ(prompter.fileRequests()[1].directory, a);
  EXPECT_EQ(savingPage(MolEditPage)->saves, 1);
  EXPECT_EQ(openPath(), b);
  EXPECT_TRUE(Tes::dbModel->isOpen());
  EXPECT_EQ(Tes::dbModel->molGetList().size(), 1);
  EXPECT_TRUE(isLocked(b));
  EXPECT_FALSE(isLocked(a));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList().value(0), b);
  EXPECT_TRUE(prompter.messages().isEmpty());
  // The old file keeps its content after the window has moved on to the copy, and it is free for
  // others.
  EXPECT_EQ(tes::test::queryFile(a, "select orvixId from mol"), QList<QStringList>{QStringList{"mol-000001"}});
}

TEST_F(SaveModelAs, AddsTheExtensionBeforeAskingToReplaceAndNoKeepsBoth) {
  const QString a = modelFile("a.dbf");
  const QString b = modelFile("b.dbf");
  const QByteArray before = bytes(b);
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // The typed "b" does not exist but b.dbf does, so the question can appear only if the extension
  // is added first.
  prompter.answerFiles({dir.filePath("b")});
  prompter.answerButtons({Prompter::No});
  action(*window, "actionSave_As")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "\"b.dbf\" already exists.\nDo you want to replace it?");
  EXPECT_FALSE(prompter.fileRequests()[1].confirmOverwrite);
  EXPECT_EQ(bytes(b), before);
  // After No the window still has a open with its lock, and no lock remains on the file that was
  // not replaced.
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
  EXPECT_FALSE(isLocked(b));
}

TEST_F(SaveModelAs, OntoALinkWritesTheFileItPointsToAndKeepsTheLink) {
  const QString a = modelFile("a.dbf");
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString real = modelFile("real/b.dbf");
  const QString link = dir.filePath("b.dbf");
  // A relative link again, leading from the temporary folder to real/b.dbf, which already exists
  // and therefore brings up the replace question.
  ASSERT_TRUE(QFile::link("real/b.dbf", link));
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_TRUE(Tes::dbModel->execQuery("insert into mol (orvixId) values ('mol-000001')"));

  prompter.answerFiles({link});
  prompter.answerButtons({Prompter::Yes});
  action(*window, "actionSave_As")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "\"b.dbf\" already exists.\nDo you want to replace it?");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
  // The molecule has arrived in the file the link points to. A plain replacement at the link's
  // path would have left the real file empty and put a separate copy in the link's place.
  EXPECT_EQ(tes::test::queryFile(real, "select orvixId from mol"), QList<QStringList>{QStringList{"mol-000001"}});
  EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden),
            QStringList({".b.dbf.netwright-lock", "b.dbf"}));
  // The window goes by the name the user chose, the link, while the lock lies beside the real
  // file, where an editor coming by either name meets it.
  EXPECT_EQ(openPath(), link);
  EXPECT_TRUE(isLocked(real));
  EXPECT_FALSE(isLocked(a));
}

TEST_F(SaveModelAs, OntoTheOpenFileItOnlySavesAndKeepsTheLock) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);
  // "a" becomes a.dbf, the file that is already open. There is no replace question, as saving the
  // page's changes is all there is to do.
  prompter.answerFiles({dir.filePath("a")});
  action(*window, "actionSave_As")->trigger();
  EXPECT_EQ(savingPage(MolEditPage)->saves, 1);
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(Tes::dbModel->isOpen());
  EXPECT_TRUE(isLocked(a));
}

TEST_F(SaveModelAs, AFailedCopyIsToldAndTheOpenModelStaysOpenAndLocked) {
  const QString a = modelFile("a.dbf");
  QDir(dir.path()).mkdir("folder.dbf");  // a target that no file can replace
  makeWindowWithSavingPages();
  openThroughDialog(a);
  struct Case {
    QString chosen;
    QString target;
    QString cause;
  };
  // The first target exists as a folder and fails without a stated cause; the second lies in a
  // folder that does not exist, and the text adds this as the cause.
  for (const Case& c : {Case{"folder", dir.filePath("folder.dbf"), ""},
                        Case{"no/such/c.dbf", dir.filePath("no/such/c.dbf"), ": the folder does not exist"}}) {
    SCOPED_TRACE(c.chosen.toStdString());
    const int before = prompter.messages().size();
    prompter.answerFiles({dir.filePath(c.chosen)});
    prompter.answerButtons({Prompter::Yes});
    action(*window, "actionSave_As")->trigger();
    // The number of boxes is left open, since an existing target can bring the replace question
    // before the failure. The last box is the one that counts.
    ASSERT_GT(prompter.messages().size(), before);
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages().last().text,
              "The model could not be copied to \"" + c.target + "\"" + c.cause + ". The current model stays open.");
    EXPECT_EQ(openPath(), a);
    EXPECT_TRUE(Tes::dbModel->isOpen());
    EXPECT_TRUE(isLocked(a));
    EXPECT_FALSE(isLocked(c.target));
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("folder.dbf")).isDir());
  // A missing folder is reported and not created on the way.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
}

TEST_F(SaveModelAs, ATargetAnotherEditorHoldsChangesNothing) {
  const QString a = modelFile("a.dbf");
  const QString b = modelFile("b.dbf");
  const QByteArray before = bytes(b);
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(TesShare::getLock(b), TesShare::LockTaken);
  prompter.answerFiles({b});
  prompter.answerButtons({Prompter::Yes});
  action(*window, "actionSave_As")->trigger();
  // The replace question comes first and is answered with Yes, and the lock is met after it. The
  // agreement alone must not be enough to overwrite a file in use.
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_TRUE(prompter.messages()[1].text.startsWith("The file is locked."));
  EXPECT_EQ(bytes(b), before);
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
}

TEST_F(SaveModelAs, TheCopyTakesItsNameOnlyWhenCompleteAndUnderTheLock) {
  const QString a = modelFile("a.dbf");
  const QString b = dir.filePath("b.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(TesShare::getLock(b), TesShare::LockTaken);  // another editor, on a path without a file
  QStringList entriesAtTheLock;
  // As for New, the folder is listed while the box is up. A half-written copy under any name in
  // the folder would show in this listing.
  prompter.setMessageObserver([&](const Prompter::Message&) { entriesAtTheLock = folderEntries(); });
  prompter.answerFiles({b});
  action(*window, "actionSave_As")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("The file is locked."));
  // Besides the open model and its lock, the other editor's lock alone.
  const QStringList entries{".a.dbf.netwright-lock", ".b.dbf.netwright-lock", "a.dbf"};
  EXPECT_EQ(entriesAtTheLock, entries);
  EXPECT_EQ(folderEntries(), entries);
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(Tes::dbModel->isOpen());
  EXPECT_TRUE(isLocked(a));
  // The path still has no file because the copy was refused, so the lock is freed through the
  // helper that makes one for a moment.
  releaseLockOfMissingFile(b);
}

// ------------------------------------------------------------ close

using CloseModel = ModelFileTest;

TEST_F(CloseModel, SavesRefreshesTheStoredIconsEmptiesThePagesAndReleasesTheLock) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  // Gives the model real entities. The model holds them but no page does, so the icons checked at
  // the end come from the stored content.
  ASSERT_TRUE(tes::test::writeReceptorModel(*Tes::dbModel));
  const int entities =
      Tes::dbModel->molGetList().size() + Tes::dbModel->cpxGetList().size() + Tes::dbModel->cpaGetList().size();
  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);

  action(*window, "actionClose_Current_Model")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Question);
  EXPECT_EQ(prompter.messages()[0].text, "Close current Model?");
  EXPECT_EQ(prompter.messages()[0].defaultButton, Prompter::Yes);
  EXPECT_EQ(savingPage(MolEditPage)->saves, 1);
  // Both pages are emptied once, the one with changes after it was saved and the summary without
  // any save.
  for (int key : {MolEditPage, ModelSummaryPage}) EXPECT_EQ(savingPage(key)->clears, 1) << key;
  EXPECT_EQ(openPath(), "");
  // Closing a model closes the database but keeps the model object, so asking it is valid here.
  // Leaving the program is what deletes it.
  EXPECT_FALSE(Tes::dbModel->isOpen());
  EXPECT_FALSE(isLocked(a));
  EXPECT_EQ(window->getCurrentPage(), window->homePage());
  EXPECT_FALSE(action(*window, "actionPrev")->isEnabled());
  EXPECT_FALSE(action(*window, "actionNext")->isEnabled());
  EXPECT_FALSE(action(*window, "actionSave")->isEnabled());
  EXPECT_EQ(window->windowTitle(), "Tessura Modeler  2.0.1");

  // The file is read after the close, when its content is final. One row for each entity and each
  // of three sizes is expected: with 5 entities that is 5 rows a size and 15 in all.
  const QList<QStringList> sizes =
      tes::test::queryFile(a, "select size, count(*) from iconImage group by size order by size");
  const QString count = QString::number(entities);
  EXPECT_EQ(sizes, (QList<QStringList>{QStringList{"20x15", count}, QStringList{"40x30", count},
                                       QStringList{"80x60", count}}));
}

// Yes to "Close current Model?" saves the pages' unsaved changes: the
// question says so whenever there are changes it can save.
TEST_F(CloseModel, TheQuestionSaysThatUnsavedChangesAreSavedFirst) {
  const QString saved = "All unsaved changes will be saved before the model is closed.";
  struct Case {
    const char* what;
    bool changed;
    bool readOnly;
    QString informativeText;
  };
  const Case cases[] = {
      {"unsaved changes", true, false, saved},
      {"nothing changed", false, false, ""},
      // Nothing can be saved there: closing names the pages and asks then.
      {"read-only file", true, true, ""},
  };
  makeWindowWithSavingPages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file name comes from the case's words with underscores for blanks, as
    // "unsaved_changes.dbf". It can be made within the loop because each round closes its model
    // before the next file is created.
    const QString path = modelFile(QString::fromLatin1(c.what).replace(' ', '_') + ".dbf");
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    // The protection starts after the file was opened normally, so the model turns read-only under
    // the open window. It ends with the round.
    std::optional<tes::test::WriteProtection> protection;
    if (c.readOnly) {
      protection.emplace(path);
      ASSERT_TRUE(protection->isActive());
    }
    window->showMolEdit();
    savingPage(MolEditPage)->setContentChanged(c.changed);
    const int before = prompter.messages().size();
    prompter.answerButtons({Prompter::No});
    action(*window, "actionClose_Current_Model")->trigger();
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const Prompter::Message question = prompter.messages().last();
    EXPECT_EQ(question.text, "Close current Model?");
    EXPECT_EQ(question.informativeText, c.informativeText);
    EXPECT_EQ(openPath(), path) << "No keeps the model open";
    EXPECT_EQ(savingPage(MolEditPage)->saves, 0);
    // The change is withdrawn first, so that the close which ends the round has nothing left to
    // save and the next case starts clean.
    savingPage(MolEditPage)->setContentChanged(false);
    window->closeCurrentModel(false);
  }
}

// A model file moved away or deleted outside the program while it is open:
// closing the model frees its lock all the same, so the file opens again
// once it is back, and New may make a model under its name.
TEST_F(CloseModel, AFileMovedOrDeletedWhileOpenIsReleasedAndCanBeOpenedAgain) {
  const QString a = modelFile("a.dbf");
  const QString away = dir.filePath("away.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(openPath(), a);

  // The file leaves its path behind the window's back while the model and its lock still belong to
  // the old name.
  ASSERT_TRUE(QFile::rename(a, away));
  action(*window, "actionClose_Current_Model")->trigger();
  EXPECT_EQ(openPath(), "");
  ASSERT_TRUE(QFile::rename(away, a));
  // Freeing a lock by its path works only while a file stands there, so the close must manage
  // without one. Otherwise the returned file would be locked with no editor holding it.
  EXPECT_FALSE(isLocked(a));
  openThroughDialog(a);
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));

  ASSERT_TRUE(QFile::remove(a));
  action(*window, "actionClose_Current_Model")->trigger();
  EXPECT_EQ(openPath(), "");
  // The path is free after the deletion, so New meets no file to replace. A lock left over from
  // the deleted file would stop it.
  prompter.answerFiles({a});
  action(*window, "actionNew")->trigger();
  EXPECT_EQ(openPath(), a);
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(a), TesModelFileCheck::current);
  // Other boxes are allowed here, such as the close question. Only one about a locked file would
  // show that an earlier close had left its lock.
  for (const QString& text : messageTexts()) EXPECT_FALSE(text.startsWith("The file is locked.")) << text.toStdString();
}

// A model file gone from its path while open takes no write any more:
// Close and Exit tell it once, write nothing (no stored icons, no saves)
// and free the lock.
TEST_F(CloseModel, AFileGoneFromItsPathIsToldOnceAndNothingIsTriedOnCloseAndExit) {
  enum class Gone { Moved, Deleted };
  enum class Leave { Close, Exit };
  struct Case {
    const char* what;
    Gone gone;
    Leave leave;
    bool unsaved;
  };
  const Case cases[] = {
      {"moved, Close, unsaved page", Gone::Moved, Leave::Close, true},
      {"deleted, Close", Gone::Deleted, Leave::Close, false},
      {"moved, Exit", Gone::Moved, Leave::Exit, false},
      {"deleted, Exit, unsaved page", Gone::Deleted, Leave::Exit, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Tes::dbModel) {  // Exit deleted it
      // The new object has to be registered with TesShare before the next file is made, because
      // model files are made through the model connection.
      Tes::dbModel = new TesDbSqliteModel();
      TesShare::setModelDb(Tes::dbModel);
    }
    const QString path = modelFile(QString("gone%1.dbf").arg(++n));
    const QString away = dir.filePath(QString("away%1.dbf").arg(n));
    // Real pages are used here instead of the counting ones, so whatever they would try to write
    // on the way out is part of the test.
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    ASSERT_TRUE(tes::test::writeReceptorModel(*Tes::dbModel));
    window->getCurrentPage()->setContentChanged(c.unsaved);
    if (c.gone == Gone::Moved)
      ASSERT_TRUE(QFile::rename(path, away));
    else
      ASSERT_TRUE(QFile::remove(path));
    // For a deleted file this is an empty array, as there is no file at the other path. The
    // comparison at the end has its weight for the moved one, which must not be written to at its
    // new place.
    const QByteArray before = bytes(away);

    const int shown = prompter.messages().size();
    tes::test::DiagnosticCapture diagnostics;
    prompter.answerButtons({Prompter::Yes});
    if (c.leave == Leave::Close) {
      action(*window, "actionClose_Current_Model")->trigger();
      EXPECT_EQ(openPath(), "");
    } else {
      QCloseEvent event;
      // The close event is sent directly so that the answer can be read from it: accepted means
      // that the window agrees to close in spite of the lost file.
      QCoreApplication::sendEvent(window.get(), &event);
      EXPECT_TRUE(event.isAccepted());
    }
    // One line at most. If every page and every icon were still tried against the file that is
    // gone, each failure could add a line of its own.
    EXPECT_LE(diagnostics.lines().size(), 1) << diagnostics.text().toStdString();
    ASSERT_EQ(prompter.messages().size(), shown + 2);  // the question, then the one box
    const Prompter::Message& told = prompter.messages().last();
    EXPECT_EQ(told.icon, Prompter::Icon::Warning);
    EXPECT_EQ(told.text, "The model file is no longer at \"" + path + "\".");
    EXPECT_EQ(told.informativeText,
              "It was moved or deleted while it was open, so unsaved changes could not be written.");
    EXPECT_FALSE(isLocked(path));
    EXPECT_EQ(bytes(away), before);
    // A journal at the old path would be the trace of a write that was begun there after the file
    // had gone.
    EXPECT_FALSE(QFileInfo::exists(ModelFileWriter::journalPath(path)));
  }
}

TEST_F(CloseModel, TheHiddenRefreshActionRedrawsTheIconsOfAnOpenModelOnly) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  tes::test::DiagnosticCapture capture;
  // Without an open model the action has nothing to draw and must end quietly, with neither a
  // diagnostic nor a box.
  action(*window, "actionRefresh_All_Icons")->trigger();
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
  EXPECT_TRUE(prompter.messages().isEmpty());

  openThroughDialog(a);
  ASSERT_TRUE(Tes::dbModel->execQuery("insert into mol (orvixId) values ('mol-000001')"));
  ASSERT_TRUE(Tes::dbModel->execQuery("insert into cpx (orvixId) values ('cpx-000001')"));
  action(*window, "actionRefresh_All_Icons")->trigger();
  // Row order shows the drawing order: molecules before complexes, and for each entity the three
  // sizes from small to large. Two entities give 2 x 3 = 6 rows.
  EXPECT_EQ(tes::test::queryFile(a, "select orvixId, tesType, size from iconImage order by rowid"),
            (QList<QStringList>{QStringList{"mol-000001", "mol", "20x15"}, QStringList{"mol-000001", "mol", "40x30"},
                                QStringList{"mol-000001", "mol", "80x60"}, QStringList{"cpx-000001", "cpx", "20x15"},
                                QStringList{"cpx-000001", "cpx", "40x30"}, QStringList{"cpx-000001", "cpx", "80x60"}}));
  EXPECT_EQ(openPath(), a);
}

// An icon is drawn from its entity's drawing: at close every row of a size
// the program draws is drawn anew, one whose bytes are no picture among
// them; a row of another size was not drawn here and stays as stored, its
// bytes a picture or not.
TEST_F(CloseModel, IconsOfTheDrawnSizesAreDrawnAnewAndRowsOfOtherSizesStayAsStored) {
  QByteArray png;
  {
    // 160x120 is not among the sizes the program draws, so this picture can only stay in the file
    // if the close leaves such rows alone.
    QImage picture(160, 120, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
  }
  const QString a = dir.filePath("icons.dbf");
  // Three changes to a copy of the example model: a foreign size with a real picture, a foreign
  // size with bytes that are none, and a drawn size whose bytes are spoilt. The first two must
  // survive, the third must be drawn anew.
  tes::test::copyChangedBySql(
      QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), a,
      {"insert into iconImage values ('mol-000001', 'mol', '160x120', x'" + png.toHex() + "')",
       "insert into iconImage values ('cps-000003', 'cpx', '160x120', 'no picture')",
       "update iconImage set imageData = 'no picture' where orvixId = 'mol-000002' and size = '40x30'"});
  // The bytes are compared as hex text together with the row id, so a row that was deleted and
  // written again with another id would be noticed as well.
  const QString otherSizes =
      "select rowid, orvixId, tesType, size, hex(imageData) from iconImage where size = '160x120' order by rowid";
  const QList<QStringList> kept = tes::test::queryFile(a, otherSizes);
  ASSERT_EQ(kept.size(), 2);
  makeWindowWithSavingPages();
  openThroughDialog(a);
  ASSERT_EQ(openPath(), a);
  action(*window, "actionClose_Current_Model")->trigger();
  ASSERT_EQ(openPath(), "");

  EXPECT_EQ(tes::test::queryFile(a, otherSizes), kept);
  QStringList entities;
  for (const QStringList& row : tes::test::queryFile(a, "select orvixId || ' ' || 'mol' from mol union all "
                                                        "select orvixId || ' ' || 'cpx' from cpx union all "
                                                        "select orvixId || ' ' || 'cpa' from cpxAlias"))
    entities << row.value(0);
  // The union delivers table after table. Sorting brings the names into the order in which the
  // icon rows are read below.
  entities.sort();
  for (const QString& size : {QString("20x15"), QString("40x30"), QString("80x60")}) {
    SCOPED_TRACE(size.toStdString());
    QStringList drawn;
    for (const QStringList& row :
         tes::test::queryFile(a, "select orvixId || ' ' || tesType, hex(imageData) from iconImage where size = '" + size +
                                     "' order by orvixId, tesType")) {
      drawn << row.value(0);
      // Bytes that are no picture give a null image of 0x0, which equals none of the sizes. The
      // spoilt icon of mol-000002 would be caught here.
      const QImage image = QImage::fromData(QByteArray::fromHex(row.value(1).toLatin1()), "PNG");
      EXPECT_EQ(QString::number(image.width()) + "x" + QString::number(image.height()), size) << row.value(0).toStdString();
    }
    // Equal lists mean exactly one icon of this size for each entity: a missing, doubled or
    // left-over row would change the list.
    EXPECT_EQ(drawn, entities);
  }
}

TEST_F(CloseModel, AFailedSaveIsToldAndTheModelStaysOpenUnlessTheUserLetsTheChangesGo) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  window->showCpxEdit();
  savingPage(CpxEditPage)->setContentChanged(true);
  savingPage(CpxEditPage)->saveSucceeds = false;

  // Yes agrees to the close, and No then refuses to give up the changes that could not be saved.
  // The answers are used in the order of the boxes.
  prompter.answerButtons({Prompter::Yes, Prompter::No});
  action(*window, "actionClose_Current_Model")->trigger();
  ASSERT_EQ(prompter.messages().size(), 2);
  const Prompter::Message& question = prompter.messages()[1];
  EXPECT_EQ(question.icon, Prompter::Icon::Warning);
  EXPECT_EQ(question.text, "Not all changes were saved.");
  EXPECT_EQ(question.informativeText,
            "Could not be saved: complex editor.\n\nClose the model and discard these changes?");
  // No is the default here, unlike in the close question before it, because Yes loses the changes
  // for good.
  EXPECT_EQ(question.defaultButton, Prompter::No);
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
  EXPECT_EQ(savingPage(CpxEditPage)->clears, 0);
  EXPECT_TRUE(savingPage(CpxEditPage)->isContentChanged());

  // The same failure again, but now the user lets the changes go: the page is cleared once, and
  // the model and its lock are released.
  prompter.answerButtons({Prompter::Yes, Prompter::Yes});
  action(*window, "actionClose_Current_Model")->trigger();
  EXPECT_EQ(openPath(), "");
  EXPECT_FALSE(isLocked(a));
  EXPECT_EQ(savingPage(CpxEditPage)->clears, 1);
}

TEST_F(CloseModel, AFailedSaveBeforeOpeningAnotherModelKeepsTheOpenOne) {
  const QString a = modelFile("a.dbf");
  const QString b = modelFile("b.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);
  savingPage(MolEditPage)->saveSucceeds = false;
  // Yes agrees to leave a, and No keeps the change that failed to save. The open of b must then
  // end without taking its lock.
  prompter.answerButtons({Prompter::Yes, Prompter::No});
  openThroughDialog(b);
  EXPECT_EQ(openPath(), a);
  EXPECT_TRUE(isLocked(a));
  EXPECT_FALSE(isLocked(b));
  EXPECT_TRUE(savingPage(MolEditPage)->isContentChanged());
}

// The pages save silently when the model is saved or left; a page that
// refuses is named with the reason its own Save would give, on every route.
TEST_F(CloseModel, APageThatRefusesItsSilentSaveIsNamedWithItsReason) {
  enum class Route { Close, Save, OpenAnother, New };
  struct Case {
    const char* name;
    Route route;
    QList<int> answers;  // every box of the route, the last one "Not all changes were saved."
  };
  // Leaving a model shows two boxes, the question and then the failure, while Save shows the
  // failure alone and just needs an Ok.
  const Case cases[] = {
      {"Close", Route::Close, {Prompter::Yes, Prompter::No}},
      {"Save", Route::Save, {Prompter::Ok}},
      {"OpenAnother", Route::OpenAnother, {Prompter::Yes, Prompter::No}},
      {"New", Route::New, {Prompter::Yes, Prompter::No}},
  };
  const QString diffCoeffReason = "Diff_Coeff is empty or not in number format, please modify and save again.";
  // Made before the loop, as model files have to be made while no model is open.
  const QString other = modelFile("other.dbf");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The example model: its molecules are drawn, so the page opens them.
    const QString path = QFileInfo(dir.filePath(QString("model%1.dbf").arg(++n))).absoluteFilePath();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    // A copy takes over the permissions of its source. Should the example be read-only, the model
    // would open read-only too and the refusal would have another reason.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    const QList<QStringList> molecules = tes::test::queryFile(path, "select orvixId from mol order by orvixId");
    ASSERT_FALSE(molecules.isEmpty());
    const QString storedDiffCoeff = "select diffCoeff from mol order by orvixId";
    const QList<QStringList> before = tes::test::queryFile(path, storedDiffCoeff);

    // The molecule page with its diffusion coefficient emptied, as a user does.
    MolEdit* page = window->showMolEdit();
    page->loadMol(molecules.first().first());
    auto* diffCoeff = page->findChild<QLineEdit*>("lineEdit_molDiffCoeffs");
    ASSERT_NE(diffCoeff, nullptr);
    diffCoeff->setFocus();
    diffCoeff->selectAll();
    // The field is emptied through key events, so the page learns of it as it does of a user's
    // typing, and the assertion after it confirms that the change was noticed.
    QTest::keyClick(diffCoeff, Qt::Key_Delete);
    ASSERT_TRUE(page->isContentChanged());

    const int shown = prompter.messages().size();
    for (int answer : c.answers) prompter.answerButtons({answer});
    switch (c.route) {
      case Route::Close: action(*window, "actionClose_Current_Model")->trigger(); break;
      case Route::Save: action(*window, "actionSave")->trigger(); break;
      case Route::OpenAnother: openThroughDialog(other); break;
      case Route::New:
        prompter.answerFiles({dir.filePath(QString("fresh%1.dbf").arg(n))});
        action(*window, "actionNew")->trigger();
        break;
    }
    // The expected number comes from the route's list of answers: two further boxes where a model
    // is left, one for Save. A page that put up its own box during the silent save would raise the
    // count.
    ASSERT_EQ(prompter.messages().size(), shown + c.answers.size());
    const Prompter::Message& told = prompter.messages().last();
    EXPECT_EQ(told.text, "Not all changes were saved.");
    // The page is named twice: first in the list of what could not be saved, then in front of the
    // reason that it gave for refusing.
    EXPECT_TRUE(told.informativeText.startsWith("Could not be saved: molecule editor.\nmolecule editor: " +
                                                diffCoeffReason))
        << told.informativeText.toStdString();
    // Nothing of the refused page was written, and the model stays open with the edit.
    EXPECT_EQ(openPath(), path);
    EXPECT_TRUE(page->isContentChanged());
    EXPECT_EQ(diffCoeff->text(), "");
    // The stored values of all molecules are compared, so a refused page that had written a part
    // before it gave up would be found.
    EXPECT_EQ(tes::test::queryFile(path, storedDiffCoeff), before);
    // The page still holds its refused edit, and closing in this way has to succeed all the same,
    // so that the next route starts without an open model.
    ASSERT_TRUE(window->closeCurrentModel(false));
  }
}

}  // namespace
