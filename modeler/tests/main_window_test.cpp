#include "modeler/shell/tes_main_window.h"

#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/model_test/tes_model_test_gui.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_recent_models.h"
#include "modeldb/share/tes_share.h"
#include "modeler/tests/shell_fixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

namespace {

using tes::Prompter;
using tes::test::FakePage;
using tes::test::ShellTest;

QAction* action(QWidget& window, const char* name) {
  auto* found = window.findChild<QAction*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QStringList texts(const QList<QAction*>& actions) {
  QStringList result;
  for (QAction* a : actions) result << (a->isSeparator() ? QStringLiteral("|") : a->text());
  return result;
}

using MainWindowFrame = ShellTest;

TEST_F(MainWindowFrame, FormConnectsEverySlotAndStartsOnTheHomePageWithModelActionsOff) {
  tes::test::DiagnosticCapture capture;
  TesMainWindow& w = makeWindow();
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  EXPECT_EQ(w.objectName(), "TesMainWindowClass");
  EXPECT_EQ(w.getCurrentPage(), w.homePage());
  EXPECT_TRUE(w.getBackPages().isEmpty());

  auto* menuBar = w.menuBar();
  EXPECT_EQ(texts(menuBar->actions()), QStringList({"&Model", "&View", "Tools", "&Help"}));
  EXPECT_EQ(texts(w.findChild<QMenu*>("menu_History")->actions()),
            QStringList({"Home", "Prev", "Next", "Clear History", "|", "Model (MOD)", "Molecule (MOL)",
                         "Complex (CPX)"}));
  EXPECT_EQ(texts(w.findChild<QToolBar*>("toolBar")->actions()),
            QStringList({"New", "Open", "Save", "|", "Home", "Prev", "Next", "Undo", "Redo", "Model", "Molecule",
                         "Complex"}));
  for (const char* name : {"actionMOL", "actionMolecule", "actionCPX", "actionComplex", "actionModel",
                           "actionModel_2", "actionSave", "actionSave_2", "actionSave_As",
                           "actionClose_Current_Model", "actionPrev", "actionNext", "actionExportTessuraModel"})
    EXPECT_FALSE(action(w, name)->isEnabled()) << name;
  for (const char* name : {"actionNew", "actionOpen", "actionHome", "actionClear_History", "actionPreferences",
                           "actionTest_Simulator_API", "actionHelp_Content", "actionAbout"})
    EXPECT_TRUE(action(w, name)->isEnabled()) << name;
  for (const char* name : {"actionRefresh_All_Icons", "actionUndo_2", "actionRedo_2", "actionReset_Database_Tables",
                           "actionClear_Default_Data_Folder", "actionDummy"})
    EXPECT_FALSE(action(w, name)->isVisible()) << name;
  EXPECT_EQ(action(w, "actionClear_Default_Data_Folder")->text(), "Clear Default  Data Folder");
  EXPECT_EQ(action(w, "actionPrev")->shortcut(), QKeySequence("Ctrl+B"));
  EXPECT_EQ(action(w, "actionHelp_Current_Page")->shortcut(), QKeySequence("F1"));

  QTextDocument home;
  home.setHtml(w.homePage()->findChild<QLabel*>("label")->text());
  EXPECT_EQ(home.toPlainText().split('\n', Qt::SkipEmptyParts).mid(0, 2),
            QStringList({"Tessura Modeler ", "version 2.0.1"}))
      << home.toPlainText().toStdString();
}

TEST_F(MainWindowFrame, TitleShowsTheModelFileAsTheTitleSettingSays) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  EXPECT_EQ(makeWindow().windowTitle(), "Tessura Modeler  2.0.1");

  window->openModelFile(model.path());
  struct Case {
    int type;
    QString title;
  };
  const QString name = QFileInfo(model.path()).fileName();
  for (const Case& c : {Case{0, "Tessura Modeler  2.0.1"},
                        Case{1, "Tessura Modeler  2.0.1 (current model file: " + name + ")"},
                        Case{2, "Tessura Modeler  2.0.1 (current model file: " + model.path() + ")"},
                        // A code the setting does not have: named, and the default (2) used.
                        Case{9, "Tessura Modeler  2.0.1 (current model file: " + model.path() + ")"}}) {
    TesModelerSettings::setApplicationTitleType(c.type);
    window->updateWindowTitle();
    EXPECT_EQ(window->windowTitle(), c.title) << c.type;
  }
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("Netwright did not use its setting ApplicationTitleType: \"9\""))
      << prompter.messages()[0].text.toStdString();
  EXPECT_TRUE(action(*window, "actionModel")->isEnabled());
  EXPECT_TRUE(action(*window, "actionExportTessuraModel")->isEnabled());
}

TEST_F(MainWindowFrame, StartSizeFollowsTheSettingsAndTheDesktop) {
  struct Case {
    const char* what;
    QVariant type;  // invalid: absent
    QSize last;     // empty: absent
    QSize desktop;
    bool maximised;
    QRect geometry;
  };
  const QList<Case> cases = {
      {"defaults", {}, {}, {1920, 1200}, false, {240, 100, 1440, 900}},
      {"last size", 1, {1000, 700}, {1920, 1200}, false, {460, 200, 1000, 700}},
      {"fixed size", 0, {1000, 700}, {1920, 1200}, false, {260, 100, 1400, 900}},
      {"odd sizes truncate", 0, {}, {1401, 1001}, false, {0, 0, 1400, 900}},
      {"full screen", 2, {}, {1920, 1200}, true, {}},
      {"last size wider than the desktop", 1, {2000, 800}, {1920, 1200}, true, {}},
      {"last size taller than the desktop", {}, {1000, 1300}, {1920, 1200}, true, {}},
      {"fixed size on a small desktop", 0, {}, {1280, 1024}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TesModelerSettings::removeStartScreenSizeType();
    TesModelerSettings::removeLastScreenSize();
    if (c.type.isValid()) TesModelerSettings::setStartScreenSizeType(c.type.toInt());
    if (!c.last.isEmpty()) TesModelerSettings::setLastScreenSize(c.last);
    desktop = c.desktop;
    TesMainWindow& w = makeWindow();
    EXPECT_EQ(bool(w.windowState() & Qt::WindowMaximized), c.maximised);
    if (!c.maximised) {
      EXPECT_EQ(w.pos(), c.geometry.topLeft());
      EXPECT_EQ(w.size(), c.geometry.size());
    }
  }
}

TEST_F(MainWindowFrame, EveryResizeIsStoredAsTheLastSize) {
  TesMainWindow& w = makeWindow();
  w.show();
  w.resize(900, 640);
  QCoreApplication::processEvents();
  EXPECT_EQ(TesModelerSettings::getLastScreenSize(), QSize(900, 640));
}

TEST_F(MainWindowFrame, ExportActionHidesOnlyForAStoredZero) {
  TesMainWindow& w = makeWindow();
  QAction* exportAction = action(w, "actionExportTessuraModel");
  struct Case {
    QVariant stored;  // invalid: key absent
    bool visible;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{5, true}, Case{{}, true}}) {
    if (c.stored.isValid())
      QSettings().setValue("exportTessura", c.stored);
    else
      QSettings().remove("exportTessura");
    w.updateExportAction();
    EXPECT_EQ(exportAction->isVisible(), c.visible) << c.stored.toString().toStdString();
    EXPECT_FALSE(exportAction->isEnabled());
  }
  // Hidden, it still follows the model: shown again, it is enabled.
  QSettings().setValue("exportTessura", 0);
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  w.openModelFile(model.path());
  EXPECT_FALSE(exportAction->isVisible());
  QSettings().remove("exportTessura");
  w.updateExportAction();
  EXPECT_TRUE(exportAction->isVisible());
  EXPECT_TRUE(exportAction->isEnabled());
}

TEST_F(MainWindowFrame, ToolsWithoutAModelWarnAndOpenNothing) {
  TesMainWindow& w = makeWindow();
  action(w, "actionTest_Simulator_API")->trigger();
  action(w, "actionExportTessuraModel")->setEnabled(true);
  action(w, "actionExportTessuraModel")->trigger();
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].title, "");
  EXPECT_EQ(prompter.messages()[0].text, "No model data file is currently loaded. No test result can be displayed.");
  EXPECT_EQ(prompter.messages()[1].text, "No model file is currently loaded.");
  EXPECT_TRUE(prompter.dialogs().isEmpty());
}

TEST_F(MainWindowFrame, ExportWithAModelRunsTheExportDialogOverIt) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  ASSERT_TRUE(model.exec("INSERT INTO mol (orvixId, shortName) VALUES ('mol-000001', 'Ras')"));
  TesMainWindow& w = makeWindow();
  w.openModelFile(model.path());
  QString title;
  bool parentless = false;
  prompter.setDialogHandler([&](QDialog& dialog) {
    title = dialog.windowTitle();
    parentless = dialog.parentWidget() == nullptr;
    return int(QDialog::Rejected);
  });
  action(w, "actionExportTessuraModel")->trigger();
  EXPECT_EQ(prompter.dialogs(), QStringList({"TesInitialAssignmentSbml"}));
  EXPECT_EQ(title, "Export Tessura Model");
  EXPECT_TRUE(parentless);
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(MainWindowFrame, TestReportShowsTheOpenModelsSelfReportAndLeavesTheModelOpen) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  ASSERT_TRUE(model.exec("INSERT INTO mol (orvixId, shortName, diffCoeff) VALUES ('mol-000001', 'Ras', '1')"));
  TesMainWindow& w = makeWindow();
  w.openModelFile(model.path());
  QString shown;
  prompter.setDialogHandler([&](QDialog& dialog) {
    shown = dialog.findChild<QTextBrowser*>("textBrowser")->toPlainText();
    return 0;
  });
  action(w, "actionTest_Simulator_API")->trigger();
  EXPECT_EQ(prompter.dialogs(), QStringList{"TesModelTestGui"});
  EXPECT_TRUE(shown.contains("mol-000001")) << shown.toStdString();
  EXPECT_TRUE(Tes::dbModel->isOpen());
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(MainWindowFrame, AboutNamesTheVersionBuildAndLibraries) {
  TesMainWindow& w = makeWindow();
  action(w, "actionAbout")->trigger();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& about = prompter.messages()[0];
  EXPECT_EQ(about.title, "Tessura Modeler");
  EXPECT_EQ(about.parent, &w);
  EXPECT_TRUE(about.text.startsWith("Tessura Modeler 2.0.1 \n\n(Build Revision: 1351)\n\n")) << about.text.toStdString();
  EXPECT_FALSE(about.text.contains("SVN Url"));
  for (const char* part : {"We gratefully acknowledge the use of the following libraries.", "* Boost", "* Qt",
                           "* libSBML", "* SQLite", "3rdPartyLicenses/boost.txt", "3rdPartyLicenses/lgpl-2.1.txt"})
    EXPECT_TRUE(about.text.contains(part)) << part;
  // Each licence text it names is beside the program.
  QRegularExpressionMatchIterator files =
      QRegularExpression(QStringLiteral("3rdPartyLicenses/[a-z0-9.-]+\\.txt")).globalMatch(about.text);
  while (files.hasNext()) {
    const QString file = files.next().captured(0);
    EXPECT_TRUE(QFileInfo(QStringLiteral(TES_NETWRIGHT_DIR "/") + file).isFile()) << file.toStdString();
  }
}

// ------------------------------------------------------------ closing

class MainWindowClose : public ShellTest {
 protected:
  // A model file that the global database object has open, listed in the lock.
  void openModel() {
    ASSERT_TRUE(tes::test::createModelFile(dir.filePath("m.dbf")));
    path = dir.filePath("m.dbf");
    ASSERT_EQ(TesShare::getLock(path), TesShare::LockTaken);
    window->openModelFile(path);
    ASSERT_TRUE(Tes::dbModel->isOpen());
  }
  bool closeWindow() {
    QCloseEvent event;
    QCoreApplication::sendEvent(window.get(), &event);
    return event.isAccepted();
  }
  void TearDown() override {
    if (!path.isEmpty()) TesShare::releaseLock(path);
    ShellTest::TearDown();
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(MainWindowClose, ExitQuestionWarnsOfLossOnlyForAWritableModelWithUnsavedPages) {
  makeWindowWithFakePages();
  struct Case {
    const char* what;
    bool model;
    bool unsaved;
    QString informative;
  };
  openModel();
  window->showMolEdit();
  window->showCpxEdit();
  for (const Case& c : {Case{"saved pages", true, false, ""},
                        Case{"unsaved page", true, true, "All unsaved changes will be lost."}}) {
    SCOPED_TRACE(c.what);
    fake(CpxEditPage)->setContentChanged(c.unsaved);
    prompter.answerButtons({Prompter::No});
    EXPECT_FALSE(closeWindow());
    const Prompter::Message& question = prompter.messages().last();
    EXPECT_EQ(question.icon, Prompter::Icon::Question);
    EXPECT_EQ(question.title, "");
    EXPECT_EQ(question.text, "Are you sure you want to exit the tessura modeler application?");
    EXPECT_EQ(question.informativeText, c.informative);
    EXPECT_EQ(question.buttons, Prompter::Yes | Prompter::No);
    EXPECT_EQ(question.defaultButton, Prompter::No);
  }
  EXPECT_TRUE(window->hasUnsavedPages());
  // No kept everything: the model, its lock and the database object.
  EXPECT_TRUE(Tes::dbModel && Tes::dbModel->isOpen());
  EXPECT_EQ(TesShare::getLock(path), TesShare::LockAlreadyListed);
}

TEST_F(MainWindowClose, WithoutAModelUnsavedPagesAreNotMentioned) {
  makeWindowWithFakePages();
  window->showMolEdit();
  fake(MolEditPage)->setContentChanged(true);
  EXPECT_FALSE(closeWindow());  // the silent answer is the default, No
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].informativeText, "");
}

TEST_F(MainWindowClose, YesReleasesTheLockAndDeletesTheDatabaseObject) {
  makeWindow();
  openModel();
  prompter.answerButtons({Prompter::Yes});
  EXPECT_TRUE(closeWindow());
  EXPECT_EQ(Tes::dbModel, nullptr);
  EXPECT_EQ(TesShare::modelDb(), nullptr);
  // The lock no longer lists the file.
  EXPECT_FALSE(TesShare::releaseLock(path));
  path.clear();
}

TEST_F(MainWindowClose, LeavingReleasesTheLockOfAFileDeletedWhileOpen) {
  makeWindow();
  openModel();
  ASSERT_TRUE(QFile::remove(path));
  prompter.answerButtons({Prompter::Yes});
  EXPECT_TRUE(closeWindow());
  EXPECT_EQ(TesShare::getLock(path), TesShare::LockTaken);  // no entry was left behind
}


// ------------------------------------------------------------ start page

class StartPage : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(tes::test::createModelFile(dir.filePath("last.dbf")));
    path = dir.filePath("last.dbf");
    TesRecentModels::add(path);
    TesModelerSettings::setStartPageType(1);
  }
  void TearDown() override {
    TesShare::releaseLock(path);
    ShellTest::TearDown();
  }
  QTemporaryDir dir;
  QString path;
};

TEST_F(StartPage, TheLastModelIsReopenedUnderTheLockLikeAnyOpenedModel) {
  TesMainWindow& w = makeWindow();
  EXPECT_TRUE(prompter.messages().isEmpty());
  ASSERT_TRUE(Tes::dbModel->isOpen());
  EXPECT_NE(w.getCurrentPage(), w.homePage());
  EXPECT_TRUE(action(w, "actionSave")->isEnabled());
  // A second editor is refused the file.
  EXPECT_EQ(TesShare::getLock(path), TesShare::LockAlreadyListed);
}

TEST_F(StartPage, ALastModelLeftByAKilledSaveIsReopenedWithItsLastCommitAndStaysListed) {
  tes::test::queryFile(path, "insert into mol (orvixId, shortName, diffCoeff) values ('mol-000001', 'committed', '0')");
  const QString failure = tes::test::leaveInterruptedWrite(path);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  makeWindow();
  EXPECT_TRUE(prompter.messages().isEmpty());
  ASSERT_TRUE(Tes::dbModel->isOpen());
  EXPECT_EQ(Tes::dbModel->getOrvixIdList("mol"), QStringList{"mol-000001"});
  EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
  EXPECT_EQ(TesModelerSettings::getRecentDbFileList(), QStringList{path});
}

TEST_F(StartPage, AModelAnotherEditorHoldsStaysClosedAndItsLockStaysWithThatEditor) {
  ASSERT_EQ(TesShare::getLock(path), TesShare::LockTaken);  // the other editor
  TesMainWindow& w = makeWindow();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("The file is locked.")) << prompter.messages()[0].text.toStdString();
  EXPECT_FALSE(Tes::dbModel->isOpen());
  EXPECT_EQ(w.getCurrentPage(), w.homePage());
  EXPECT_FALSE(action(w, "actionSave")->isEnabled());
  // Leaving this editor must not free the other editor's file.
  prompter.answerButtons({Prompter::Yes});
  QCloseEvent event;
  QCoreApplication::sendEvent(window.get(), &event);
  EXPECT_EQ(TesShare::getLock(path), TesShare::LockAlreadyListed);
}

}  // namespace
