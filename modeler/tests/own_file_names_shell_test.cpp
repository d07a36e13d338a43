// New, Open, Save As and the saves in Netwright beside a link, a fifo or a
// folder under a name the program writes itself (the save mark, the journal,
// the copy kept before an upgrade): the entry is moved aside and named as
// what it is in a box, the model's saves go on, and the file a link points
// to stays byte for byte.
#include "modeler/shell/tes_model_file_controller.h"

#include "common/own_file_names.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;
using tes::test::SavingPage;

const QByteArray kNotes("the user's own notes, not to be touched\n");

class OwnFileNamesInNetwright : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir("outside"));
    QFile notes(notesPath());
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(kNotes);
  }
  QString notesPath() const { return dir.filePath("outside/notes.txt"); }
  // A link as another user would put it into the shared folder.
  void plantLink(const QString& at, const QString& to = "outside/notes.txt") {
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0);
  }
  static QString movedText(const QString& model) {
    return "Beside the model file \"" + model +
           "\", what stood under a name the program keeps for its own files was no plain file, and has been "
           "renamed:";
  }
  // One entry's line: its name, what it is, its new path.
  static QString movedDetails(const QString& from, const QString& what, const QString& to) {
    return "\"" + QFileInfo(from).fileName() + "\", " + what + ", is now \"" + to +
           "\"\n\nA link there would have sent the program's writes to the file it points to. Nothing it points to "
           "was read or changed.";
  }
  static QString linkToNotes() { return "a symbolic link to \"outside/notes.txt\""; }
  static bool plantFifo(const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }
};

TEST_F(OwnFileNamesInNetwright, ALinkUnderTheSaveMarksNameIsMovedAsideAtNewOpenAndSaveAs) {
  struct Case {
    const char* label;
    std::function<QString()> run;  // gives the model now open
  };
  const std::vector<Case> cases{
      {"new",
       [this] {
         const QString path = dir.filePath("fresh.dbf");
         plantLink(path + "-savemark");
         prompter.answerFiles({path});
         window->findChild<QAction*>("actionNew")->trigger();
         return path;
       }},
      {"open",
       [this] {
         const QString path = modelFile("opened.dbf");
         plantLink(path + "-savemark");
         openThroughDialog(path);
         return path;
       }},
      {"save as",
       [this] {
         openThroughDialog(modelFile("a.dbf"));
         const QString path = dir.filePath("other.dbf");
         plantLink(path + "-savemark");
         prompter.answerFiles({path});
         window->findChild<QAction*>("actionSave_As")->trigger();
         return path;
       }},
  };
  makeWindowWithSavingPages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    window->closeCurrentModel(false);
    const int earlier = prompter.messages().size();
    const QString path = c.run();
    ASSERT_EQ(openPath(), path);
    ASSERT_EQ(prompter.messages().size(), earlier + 1);
    const Prompter::Message& box = prompter.messages()[earlier];
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text, movedText(path));
    EXPECT_EQ(box.informativeText, movedDetails(path + "-savemark", linkToNotes(), path + "-savemark.set-aside"));

    // The model's saves go on, marked beside the file.
    ASSERT_TRUE(Tes::dbModel->execQuery(
        QString("insert into mol (orvixId, shortName) values ('mol-000001', '%1')").arg(c.label)));
    EXPECT_EQ(tes::test::queryFile(path, "select shortName from mol"), QList<QStringList>{{c.label}});
    EXPECT_EQ(bytes(notesPath()), kNotes);
    EXPECT_EQ(QFileInfo(path + "-savemark.set-aside").symLinkTarget(), notesPath());
    EXPECT_FALSE(QFileInfo(path + "-savemark").isSymLink());
  }
  EXPECT_EQ(QDir(dir.filePath("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"notes.txt"});
}

// The copy kept before an upgrade takes a name of the program's: a link
// there, even one to nothing, takes the name, and nothing is written where
// it points.
TEST_F(OwnFileNamesInNetwright, TheCopyBeforeAnUpgradePassesALinkUnderItsName) {
  const QString x = modelFile("x.dbf", Kind::Older);
  const QByteArray original = bytes(x);
  plantLink(dir.filePath("x_old_v1.dbf"), "outside/planted.dbf");
  makeWindowWithSavingPages();
  prompter.answerButtons({Prompter::Yes});
  openThroughDialog(x);
  ASSERT_GE(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].text.contains("keep the original copy as \"" + dir.filePath("x_old_v2.dbf")));
  EXPECT_EQ(bytes(dir.filePath("x_old_v2.dbf")), original);
  EXPECT_EQ(openPath(), x);
  EXPECT_TRUE(QFileInfo(dir.filePath("x_old_v1.dbf")).isSymLink());
  EXPECT_EQ(QDir(dir.filePath("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"notes.txt"});
}

// What stands under the journal's name at Open, when it is no plain file, is
// no journal of an interrupted save: it is named as what it is, and where
// it went, in the box the program's other names get.
TEST_F(OwnFileNamesInNetwright, AnEntryUnderTheJournalsNameAtOpenIsNamedAsWhatItIs) {
  struct Case {
    const char* label;
    std::function<bool(const QString&)> plant;
    QString what;
  };
  const std::vector<Case> cases{
      {"link", [](const QString& at) { return QFile::link("outside/notes.txt", at); }, linkToNotes()},
      {"fifo", plantFifo, "a fifo"},
      {"folder", [](const QString& at) { return QDir().mkpath(at); }, "a folder"},
  };
  makeWindowWithSavingPages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    window->closeCurrentModel(false);
    const QString path = modelFile(QString("%1.dbf").arg(c.label));
    ASSERT_TRUE(c.plant(path + "-journal"));
    const int earlier = prompter.messages().size();
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    ASSERT_EQ(prompter.messages().size(), earlier + 1) << messageTexts().join("\n").toStdString();
    const Prompter::Message& box = prompter.messages()[earlier];
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text, movedText(path));
    EXPECT_EQ(box.informativeText, movedDetails(path + "-journal", c.what, path + ".unapplied-journal"));
    EXPECT_EQ(tes::whatNameHolds(path + ".unapplied-journal"), tes::NameHolds::somethingElse);
    EXPECT_EQ(tes::whatNameHolds(path + "-journal"), tes::NameHolds::nothing);
  }
  EXPECT_EQ(bytes(notesPath()), kNotes);
}

// An entry put under the save mark's or the journal's name while the model
// is open is moved aside by the next write, and told once that write is
// over: by File > Save, by Close with save.
TEST_F(OwnFileNamesInNetwright, AnEntryPutUnderAnOwnNameWhileOpenIsToldByTheNextSave) {
  struct Case {
    const char* label;
    const char* name;
    std::function<bool(const QString&)> plant;
    QString what;
    QString setAsideAs;  // after the model's path
    std::function<void()> save;
  };
  const std::vector<Case> cases{
      {"File > Save, link as the mark", "-savemark", [](const QString& at) { return QFile::link("outside/notes.txt", at); },
       linkToNotes(), "-savemark.set-aside", [this] { window->findChild<QAction*>("actionSave")->trigger(); }},
      {"Close with save, fifo as the journal", "-journal", plantFifo, "a fifo", ".unapplied-journal",
       [this] { window->closeCurrentModel(true); }},
  };
  makeWindowWithSavingPages();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    window->closeCurrentModel(false);
    const QString path = modelFile(QString("open%1.dbf").arg(++n));
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    window->showMolEdit();
    SavingPage* page = savingPage(MolEditPage);
    ASSERT_NE(page, nullptr);
    page->setContentChanged(true);
    page->onSave = [] {
      ASSERT_TRUE(Tes::dbModel->execQuery("insert into mol (orvixId, shortName) values ('mol-000001', 'kept')"));
    };
    ASSERT_TRUE(c.plant(path + c.name));
    const int earlier = prompter.messages().size();
    c.save();
    page->onSave = nullptr;
    ASSERT_EQ(prompter.messages().size(), earlier + 1) << messageTexts().join("\n").toStdString();
    const Prompter::Message& box = prompter.messages()[earlier];
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text, movedText(path));
    EXPECT_EQ(box.informativeText, movedDetails(path + c.name, c.what, path + c.setAsideAs));
    EXPECT_EQ(tes::test::queryFile(path, "select shortName from mol"), QList<QStringList>{{"kept"}});
  }
  EXPECT_EQ(bytes(notesPath()), kNotes);
}

// What was moved aside is told at the save that moved it, and only then:
// the next saves of the same model, with nothing new in the way, show no box.
TEST_F(OwnFileNamesInNetwright, WhatASaveMovedAsideIsNotToldAgainByLaterSaves) {
  makeWindowWithSavingPages();
  const QString path = modelFile("twice.dbf");
  openThroughDialog(path);
  ASSERT_EQ(openPath(), path);
  window->showMolEdit();
  SavingPage* page = savingPage(MolEditPage);
  ASSERT_NE(page, nullptr);
  plantLink(path + "-savemark");
  const int earlier = prompter.messages().size();
  const QStringList names{"first", "second", "third"};
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names.at(i).toStdString());
    page->setContentChanged(true);
    page->onSave = [&names, i] {
      ASSERT_TRUE(Tes::dbModel->execQuery(
          QString("insert into mol (orvixId, shortName) values ('mol-00000%1', '%2')").arg(i + 1).arg(names.at(i))));
    };
    window->findChild<QAction*>("actionSave")->trigger();
    page->onSave = nullptr;
    ASSERT_EQ(prompter.messages().size(), earlier + 1) << messageTexts().join("\n").toStdString();
  }
  EXPECT_EQ(prompter.messages()[earlier].informativeText,
            movedDetails(path + "-savemark", linkToNotes(), path + "-savemark.set-aside"));
  EXPECT_EQ(tes::test::queryFile(path, "select shortName from mol order by orvixId"),
            (QList<QStringList>{{"first"}, {"second"}, {"third"}}));
  EXPECT_EQ(bytes(notesPath()), kNotes);
}

// A page's own Save tells it too, once its write is over.
TEST_F(OwnFileNamesInNetwright, AnEntryPutUnderTheMarksNameIsToldByAPagesOwnSave) {
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->show();  // the annotation editor edits only when shown
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QString path = modelFile("summary.dbf");
  openThroughDialog(path);
  auto* summary = window->getCurrentPage()->toModelSummary();
  ASSERT_NE(summary, nullptr);
  auto* edit = summary->findChild<QPushButton*>("pushButton_editControl");
  auto* name = summary->findChild<QLineEdit*>("lineEdit_ModelName");
  ASSERT_TRUE(edit && name);
  edit->click();
  name->setText("renamed");
  plantLink(path + "-savemark");
  const int earlier = prompter.messages().size();
  edit->click();
  ASSERT_EQ(prompter.messages().size(), earlier + 1) << messageTexts().join("\n").toStdString();
  EXPECT_EQ(prompter.messages()[earlier].text, movedText(path));
  EXPECT_EQ(prompter.messages()[earlier].informativeText,
            movedDetails(path + "-savemark", linkToNotes(), path + "-savemark.set-aside"));
  EXPECT_EQ(tes::test::queryFile(path, "select valueContent from modelMeta where keyName = '0'"),
            QList<QStringList>{QStringList{"renamed"}});
  EXPECT_EQ(bytes(notesPath()), kNotes);
  window->closeCurrentModel(false);
}

}  // namespace
