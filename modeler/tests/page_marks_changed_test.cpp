// Every control that changes what a page stores leaves the page unsaved:
// the model's Save then writes the value (read back with plain SQL) and
// closing the program warns that unsaved changes will be lost. One row per
// control, changed through the page's widgets and dialogs as a user does.
#include "modeler/details/tes_color_chooser.h"
#include "modeler/details/tes_details_mcp_dialog_states.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

using tes::test::ModelFileTest;

// The one value a query answers from the file, or "(no row)".
QString storedValue(const QString& path, const QString& sql) {
  QString value = QStringLiteral("(no row)");
  const QString connection = QStringLiteral("marksChangedRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(sql, db);
      if (query.next()) value = query.value(0).toString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return value;
}

bool execOn(const QString& path, const QString& sql) {
  bool ok = false;
  const QString connection = QStringLiteral("marksChangedSetup");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    ok = db.open() && QSqlQuery(db).exec(sql);
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return ok;
}

// The visible widget of that name and class inside the page.
template <typename Widget>
Widget* visibleChild(QWidget* page, const char* name) {
  for (Widget* found : page->findChildren<Widget*>(QString::fromLatin1(name)))
    if (found->isVisible()) return found;
  return nullptr;
}

// Types into a field as a user does, its signals firing.
void typeInto(QWidget* field, const QString& text) {
  field->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
  if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

class MarksChangedTest;

struct ControlCase {
  const char* name;
  const char* row;    // the summary row that opens the page ("kind;id"); empty: the summary itself
  const char* setup;  // SQL run on the model file before it is opened, or empty
  std::function<void(MarksChangedTest&, QWidget& page)> change;
  const char* query;  // the stored value after the model's Save
  const char* expected;
};

class MarksChangedTest : public ModelFileTest, public ::testing::WithParamInterface<ControlCase> {
 public:
  // Types into the visible field of that name (a line edit or text edit).
  void type(QWidget& page, const char* field, const char* text) {
    QWidget* widget = visibleChild<QWidget>(&page, field);
    ASSERT_NE(widget, nullptr) << field;
    typeInto(widget, QString::fromUtf8(text));
  }

  void click(QWidget& page, const char* button) {
    auto* widget = visibleChild<QAbstractButton>(&page, button);
    ASSERT_NE(widget, nullptr) << button;
    ASSERT_TRUE(widget->isEnabled()) << button;
    widget->click();
  }

  // Opens the component's states dialog from the molecule page's component
  // panel, picks the state in the dialog's list, presses Change Color and
  // answers the colour dialog.
  void recolourState(QWidget& page, const QString& componentId, const QString& state, const QColor& colour) {
    MolEdit* molEdit = static_cast<TesWidget&>(page).toMolEdit();
    ASSERT_NE(molEdit, nullptr);
    SdcMcp* component = nullptr;
    for (SdcMcp* mcp : molEdit->getSdcMol()->getListSdcMcp())
      if (mcp->getOrvixId() == componentId) component = mcp;
    ASSERT_NE(component, nullptr);
    molEdit->slot_highlightSdc(component);  // as a click on the component does
    QCoreApplication::processEvents();
    bool pickedState = false;
    prompter.setDialogHandler([&](QDialog& dialog) {
      auto* states = dynamic_cast<TesDetailsMcpDialogStates*>(&dialog);
      if (!states) return 0;
      auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
      const QList<QStandardItem*> rows = states->getStateModel()->findItems(state);
      if (!list || rows.size() != 1) return 0;
      const QModelIndex index = rows.first()->index();
      list->setCurrentIndex(index);
      QMetaObject::invokeMethod(list, "clicked", Qt::DirectConnection, Q_ARG(QModelIndex, index));
      auto* changeColor = dialog.findChild<QAbstractButton*>(QStringLiteral("pushButton_changeColor"));
      if (!changeColor || !changeColor->isEnabled()) return 0;
      changeColor->click();
      pickedState = true;
      return int(QDialog::Accepted);
    });
    colourAnswer = colour;
    click(page, "pushButton_mcpStatesAddRemove");
    prompter.setDialogHandler({});
    EXPECT_TRUE(pickedState);
    EXPECT_EQ(colourTitles, QStringList{QStringLiteral("Select Color for Molecule Component State Tag")});
  }

  QColor colourAnswer;
  QStringList colourTitles;

 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    tes::setEditorColorChooser([this](const QColor&, QWidget*, const QString& title) {
      colourTitles << title;
      return colourAnswer;
    });
  }
  void TearDown() override {
    tes::setEditorColorChooser({});
    ModelFileTest::TearDown();
  }
};

const ControlCase kControls[] = {
    // ---- molecule, its component and site panels and the states dialog
    {"MoleculeFullName", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_molFullName", "R typed"); },
     "select fullName from mol where orvixId = 'mol-000002'", "R typed"},
    {"MoleculeAnnotation", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_molAnnotation", "receptor typed"); },
     "select annotation from mol where orvixId = 'mol-000002'", "receptor typed"},
    {"MoleculeShortNameEmptied", "mol;mol-000002", "update mol set fullName = 'R long' where orvixId = 'mol-000002'",
     // Emptied, the short name is stored as the molecule's id.
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_molShortName", ""); },
     "select shortName from mol where orvixId = 'mol-000002'", "mol-000002"},
    {"ComponentStateColour", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) {
       t.recolourState(page, QStringLiteral("mcp-000002"), QStringLiteral("p"), QColor(0x12, 0x3a, 0xbc));
     },
     "select color from mcpState where mcpOrvixId = 'mcp-000002' and state = 'p'", "#123abc"},
    // ---- interaction
    {"InteractionFullName", "mli;mli-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_mliFullName", "mli typed"); },
     "select fullName from mli where orvixId = 'mli-000001'", "mli typed"},
    // ---- complex
    {"ComplexFullName", "cpx;cps-000003", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_cpxFullName", "LR typed"); },
     "select fullName from cpx where orvixId = 'cps-000003'", "LR typed"},
    // ---- alias
    {"AliasAnnotation", "cpa;cpx-000005", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_annotation", "alias typed"); },
     "select annotation from cpxAlias where orvixId = 'cpx-000005'", "alias typed"},
    // ---- association
    {"AssociationName", "cai;cpi-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_assocName", "cai typed"); },
     "select shortName from cxi where orvixId = 'cpi-000001'", "cai typed"},
    // ---- dissociation
    {"DissociationFullName", "cad;cpd-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_fullName", "cad typed"); },
     "select fullName from cad where orvixId = 'cpd-000001'", "cad typed"},
    // ---- transformation
    {"TransformationFullName", "trn;trn-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_fullName", "trn typed"); },
     "select fullName from trn where orvixId = 'trn-000001'", "trn typed"},
    // The orientation is offered for a transformation stored as between two species.
    {"TransformationOrientation", "trn;trn-000001", "update trn set isSameCpxSpecies = 'N'",
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "radioButton_cisOrientation"); },
     "select orientation from trn where orvixId = 'trn-000001'", "cis"},
    // ---- the model summary (its Edit button first)
    {"ModelName", "", "",
     [](MarksChangedTest& t, QWidget& page) {
       t.click(page, "pushButton_editControl");
       t.type(page, "lineEdit_ModelName", "name typed");
     },
     "select valueContent from modelMeta where keyName = '0'", "name typed"},
};

std::string caseName(const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; }

TEST_P(MarksChangedTest, ChangeIsUnsavedAskedAboutAndSavedByTheModel) {
  const ControlCase& c = GetParam();
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  if (*c.setup) {
    ASSERT_TRUE(execOn(path, QString::fromUtf8(c.setup)));
  }

  Tes::clearIconCache();
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1600, 1000);
  window->show();
  window->openModelFile(path);
  TesWidget* page = nullptr;
  if (*c.row) {
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(c.row), Tes::dbModel));
    page = window->getCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->toModelSummary()) << "the row opened no page";
  } else {
    page = window->showPage(ModelSummaryPage);
    ASSERT_NE(page, nullptr);
  }
  QCoreApplication::processEvents();
  ASSERT_FALSE(page->isContentChanged()) << "unsaved before any change";

  c.change(*this, *page);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(page->isContentChanged());

  // Closing the program asks, and says what would be lost; No keeps it open.
  const int asked = prompter.messages().size();
  prompter.answerButtons({tes::Prompter::No});
  window->close();
  ASSERT_EQ(prompter.messages().size(), asked + 1);
  EXPECT_EQ(prompter.messages().last().text,
            QStringLiteral("Are you sure you want to exit the tessura modeler application?"));
  EXPECT_EQ(prompter.messages().last().informativeText, QStringLiteral("All unsaved changes will be lost."));
  ASSERT_TRUE(Tes::dbModel && Tes::dbModel->isOpen());

  auto* save = window->findChild<QAction*>(QStringLiteral("actionSave"));
  ASSERT_NE(save, nullptr);
  save->trigger();  // Model > Save
  EXPECT_FALSE(page->isContentChanged());
  window->closeCurrentModel(false);
  EXPECT_EQ(storedValue(path, QString::fromUtf8(c.query)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(EditingControls, MarksChangedTest, ::testing::ValuesIn(kControls), caseName);

}  // namespace
