/*
 * Drives the model summary page over the fixture's small database and checks what its tree shows,
 * which editor a row asks for and how the model's name and annotation are saved. Data goes in
 * through SQL and reaches the page with the next refresh(), so tests that change the model refresh
 * again and look their rows up anew. Tree slots are called directly, while the editing tests show
 * the page and use its real buttons and keys. One test follows a double click through a
 * TesMainWindow set as Tes::mainWindow to the page it opens.
 */
#include "modeler/summary/model_summary.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary_separated_display.h"
#include "modeler/tests/summary_fixture.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/stored_position.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

using tes::test::SummaryTest;

// What tree() must return for kSummaryModel, compared text by text and in order. A group's number
// counts its direct rows and not their parts: the one interaction has two part rows and still
// reads 1. The unit of an association follows its type, as bind2D, bind3D and close show. The
// missing source of orphan stays as a row with blank name and id, so the result complex keeps its
// place as second child.
const QStringList kFullTree = {
    "Molecule [num: 3]",
    "  A (TessID:mol-000001)",
    "  B (TessID:mol-000002)",
    "  C (TessID:mol-000003)",
    "Molecule Interaction [num: 1]",
    "  A-B (TessID:mli-000001)",
    "    A (TessID:mol-000001) [Binding Site: a1 (TessID:bst-000001)]",
    "    B (TessID:mol-000002) [Binding Site: b1 (TessID:bst-000002)]",
    "Complex Species [num: 4]",
    "  A (TessID:cps-000001) [Num of Complexes: 1]",
    "    A (TessID:cpa-000001)",
    "  B (TessID:cps-000002) [Num of Complexes: 1]",
    "    B (TessID:cpa-000002)",
    "  AB (TessID:cps-000003) [Num of Complexes: 2]",
    "    AB (TessID:cpa-000003)",
    "    AB* (TessID:cpa-000004)",
    "  lonely (TessID:cps-000004) [Num of Complexes: 0]",
    "Transformation [num: 2]",
    "  phos (TessID:trn-000003, rate:0.1/s)",
    "    AB (TessID:cpa-000003) [Source Complex]",
    "    AB* (TessID:cpa-000004) [Result Complex]",
    "  orphan (TessID:trn-000004, rate:/s)",
    "     (TessID:) [Source Complex]",
    "    AB* (TessID:cpa-000004) [Result Complex]",
    "Association [num: 3]",
    QString::fromUtf8("  bind2D (TessID:cpi-000001, rate:5 micron\u00B2/s)"),
    "    A (TessID:cpa-000001) [Component Complex 1]",
    "    B (TessID:cpa-000002) [Component Complex 2]",
    "    AB (TessID:cpa-000003) [Result Complex]",
    QString::fromUtf8("  bind3D (TessID:cpi-000002, rate:1e6 l/mol\u00B7s)"),
    "    A (TessID:cpa-000001) [Component Complex 1]",
    "    B (TessID:cpa-000002) [Component Complex 2]",
    "    AB (TessID:cpa-000003) [Result Complex]",
    "  close (TessID:cpi-000003, rate:2/s)",
    "    A (TessID:cpa-000001) [Component Complex 1]",
    "    B (TessID:cpa-000002) [Component Complex 2]",
    "    AB (TessID:cpa-000003) [Result Complex]",
    "Dissociation [num: 1]",
    "  split (TessID:cad-000001, rate:0.5/s)",
    "    AB (TessID:cpa-000003) [Source Complex]",
    "    A (TessID:cpa-000001) [Fragment Compplex 1]",
    "    B (TessID:cpa-000002) [Fragment Complex 2]",
};

// The six groups come from refresh() itself and not from the data, so an empty model still has
// them, in this fixed order, which group(0) to group(5) rely on in the other tests.
TEST_F(SummaryTest, AnEmptyModelShowsSixEmptyGroupsExpandedAndCollapsible) {
  summary().refresh();
  EXPECT_EQ(tree(), QStringList({"Molecule [num: 0]", "Molecule Interaction [num: 0]", "Complex Species [num: 0]",
                                 "Transformation [num: 0]", "Association [num: 0]", "Dissociation [num: 0]"}));
  // Only the molecule and complex species groups say what they open.
  QStringList data;
  // A group without a value gives an invalid QVariant, which toString() turns into an empty
  // string, so "" here also covers data that was not set.
  for (int g = 0; g < 6; ++g) data << group(g)->data(Qt::UserRole).toString();
  EXPECT_EQ(data, QStringList({"mol", "", "cpx", "", "", ""}));
  // Expansion is a state the view keeps for an index whether or not the row has children, which is
  // why it can be checked on empty groups. Collapsing comes first so that the later expansion is a
  // real change.
  summary().on_toolButton_showSummary_clicked();
  for (int g = 0; g < 6; ++g) EXPECT_FALSE(expanded(group(g)));
  summary().on_toolButton_showAll_clicked();
  for (int g = 0; g < 6; ++g) EXPECT_TRUE(expanded(group(g)));
  EXPECT_EQ(summary().windowTitle(), "Model Summary");
  EXPECT_EQ(summary().toModelSummary(), &summary());
  // The page is not shown in this test, so isVisible() would be false for any child. isHidden()
  // tells that these two were hidden explicitly.
  EXPECT_TRUE(summary().separatedDisplay()->isHidden());
  EXPECT_TRUE(summary().findChild<QToolButton*>("toolButton")->isHidden());
}

// Prefixes passed to row() carry the id where a name occurs more than once. The search is depth
// first from the top, so "A (TessID:mol-000001)" finds the row in the molecule group before the
// equal beginning under the interaction A-B.
TEST_F(SummaryTest, RowsNameEntitiesWithTheirPartsRatesAndUnits) {
  fillModel();
  summary().refresh();
  EXPECT_EQ(tree(), kFullTree);
  EXPECT_EQ(row("phos")->text(), "phos (TessID:trn-000003, rate:0.1/s)");
  // A row's target is kept under Qt::UserRole as kind and id joined by a semicolon, apart from the
  // visible text.
  EXPECT_EQ(row("phos")->data(Qt::UserRole).toString(), "trn;trn-000003");
  // The second part of the interaction points to molecule B, although its text also names the
  // binding site b1.
  EXPECT_EQ(row("A-B")->child(1)->data(Qt::UserRole).toString(), "mol;mol-000002");
  EXPECT_EQ(row("lonely")->data(Qt::UserRole).toString(), "cpx;cps-000004");
  // Molecules, species and aliases carry their picture; interactions and rules none.
  EXPECT_FALSE(row("A (TessID:mol-000001)")->icon().isNull());
  EXPECT_FALSE(row("AB (TessID:cps-000003)")->icon().isNull());
  // The first child of the species AB is its alias cpa-000003, which has a picture of its own.
  EXPECT_FALSE(row("AB (TessID:cps-000003)")->child(0)->icon().isNull());
  EXPECT_TRUE(row("A-B")->icon().isNull());
  EXPECT_TRUE(row("phos")->icon().isNull());
  EXPECT_TRUE(group(0)->icon().isNull());
  // Every row starts expanded.
  EXPECT_TRUE(expanded(group(1)));
  EXPECT_TRUE(expanded(row("A-B")));
}

// Expansion state has to outlive a refresh that brings in other rows. Two rows are collapsed, two
// new ones added, and the old state must come back for the known rows while unknown ones start
// expanded.
TEST_F(SummaryTest, CollapsedRowsStayCollapsedAcrossRefreshesAndNewRowsComeUpExpanded) {
  fillModel();
  summary().refresh();
  // The collapse goes straight to the view, as a user's click on the branch would, so the page has
  // to learn of it without one of its own slots being called.
  view()->collapse(group(1)->index());           // the interactions
  view()->collapse(row("AB (TessID:cps-000003)")->index());  // one species
  ASSERT_TRUE(model.exec("insert into mol (orvixId, shortName) values ('mol-000004', 'D')"));
  ASSERT_TRUE(model.exec("insert into cpx (orvixId, shortName) values ('cps-000005', 'new')"));
  summary().refresh();

  EXPECT_EQ(group(0)->text(), "Molecule [num: 4]");
  EXPECT_TRUE(expanded(group(0)));
  EXPECT_FALSE(expanded(group(1)));
  EXPECT_TRUE(expanded(group(2)));
  // Found by its id cps-000003. The neighbouring species A stays expanded, so the state belongs to
  // the single row and not to its group.
  EXPECT_FALSE(expanded(row("AB (TessID:cps-000003)")));
  EXPECT_TRUE(expanded(row("A (TessID:cps-000001)")));
  EXPECT_TRUE(expanded(row("new (TessID:cps-000005)")));

  // A renamed entity keeps its state by id; the summary view collapses
  // every group and that too is kept.
  ASSERT_TRUE(model.exec("update cpx set shortName = 'AB2' where orvixId = 'cps-000003'"));
  // The row's text changes from AB to AB2 while the id stays, so a state remembered by text would
  // be lost here and the row would come up expanded.
  summary().refresh();
  EXPECT_FALSE(expanded(row("AB2 (TessID:cps-000003)")));
  summary().on_toolButton_showSummary_clicked();
  summary().refresh();
  for (int g = 0; g < 6; ++g) EXPECT_FALSE(expanded(group(g))) << g;

  // Show all expands groups and entity rows, and is kept as well.
  summary().on_toolButton_showAll_clicked();
  // AB2 was collapsed by hand before, so its being expanded after this refresh shows that Show all
  // overrides the state remembered for single rows.
  summary().refresh();
  EXPECT_TRUE(expanded(group(1)));
  EXPECT_TRUE(expanded(row("AB2 (TessID:cps-000003)")));
}

// Clearing must drop three things: the rows, the text fields and the remembered expansion. The
// last shows only after another refresh, because there are no rows to ask in between.
TEST_F(SummaryTest, ClearEmptiesThePageAndForgetsTheExpansionState) {
  // Called before the tree has been filled, and twice, since clear() must also cope with a page
  // that is already empty.
  summary().clear();  // before any refresh
  summary().clear();
  EXPECT_EQ(items()->rowCount(), 0);
  fillModel();
  // Key 0 holds the model name and key 1 the annotation. Without a stored name the later check for
  // an empty field would prove nothing.
  ASSERT_TRUE(Tes::dbModel->modSetInfo(0, "cells"));
  summary().refresh();
  EXPECT_EQ(summary().findChild<QLineEdit*>("lineEdit_ModelName")->text(), "cells");
  // The group is collapsed before clear() and must be expanded after the next refresh. This is the
  // opposite of a refresh without clear(), which keeps it collapsed.
  view()->collapse(group(0)->index());
  summary().clear();
  EXPECT_EQ(items()->rowCount(), 0);
  EXPECT_EQ(summary().findChild<QLineEdit*>("lineEdit_ModelName")->text(), "");
  summary().refresh();
  EXPECT_TRUE(expanded(group(0)));
}

// With a launcher set, the page hands over the request instead of opening an editor, so the
// request can be compared field by field without a main window.
TEST_F(SummaryTest, DoubleClickAsksForTheRowsEditorAndEntity) {
  fillModel();
  summary().refresh();
  QList<SummaryOpenRequest> requests;
  summary().setEditorLauncher([&](const SummaryOpenRequest& request) { requests << request; });
  struct Case {
    QStandardItem* row;
    SummaryOpenRequest expected;
  };
  // A default-made request stands for a row that opens nothing. The table keeps raw item pointers,
  // which hold because the tree is not refreshed while the cases run. The first molecule's id is
  // filled in just for the interaction, and clearFirst is set for molecule and species targets.
  // The orphan's missing source still asks for the complex editor, with an empty id.
  const Case cases[] = {
      {group(0), {MolEditPage, "", "", true}},
      {group(1), {}},
      {group(2), {CpxEditPage, "", "", true}},
      {group(3), {}},
      {row("A (TessID:mol-000001)"), {MolEditPage, "mol-000001", "", true}},
      {row("A-B"), {MliEditPage, "mli-000001", "mol-000001", false}},
      {row("A-B")->child(1), {MolEditPage, "mol-000002", "", true}},
      {row("AB (TessID:cps-000003)"), {CpxEditPage, "cps-000003", "", true}},
      {row("AB (TessID:cps-000003)")->child(1), {CpaEditPage, "cpa-000004", "", false}},
      {row("phos"), {TrnEditPage, "trn-000003", "", false}},
      {row("orphan")->child(0), {CpaEditPage, "", "", false}},
      {row("bind3D"), {CaiEditPage, "cpi-000002", "", false}},
      {row("split"), {CadEditPage, "cad-000001", "", false}},
  };
  for (const Case& c : cases) {
    requests.clear();
    ASSERT_NE(c.row, nullptr);
    summary().on_treeView_doubleClicked(c.row->index());
    // An invalid expectation ends the case here, because requests.first() below needs an entry to
    // read.
    if (!c.expected.isValid()) {
      EXPECT_TRUE(requests.isEmpty()) << c.row->text().toStdString();
      continue;
    }
    ASSERT_EQ(requests.size(), 1) << c.row->text().toStdString();
    const SummaryOpenRequest& got = requests.first();
    EXPECT_EQ(got.pageKey, c.expected.pageKey) << c.row->text().toStdString();
    EXPECT_EQ(got.orvixId, c.expected.orvixId) << c.row->text().toStdString();
    EXPECT_EQ(got.firstMolOrvixId, c.expected.firstMolOrvixId) << c.row->text().toStdString();
    EXPECT_EQ(got.clearFirst, c.expected.clearFirst) << c.row->text().toStdString();
  }
  // An interaction without id opens nothing.
  EXPECT_FALSE(summaryOpenRequest("mli;", Tes::dbModel).isValid());
  // A text without a separator counts as one without id.
  EXPECT_FALSE(summaryOpenRequest("mli", Tes::dbModel).isValid());
  // One part too many also yields no id: the x is dropped and not taken as the id.
  EXPECT_EQ(summaryOpenRequest("cpa;x;y", Tes::dbModel).orvixId, "");
}

// The program's pages for the summary, counting pages for the rest.
class CountingPage : public TesWidget {
 public:
  using TesWidget::TesWidget;
  // Counts the call and does nothing else, so a test can tell whether a page was emptied before it
  // was asked to load.
  void clear() override { ++clears; }
  int clears = 0;
};
// Gives the main window the real summary page, whose double clicks are under test, and a
// CountingPage for each other key. That is what makes the static_cast to CountingPage further down
// valid for the editor pages.
class SummaryPageFactory : public TesPageFactory {
 public:
  TesWidget* create(int key, QWidget* parent) override {
    if (key == ModelSummaryPage) return TesDefaultPageFactory().create(key, parent);
    auto* page = new CountingPage(parent);
    page->setObjectName(QString::number(key));
    return page;
  }
};

// Follows a double click without a launcher: the page finds the window through Tes::mainWindow,
// the window shows the editor and the summary goes onto the back history. The first half uses the
// program's own editors, the second a window with counting pages.
TEST_F(SummaryTest, DoubleClickShowsTheEditorPageInTheMainWindowWithAHistoryEntry) {
  fillModel();
  // A fixed desktop size keeps the window's layout independent of the screen the test runs on. The
  // source is global and is reset at the end.
  tes::setDesktopSizeSource([] { return QSize(1920, 1200); });
  TesMainWindow window;
  // The window lives on the stack, so deletion on close has to be off, or closing it would delete
  // an object that was not made with new.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  Tes::mainWindow = &window;
  ModelSummary* shown = window.showModelSummary();
  ASSERT_NE(shown, nullptr);  // the program's summary, refreshed when shown
  EXPECT_EQ(window.helpPageName(), "ar01s06.html");
  EXPECT_EQ(shown->summaryModel()->item(0)->text(), "Molecule [num: 3]");

  // Editors not built yet are placeholders with the program's own pages.
  const auto find = [&](const QString& prefix) {
    // Searches the summary made by this window and not the fixture's own page, which is why the
    // fixture's row() cannot be used here.
    const QList<QStandardItem*> found =
        shown->summaryModel()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  };
  // The transformation editor is the program's own and is asked to load the
  // row's rule. The fixture's species carry no drawing, so the editor reports
  // the rule it was asked for.
  {
    tes::test::DiagnosticCapture diagnostics;
    shown->on_treeView_doubleClicked(find("phos")->index());
    EXPECT_TRUE(diagnostics.text().contains("(TessID: trn-000003) cannot be opened"))
        << diagnostics.text().toStdString();
  }
  TesWidget* trnPage = window.getCurrentPage();
  ASSERT_NE(trnPage, nullptr);
  EXPECT_NE(trnPage->toTrnEdit(), nullptr);
  // The editor page is current even though the rule could not be loaded, and the summary is the
  // latest entry behind the home page.
  EXPECT_EQ(window.getBackPages(), QList<TesWidget*>({window.homePage(), shown}));
  // Goes back to the summary, so that the next double click starts from the same history.
  window.prevPage(false);
  ASSERT_EQ(window.getCurrentPage(), shown);
  shown->on_treeView_doubleClicked(find("bind2D")->index());
  EXPECT_EQ(window.getCurrentPage(), window.page(CaiEditPage));
  window.prevPage(false);

  // The molecule editor is the program's own and is asked to load the row's
  // molecule. The fixture's molecules carry no drawing, so the editor
  // reports the one it was asked for.
  {
    tes::test::DiagnosticCapture diagnostics;
    // Second row of the molecule group, which is molecule B with the id mol-000002 expected in the
    // message.
    shown->on_treeView_doubleClicked(shown->summaryModel()->item(0)->child(1)->index());
    EXPECT_NE(dynamic_cast<MolEdit*>(window.getCurrentPage()), nullptr);
    EXPECT_TRUE(diagnostics.text().contains("(TessID: mol-000002) cannot be opened"))
        << diagnostics.text().toStdString();
  }

  // The molecule and complex editors are emptied before they load.
  TesMainWindow counting;
  counting.setAttribute(Qt::WA_DeleteOnClose, false);
  // Set before the first page is asked for, so that the editors opened below are made by this
  // factory.
  counting.setPageFactory(std::make_unique<SummaryPageFactory>());
  Tes::mainWindow = &counting;
  ModelSummary* summary = counting.showModelSummary();
  ASSERT_NE(summary, nullptr);
  summary->on_treeView_doubleClicked(summary->summaryModel()->item(0)->index());
  ASSERT_EQ(counting.getCurrentPage(), counting.page(MolEditPage));
  // Exactly one: the request for the molecule group has clearFirst set, and the page must not be
  // emptied a second time on the way.
  EXPECT_EQ(static_cast<CountingPage*>(counting.page(MolEditPage))->clears, 1);
  counting.prevPage(false);
  summary->on_treeView_doubleClicked(summary->summaryModel()->item(2)->index());
  EXPECT_EQ(static_cast<CountingPage*>(counting.page(CpxEditPage))->clears, 1);
  counting.prevPage(false);
  // The transformation group carries no target, so the current page must stay the summary.
  summary->on_treeView_doubleClicked(summary->summaryModel()->item(3)->index());  // a group without data
  EXPECT_EQ(counting.getCurrentPage(), summary);
  // Both windows end with this scope, so the global link is dropped before they go.
  Tes::mainWindow = nullptr;
  tes::setDesktopSizeSource({});
}

// Shows the page before each test, because typed keys and keyboard focus need a real, exposed
// window. The helpers find the widgets by object name, so renaming them in the form makes the
// lookups return null.
class SummaryEditing : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    summary().resize(1216, 905);
    summary().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary()));
    summary().refresh();
  }
  QLineEdit* name() { return summary().findChild<QLineEdit*>("lineEdit_ModelName"); }
  QTextEdit* annotation() { return summary().findChild<QTextEdit*>("textEdit"); }
  QPushButton* editButton() { return summary().findChild<QPushButton*>("pushButton_editControl"); }
  QPushButton* cancelButton() { return summary().findChild<QPushButton*>("pushButton_editCancel"); }
  QString stored(int key) {
    const QList<QStringList> rows =
        model.query(QStringLiteral("select valueContent from modelMeta where keyName = '%1'").arg(key));
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value(0);
  }
  // Selecting first makes the typed text replace the old one. A read-only field ignores the keys,
  // so Edit has to be pressed before.
  void typeName(const QString& text) {
    name()->selectAll();
    QTest::keyClicks(name(), text);
  }
};

TEST_F(SummaryEditing, EditSavesTheNameAndAnnotationIntoTheModel) {
  EXPECT_EQ(editButton()->text(), "Edit");
  EXPECT_TRUE(name()->isReadOnly());
  EXPECT_TRUE(annotation()->isReadOnly());
  EXPECT_FALSE(cancelButton()->isEnabled());

  editButton()->click();
  EXPECT_EQ(editButton()->text(), "Save");
  EXPECT_FALSE(name()->isReadOnly());
  EXPECT_FALSE(annotation()->isReadOnly());
  EXPECT_TRUE(cancelButton()->isEnabled());
  // Asks the page for its focus child, which does not need the window to be the active one on the
  // desktop.
  EXPECT_EQ(summary().focusWidget(), name());  // the name is empty
  typeName("EGF receptor");
  annotation()->setHtml("<p>Two <b>receptors</b> dimerise.</p>");
  editButton()->click();

  EXPECT_EQ(editButton()->text(), "Edit");
  EXPECT_TRUE(name()->isReadOnly());
  EXPECT_EQ(stored(0), "EGF receptor");
  // QTextEdit writes its own HTML, in which the bold tag set above becomes a styled span. The
  // check therefore looks for the word in front of a closing span.
  EXPECT_TRUE(stored(1).contains("receptors</span>")) << stored(1).toStdString();
  EXPECT_TRUE(prompter.messages().isEmpty());

  // Cancel restores the stored texts; an empty name is stored as empty.
  editButton()->click();
  typeName("scratch");
  cancelButton()->click();
  EXPECT_EQ(name()->text(), "EGF receptor");
  EXPECT_EQ(editButton()->text(), "Edit");
  editButton()->click();
  name()->clear();
  editButton()->click();
  EXPECT_EQ(stored(0), "");
  summary().refresh();
  EXPECT_TRUE(annotation()->toPlainText().contains("Two receptors dimerise."));
}

// The keys of the model's texts the page writes are those the model file
// declares (found from what the Save wrote, not from a list of them).
TEST_F(SummaryEditing, EveryKeyTheSaveWritesIsDeclared) {
  editButton()->click();
  typeName("EGF receptor");
  annotation()->setHtml("<p>Two receptors dimerise.</p>");
  editButton()->click();
  const QList<QStringList> keys = model.query(QStringLiteral("select keyName from modelMeta"));
  // Two rows, the name and the annotation. The count also keeps the loop below from passing on an
  // empty list.
  EXPECT_EQ(keys.size(), 2);
  for (const QStringList& key : keys) {
    // A key is stored as text and must first read as a number. The assertion guards the
    // dereference in the next check.
    const std::optional<int> number = tes::db::storedPositionNumber(key.value(0));
    ASSERT_TRUE(number) << key.value(0).toStdString();
    EXPECT_NE(tes::db::ModelSchema::metaKey(*number), nullptr) << key.value(0).toStdString();
  }
}

TEST_F(SummaryEditing, AModelThatRefusesWritesSaysSoAndKeepsTheTextInEditMode) {
  ASSERT_TRUE(Tes::dbModel->modSetInfo(0, "stored"));
  summary().refresh();
  editButton()->click();
  typeName("typed");
  annotation()->setPlainText("notes");
  // Reading still works in this mode while writes fail. The setting belongs to a connection, so it
  // has to be made on the one the page saves through.
  QSqlQuery(Tes::dbModel->connection()).exec("pragma query_only = on");  // the file cannot be written

  editButton()->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text, "The model name and annotation could not be saved.");
  EXPECT_EQ(editButton()->text(), "Save");
  EXPECT_EQ(name()->text(), "typed");
  EXPECT_EQ(annotation()->toPlainText(), "notes");
  EXPECT_FALSE(summary().saveData(true));
  EXPECT_EQ(prompter.messages().size(), 1);  // silent

  QSqlQuery(Tes::dbModel->connection()).exec("pragma query_only = off");
  // The typed text is still in the fields, so a second Save succeeds without typing again.
  editButton()->click();
  EXPECT_EQ(editButton()->text(), "Edit");
  EXPECT_EQ(stored(0), "typed");
}

TEST_F(SummaryEditing, NameAndAnnotationAreStoredTogetherOrNotAtAll) {
  // The annotation's row is refused: the name must not be stored alone.
  ASSERT_TRUE(model.exec("create trigger refuse before insert on modelMeta when new.keyName = '1' "
                         "begin select raise(abort, 'refused'); end"));
  // The annotation is not touched, yet Save writes its row too, which is what sets off the
  // trigger.
  editButton()->click();
  typeName("half");
  editButton()->click();
  // The name's own insert is not refused, so a missing row shows that it was undone together with
  // the annotation.
  EXPECT_EQ(stored(0), "<none>");
  EXPECT_EQ(editButton()->text(), "Save");
  EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(SummaryTest, ThePointerIsAHandOverRows) {
  fillModel();
  summary().refresh();
  summary().on_treeView_moveCursorIndex(group(0)->index());
  EXPECT_EQ(summary().cursor().shape(), Qt::PointingHandCursor);
  // An invalid index stands for the pointer being over no row, and the arrow must come back.
  summary().on_treeView_moveCursorIndex(QModelIndex());
  EXPECT_EQ(summary().cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
