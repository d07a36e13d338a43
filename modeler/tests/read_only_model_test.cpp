// A model that cannot be written, because the file or its folder is
// read-only: the user is warned when it opens, every save that fails says
// why, and closing it leaves the stored icons alone.
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeldb/tests/support/write_protection.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;
using tes::test::WriteProtection;

QAction* action(QWidget& window, const char* name) { return window.findChild<QAction*>(name); }

class ReadOnlyModel : public ModelFileTest {
 protected:
  // A model file alone in a folder of its own.
  QString modelInFolder(const QString& folderName) {
    EXPECT_TRUE(QDir(dir.path()).mkdir(folderName));
    return modelFile(folderName + "/model.dbf");
  }
  static QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
};

TEST_F(ReadOnlyModel, OpensWithTheWarningOfAReadOnlyFileAndTheReason) {
  struct Case {
    const char* name;
    bool protectFolder;
    QString reason;  // without the paths
  };
  const Case cases[] = {
      {"file", false, "The model file \"%1\" cannot be written."},
      {"folder", true,
       "The folder \"%2\" does not allow new files, and every save of a model needs one beside the model file for a "
       "moment."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = modelInFolder(c.name);
    const WriteProtection protection(c.protectFolder ? folderOf(path) : path);
    ASSERT_TRUE(protection.isActive());
    const QString reason = QString(c.reason).replace("%1", path).replace("%2", folderOf(path));

    makeWindowWithSavingPages();
    const int before = prompter.messages().size();
    openThroughDialog(path);
    EXPECT_EQ(openPath(), path) << "it opens all the same";
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const Prompter::Message warning = prompter.messages().last();
    EXPECT_EQ(warning.icon, Prompter::Icon::Warning);
    EXPECT_EQ(warning.text, "The model to open is readonly.");
    EXPECT_EQ(warning.informativeText,
              reason + " You can look at the model; to change it, first save it with Save As into a folder you may "
                       "write to.");

    // Every page's save asks first; the one that is not silent says why.
    EXPECT_TRUE(window->isModelReadOnly(true));
    EXPECT_EQ(prompter.messages().size(), before + 1);
    EXPECT_TRUE(window->isModelReadOnly(false));
    ASSERT_EQ(prompter.messages().size(), before + 2);
    EXPECT_EQ(prompter.messages().last().text, "The current model is readonly.");
    EXPECT_EQ(prompter.messages().last().informativeText, reason + " The changes cannot be saved here.");
    window->closeCurrentModel(false);
  }
}

// The model's summary page, a real page, edited and saved in a read-only folder.
TEST_F(ReadOnlyModel, ASaveInAReadOnlyFolderSaysWhyAndWritesNothing) {
  const QString path = modelInFolder("shelf");
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  const WriteProtection protection(folderOf(path));
  ASSERT_TRUE(protection.isActive());
  openThroughDialog(path);
  const QByteArray before = bytes(path);
  const int shown = prompter.messages().size();

  auto* summary = window->getCurrentPage()->toModelSummary();
  ASSERT_NE(summary, nullptr);
  auto* edit = summary->findChild<QPushButton*>("pushButton_editControl");
  ASSERT_NE(edit, nullptr);
  window->show();  // the annotation editor edits only when shown
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  edit->click();  // into edit mode
  ASSERT_EQ(edit->text(), "Save");
  summary->findChild<QLineEdit*>("lineEdit_ModelName")->setText("renamed");
  edit->click();  // "Save"
  ASSERT_EQ(prompter.messages().size(), shown + 1);
  EXPECT_EQ(prompter.messages().last().text, "The current model is readonly.");
  EXPECT_TRUE(prompter.messages().last().informativeText.startsWith("The folder \"" + folderOf(path)))
      << prompter.messages().last().informativeText.toStdString();
  EXPECT_EQ(bytes(path), before);
}

// The model's Save saves every page silently: the reason comes with the
// names of the pages that could not save.
TEST_F(ReadOnlyModel, TheModelsSaveNamesThePagesAndTheReason) {
  const QString path = modelInFolder("shelf");
  makeWindowWithSavingPages();
  const WriteProtection protection(folderOf(path));
  ASSERT_TRUE(protection.isActive());
  openThroughDialog(path);
  const int shown = prompter.messages().size();
  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);
  savingPage(MolEditPage)->saveSucceeds = false;  // as a page that asked isModelReadOnly

  action(*window, "actionSave")->trigger();
  ASSERT_EQ(prompter.messages().size(), shown + 1);
  EXPECT_EQ(prompter.messages().last().text, "Not all changes were saved.");
  EXPECT_EQ(prompter.messages().last().informativeText,
            "Could not be saved: molecule editor.\n\nThe current model is readonly. The folder \"" + folderOf(path) +
                "\" does not allow new files, and every save of a model needs one beside the model file for a "
                "moment.");
}

// Closing a model the user was told is read-only is a normal end: the
// terminal stays quiet.
TEST_F(ReadOnlyModel, ClosingLeavesTheStoredIconsAloneQuietly) {
  const QString path = modelInFolder("shelf");
  makeWindowWithSavingPages();
  openThroughDialog(path);
  ASSERT_TRUE(tes::test::writeReceptorModel(*Tes::dbModel));
  const QByteArray before = bytes(path);
  const WriteProtection protection(folderOf(path));
  ASSERT_TRUE(protection.isActive());

  tes::test::DiagnosticCapture diagnostics;
  EXPECT_TRUE(window->closeCurrentModel(false));
  EXPECT_TRUE(diagnostics.lines().isEmpty()) << diagnostics.text().toStdString();
  EXPECT_EQ(openPath(), "");
  EXPECT_EQ(bytes(path), before);
}

}  // namespace
