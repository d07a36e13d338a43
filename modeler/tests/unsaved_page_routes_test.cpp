// Every way away from a page with unsaved changes, and every way that loads
// something else into it, asks the page's question first: Cancel keeps the
// user and the change where they are, Discard leaves the file as it was and
// goes on, Save stores the whole row as read plus the change and goes on.
// The leaving and reloading routes of each page kind, a change typed into
// each as a user does, the file read back with plain SQL. A Save that the
// file refuses keeps the user on the page with the change, still unsaved.
#include "modeler/alias/cpa_edit.h"
#include "modeler/association/cai_edit.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_related_item_details_tree_dialog.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_scene_cxi.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/comparable_drawing.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using tes::Prompter;
using tes::test::ModelFileTest;

using Row = QMap<QString, QString>;

constexpr const char* kNull = "<NULL>";

// A row as "column=value" lines, so that a difference reads as text.
std::string rowText(const Row& row) {
  std::string text;
  for (auto it = row.cbegin(); it != row.cend(); ++it)
    text += it.key().toStdString() + "=" + it.value().toStdString() + "\n";
  return text;
}

// The whole row the condition selects, column by column ("<NULL>" for a
// NULL, a drawing by its elements); empty when there is none.
Row storedRow(const QString& path, const QString& table, const QString& condition) {
  Row row;
  const QString connection = QStringLiteral("unsavedRoutesRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      query.exec(QStringLiteral("select * from %1 where %2").arg(table, condition));
      if (query.next()) {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
          row.insert(record.fieldName(i), query.isNull(i) ? QString::fromLatin1(kNull)
                                                         : tes::test::comparableDrawing(query.value(i).toString()));
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return row;
}

const QString kGenericQuestion = QStringLiteral("The changed data at current window have not been saved yet.");

// A page of the example model, the field a user changes on it and the
// column of the row that stores it.
struct PageKind {
  const char* name;
  const char* summaryRow;  // the summary row that opens it; empty for the summary itself
  int pageKey;
  const char* field;
  const char* typed;
  const char* table;
  const char* condition;
  const char* column;
  QString question;
  QString informative;
  QString saveFailure;  // the box of a Save the file refuses
};

QString notWritten(const char* entity) {
  return QStringLiteral("The %1 could not be saved.").arg(QLatin1String(entity));
}

const PageKind kMolecule{"Molecule", "mol;mol-000001", MolEditPage, "lineEdit_molFullName", "L typed", "mol",
                         "orvixId = 'mol-000001'", "fullName", QStringLiteral("There is a molecule under editing."),
                         QStringLiteral("Do you want to save first before creating a new molecule?"), notWritten("molecule")};
const PageKind kInteraction{"Interaction", "mli;mli-000001", MliEditPage, "lineEdit_mliFullName", "mli typed",
                            "mli", "orvixId = 'mli-000001'", "fullName", kGenericQuestion, QString(),
                            notWritten("molecule interaction")};
const PageKind kComplex{"Complex", "cpx;cps-000003", CpxEditPage, "lineEdit_cpxFullName", "LR typed", "cpx",
                        "orvixId = 'cps-000003'", "fullName", QStringLiteral("There is a complex under editing."),
                        QStringLiteral("Do you want to save first before creating a new complex?"), notWritten("complex")};
// The complex's annotation, as the complex's details show it.
const PageKind kComplexNotes{"ComplexNotes", "cpx;cps-000003", CpxEditPage, "textEdit_cpxAnnotation", "LR notes typed",
                             "cpx", "orvixId = 'cps-000003'", "annotation", kComplex.question, kComplex.informative,
                             notWritten("complex")};
const PageKind kAlias{"Alias", "cpa;cpx-000005", CpaEditPage, "textEdit_annotation", "alias typed", "cpxAlias",
                      "orvixId = 'cpx-000005'", "annotation", kGenericQuestion, QString(),
                      notWritten("complex alias")};
const PageKind kAssociation{"Association", "cai;cpi-000001", CaiEditPage, "lineEdit_assocRate", "2e6", "cxi",
                            "orvixId = 'cpi-000001'", "assocRate", kGenericQuestion, QString(),
                            notWritten("association")};
const PageKind kDissociation{"Dissociation", "cad;cpd-000001", CadEditPage, "lineEdit_dissocRate", "0.3", "cad",
                             "orvixId = 'cpd-000001'", "dissocRate", kGenericQuestion, QString(),
                             notWritten("dissociation")};
const PageKind kTransformation{"Transformation", "trn;trn-000001", TrnEditPage, "lineEdit_trnRate", "0.75", "trn",
                               "orvixId = 'trn-000001'", "transformationRate", kGenericQuestion,
                               QString(), notWritten("transformation")};
const PageKind kSummary{"Summary", "", ModelSummaryPage, "lineEdit_ModelName", "name typed", "modelMeta",
                        "keyName = '0'", "valueContent", kGenericQuestion, QString(),
                        QStringLiteral("The model name and annotation could not be saved.")};

class UnsavedPageRoutesTest;

// Where a route goes when the user lets it: a page key, the home page, or
// the page the route started on (a reload).
constexpr int kHome = -1;
constexpr int kSamePage = -2;
constexpr int kPageBefore = -3;

struct Route {
  const char* name;
  std::vector<const PageKind*> kinds;
  std::function<void(UnsavedPageRoutesTest&, QWidget& page)> go;
  int destination;
  // The model's own question ("A current model is found", Yes or No) in
  // place of the page's: Yes saves every page before the model is left.
  bool modelQuestion = false;
  // Steps from the page as opened to where the route starts.
  std::function<void(UnsavedPageRoutesTest&)> arrange = {};
  // What the route shows once it went on, given the value the file holds.
  std::function<void(UnsavedPageRoutesTest&, QWidget& page, const PageKind&, const QString& stored)> shows = {};
};

// Save answered, and the file refuses the write.
constexpr int kSaveRefused = -100;

struct Case {
  const PageKind* kind;
  const Route* route;
  int answer;  // Discard, Save or kSaveRefused; Yes for the model's question
};

template <typename Widget>
Widget* visibleChild(QWidget* parent, const char* name) {
  for (Widget* found : parent->findChildren<Widget*>(QString::fromLatin1(name)))
    if (found->isVisible()) return found;
  return nullptr;
}

QString fieldText(QWidget* field) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
  if (auto* edit = qobject_cast<QTextEdit*>(field)) return edit->toPlainText();
  return QStringLiteral("(no field)");
}

// The index whose text (role) answers the test, searched through the whole tree.
QModelIndex findIndex(const QAbstractItemModel* model, const std::function<bool(const QModelIndex&)>& test,
                      const QModelIndex& parent = QModelIndex()) {
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    if (test(index)) return index;
    const QModelIndex inside = findIndex(model, test, index);
    if (inside.isValid()) return inside;
  }
  return {};
}

QStringList allTexts(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex()) {
  QStringList texts;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    texts << index.data().toString() << allTexts(model, index);
  }
  return texts;
}

// A double click with the mouse on the row's first visible cell.
void doubleClickRow(QAbstractItemView* view, QModelIndex index) {
  ASSERT_TRUE(index.isValid());
  for (int c = 0; c < view->model()->columnCount(index.parent()); ++c) {
    const QModelIndex cell = index.sibling(index.row(), c);
    view->scrollTo(cell);
    const QRect rect = view->visualRect(cell);
    if (rect.isEmpty()) continue;
    // The view takes a double click only on the row its press went to.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCoreApplication::processEvents();
    return;
  }
  FAIL() << "no visible cell";
}

class UnsavedPageRoutesTest : public ModelFileTest, public ::testing::WithParamInterface<Case> {
 public:
  QAction* action(const char* name) {
    auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void answerFile(const QString& file) { prompter.answerFiles({file}); }
  void trigger(const char* name) {
    if (QAction* found = action(name)) found->trigger();
    QCoreApplication::processEvents();
  }

  void click(QWidget& page, const char* button) {
    auto* widget = visibleChild<QAbstractButton>(&page, button);
    ASSERT_NE(widget, nullptr) << button;
    ASSERT_TRUE(widget->isEnabled()) << button;
    widget->click();
    QCoreApplication::processEvents();
  }

  // Double-clicks the summary's row of that data ("kind;id"), showing the
  // summary first when another page is current.
  void openFromSummary(const QString& rowData) {
    TesWidget* summary = window->page(ModelSummaryPage);
    ASSERT_NE(summary, nullptr);
    auto* tree = summary->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    const QModelIndex index = findIndex(tree->model(), [&](const QModelIndex& i) {
      return i.data(Qt::UserRole).toString() == rowData;
    });
    ASSERT_TRUE(index.isValid()) << rowData.toStdString();
    doubleClickRow(tree, index);
  }

  // Double-clicks the row of the side view whose text is that.
  void doubleClickText(QAbstractItemView* view, const QString& text, int column = 0) {
    ASSERT_NE(view, nullptr);
    const QModelIndex index = findIndex(view->model(), [&](const QModelIndex& i) {
      return i.sibling(i.row(), column).data().toString() == text;
    });
    ASSERT_TRUE(index.isValid()) << text.toStdString() << " among " << allTexts(view->model()).join('|').toStdString();
    doubleClickRow(view, index);
  }

  void typeChange(QWidget& page, const PageKind& kind) {
    if (kind.pageKey == ModelSummaryPage) click(page, "pushButton_editControl");
    QWidget* field = visibleChild<QWidget>(&page, kind.field);
    ASSERT_NE(field, nullptr) << kind.field;
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QString::fromUtf8(kind.typed));
  }

  QString shown(QWidget* page, const PageKind& kind) {
    QWidget* field = visibleChild<QWidget>(page, kind.field);
    return field ? fieldText(field) : QStringLiteral("(field hidden)");
  }

  // "Related Item(s)" on the page, and the item of that id double-clicked
  // in the tree the button shows.
  void openRelatedItem(QWidget& page, const QString& id) {
    prompter.setDialogHandler([id](QDialog& dialog) {
      auto* tree = qobject_cast<RelatedItemDetailsTreeDialog*>(&dialog);
      if (!tree) return 0;
      tree->show();
      auto* view = tree->findChild<QTreeView*>(QStringLiteral("treeView"));
      view->expandAll();
      const QModelIndexList rows = tree->treeModel()->match(tree->treeModel()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("*(TessID: %1)").arg(id), 1,
                                                            Qt::MatchWildcard | Qt::MatchRecursive);
      EXPECT_FALSE(rows.isEmpty()) << id.toStdString();
      if (!rows.isEmpty()) {
        view->scrollTo(rows.first());
        const QPoint centre = view->visualRect(rows.first()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
      }
      tree->hide();
      return tree->result();
    });
    click(page, "pushButton_relatedItems");
    prompter.setDialogHandler({});
  }

  int exportDialogs() const { return prompter.dialogs().count(QStringLiteral("TesInitialAssignmentSbml")); }

  QString path;
  QString otherPath;
};

// ---- the routes

const std::vector<const PageKind*> kEntityPages{&kMolecule, &kInteraction, &kComplex, &kAlias,
                                                &kAssociation, &kDissociation, &kTransformation};
const std::vector<const PageKind*> kAllPages{&kMolecule,     &kInteraction,    &kComplex, &kAlias, &kAssociation,
                                             &kDissociation, &kTransformation, &kSummary};

std::vector<const PageKind*> allPagesBut(const PageKind* left) {
  std::vector<const PageKind*> kinds;
  for (const PageKind* kind : kAllPages)
    if (kind != left) kinds.push_back(kind);
  return kinds;
}

// The copy is new and unchanged: no id, a plain Save, and the value the
// file holds (the change was stored on the original or dropped first).
void showsCopy(UnsavedPageRoutesTest& t, QWidget& page, const PageKind& kind, const QString& stored) {
  const char* idField = kind.pageKey == CpxEditPage ? "lineEdit_cpxOrvixId" : "lineEdit_trnOrvixId";
  auto* id = visibleChild<QLineEdit>(&page, idField);
  ASSERT_NE(id, nullptr) << idField;
  EXPECT_EQ(id->text(), QString());
  EXPECT_EQ(t.shown(&page, kind).toStdString(), stored.toStdString());
  auto* save = visibleChild<QAbstractButton>(&page, "pushButton_save");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Save"));
  EXPECT_FALSE(visibleChild<QAbstractButton>(&page, "pushButton_createCopy")->isEnabled());
}

// The export ran once, after the question was answered.
void exported(UnsavedPageRoutesTest& t, QWidget&, const PageKind&, const QString&) {
  EXPECT_EQ(t.exportDialogs(), 1);
}

Route summaryRow(const char* name, const char* rowData, int pageKey) {
  const QString data = QString::fromLatin1(rowData);
  return {name, {&kSummary}, [data](UnsavedPageRoutesTest& t, QWidget&) { t.openFromSummary(data); }, pageKey};
}

const Route kRoutes[] = {
    {"ModelButton", kEntityPages, [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionModel"); },
     ModelSummaryPage},
    {"Prev", kAllPages, [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionPrev"); }, kPageBefore},
    // Home and back again leave a page to go Next to.
    {"Next", kAllPages, [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionNext"); }, kHome, false,
     [](UnsavedPageRoutesTest& t) {
       t.trigger("actionHome");
       t.trigger("actionPrev");
     }},
    {"Home", kAllPages, [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionHome"); }, kHome},
    // The toolbar's Molecule and Complex buttons.
    {"MoleculeButton", allPagesBut(&kMolecule), [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionMOL"); },
     MolEditPage},
    {"ComplexButton", allPagesBut(&kComplex), [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionCPX"); },
     CpxEditPage},
    // The export writes what the file holds.
    {"Export", kAllPages, [](UnsavedPageRoutesTest& t, QWidget&) { t.trigger("actionExportTessuraModel"); },
     kSamePage, false, {}, exported},
    // A copy starts from the stored entity.
    {"CreateCopy", {&kComplexNotes, &kTransformation},
     [](UnsavedPageRoutesTest& t, QWidget& page) { t.click(page, "pushButton_createCopy"); }, kSamePage, false, {},
     showsCopy},
    // The item chosen among the related ones opens on its page.
    {"RelatedItems", {&kMolecule, &kInteraction},
     [](UnsavedPageRoutesTest& t, QWidget& page) { t.openRelatedItem(page, QStringLiteral("cps-000003")); },
     CpxEditPage},
    {"NewModel", kAllPages,
     [](UnsavedPageRoutesTest& t, QWidget&) {
       t.answerFile(t.otherPath);
       t.trigger("actionNew");
     },
     ModelSummaryPage, true},
    {"OpenModel", kAllPages,
     [](UnsavedPageRoutesTest& t, QWidget&) {
       t.answerFile(t.otherPath);
       t.trigger("actionOpen");
     },
     ModelSummaryPage, true},
    // The side lists load another entity into the page.
    {"SideList", {&kMolecule},
     [](UnsavedPageRoutesTest& t, QWidget& page) {
       t.doubleClickText(static_cast<TesWidget&>(page).toMolEdit()->getSideMolList()->tableView(), "mol-000002");
     },
     kSamePage},
    {"SideList", {&kComplex},
     [](UnsavedPageRoutesTest& t, QWidget& page) {
       t.doubleClickText(static_cast<TesWidget&>(page).toCpxEdit()->getSideCpxTree()->treeView(), "Species: L");
     },
     kSamePage},
    // The alias page's side list names the rules that use the alias.
    {"SideList", {&kAlias},
     [](UnsavedPageRoutesTest& t, QWidget& page) {
       t.doubleClickText(static_cast<TesWidget&>(page).toCpaEdit()->getSideAlias()->treeView(), "phosphorylation");
     },
     TrnEditPage},
    // The pages' own New and Clear.
    {"PageClear", {&kMolecule}, [](UnsavedPageRoutesTest& t, QWidget& page) { t.click(page, "pushButton_cancel"); },
     kSamePage},
    {"PageClear", {&kComplex}, [](UnsavedPageRoutesTest& t, QWidget& page) { t.click(page, "pushButton_clear"); },
     kSamePage},
    {"PageNew", {&kMolecule},
     [](UnsavedPageRoutesTest& t, QWidget& page) {
       t.click(*static_cast<TesWidget&>(page).toMolEdit()->getSideMolList(), "pushButton_new");
     },
     kSamePage},
    {"PageNew", {&kComplex},
     [](UnsavedPageRoutesTest& t, QWidget& page) {
       t.click(*static_cast<TesWidget&>(page).toCpxEdit()->getSideCpxTree(), "pushButton_new");
     },
     kSamePage},
    {"PageBack", {&kInteraction, &kAlias, &kAssociation, &kDissociation, &kTransformation},
     [](UnsavedPageRoutesTest& t, QWidget& page) { t.click(page, "pushButton_back"); }, ModelSummaryPage},
    // The summary's rows of every kind open their page.
    summaryRow("RowMolecule", "mol;mol-000002", MolEditPage),
    summaryRow("RowInteraction", "mli;mli-000001", MliEditPage),
    summaryRow("RowComplex", "cpx;cps-000001", CpxEditPage),
    summaryRow("RowAlias", "cpa;cpx-000006", CpaEditPage),
    summaryRow("RowTransformation", "trn;trn-000001", TrnEditPage),
    summaryRow("RowAssociation", "cai;cpi-000001", CaiEditPage),
    summaryRow("RowDissociation", "cad;cpd-000001", CadEditPage),
};

// Prev goes to the page before: the summary from an entity's page, the
// home page from the summary.
int prevDestination(const PageKind& kind) { return kind.pageKey == ModelSummaryPage ? kHome : ModelSummaryPage; }

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Route& route : kRoutes)
    for (const PageKind* kind : route.kinds) {
      if (route.modelQuestion) {
        cases.push_back({kind, &route, Prompter::Yes});
        continue;
      }
      cases.push_back({kind, &route, Prompter::Discard});
      // Save stores the same way whatever the route: once per page kind,
      // and where the route itself goes on from what is stored.
      const QLatin1String name(route.name);
      const bool onStored = name == QLatin1String("CreateCopy") || name == QLatin1String("Export");
      const bool home = name == QLatin1String("Home");
      if (home || onStored || name == QLatin1String("RowMolecule")) cases.push_back({kind, &route, Prompter::Save});
      // A refused Save keeps the user where they are: on every route, and
      // from every page kind.
      if (home || onStored || kind == route.kinds.front()) cases.push_back({kind, &route, kSaveRefused});
    }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  const char* answer = c.answer == Prompter::Save   ? "Save"
                       : c.answer == kSaveRefused   ? "SaveRefused"
                       : c.answer == Prompter::Yes  ? "Yes"
                                                    : "Discard";
  return std::string(c.kind->name) + "_" + c.route->name + "_" + answer;
}

TEST_P(UnsavedPageRoutesTest, AsksBeforeTheChangeIsLeftOrReplaced) {
  const Case& c = GetParam();
  const PageKind& kind = *c.kind;
  const Route& route = *c.route;
  const int destination = route.destination == kPageBefore ? prevDestination(kind) : route.destination;

  path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  otherPath = QFileInfo(dir.filePath(QStringLiteral("other.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  if (QLatin1String(route.name) == QLatin1String("OpenModel")) {
    ASSERT_TRUE(QFile::copy(path, otherPath));
  }
  const QString table = QString::fromLatin1(kind.table);
  const QString condition = QString::fromLatin1(kind.condition);
  const Row before = storedRow(path, table, condition);
  ASSERT_TRUE(before.contains(QString::fromLatin1(kind.column)));

  Tes::clearIconCache();
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1600, 1000);
  window->show();
  window->openModelFile(path);
  window->showPage(ModelSummaryPage);
  if (*kind.summaryRow) openInMainWindow(summaryOpenRequest(QString::fromLatin1(kind.summaryRow), Tes::dbModel));
  TesWidget* page = window->getCurrentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page, window->page(kind.pageKey));
  if (route.arrange) route.arrange(*this);
  ASSERT_EQ(window->getCurrentPage(), page);
  QCoreApplication::processEvents();
  ASSERT_FALSE(page->isContentChanged());
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.messages().first().text.toStdString();

  typeChange(*page, kind);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(page->isContentChanged());
  const QString typed = QString::fromUtf8(kind.typed);

  const auto expectQuestion = [&](const Prompter::Message& question) {
    if (route.modelQuestion) {
      EXPECT_EQ(question.text, QStringLiteral("A current model is found"));
      EXPECT_EQ(question.buttons, Prompter::Yes | Prompter::No);
      return;
    }
    EXPECT_EQ(question.icon, Prompter::Icon::Question);
    EXPECT_EQ(question.text, kind.question);
    EXPECT_EQ(question.informativeText, kind.informative);
    EXPECT_EQ(question.buttons, Prompter::Save | Prompter::Discard | Prompter::Cancel);
    EXPECT_EQ(question.defaultButton, Prompter::Save);
  };

  // Staying: the page, its change and the file as they were.
  prompter.answerButtons({route.modelQuestion ? Prompter::No : Prompter::Cancel});
  route.go(*this, *page);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(prompter.messages().size(), 1);
  expectQuestion(prompter.messages().first());
  EXPECT_EQ(window->getCurrentPage(), page);
  EXPECT_TRUE(page->isContentChanged());
  EXPECT_EQ(shown(page, kind).toStdString(), typed.toStdString());
  EXPECT_EQ(rowText(storedRow(path, table, condition)), rowText(before));

  if (c.answer == kSaveRefused) {
    // The file takes no write now: the page says so and stays, unsaved.
    ASSERT_TRUE(QSqlQuery(Tes::dbModel->connection()).exec(QStringLiteral("pragma query_only = on")));
    prompter.answerButtons({Prompter::Save});
    route.go(*this, *page);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(prompter.messages().size(), 3);
    expectQuestion(prompter.messages().at(1));
    EXPECT_EQ(prompter.messages().at(2).icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages().at(2).text.toStdString(), kind.saveFailure.toStdString());
    EXPECT_EQ(prompter.messages().size(), 3) << prompter.messages().last().text.toStdString();
    EXPECT_EQ(window->getCurrentPage(), page);
    EXPECT_TRUE(page->isContentChanged());
    EXPECT_EQ(shown(page, kind).toStdString(), typed.toStdString());
    EXPECT_EQ(exportDialogs(), 0);
    ASSERT_TRUE(QSqlQuery(Tes::dbModel->connection()).exec(QStringLiteral("pragma query_only = off")));
    EXPECT_EQ(rowText(storedRow(path, table, condition)), rowText(before));
    return;
  }

  // Going on.
  prompter.answerButtons({c.answer});
  route.go(*this, *page);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GE(prompter.messages().size(), 2);
  expectQuestion(prompter.messages().at(1));
  ASSERT_EQ(prompter.messages().size(), 2) << prompter.messages().last().text.toStdString();
  Row expected = before;
  if (c.answer != Prompter::Discard) expected.insert(QString::fromLatin1(kind.column), typed);
  EXPECT_EQ(rowText(storedRow(path, table, condition)), rowText(expected));
  EXPECT_FALSE(page->isContentChanged());
  TesWidget* now = window->getCurrentPage();
  const TesWidget* expectedNow = destination == kSamePage ? page
                                 : destination == kHome   ? window->homePage()
                                                          : window->page(destination);
  EXPECT_EQ(now, expectedNow);
  if (route.shows) {
    const QString stored = expected.value(QString::fromLatin1(kind.column));
    route.shows(*this, *page, kind, stored == QLatin1String(kNull) ? QString() : stored);
    ASSERT_FALSE(HasFatalFailure());
  }
  if (route.modelQuestion) {
    EXPECT_EQ(Tes::dbModel->getProperty(TesDbProperty::dbFile), otherPath);
    return;
  }

  // The page opened again from the summary shows what the file holds, unasked.
  trigger("actionModel");
  if (*kind.summaryRow) openFromSummary(QString::fromLatin1(kind.summaryRow));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(window->getCurrentPage(), page);
  const QString stored = expected.value(QString::fromLatin1(kind.column));
  EXPECT_EQ(shown(page, kind).toStdString(), stored == QLatin1String(kNull) ? std::string() : stored.toStdString());
  EXPECT_FALSE(page->isContentChanged());
  // Saved or discarded, the summary no longer edits: its button offers Edit again.
  if (kind.pageKey == ModelSummaryPage) {
    EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("pushButton_editControl"))->text(), QStringLiteral("Edit"));
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, UnsavedPageRoutesTest, ::testing::ValuesIn(allCases()), caseName);

// What the user types into the summary is not read again from the file when
// the summary is shown anew (the Model button on it, a filter applied).
TEST_F(ModelFileTest, SummaryKeepsTheTypedNameWhenShownAgain) {
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  const Row before = storedRow(path, QStringLiteral("modelMeta"), QStringLiteral("keyName = '0'"));
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->show();
  window->openModelFile(path);
  TesWidget* summary = window->showPage(ModelSummaryPage);
  ASSERT_NE(summary, nullptr);
  visibleChild<QAbstractButton>(summary, "pushButton_editControl")->click();
  auto* name = visibleChild<QLineEdit>(summary, "lineEdit_ModelName");
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("kept name"));
  ASSERT_TRUE(summary->isContentChanged());

  window->findChild<QAction*>(QStringLiteral("actionModel"))->trigger();
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(window->getCurrentPage(), summary);
  EXPECT_EQ(name->text(), QStringLiteral("kept name"));
  EXPECT_TRUE(summary->isContentChanged());
  EXPECT_EQ(rowText(storedRow(path, QStringLiteral("modelMeta"), QStringLiteral("keyName = '0'"))), rowText(before));
}

// A bond is no part of its complex's entity tree: a change of its own (its
// annotation, as its details panel writes it) leaves the complex page
// unsaved all the same, and the model's Save stores the bond's row.
TEST_F(ModelFileTest, BondChangeMarksTheComplexPage) {
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  const QString bondRow = QStringLiteral("cpxOrvixId = 'cps-000003'");
  const Row before = storedRow(path, QStringLiteral("cpxBstBst"), bondRow);
  ASSERT_EQ(before.value(QStringLiteral("annotation")), QString());
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->show();
  window->openModelFile(path);
  openInMainWindow(summaryOpenRequest(QStringLiteral("cpx;cps-000003"), Tes::dbModel));
  CpxEdit* page = window->getCurrentPage() ? window->getCurrentPage()->toCpxEdit() : nullptr;
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  ASSERT_FALSE(page->isContentChanged());

  page->getSdcCpx()->getListSdcBstBstCpx().first()->setEditedProperty(SdcKey::annotation, QStringLiteral("bond notes"));
  EXPECT_TRUE(page->isContentChanged());
  auto* save = visibleChild<QAbstractButton>(page, "pushButton_save");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Save*"));

  window->findChild<QAction*>(QStringLiteral("actionSave"))->trigger();
  EXPECT_FALSE(page->isContentChanged());
  Row expected = before;
  expected.insert(QStringLiteral("annotation"), QStringLiteral("bond notes"));
  EXPECT_EQ(rowText(storedRow(path, QStringLiteral("cpxBstBst"), bondRow)), rowText(expected));
}

// Create A Copy on a complex with a change of its annotation and its name,
// answered Discard: the change goes with the page, the complex is read
// again from the file and the copy starts from what it holds (its
// molecules and bond, an annotation written there by SQL); the original's
// row stays as it was.
TEST_F(ModelFileTest, ACopyAfterDiscardStartsFromTheStoredComplex) {
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_TRUE(execOnFile(path, "update cpx set annotation = 'stored notes' where orvixId = 'cps-000003'"));
  const QString condition = QStringLiteral("orvixId = 'cps-000003'");
  const Row before = storedRow(path, QStringLiteral("cpx"), condition);
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1600, 1000);
  window->show();
  window->openModelFile(path);
  openInMainWindow(summaryOpenRequest(QStringLiteral("cpx;cps-000003"), Tes::dbModel));
  CpxEdit* page = window->getCurrentPage() ? window->getCurrentPage()->toCpxEdit() : nullptr;
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->getSdcCpx()->getListSdcMol().size(), 2);
  ASSERT_FALSE(page->isContentChanged());

  for (const auto& [name, typed] : {std::pair{"textEdit_cpxAnnotation", "typed notes"},
                                    std::pair{"lineEdit_cpxFullName", "LR typed"}}) {
    QWidget* field = visibleChild<QWidget>(page, name);
    ASSERT_NE(field, nullptr) << name;
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(typed));
  }
  ASSERT_TRUE(page->isContentChanged());

  prompter.answerButtons({Prompter::Discard});
  auto* copy = visibleChild<QAbstractButton>(page, "pushButton_createCopy");
  ASSERT_NE(copy, nullptr);
  copy->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages().at(0).text, kComplex.question);
  EXPECT_EQ(window->getCurrentPage(), page);
  EXPECT_FALSE(page->isContentChanged());

  // The copy: no id or names, and the stored complex's other columns as
  // the page would store them.
  SdcCpx& held = *page->getSdcCpx();
  EXPECT_EQ(held.getOrvixId(), QString());
  EXPECT_EQ(held.getProperty(SdcKey::fullName), QString());
  EXPECT_EQ(visibleChild<QTextEdit>(page, "textEdit_cpxAnnotation")->toPlainText().toStdString(), "stored notes");
  const Row copied{{QStringLiteral("annotation"), held.getProperty(SdcKey::annotation)},
                   {QStringLiteral("states"), held.getProperty(SdcKey::states)},
                   {QStringLiteral("fingerPrint"), held.getFingerPrint()},
                   {QStringLiteral("molCode"), held.getMolCode()}};
  Row stored;
  for (auto it = copied.cbegin(); it != copied.cend(); ++it) stored.insert(it.key(), before.value(it.key()));
  EXPECT_EQ(rowText(copied), rowText(stored));
  EXPECT_EQ(rowText(storedRow(path, QStringLiteral("cpx"), condition)), rowText(before));
}

// The association page hands its site pair over to the result page and
// waits for the result there: it is not asked, and what the user typed on
// it stays for the user to come back to. The result page asks before it is
// left with a change, and a new hand-over starts it afresh.
TEST_F(ModelFileTest, AssociationHandsItsPairToTheResultPage) {
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  // L and R with their interaction, before LR and its rules are defined.
  for (const char* statement :
       {"delete from trn", "delete from cxi", "delete from cad", "delete from cpxAlias where cpxOrvixId = 'cps-000003'",
        "delete from cpxBstBst where cpxOrvixId = 'cps-000003'", "delete from cpxMol where cpxOrvixId = 'cps-000003'",
        "delete from cpx where orvixId = 'cps-000003'"})
    ASSERT_TRUE(execOnFile(path, statement)) << statement;
  const Row speciesBefore = storedRow(path, QStringLiteral("cpx"), QStringLiteral("1 = 1 order by orvixId desc"));
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1600, 1000);
  window->show();
  window->openModelFile(path);
  openInMainWindow(summaryOpenRequest(QStringLiteral("cpa;cpx-000001"), Tes::dbModel));
  CpaEdit* aliasPage = window->getCurrentPage() ? window->getCurrentPage()->toCpaEdit() : nullptr;
  ASSERT_NE(aliasPage, nullptr);
  aliasPage->slot_newCai();
  CaiEdit* caiPage = window->getCurrentPage()->toCaiEdit();
  ASSERT_NE(caiPage, nullptr);
  emit caiPage->getSideCpxTree()->editItem(QStringLiteral("cps-000002"));
  SdcBst* ligandSite = caiPage->getSdcCpx1()->getListSdcBst().value(0);
  SdcBst* receptorSite = caiPage->getSdcCpx2()->getListSdcBst().value(0);
  ASSERT_TRUE(ligandSite && receptorSite);
  caiPage->getSceneCxi()->addBstConnection(ligandSite->getTesEllipseItemBst(), receptorSite->getTesEllipseItemBst());
  ASSERT_NE(caiPage->getSbbc(), nullptr);
  auto* rate = caiPage->findChild<QLineEdit*>(QStringLiteral("lineEdit_assocRate"));
  rate->setFocus();
  rate->selectAll();
  QTest::keyClicks(rate, QStringLiteral("2e6"));
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.messages().first().text.toStdString();

  const auto handOver = [&]() -> CpxEdit* {
    auto* define = visibleChild<QAbstractButton>(caiPage, "pushButton_defineResultCpx");
    EXPECT_NE(define, nullptr);
    if (!define) return nullptr;
    define->click();
    TesWidget* now = window->getCurrentPage();
    EXPECT_EQ(now, window->page(ResultCpxEditPage));
    return now ? now->toCpxEdit() : nullptr;
  };
  CpxEdit* resultPage = handOver();
  ASSERT_NE(resultPage, nullptr);
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().first().text.toStdString();
  EXPECT_EQ(resultPage->getEditMode(), 1);
  EXPECT_EQ(resultPage->getSdcCpx()->getListSdcMol().size(), 2);

  auto* name = visibleChild<QLineEdit>(resultPage, "lineEdit_cpxShortName");
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("LR typed"));
  ASSERT_TRUE(resultPage->isContentChanged());

  // Leaving the result page asks its question; Cancel stays.
  prompter.answerButtons({Prompter::Cancel});
  window->prevPage(false);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages().at(0).text, kComplex.question);
  EXPECT_EQ(prompter.messages().at(0).informativeText, kComplex.informative);
  EXPECT_EQ(window->getCurrentPage(), resultPage);
  EXPECT_EQ(name->text(), QStringLiteral("LR typed"));

  // Discard: back on the association page, as the user left it.
  prompter.answerButtons({Prompter::Discard});
  window->prevPage(false);
  ASSERT_EQ(prompter.messages().size(), 2);
  ASSERT_EQ(window->getCurrentPage(), caiPage);
  EXPECT_EQ(rate->text(), QStringLiteral("2e6"));
  EXPECT_NE(caiPage->getSbbc(), nullptr);
  EXPECT_EQ(rowText(storedRow(path, QStringLiteral("cpx"), QStringLiteral("1 = 1 order by orvixId desc"))),
            rowText(speciesBefore));

  // The pair handed over again starts the result page afresh, unasked.
  resultPage = handOver();
  ASSERT_NE(resultPage, nullptr);
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(resultPage->getSdcCpx()->getListSdcMol().size(), 2);
  EXPECT_EQ(visibleChild<QLineEdit>(resultPage, "lineEdit_cpxShortName")->text(), QString());
  EXPECT_FALSE(resultPage->isContentChanged());
}

}  // namespace
