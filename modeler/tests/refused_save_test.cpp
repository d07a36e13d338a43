// Saving where the storage says no: on a full disk and past the user's
// file-size limit, New, Save As, the model's Save, the summary's Save and
// each editor page's own Save name the cause, and the open model stays open
// and usable.
#include "common/testsupport/storage_limits.h"
#include "modeler/rules/complex_side_panel.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/example_entity_pages.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;
using tes::test::SavingPage;

QAction* action(QWidget& window, const char* name) { return window.findChild<QAction*>(name); }

struct Refusal {
  const char* what;
  bool fullDisk;  // else the file-size limit
  QString cause;
};
const Refusal kRefusals[] = {
    {"full disk", true, "no space left on the device"},
    {"file-size limit", false, "the file would exceed the size limit"},
};

// A text that takes many pages of a model file.
const QString kLongText(200 * 1024, QLatin1Char('n'));

class RefusedSave : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    disk = std::make_unique<tes::test::FullDisk>();
  }
  void TearDown() override {
    for (const QString& path : lockedHere) TesShare::releaseLock(path);
    ModelFileTest::TearDown();
    disk.reset();
  }

  // The folder whose writes the case refuses; empty (and the case noted as
  // skipped) where the test cannot make a file system of its own.
  QString folderOf(const Refusal& refusal) {
    if (!refusal.fullDisk) return dir.path();
    if (!disk->isActive()) {
      skipped = disk->why();
      return QString();
    }
    return disk->path();
  }

  // Refuses the writes of the case from now on: the disk is filled, or
  // files are limited to the size given.
  void refuse(const Refusal& refusal, qint64 sizeLimit = 4096) {
    if (refusal.fullDisk)
      ASSERT_TRUE(disk->fill());
    else
      limit.emplace(sizeLimit);
  }
  void allow() {
    disk->unfill();
    limit.reset();
  }

  // The open model is the one it was, on the page it was, and takes writes.
  void expectStillOpen(const QString& path, TesWidget* page) {
    EXPECT_EQ(openPath(), path);
    ASSERT_TRUE(Tes::dbModel->isOpen());
    EXPECT_TRUE(isLocked(path));
    EXPECT_EQ(window->getCurrentPage(), page);
    EXPECT_TRUE(action(*window, "actionSave")->isEnabled());
    EXPECT_TRUE(window->windowTitle().endsWith("(current model file: " + path + ")"));
    const QString id = QString("mol-%1").arg(++molecules, 6, 10, QLatin1Char('0'));
    EXPECT_TRUE(Tes::dbModel->execQuery("insert into mol (orvixId) values ('" + id + "')"));
    EXPECT_EQ(tes::test::queryFile(path, "select count(*) from mol where orvixId = '" + id + "'"),
              QList<QStringList>{QStringList{"1"}});
  }

  void skipIfNeeded() {
    if (!skipped.isEmpty()) GTEST_SKIP() << "the full disk was not tried: " << skipped.toStdString();
  }

  std::unique_ptr<tes::test::FullDisk> disk;
  std::optional<tes::test::FileSizeLimit> limit;
  QString skipped;
  QStringList lockedHere;
  int molecules = 0;
};

TEST_F(RefusedSave, NewNamesTheCauseAndLeavesTheOpenModelOpen) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  window->showMolEdit();
  savingPage(MolEditPage)->setContentChanged(true);
  TesWidget* page = window->getCurrentPage();
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    const QString target = folder + "/b.dbf";
    const int before = prompter.messages().size();
    prompter.answerButtons({Prompter::Yes});  // save the current model and make a new one
    prompter.answerFiles({folder + "/b"});
    refuse(refusal);
    action(*window, "actionNew")->trigger();
    allow();
    ASSERT_EQ(prompter.messages().size(), before + 2);
    const Prompter::Message& told = prompter.messages().last();
    EXPECT_EQ(told.icon, Prompter::Icon::Information);
    EXPECT_EQ(told.text, "The new model could not be created at \"" + target + "\": " + refusal.cause +
                             ". The current model stays open.");
    EXPECT_EQ(told.informativeText, "Try to change a directory for the new model file");
    EXPECT_EQ(savingPage(MolEditPage)->saves, 1) << "saved before the new model was made";
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(isLocked(target));
    expectStillOpen(a, page);
    savingPage(MolEditPage)->saves = 0;
    savingPage(MolEditPage)->setContentChanged(true);
  }
  skipIfNeeded();
}

TEST_F(RefusedSave, NewWithoutAnOpenModelNamesTheCause) {
  makeWindowWithSavingPages();
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    prompter.answerFiles({folder + "/b.dbf"});
    refuse(refusal);
    action(*window, "actionNew")->trigger();
    allow();
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().last().text,
              "The new model could not be created at \"" + folder + "/b.dbf\": " + refusal.cause + ".");
    EXPECT_EQ(openPath(), "");
    EXPECT_FALSE(action(*window, "actionSave")->isEnabled());
  }
  skipIfNeeded();
}

TEST_F(RefusedSave, SaveAsNamesTheCauseAndLeavesTheOpenModelOpen) {
  const QString a = modelFile("a.dbf");
  makeWindowWithSavingPages();
  openThroughDialog(a);
  TesWidget* page = window->getCurrentPage();
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    const QString target = folder + "/copy.dbf";
    const int before = prompter.messages().size();
    prompter.answerFiles({target});
    refuse(refusal);
    action(*window, "actionSave_As")->trigger();
    allow();
    ASSERT_EQ(prompter.messages().size(), before + 1);
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages().last().text, "The model could not be copied to \"" + target + "\": " +
                                                    refusal.cause + ". The current model stays open.");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(isLocked(target));
    expectStillOpen(a, page);
  }
  skipIfNeeded();
}

// The model's Save (and so Save As and closing) names the cause with the
// pages it stopped.
TEST_F(RefusedSave, TheModelsSaveNamesTheCauseWithThePages) {
  makeWindowWithSavingPages();
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    const QString path = folder + "/model.dbf";
    ASSERT_TRUE(tes::test::createModelFile(path));
    lockedHere << path;
    openThroughDialog(path);
    window->showMolEdit();
    SavingPage* page = savingPage(MolEditPage);
    page->setContentChanged(true);
    // A page that writes its text into the model, as the editors do.
    page->onSave = [page] { page->saveSucceeds = Tes::dbModel->modSetInfo(1, kLongText); };
    const int before = prompter.messages().size();
    refuse(refusal, QFileInfo(path).size() / 2);
    action(*window, "actionSave")->trigger();
    allow();
    ASSERT_EQ(prompter.messages().size(), before + 1);
    EXPECT_EQ(prompter.messages().last().text, "Not all changes were saved.");
    EXPECT_EQ(prompter.messages().last().informativeText,
              "Could not be saved: molecule editor.\n\nThe model file could not be written: " + refusal.cause + ".");
    expectStillOpen(path, page);

    action(*window, "actionSave")->trigger();
    EXPECT_EQ(prompter.messages().size(), before + 1);
    EXPECT_EQ(Tes::dbModel->modGetInfo(1), kLongText);
    page->onSave = nullptr;
    window->closeCurrentModel(false);
  }
  skipIfNeeded();
}

// The summary's own Save button: the cause is named, the page stays in
// edit mode with the texts, and saves them once the storage takes them.
TEST_F(RefusedSave, TheSummarysSaveNamesTheCauseAndKeepsTheTexts) {
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->show();  // the annotation editor edits only when shown
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    const QString path = folder + "/summary.dbf";
    ASSERT_TRUE(tes::test::createModelFile(path));
    lockedHere << path;
    openThroughDialog(path);
    auto* summary = window->getCurrentPage()->toModelSummary();
    ASSERT_NE(summary, nullptr);
    auto* edit = summary->findChild<QPushButton*>("pushButton_editControl");
    auto* name = summary->findChild<QLineEdit*>("lineEdit_ModelName");
    ASSERT_TRUE(edit && name);
    edit->click();
    ASSERT_EQ(edit->text(), "Save");
    name->setText("renamed");
    auto* annotation = summary->findChild<QTextEdit*>("textEdit");
    ASSERT_NE(annotation, nullptr);
    annotation->setPlainText(kLongText);
    const int before = prompter.messages().size();
    refuse(refusal, QFileInfo(path).size() / 2);
    edit->click();
    allow();
    ASSERT_EQ(prompter.messages().size(), before + 1);
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages().last().text,
              "The model name and annotation could not be saved: " + refusal.cause + ".");
    EXPECT_EQ(edit->text(), "Save");
    EXPECT_EQ(name->text(), "renamed");
    EXPECT_EQ(openPath(), path);
    EXPECT_EQ(window->getCurrentPage(), summary);

    edit->click();
    EXPECT_EQ(prompter.messages().size(), before + 1);
    EXPECT_EQ(edit->text(), "Edit");
    EXPECT_EQ(tes::test::queryFile(path, "select valueContent from modelMeta where keyName = '0'"),
              QList<QStringList>{QStringList{"renamed"}});
    window->closeCurrentModel(false);
  }
  skipIfNeeded();
}

// Each editor page's own Save: the cause is named and nothing is written;
// once the storage takes writes again, the same Save stores the page.
class RefusedPageSave : public RefusedSave, public ::testing::WithParamInterface<int> {
 protected:
  static const tes::test::ExampleEntityPage& pageCase() { return tes::test::kExampleEntityPages[GetParam()]; }

  // What the page calls the entity it saves.
  static QString entityOf(const QString& page) {
    static const QHash<QString, QString> entities{
        {"molecule", "molecule"},         {"interaction", "molecule interaction"},
        {"complex", "complex"},           {"alias", "complex alias"},
        {"association", "association"},   {"dissociation", "dissociation"},
        {"transformation", "transformation"}};
    return entities.value(page);
  }

  QString storedName() const {
    const tes::test::ExampleEntityPage& c = pageCase();
    const QList<QStringList> rows = tes::test::queryFile(
        openPath(), QStringLiteral("select %2 from %1 where orvixId = '%3'").arg(c.table, c.nameColumn, c.id));
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : QStringLiteral("(no row)");
  }
};

TEST_P(RefusedPageSave, NamesTheCauseAndWritesNothing) {
  const tes::test::ExampleEntityPage& c = pageCase();
  const QString entity = entityOf(c.name);
  ASSERT_FALSE(entity.isEmpty()) << c.name;
  makeWindow();
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    const QString path = folder + "/" + c.name + ".dbf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    lockedHere << path;
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    TesWidget* page = c.open(*window);
    ASSERT_NE(page, nullptr);
    // Renamed in the file after the page read it, so that the page's Save
    // has something to write.
    ASSERT_TRUE(Tes::dbModel->execQuery(QStringLiteral("update %1 set %2 = 'changed meanwhile' where orvixId = '%3'")
                                            .arg(c.table, c.nameColumn, c.id)));
    const QByteArray before = bytes(path);
    const int messages = prompter.messages().size();

    refuse(refusal);
    EXPECT_FALSE(page->saveData(false));
    allow();
    ASSERT_EQ(prompter.messages().size(), messages + 1);
    const Prompter::Message& told = prompter.messages().last();
    EXPECT_EQ(told.icon, Prompter::Icon::Warning);
    EXPECT_EQ(told.text, "The " + entity + " could not be saved: " + refusal.cause + ".");
    EXPECT_EQ(told.informativeText, "Nothing of it was written; the model file is as it was before.");
    EXPECT_TRUE(bytes(path) == before) << "the model file changed";
    EXPECT_EQ(storedName(), "changed meanwhile");

    EXPECT_TRUE(page->saveData(false));
    EXPECT_EQ(prompter.messages().size(), messages + 1);
    EXPECT_NE(storedName(), "changed meanwhile");
    window->closeCurrentModel(false);
  }
  skipIfNeeded();
}

// A rule page's own button that stores the alias of one side.
struct AliasSaveButton {
  const char* test;
  const char* page;    // in kExampleEntityPages
  const char* button;  // the Save Alias button of the side
  const char* tree;    // the side's component states
  const char* name;    // the side's alias name
};
void PrintTo(const AliasSaveButton& button, std::ostream* out) { *out << button.test; }
// The complexes L has no component states, so its sides always show a
// stored alias; the other sides take a pattern no alias stands for.
const AliasSaveButton kAliasSaveButtons[] = {
    {"association_complex2", "association", "pushButton_alias2Save", "treeView_cpx2", "lineEdit_alias2Name"},
    {"association_result", "association", "pushButton_aliasResultSave", "treeView_cpxResult", "lineEdit_aliasResultName"},
    {"dissociation_source", "dissociation", "pushButton_srcCpxSaveAlias", "treeView_srcAliasStates", "lineEdit_srcCpxAliasName"},
    {"dissociation_result2", "dissociation", "pushButton_r2SaveAlias", "treeView_r2AliasStates",
     "lineEdit_r2CpxAliasName"},
    {"transformation_from", "transformation", "pushButton_fromSaveAlias", "treeView_fromMcpStates",
     "lineEdit_fromAliasName"},
    {"transformation_to", "transformation", "pushButton_toSaveAlias", "treeView_toMcpStates", "lineEdit_toAliasName"},
};

// The first component-state cell of a tree: a row under a component, in
// the state column.
QStandardItem* firstStateCell(QStandardItem* parent) {
  for (int row = 0; row < parent->rowCount(); ++row) {
    QStandardItem* cell = parent->child(row, ComplexSidePanel::kStateColumn);
    if (cell && !cell->text().isEmpty() && parent->parent()) return cell;
    if (QStandardItem* child = parent->child(row, 0))
      if (QStandardItem* found = firstStateCell(child)) return found;
  }
  return nullptr;
}

class RefusedAliasSave : public RefusedSave, public ::testing::WithParamInterface<AliasSaveButton> {
 protected:
  int aliasesNamed(const QString& name) const {
    const QList<QStringList> rows =
        tes::test::queryFile(openPath(), "select count(*) from cpxAlias where alias = '" + name + "'");
    return rows.value(0).value(0).toInt();
  }
};

// The side's own Save Alias: the cause is named and nothing is written; once
// the storage takes writes again, the same button stores the alias.
TEST_P(RefusedAliasSave, NamesTheCauseAndWritesNothing) {
  const AliasSaveButton& b = GetParam();
  const tes::test::ExampleEntityPage* pageCase = nullptr;
  for (const tes::test::ExampleEntityPage& c : tes::test::kExampleEntityPages)
    if (QLatin1String(c.name) == QLatin1String(b.page)) pageCase = &c;
  ASSERT_NE(pageCase, nullptr) << b.page;
  makeWindow();
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const QString folder = folderOf(refusal);
    if (folder.isEmpty()) continue;
    const QString path = folder + "/" + b.test + ".dbf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    lockedHere << path;
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
    TesWidget* page = pageCase->open(*window);
    ASSERT_NE(page, nullptr);
    auto* button = page->findChild<QPushButton*>(b.button);
    auto* tree = page->findChild<QTreeView*>(b.tree);
    auto* name = page->findChild<QLineEdit*>(b.name);
    ASSERT_TRUE(button && tree && name);
    auto* states = qobject_cast<QStandardItemModel*>(tree->model());
    ASSERT_NE(states, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "the side shows its stored alias";
    QStandardItem* cell = firstStateCell(states->invisibleRootItem());
    ASSERT_NE(cell, nullptr);
    const QString active = ComplexSidePanel::modeText(0);
    cell->setText(cell->text() == active ? ComplexSidePanel::modeText(2) : active);
    ASSERT_TRUE(button->isEnabled()) << "no alias stands for the side's new pattern";
    ASSERT_FALSE(name->isReadOnly());
    name->selectAll();
    QTest::keyClicks(name, "new side");
    ASSERT_EQ(name->text(), "new side");
    const QByteArray before = bytes(path);
    const int messages = prompter.messages().size();

    refuse(refusal);
    button->click();
    allow();
    ASSERT_EQ(prompter.messages().size(), messages + 1);
    const Prompter::Message& told = prompter.messages().last();
    EXPECT_EQ(told.icon, Prompter::Icon::Warning);
    EXPECT_EQ(told.text, "The complex alias could not be saved: " + refusal.cause + ".");
    EXPECT_EQ(told.informativeText, "Nothing of it was written; the model file is as it was before.");
    EXPECT_TRUE(bytes(path) == before) << "the model file changed";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(name->text(), "new side");

    button->click();
    EXPECT_EQ(prompter.messages().size(), messages + 1);
    EXPECT_EQ(aliasesNamed("new side"), 1);
    EXPECT_FALSE(button->isEnabled()) << "the side shows the alias it stored";
    window->closeCurrentModel(false);
  }
  skipIfNeeded();
}

INSTANTIATE_TEST_SUITE_P(EveryAliasSaveButton, RefusedAliasSave, ::testing::ValuesIn(kAliasSaveButtons),
                         [](const ::testing::TestParamInfo<AliasSaveButton>& info) {
                           return std::string(info.param.test);
                         });

// A refusal told by an earlier save is no cause of a later one that fails
// for another reason.
TEST_F(RefusedSave, APagesSaveNamesNoCauseOfAnEarlierRefusal) {
  makeWindow();
  const QString path = dir.filePath("molecule.dbf");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  lockedHere << path;
  openThroughDialog(path);
  TesWidget* page = tes::test::openExampleMolecule(*window);
  ASSERT_TRUE(Tes::dbModel->execQuery("update mol set annotation = 'changed meanwhile' where orvixId = 'mol-000001'"));
  refuse(kRefusals[1]);
  EXPECT_FALSE(page->saveData(false));
  allow();
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_EQ(prompter.messages().last().text, "The molecule could not be saved: the file would exceed the size limit.");
  // A table the save needs is gone: the write fails with the storage willing.
  ASSERT_TRUE(Tes::dbModel->execQuery("drop table mcpState"));
  const int messages = prompter.messages().size();
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), messages + 1);
  EXPECT_EQ(prompter.messages().last().text, "The molecule could not be saved.");
  window->closeCurrentModel(false);
}

std::vector<int> pagesWithOwnSave() {
  std::vector<int> pages;
  for (int i = 0; i < int(std::size(tes::test::kExampleEntityPages)); ++i)
    if (tes::test::kExampleEntityPages[i].ownSave) pages.push_back(i);
  return pages;
}

INSTANTIATE_TEST_SUITE_P(EveryEditorPage, RefusedPageSave, ::testing::ValuesIn(pagesWithOwnSave()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(tes::test::kExampleEntityPages[info.param].name);
                         });

}  // namespace
