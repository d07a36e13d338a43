// New, Open and Save As in Netwright beside a link under a name the program
// writes itself (the save mark, the copy kept before an upgrade): the link
// is moved aside and named in a box, the model's saves go on, and the file
// the link points to stays byte for byte.
#include "modeler/shell/tes_model_file_controller.h"

#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

#include <unistd.h>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;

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
           "\", a link, a folder or another entry that is no plain file stood under a name the program keeps for its "
           "own files, and has been renamed:";
  }
  static QString movedDetails(const QString& name) {
    return "\"" + name + "\" is now \"" + name +
           ".set-aside\"\n\nA link there would have sent the program's writes to the file it points to. Nothing it "
           "points to was read or changed.";
  }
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
    EXPECT_EQ(box.informativeText, movedDetails(QFileInfo(path).fileName() + "-savemark"));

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

}  // namespace
