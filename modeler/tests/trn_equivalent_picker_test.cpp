// The choice of an equivalent complex species for the other side of a new
// transformation: its form, the rows of stored complexes, the single check
// mark that follows the clicks, the preview, and which results count.
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "modeler/browser/tes_graphics_view_side_window.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/transformation/trn_select_equivalent_cpx_alias.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace {

using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

// Drives the picker dialog against a model database holding two molecules, A and B, the
// interaction of their sites, and two stored complexes: A alone and A bonded to B. The tests fill
// the dialog with ids of these complexes, click cells or the OK button, and read back the check
// marks, the preview scene and the dialog result. That result carries the choice as 10 plus the
// row number, so the codes below 10, among them Qt's own 0 and 1 for rejected and accepted, name
// no row. Static helpers then turn the result into a row and the row into a complex id.
class EquivalentPicker : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule("mol-000001", "A", "mcp-000001", "bst-000001", QRectF(0, 0, 60, 40), QPointF(50, 15));
    storeMolecule("mol-000002", "B", "mcp-000002", "bst-000002", QRectF(0, 0, 40, 40), QPointF(0, 15));
    // Joins the two sites that storeComplex bonds, so it names the ids stored just above and comes
    // before the complexes.
    ASSERT_TRUE(model.db().mliInsert("mli-000001", "a-b", "", "mol-000001", "bst-000001", "mol-000002",
                                     "bst-000002", "no", "1", "1", "", ""));
    // The first flag is for B and the second for A: this call stores A alone, the next one the
    // bonded pair.
    cpxA = storeComplex(false, true);
    cpxAB = storeComplex(true, true);
    ASSERT_FALSE(cpxA.isEmpty());
    ASSERT_FALSE(cpxAB.isEmpty());
  }

  // Draws the component and its site in a throwaway scene only to obtain the graphics text for the
  // molecule row. The rows follow from owner to owned: molecule, component, site. It returns void
  // because the ASSERT macros need that.
  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& bstId,
                     const QRectF& componentRect, const QPointF& siteOffset) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, componentRect);
    draw.addSite(mcp, QRectF(siteOffset, QSizeF(10, 10)));
    ASSERT_TRUE(model.db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(model.db().mcpInsert(mcpId, molId, "0", "k", "", "", ""));
    ASSERT_TRUE(model.db().bstInsert(bstId, molId, "0", "0", "s", "", ""));
  }

  // Stores a complex of the requested molecules and returns its id, which SetUp requires to be
  // non-empty. Since it returns a value it can only use EXPECT, so a failed save is reported and
  // the function still returns.
  QString storeComplex(bool withB, bool withA) {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    // The offsets bring the two sites next to each other: A's starts at 360 + 30 = 390 and B's at
    // 400 + 0 = 400, both at height 300 + 15 = 315.
    SdcMol* b = withB ? draw.addMolecule(complex, "mol-000002", QPointF(400, 300), {"bst-000002"}, {QPointF(0, 15)})
                      : nullptr;
    SdcMol* a = withA ? draw.addMolecule(complex, "mol-000001", QPointF(360, 300), {"bst-000001"}, {QPointF(30, 15)})
                      : nullptr;
    // A bond needs both ends, so a complex of one molecule skips it.
    if (a && b) draw.bond(complex, a, "bst-000001", b, "bst-000002");
    // B was added before A, so the list is sorted before it is saved.
    complex.sortListMol(false);
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  static QTableView* table(QDialog& dialog) { return dialog.findChild<QTableView*>("tableView"); }
  static QPushButton* ok(QDialog& dialog) { return dialog.findChild<QPushButton*>("pushButton_ok"); }

  // The cell rectangle is in viewport coordinates, so the click goes to the viewport and not to
  // the view. Callers show the dialog first, so that the cells are laid out.
  static void clickCell(QDialog& dialog, int row, int column) {
    QTableView* view = table(dialog);
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  static QList<bool> checkedRows(QDialog& dialog) {
    QList<bool> checked;
    QAbstractItemModel* rows = table(dialog)->model();
    for (int row = 0; row < rows->rowCount(); ++row)
      checked << (rows->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    return checked;
  }

  QString cpxA, cpxAB;
};

TEST_F(EquivalentPicker, FormAndRows) {
  TrnSelectEquivalentCpxAlias dialog(nullptr);
  EXPECT_EQ(dialog.objectName(), "TrnSelectEquivalentCpxAliasClass");
  EXPECT_EQ(dialog.windowTitle(), "List of Equivalent Complex Species");
  EXPECT_EQ(dialog.size(), QSize(346, 434));
  EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "Select Complex Species to Define Transformation");
  QTableView* view = table(dialog);
  EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(view->alternatingRowColors());
  EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(view->horizontalHeader()->isHidden());
  EXPECT_TRUE(view->horizontalHeader()->stretchLastSection());
  EXPECT_FALSE(view->verticalHeader()->highlightSections());
  // The preview replaced the form's placeholder in its cell.
  auto* preview = dialog.findChild<TesGraphicsViewSideWindow*>();
  ASSERT_NE(preview, nullptr);
  auto* grid = dialog.findChild<QGridLayout*>("gridLayout");
  // The start values cannot equal the expected position, so a preview absent from the grid fails
  // the comparison below.
  int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(grid->indexOf(preview), &row, &column, &rowSpan, &columnSpan);
  EXPECT_EQ(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 1, 2}));
  EXPECT_EQ(preview->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(preview->dragMode(), QGraphicsView::ScrollHandDrag);
  // The preview is itself a graphics view, so a count of one shows that the placeholder is gone
  // and not merely covered.
  EXPECT_EQ(dialog.findChildren<QGraphicsView*>().size(), 1);
  EXPECT_FALSE(ok(dialog)->isEnabled());

  // The last id belongs to no stored complex. It still gets a row, with an empty name, so row
  // numbers keep matching the positions in the list passed in.
  dialog.loadCpxList({cpxA, cpxAB, "cps-999999"});
  QAbstractItemModel* rows = view->model();
  ASSERT_EQ(rows->rowCount(), 3);
  const QStringList names{"A", "A-B", ""};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(rows->flags(rows->index(r, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(rows->index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(rows->index(r, 0).data().toString().isEmpty());
    EXPECT_FALSE(rows->flags(rows->index(r, 1)) & Qt::ItemIsEditable);
    EXPECT_GE(view->rowHeight(r), Tes::getIconSize().height());
  }
  EXPECT_EQ(rows->index(1, 1).data().toString(), cpxAB);
  EXPECT_EQ(rows->index(2, 2).data().toString(), "");
  EXPECT_FALSE(rows->index(0, 0).data(Qt::DecorationRole).isNull());
}

TEST_F(EquivalentPicker, AClickChecksItsRowAloneAndPreviewsIt) {
  TrnSelectEquivalentCpxAlias dialog(nullptr);
  dialog.loadCpxList({cpxA, cpxAB});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* preview = dialog.findChild<TesGraphicsViewSideWindow*>();
  EXPECT_TRUE(preview->scene()->items().isEmpty());

  clickCell(dialog, 1, 2);
  EXPECT_EQ(checkedRows(dialog), (QList<bool>{false, true}));
  EXPECT_TRUE(ok(dialog)->isEnabled());
  // Kept as a measure for the next click: A alone must draw fewer items than A-B, which fails if
  // the new preview is added to the old one.
  const int drawnAB = preview->scene()->items().size();
  EXPECT_GT(drawnAB, 0);
  EXPECT_FALSE(screenshot(dialog, "trn_equivalent_picker").isEmpty());

  clickCell(dialog, 0, 1);
  EXPECT_EQ(checkedRows(dialog), (QList<bool>{true, false}));
  EXPECT_GT(preview->scene()->items().size(), 0);
  EXPECT_LT(preview->scene()->items().size(), drawnAB);

  QTest::mouseClick(ok(dialog), Qt::LeftButton);
  // Row 0 is checked, so the result is 10 + 0.
  EXPECT_EQ(dialog.result(), 10);

  // Escape closes it without a choice, whatever was checked.
  dialog.show();
  // Checks row 1, which OK would report as 11; Escape must give 0 instead.
  clickCell(dialog, 1, 1);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(EquivalentPicker, OkWithoutACheckedRowStaysOpenAndSeveralGiveTheTopmost) {
  TrnSelectEquivalentCpxAlias dialog(nullptr);
  dialog.loadCpxList({cpxA, cpxAB, cpxA});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  clickCell(dialog, 1, 1);
  // The check box cleared with the keyboard.
  table(dialog)->setCurrentIndex(table(dialog)->model()->index(1, 0));
  // Space toggles the check box without a mouse click, so the view's clicked signal, and the slot
  // that follows it, stay out of this change.
  QTest::keyClick(table(dialog), Qt::Key_Space);
  EXPECT_EQ(checkedRows(dialog), (QList<bool>{false, false, false}));
  QTest::mouseClick(ok(dialog), Qt::LeftButton);
  EXPECT_FALSE(ok(dialog)->isEnabled());
  EXPECT_TRUE(dialog.isVisible());

  QAbstractItemModel* rows = table(dialog)->model();
  // Writing to the model bypasses the click handling that keeps a single mark. Row 2 is set before
  // row 1, so the expected 11 (10 + 1) shows that position decides, not the order of checking.
  rows->setData(rows->index(2, 0), Qt::Checked, Qt::CheckStateRole);
  rows->setData(rows->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  // The refused press above disabled the button, and a disabled button ignores the click.
  ok(dialog)->setEnabled(true);
  QTest::mouseClick(ok(dialog), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), 11);
}

TEST_F(EquivalentPicker, TheClassDeclaresItsTwoSlotsInOrder) {
  const QMetaObject& meta = TrnSelectEquivalentCpxAlias::staticMetaObject;
  // Subtracting the offset leaves out the methods inherited from the base classes.
  ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 2);
  // Qt's automatic connection matches slots by object name and signal, here the objects tableView
  // and pushButton_ok. Signatures are normalized, so a const reference parameter appears as the
  // plain type.
  EXPECT_EQ(meta.method(meta.methodOffset()).methodSignature(), "on_tableView_clicked(QModelIndex)");
  EXPECT_EQ(meta.method(meta.methodOffset() + 1).methodSignature(), "on_pushButton_ok_clicked()");
}

TEST_F(EquivalentPicker, OnlyResultsThatNameARowAreAChoice) {
  const struct {
    int result;
    int row;
  } cases[] = {{0, -1}, {1, -1}, {5, -1}, {9, -1}, {10, 0}, {12, 2}, {13, -1}, {-3, -1}};
  // With three rows only 10 to 12 count: 12 gives row 2, while 13 is one past the end and gives
  // -1.
  for (const auto& c : cases) EXPECT_EQ(TrnSelectEquivalentCpxAlias::chosenRow(c.result, 3), c.row) << c.result;
}

TEST_F(EquivalentPicker, TheChoiceRunsOnlyForSeveralCandidatesAndFallsBackToTheGivenComplex) {
  // A single candidate is returned at once, without opening the dialog.
  EXPECT_EQ(TrnSelectEquivalentCpxAlias::chooseAmong({cpxA}, cpxA), cpxA);
  EXPECT_TRUE(prompter.dialogs().isEmpty());

  // The user clicks the second row and presses "OK".
  prompter.answerDialog([](QDialog& dialog) {
    dialog.show();
    clickCell(dialog, 1, 1);
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    return dialog.result();
  });
  // The click on row 1 ends the dialog with 11, which selects the second id.
  EXPECT_EQ(TrnSelectEquivalentCpxAlias::chooseAmong({cpxA, cpxAB}, cpxA), cpxAB);
  // Closed without a choice, or with a code that names no row.
  prompter.answerDialog([](QDialog&) { return 0; });
  EXPECT_EQ(TrnSelectEquivalentCpxAlias::chooseAmong({cpxA, cpxAB}, cpxA), cpxA);
  prompter.answerDialog([](QDialog&) { return 12; });
  // 12 would be row 2, but the list has only rows 0 and 1. The given complex is the second one
  // here, so falling back to the first candidate would be noticed.
  EXPECT_EQ(TrnSelectEquivalentCpxAlias::chooseAmong({cpxA, cpxAB}, cpxAB), cpxAB);
  // One dialog for each call with two candidates, none for the call with one.
  EXPECT_EQ(prompter.dialogs().size(), 3);
}

}  // namespace
