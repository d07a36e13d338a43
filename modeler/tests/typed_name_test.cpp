// Names typed or pasted into the editor pages: one with a line end, a tab or
// another control character inside is refused where the page stores it, in
// the words the model file's check names such a stored name with, and
// nothing is written; a name in any script is stored whole.

#include "modeldb/db/model_schema.h"
#include "modeler/details/tes_details_mcp_dialog_states.h"
#include "modeler/rules/complex_side_panel.h"
#include "modeler/tests/example_entity_pages.h"
#include "modeler/tests/model_file_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using tes::Prompter;

// A page's field whose text the page stores as a name.
struct NameField {
  const char* test;
  const char* page;    // in kExampleEntityPages, which names the row the page shows
  const char* field;   // the line edit
  const char* what;    // how the page names the field when it refuses a name
  bool trims;          // the page drops the blanks around a typed name, line ends among them
};
void PrintTo(const NameField& field, std::ostream* out) { *out << field.test; }

const NameField kNameFields[] = {
    {"molecule", "molecule", "lineEdit_molShortName", "Molecule short name", false},
    {"component", "component", "lineEdit_mcpShortName", "Molecule component short name", false},
    {"site", "site", "lineEdit_bstShortName", "Binding site short name", false},
    {"interaction", "interaction", "lineEdit_mliShortName", "Molecule interaction short name", false},
    {"complex", "complex", "lineEdit_cpxShortName", "Complex species short name", false},
    {"alias", "alias", "lineEdit_aliasName", "Complex name", true},
    {"association", "association", "lineEdit_assocName", "Association name", false},
    {"dissociation", "dissociation", "lineEdit_shortName", "Dissociation name", true},
    {"transformation", "transformation", "lineEdit_shortName", "Transformation short name", true},
};

// Texts as a paste brings them, and why the model file holds none as a
// name: where the first character that fails is, quoted with the control
// characters shown by their pictures.
struct RefusedText {
  const char* what;
  const char* text;
  const char* words;
};
const RefusedText kRefusedTexts[] = {
    {"an inner tab", "Ras\tGTP", "\"Ras\u2409GTP\" holds a tab (U+0009) at character 4"},
    {"an inner line end", "Ras\nGTP", "\"Ras\u240AGTP\" holds a line end (U+000A) at character 4"},
    {"an inner U+0001", "Ras\x01GTP", "\"Ras\u2401GTP\" holds the control character U+0001 at character 4"},
    {"an inner U+0085", "Ras\u0085GTP", "\"Ras\uFFFDGTP\" holds a line end (U+0085) at character 4"},
    {"an inner U+2028 after a letter beyond the first plane", "\U0001D6FC\u2028actinin",
     "\"\U0001D6FC\uFFFDactinin\" holds a line end (U+2028) at character 2"},
};
// A name copied from a spreadsheet cell, with the cell's line end.
const RefusedText kCellText{"a spreadsheet cell's line end", "Ras-GTP\n",
                            "\"Ras-GTP\u240A\" holds a line end (U+000A) at character 8"};

// Names in any script, characters beyond the first plane among them.
const char* const kAcceptedNames[] = {"Ca\u00B2\u207A", "\U0001D6FC-actinin", "I\u03BAB\u03B1"};

QString refusal(const char* what, const char* words) {
  return QStringLiteral("%1 %2, and a name holds no line end or other control character. Please define a new one "
                        "and save again.")
      .arg(QLatin1String(what), QString::fromUtf8(words));
}

const tes::test::ExampleEntityPage& pageNamed(const char* name) {
  for (const tes::test::ExampleEntityPage& page : tes::test::kExampleEntityPages)
    if (qstrcmp(page.name, name) == 0) return page;
  throw std::invalid_argument(name);
}

class TypedName : public tes::test::ModelFileTest {
 protected:
  void TearDown() override {
    if (window) window->closeCurrentModel(false);
    ModelFileTest::TearDown();
  }

  // The example model, open in the window.
  void openExample(const char* name) {
    makeWindow();
    const QString path = dir.filePath(QStringLiteral("%1.dbf").arg(QLatin1String(name)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
  }

  // Every row of every table of the model file, as it is on disk.
  static QList<QList<QStringList>> rows() {
    QList<QList<QStringList>> all;
    for (const QString& table : tes::db::ModelSchema::tableNames())
      all << tes::test::queryFile(openPath(), QStringLiteral("select * from %1 order by rowid").arg(table));
    return all;
  }

  // Pastes the text in place of the field's, as the user does.
  static void paste(QLineEdit* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  }

  // The page's one shown, editable field of the name.
  static QLineEdit* fieldOf(TesWidget* page, const char* name) {
    QLineEdit* found = nullptr;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>(QLatin1String(name))) {
      if (!edit->isVisibleTo(page) || edit->isReadOnly() || !edit->isEnabled()) continue;
      EXPECT_EQ(found, nullptr) << "two fields " << name;
      found = edit;
    }
    return found;
  }
};

class TypedNameOfAPage : public TypedName, public ::testing::WithParamInterface<NameField> {
 protected:
  // The example's page of the field shown, and its name field.
  void openTheField() {
    openExample(GetParam().test);
    window->resize(1440, 900);
    window->show();
    page = pageNamed(GetParam().page).open(*window);
    ASSERT_NE(page, nullptr);
    field = fieldOf(page, GetParam().field);
    ASSERT_NE(field, nullptr);
  }
  TesWidget* page = nullptr;
  QLineEdit* field = nullptr;
};

TEST_P(TypedNameOfAPage, WithAControlCharacterIsRefusedWhereTypedAndNothingIsWritten) {
  const NameField& f = GetParam();
  ASSERT_NO_FATAL_FAILURE(openTheField());
  const QList<QList<QStringList>> before = rows();

  QList<RefusedText> refused(std::begin(kRefusedTexts), std::end(kRefusedTexts));
  if (!f.trims) refused << kCellText;
  for (const RefusedText& t : refused) {
    SCOPED_TRACE(t.what);
    const QString text = QString::fromUtf8(t.text);
    paste(field, text);
    ASSERT_EQ(field->text(), text) << "the paste keeps every character";
    const int messages = prompter.messages().size();
    EXPECT_FALSE(page->saveData(false));
    ASSERT_EQ(prompter.messages().size(), messages + 1);
    const Prompter::Message& told = prompter.messages().last();
    EXPECT_EQ(told.icon, Prompter::Icon::Information);
    EXPECT_EQ(told.text.toStdString(), refusal(f.what, t.words).toStdString());
    EXPECT_TRUE(rows() == before) << "the model file changed";
  }
}

TEST_P(TypedNameOfAPage, InAnyScriptIsStoredWhole) {
  const NameField& f = GetParam();
  const tes::test::ExampleEntityPage& c = pageNamed(f.page);
  ASSERT_NO_FATAL_FAILURE(openTheField());
  const QString stored =
      QStringLiteral("select %2 from %1 where orvixId = '%3'").arg(c.table, c.nameColumn, QLatin1String(c.id));
  QList<QString> names;
  for (const char* name : kAcceptedNames) names << QString::fromUtf8(name);
  // A page that drops the blanks around a name drops a pasted cell's line end.
  if (f.trims) names << QString::fromUtf8(kCellText.text);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    paste(field, name);
    ASSERT_EQ(field->text(), name);
    EXPECT_TRUE(page->saveData(false));
    for (const Prompter::Message& message : prompter.messages()) ADD_FAILURE() << message.text.toStdString();
    EXPECT_EQ(tes::test::queryFile(openPath(), stored), QList<QStringList>{{name.trimmed()}});
  }
}

INSTANTIATE_TEST_SUITE_P(EveryNameField, TypedNameOfAPage, ::testing::ValuesIn(kNameFields),
                         [](const ::testing::TestParamInfo<NameField>& info) { return std::string(info.param.test); });

// A rule page's side whose pattern no stored alias stands for: its alias
// name is stored by the side's Save Alias button, or by the page's Save
// before the rule.
struct SideAliasField {
  const char* test;
  const char* page;    // in kExampleEntityPages
  const char* button;  // the side's Save Alias button
  const char* tree;    // the side's component states
  const char* field;   // the side's alias name
  const char* what;
};
void PrintTo(const SideAliasField& side, std::ostream* out) { *out << side.test; }
// The complex L has no component states, so its sides always show a stored
// alias; the other sides take a pattern no alias stands for.
const SideAliasField kSideAliasFields[] = {
    {"association_complex2", "association", "pushButton_alias2Save", "treeView_cpx2", "lineEdit_alias2Name",
     "Complex 2 name"},
    {"association_result", "association", "pushButton_aliasResultSave", "treeView_cpxResult",
     "lineEdit_aliasResultName", "The result complex name"},
    {"dissociation_source", "dissociation", "pushButton_srcCpxSaveAlias", "treeView_srcAliasStates",
     "lineEdit_srcCpxAliasName", "The source complex name"},
    {"dissociation_result2", "dissociation", "pushButton_r2SaveAlias", "treeView_r2AliasStates",
     "lineEdit_r2CpxAliasName", "Result complex 2 name"},
    {"transformation_from", "transformation", "pushButton_fromSaveAlias", "treeView_fromMcpStates",
     "lineEdit_fromAliasName", "'From' complex name"},
    {"transformation_to", "transformation", "pushButton_toSaveAlias", "treeView_toMcpStates", "lineEdit_toAliasName",
     "'To' complex name"},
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

class TypedSideAliasName : public TypedName, public ::testing::WithParamInterface<SideAliasField> {};

TEST_P(TypedSideAliasName, WithAControlCharacterIsRefusedByEitherSaveAndOneInAnyScriptIsStored) {
  const SideAliasField& f = GetParam();
  openExample(f.test);
  window->resize(1440, 900);
  window->show();
  TesWidget* page = pageNamed(f.page).open(*window);
  ASSERT_NE(page, nullptr);
  auto* button = page->findChild<QPushButton*>(f.button);
  auto* tree = page->findChild<QTreeView*>(f.tree);
  ASSERT_TRUE(button && tree);
  auto* states = qobject_cast<QStandardItemModel*>(tree->model());
  ASSERT_NE(states, nullptr);
  QStandardItem* cell = firstStateCell(states->invisibleRootItem());
  ASSERT_NE(cell, nullptr);
  const QString active = ComplexSidePanel::modeText(0);
  cell->setText(cell->text() == active ? ComplexSidePanel::modeText(2) : active);
  ASSERT_TRUE(button->isEnabled()) << "no alias stands for the side's new pattern";
  QLineEdit* field = fieldOf(page, f.field);
  ASSERT_NE(field, nullptr);
  const QList<QList<QStringList>> before = rows();

  for (const RefusedText& t : kRefusedTexts) {
    SCOPED_TRACE(t.what);
    const QString text = QString::fromUtf8(t.text);
    paste(field, text);
    ASSERT_EQ(field->text(), text);
    int messages = prompter.messages().size();
    button->click();
    ASSERT_EQ(prompter.messages().size(), messages + 1);
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Information);
    EXPECT_EQ(prompter.messages().last().text.toStdString(), refusal(f.what, t.words).toStdString());
    EXPECT_TRUE(button->isEnabled());
    messages = prompter.messages().size();
    EXPECT_FALSE(page->saveData(false));
    ASSERT_EQ(prompter.messages().size(), messages + 1);
    EXPECT_EQ(prompter.messages().last().text.toStdString(), refusal(f.what, t.words).toStdString());
    EXPECT_TRUE(rows() == before) << "the model file changed";
  }

  const QString name = QString::fromUtf8("\U0001D6FC-actinin");
  paste(field, name);
  const int messages = prompter.messages().size();
  button->click();
  EXPECT_EQ(prompter.messages().size(), messages);
  EXPECT_EQ(tes::test::queryFile(openPath(), "select count(*) from cpxAlias where alias = '" + name + "'"),
            QList<QStringList>{{"1"}});
  EXPECT_FALSE(button->isEnabled()) << "the side shows the alias it stored";
}

INSTANTIATE_TEST_SUITE_P(EveryAliasSaveButton, TypedSideAliasName, ::testing::ValuesIn(kSideAliasFields),
                         [](const ::testing::TestParamInfo<SideAliasField>& info) {
                           return std::string(info.param.test);
                         });

// The fields above and the states dialog below fill every column the
// model file's check judges as names, but for the initial assignments'
// (the export dialog's, tested with it).
TEST(TypedNameFields, FillEveryNameColumnOfTheModelFile) {
  QSet<QString> filled{QStringLiteral("mcpState.state"), QStringLiteral("ina.name"), QStringLiteral("inaCpt.name")};
  for (const NameField& f : kNameFields) {
    const tes::test::ExampleEntityPage& c = pageNamed(f.page);
    filled << QLatin1String(c.table) + QLatin1Char('.') + QLatin1String(c.nameColumn);
  }
  QSet<QString> names;
  for (const QString& table : tes::db::ModelSchema::tableNames())
    for (const tes::db::ColumnRule& rule : tes::db::ModelSchema::rules(table))
      if (tes::db::isNameKind(rule.kind)) names << table + QLatin1Char('.') + QLatin1String(rule.column);
  EXPECT_EQ(filled, names);
}

// A component's states are named in its states dialog: a name the model file
// holds as no name cannot be added there, nor given to a listed state.
TEST_F(TypedName, AStateNameWithAControlCharacterCannotBeAddedAndOneInAnyScriptIsStored) {
  openExample("states");
  window->resize(1440, 900);
  window->show();
  // The component k of molecule E, with the states u and p.
  const QString componentId = QStringLiteral("mcp-000002");
  MolEdit* page = window->showMolEdit();
  ASSERT_NE(page, nullptr);
  page->loadMol(QStringLiteral("mol-000002"));
  SdcMcp* component = nullptr;
  for (SdcMcp* mcp : page->getSdcMol()->getListSdcMcp())
    if (mcp->getProperty(SdcKey::orvixId) == componentId) component = mcp;
  ASSERT_NE(component, nullptr);
  page->slot_highlightSdc(component);
  QPushButton* states = page->findChild<QPushButton*>("pushButton_mcpStatesAddRemove");
  ASSERT_NE(states, nullptr);
  const QList<QList<QStringList>> before = rows();

  bool worked = false;
  prompter.setDialogHandler([&](QDialog& dialog) {
    auto* statesDialog = dynamic_cast<TesDetailsMcpDialogStates*>(&dialog);
    if (!statesDialog) return 0;
    worked = true;
    auto* name = dialog.findChild<QLineEdit*>("lineEdit_stateName");
    auto* add = dialog.findChild<QPushButton*>("pushButton_add");
    auto* done = dialog.findChild<QPushButton*>("pushButton_goBack");
    auto* list = dialog.findChild<QListView*>("listView");
    EXPECT_TRUE(name && add && done && list);
    if (!name || !add || !done || !list) return 0;
    for (const RefusedText& t : kRefusedTexts) {
      SCOPED_TRACE(t.what);
      const QString text = QString::fromUtf8(t.text);
      paste(name, text);
      EXPECT_EQ(name->text(), text);
      EXPECT_FALSE(add->isEnabled());
      // What keeps it out, in the check's words.
      EXPECT_EQ(name->toolTip().toStdString(),
                std::string(t.words) + ", and a name holds no line end or other control character");
    }
    // A listed state renamed so: the dialog cannot be left with it.
    auto* listed = qobject_cast<QStandardItemModel*>(list->model());
    EXPECT_NE(listed, nullptr);
    if (!listed || listed->rowCount() == 0) return 0;
    const QString first = listed->item(0)->text();
    listed->item(0)->setText(QStringLiteral("p\tq"));
    EXPECT_FALSE(done->isEnabled());
    listed->item(0)->setText(first);
    EXPECT_TRUE(done->isEnabled());
    // A name in any script, and one pasted from a cell with its line end,
    // which the dialog drops with the blanks around a name.
    for (const char* text : {"Ca\u00B2\u207A", "\U0001D6FC-actinin\n"}) {
      paste(name, QString::fromUtf8(text));
      EXPECT_TRUE(add->isEnabled()) << text;
      EXPECT_EQ(name->toolTip(), QString());
      add->click();
    }
    return int(QDialog::Accepted);
  });
  const int messages = prompter.messages().size();
  states->click();
  prompter.setDialogHandler({});
  ASSERT_TRUE(worked);
  // The colour questions of the two states added.
  EXPECT_EQ(prompter.messages().size(), messages + 2);
  EXPECT_TRUE(rows() == before) << "the model file changed";

  const QList<QStringList> stored = tes::test::queryFile(
      openPath(), QStringLiteral("select state from mcpState where mcpOrvixId = '%1' order by posIndex").arg(componentId));
  EXPECT_TRUE(page->saveData(false));
  QList<QStringList> expected = stored;
  expected << QStringList{QString::fromUtf8("Ca\u00B2\u207A")} << QStringList{QString::fromUtf8("\U0001D6FC-actinin")};
  EXPECT_EQ(tes::test::queryFile(openPath(), QStringLiteral("select state from mcpState where mcpOrvixId = '%1' "
                                                            "order by posIndex")
                                                 .arg(componentId)),
            expected);
}

}  // namespace
