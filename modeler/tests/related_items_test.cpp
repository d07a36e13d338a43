/*
 * Checks the dialogs that list what refers to a molecule, an interaction, a complex species or a
 * complex, using the small model that RelatedModelTest stores before a test starts. A dialog gets
 * an id, reads the related rows and puts them into a QStandardItemModel, which the helpers below
 * flatten into string lists for comparison. The tree dialog answers in two ways at once: its
 * result code tells the kind of the chosen item, and the string passed by pointer receives its id.
 * The expected counts and rows follow from the fixture's data, so a change there has to be carried
 * over here.
 */
#include "modeler/browser/tes_mli_show_mol_related.h"
#include "modeler/browser/tes_related_item_details.h"
#include "modeler/browser/tes_related_item_details_tree_dialog.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/share/tes_property.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/tests/related_model.h"
#include "modeler/tests/settings_sandbox.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using tes::related::Kind;
using tes::test::DiagnosticCapture;

// A column without a header item gives an empty string instead of being skipped, so the positions
// in the list stay equal to the column numbers.
QStringList headerOf(const QStandardItemModel& model) {
  QStringList texts;
  for (int c = 0; c < model.columnCount(); ++c)
    texts << (model.horizontalHeaderItem(c) ? model.horizontalHeaderItem(c)->text() : QString());
  return texts;
}

// A cell without an item and a cell with empty text both come out as an empty string, so a
// comparison cannot tell them apart.
QList<QStringList> rowsOf(const QStandardItemModel& model) {
  QList<QStringList> rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c) cells << (model.item(r, c) ? model.item(r, c)->text() : QString());
    rows << cells;
  }
  return rows;
}

// Reads column 0 of the top level only; the children of a category come from childTexts. A
// top-level row must have an item there, because the pointer is used unchecked.
QStringList categoryTexts(const QStandardItemModel& model) {
  QStringList texts;
  for (int r = 0; r < model.rowCount(); ++r) texts << model.item(r)->text();
  return texts;
}

QStringList childTexts(const QStandardItem* category) {
  QStringList texts;
  for (int r = 0; r < category->rowCount(); ++r) texts << category->child(r)->text();
  return texts;
}

// A user's double click on a row: item views act on a double click only
// after the press of the first click on the same row.
void doubleClickRow(QTreeView* view, const QModelIndex& index) {
  // visualRect answers in viewport coordinates, which is why the events go to the viewport and not
  // to the view. The row must be laid out, with its parent expanded, or the rectangle is empty.
  const QPoint centre = view->visualRect(index).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

class RelatedItems : public tes::test::RelatedModelTest {
 protected:
  // gtest builds a new fixture object for each test, so this member exists before SetUp fills the
  // model and lasts until after TearDown.
  tes::test::SettingsSandbox settings;
};

TEST_F(RelatedItems, TreeShowsTheCategoriesOfEachKindWithCountsAndNames) {
  struct Case {
    QString id;
    int kind;
    QString title, name;
    QStringList categories;
  };
  // Example for mol-000001: A is in species cps-000001 and cps-000003, which gives 2; their
  // aliases cpa-000001, cpa-000002 and cpa-000004 give 3 complexes. For cps-000001 the association
  // cpi-000001 uses two of its aliases but counts once. For cpa-000004 the rules count although it
  // is only their result.
  const Case cases[] = {
      {"mol-000001", 2, "Molecule Related Item(s)", "A",
       {"Molecule Interaction [num: 1]", "Complex Species [num: 2]", "Complex [num: 3]", "Transformation [num: 1]",
        "Association [num: 1]", "Dissociation [num: 1]"}},
      {"mli-000002", 3, "Molecule Interaction Related Item(s)", "c-d",
       {"Complex Species [num: 0]", "Complex [num: 0]", "Transformation [num: 0]", "Association [num: 0]",
        "Dissociation [num: 0]"}},
      {"cps-000001", 4, "Complex Species Related Item(s)", "AB",
       {"Complex [num: 2]", "Transformation [num: 1]", "Association [num: 1]", "Dissociation [num: 1]"}},
      {"cpa-000004", 13, "Complex Related Item(s)", "A",
       {"Transformation [num: 0]", "Association [num: 1]", "Dissociation [num: 1]"}},
  };
  for (const Case& c : cases) {
    // The capture must exist before the dialog, because Qt reports slots it cannot connect by name
    // while the constructor sets up the form.
    DiagnosticCapture capture;
    QString selected;
    RelatedItemDetailsTreeDialog dialog(c.id, c.kind, &selected);
    EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
    EXPECT_EQ(dialog.windowTitle(), c.title);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_id")->text(), c.id);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_name")->text(), c.name);
    EXPECT_EQ(categoryTexts(*dialog.treeModel()), c.categories) << c.id.toStdString();
  }
  RelatedItemDetailsTreeDialog molecule("mol-000001", 2, nullptr);
  const QStandardItemModel& tree = *molecule.treeModel();
  // The item numbers follow the category order of the first case above: 0 interactions, 1 species,
  // 2 complexes, 4 associations. The id in the text keeps entries with the same short name
  // distinct.
  EXPECT_EQ(childTexts(tree.item(0)), QStringList{"Name: a-b (TessID: mli-000001)"});
  EXPECT_EQ(childTexts(tree.item(1)),
            QStringList({"Name: AB (TessID: cps-000001)", "Name: A (TessID: cps-000003)"}));
  EXPECT_EQ(childTexts(tree.item(2)), QStringList({"Name: AB on (TessID: cpa-000001)",
                                                   "Name: AB off (TessID: cpa-000002)", "Name: A (TessID: cpa-000004)"}));
  EXPECT_EQ(childTexts(tree.item(4)), QStringList{"Name: dimer (TessID: cpi-000001)"});
}

TEST_F(RelatedItems, TreeStartsCollapsedAndShowAllSummaryToggle) {
  RelatedItemDetailsTreeDialog dialog("mol-000001", 2, nullptr);
  dialog.show();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  // Asks the view anew on each call, so the same lambda can be compared before and after the
  // buttons are clicked.
  auto expanded = [&] {
    QList<bool> states;
    for (int r = 0; r < dialog.treeModel()->rowCount(); ++r) states << view->isExpanded(dialog.treeModel()->index(r, 0));
    return states;
  };
  const QList<bool> collapsed{false, false, false, false, false, false};
  EXPECT_EQ(expanded(), collapsed);
  dialog.findChild<QPushButton*>("pushButton_showAll")->click();
  EXPECT_EQ(expanded(), QList<bool>({true, true, true, true, true, true}));
  dialog.findChild<QPushButton*>("pushButton_showSummary")->click();
  EXPECT_EQ(expanded(), collapsed);
}

TEST_F(RelatedItems, DoubleClickOnACategoryExpandsItOnAnEntityEndsWithItsCode) {
  QString selected;
  RelatedItemDetailsTreeDialog dialog("cps-000001", 4, &selected);
  dialog.show();
  // The click points are computed from row rectangles, so the window has to be on screen with its
  // layout done.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* view = dialog.findChild<QTreeView*>("treeView");
  // For a complex species the first category is Complex, so this row holds the aliases cpa-000001
  // and cpa-000002.
  const QModelIndex aliases = dialog.treeModel()->index(0, 0);
  doubleClickRow(view, aliases);
  EXPECT_TRUE(view->isExpanded(aliases));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(selected.isEmpty());
  // This child can be clicked because the double click above expanded its category. Row 1 is the
  // second alias, hence cpa-000002 below.
  doubleClickRow(view, dialog.treeModel()->index(1, 0, aliases));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 113);
  EXPECT_EQ(selected, "cpa-000002");

  struct Case {
    int row, code;
    QString id;
  };
  // The caller tells the kind of the returned id from the code: 113 came with a cpa id above, and
  // here 106 comes with trn, 115 with cpi and 114 with cpd.
  for (const Case& c : {Case{1, 106, "trn-000001"}, Case{2, 115, "cpi-000001"}, Case{3, 114, "cpd-000001"}}) {
    QString chosen;
    RelatedItemDetailsTreeDialog rules("cps-000001", 4, &chosen);
    rules.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rules));
    // The view belongs to this round's dialog, which is destroyed at the end of the round, so it
    // has to be looked up again each time.
    view = rules.findChild<QTreeView*>("treeView");
    const QModelIndex category = rules.treeModel()->index(c.row, 0);
    // Expanding in code is enough here; the double click on a category is covered above. Without
    // it the child would have no rectangle to click.
    view->expand(category);
    doubleClickRow(view, rules.treeModel()->index(0, 0, category));
    EXPECT_EQ(rules.result(), c.code);
    EXPECT_EQ(chosen, c.id);
  }
}

TEST_F(RelatedItems, BackAnswersZeroAndAnUnknownKindLeavesTheDialogEmpty) {
  QString selected;
  RelatedItemDetailsTreeDialog dialog("mol-000001", 2, &selected);
  dialog.show();
  dialog.findChild<QPushButton*>("pushButton_ok")->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);

  // Capturing starts only now, so the message found below comes from the dialog of the unknown
  // kind. The id exists in the model, yet the kind alone decides: the dialog keeps its general
  // title, an empty tree and an empty id field.
  DiagnosticCapture capture;
  RelatedItemDetailsTreeDialog unknown("trn-000001", 6, &selected);
  EXPECT_TRUE(capture.contains("Error found at void RelatedItemDetailsTreeDialog::loadData()"));
  EXPECT_EQ(unknown.windowTitle(), "Related Item(s)");
  EXPECT_EQ(unknown.treeModel()->rowCount(), 0);
  EXPECT_TRUE(unknown.findChild<QLineEdit*>("lineEdit_id")->text().isEmpty());
}

TEST_F(RelatedItems, DetailTablesShowEachKindsColumns) {
  struct Case {
    Kind kind;
    QStringList ids;
    QString title;
    QStringList header;
    QList<QStringList> rows;
  };
  // The rows keep the order of the ids passed in, so cps-000004 comes before cps-000001. An empty
  // id list still gives the header but no rows, while an id that is not stored, such as
  // cpd-000009, gives one row of blank cells.
  const Case cases[] = {
      {Kind::mli, {"mli-000001"}, "Related Molecule Interactions", {"ID", "Molecule 1 ID", "Molecule 2 ID"},
       {{"mli-000001", "mol-000001", "mol-000002"}}},
      {Kind::cpx, {"cps-000004", "cps-000001"}, "Related Complex Species", {"ID", "Short Name", "Full Name"},
       {{"cps-000004", "EE", "E dimer"}, {"cps-000001", "AB", "A bound to B"}}},
      {Kind::trn, {"trn-000002"}, "Related Complex Transformation(s)",
       {"Transformation ID", "Source Complex ID", "Result Complex ID"}, {{"trn-000002", "cpa-000005", "cpa-000003"}}},
      {Kind::cxi, {}, "Related Complex Association(s)", {"ID", "Complex ID 1", "Complex ID 2", "Result Complex ID"}, {}},
      {Kind::cad, {"cpd-000009"}, "Related Complex Dissociation(s)",
       {"OrvixId", "Source Complex ID", "Fragement 1 Complex ID", "Fragment 2 Complex ID"}, {{"", "", "", ""}}},
  };
  for (const Case& c : cases) {
    RelatedItemDetails details;
    EXPECT_EQ(details.windowTitle(), "Details");
    details.showDetails(c.kind, c.ids);
    EXPECT_EQ(details.windowTitle(), c.title);
    EXPECT_EQ(details.findChild<QLabel*>("label")->text(), c.title);
    EXPECT_EQ(headerOf(*details.tableModel()), c.header);
    EXPECT_EQ(rowsOf(*details.tableModel()), c.rows) << c.title.toStdString();
  }
  RelatedItemDetails details;
  // An empty second argument makes showTable leave the window as it was, so the title passed here
  // does not appear.
  details.showTable("ignored", {});
  EXPECT_EQ(details.windowTitle(), "Details");
  details.show();
  details.findChild<QPushButton*>("pushButton_ok")->click();
  // The button named pushButton_ok accepts here, whereas the button of that name in the tree
  // dialog ends with 0.
  EXPECT_EQ(details.result(), QDialog::Accepted);
}

TEST_F(RelatedItems, MoleculesComplexesAndInteractionsFromItsOwnSide) {
  // B is now the second partner in two interactions. The rows must still be told from B's side:
  // mli-000001 is stored as A.a1 with B.b1, but is shown as b1, then A, then a1.
  ASSERT_TRUE(model.exec("insert into mli (orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId) "
                         "values ('mli-000003', 'e-b', 'mol-000005', 'bst-000005', 'mol-000002', 'bst-000002')"));
  MliShowMolRelatedMli partner2("mol-000002");
  EXPECT_EQ(partner2.windowTitle(), "MliShowMolRelatedMli");
  EXPECT_EQ(headerOf(*partner2.tableModel()), QStringList({"Interaction ID", "Molecule Binding Site",
                                                           "Interacted Molecule Name",
                                                           "Interacted Molecule Binding Site"}));
  EXPECT_EQ(rowsOf(*partner2.tableModel()),
            QList<QStringList>({{"mli-000001", "b1", "A", "a1"}, {"mli-000003", "b1", "E", "e1"}}));
  EXPECT_EQ(partner2.findChild<QLineEdit*>("lineEdit")->text(), "B");
  auto* table = partner2.findChild<QTableView*>("tableView");
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);

  // A molecule that is not stored gives an empty name and no rows, but the four columns are still
  // set up.
  MliShowMolRelatedMli none("mol-000009");
  EXPECT_EQ(none.tableModel()->rowCount(), 0);
  EXPECT_EQ(none.tableModel()->columnCount(), 4);
  EXPECT_TRUE(none.findChild<QLineEdit*>("lineEdit")->text().isEmpty());

  MliShowMolRelatedCpx complexes("mol-000001");
  EXPECT_EQ(complexes.windowTitle(), "MliShowMolRelatedCpx");
  EXPECT_EQ(complexes.findChild<QLineEdit*>("lineEdit")->text(), "A");
  EXPECT_EQ(headerOf(*complexes.tableModel()),
            QStringList({"Complex ID", "Complex Short Name", "Complex Full Name"}));
  EXPECT_EQ(rowsOf(*complexes.tableModel()),
            QList<QStringList>({{"cps-000001", "AB", "A bound to B"}, {"cps-000003", "A", "A alone"}}));
  // D exists but is in no complex species, so its name is shown above an empty table, unlike the
  // unknown molecule above.
  MliShowMolRelatedCpx noComplex("mol-000004");
  EXPECT_EQ(noComplex.findChild<QLineEdit*>("lineEdit")->text(), "D");
  EXPECT_EQ(noComplex.tableModel()->rowCount(), 0);
  noComplex.show();
  noComplex.findChild<QPushButton*>("pushButton_close")->click();
  EXPECT_FALSE(noComplex.isVisible());
}

TEST_F(RelatedItems, MainWindowShowsAMoleculesInteractions) {
  tes::initPropertyResource();
  tes::setDesktopSizeSource([] { return QSize(1920, 1200); });
  tes::test::ScriptedPrompter prompter;
  QString shownName;
  // The handler copies the name out while the dialog is open, so the checks at the end need no
  // access to it. The 0 it returns is the answer given for the dialog.
  prompter.setDialogHandler([&](QDialog& dialog) {
    shownName = dialog.findChild<QLineEdit*>("lineEdit")->text();
    return 0;
  });
  {
    TesMainWindow window;
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.showMolRelatedMli("mol-000002");
  }
  // The source is set for the whole process, so it is cleared for later tests, but only after the
  // block above has destroyed the window.
  tes::setDesktopSizeSource({});
  EXPECT_EQ(prompter.dialogs(), QStringList{"MliShowMolRelatedMli"});
  EXPECT_EQ(shownName, "B");
}

TEST_F(RelatedItems, Screenshot) {
  RelatedItemDetailsTreeDialog tree("mol-000001", 2, nullptr);
  tree.show();
  // The tree starts collapsed, so without this click the picture would show the categories alone.
  tree.findChild<QPushButton*>("pushButton_showAll")->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  // Saving does not create the directory: it must exist, or save returns false and the test fails.
  const QDir dir(QStringLiteral(TES_SCREENSHOT_DIR));
  ASSERT_TRUE(tree.grab().save(dir.filePath("netwright_related_tree.png")));
  MliShowMolRelatedMli interactions("mol-000001");
  interactions.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&interactions));
  ASSERT_TRUE(interactions.grab().save(dir.filePath("netwright_mol_related_mli.png")));
}

}  // namespace
