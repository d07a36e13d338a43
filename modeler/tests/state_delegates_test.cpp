/*
 * Checks the editors for a component's state: the combo boxes two item delegates put into tree
 * cells, and a widget with two check boxes. Most delegate tests build a small tree and make the
 * view's calls by hand, in the order createEditor, setEditorData, a pick, setModelData, and then
 * read the cell back. One test lets a real view open the editor and answer its signals. The tree
 * logs item changes, so a test can tell a write from mere preparation.
 */
#include "modeler/browser/tes_cpx_state_delegate.h"
#include "modeler/browser/tes_mcp_delegate_widget.h"
#include "modeler/browser/tes_mcp_state_delegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A component row with one child row per state: name in column 0, the
// setting in column 1, as the alias and rule editors fill their trees.
struct StateTree {
  StateTree(const QStringList& settings, const QString& rowTitle = "mcp-a") {
    auto* component = new QStandardItem(rowTitle);
    for (int i = 0; i < settings.size(); ++i)
      component->appendRow({new QStandardItem(QString("state%1").arg(i)), new QStandardItem(settings[i])});
    model.appendRow({component, new QStandardItem("component")});
    view.setModel(&model);
    view.expandAll();
    // Connected once the tree is filled, so the log holds only changes made after construction.
    QObject::connect(&model, &QStandardItemModel::itemChanged, [this](QStandardItem* item) { changed << item->text(); });
  }
  // Rows count below the single top row: cell(0, 1) is the setting of "state0", while the
  // component row itself is model.index(0, 0).
  QModelIndex cell(int row, int column) { return model.index(row, column, model.index(0, 0)); }
  QString text(int row, int column) { return cell(row, column).data().toString(); }

  // Declared before the view and so destroyed after it; the view never outlives its model.
  QStandardItemModel model;
  QTreeView view;
  QStringList changed;
};

TEST(TesCpxStateDelegate, OpensOnTheCellsSettingAndCommitsEachPickAtOnce) {
  struct Case {
    QString cell;
    int shown;  // combo index the editor opens on
  };
  // The last two texts match no entry and fall back to index 0, Active.
  for (const Case& c : {Case{"Active", 0}, Case{"Inactive", 1}, Case{"Don't Care", 2}, Case{"", 0},
                        Case{"active?", 0}}) {
    SCOPED_TRACE(c.cell.toStdString());
    StateTree tree({c.cell});
    TesCpxStateDelegate delegate;
    tree.view.setItemDelegateForColumn(1, &delegate);
    // No view owns this editor. Being declared last it is deleted first, and so leaves the
    // viewport's children before the viewport would delete it too.
    std::unique_ptr<QWidget> editor(delegate.createEditor(tree.view.viewport(), {}, tree.cell(0, 1)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "Don't Care");
    delegate.setEditorData(combo, tree.cell(0, 1));
    EXPECT_EQ(combo->currentIndex(), c.shown);
    EXPECT_TRUE(tree.changed.isEmpty());  // preparing the editor commits nothing

    QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
    // The step must land on another index, as a combo signals nothing when its index stays the
    // same: 0 goes to 1, 2 wraps to 0.
    combo->setCurrentIndex((c.shown + 1) % 3);
    ASSERT_EQ(commits.count(), 1);
    // The view did not open this editor, so the test itself makes the write that follows the
    // signal.
    delegate.setModelData(combo, &tree.model, tree.cell(0, 1));
    EXPECT_EQ(tree.text(0, 1), combo->currentText());
  }
}

TEST(TesCpxStateDelegate, EditingThroughTheViewWritesEveryPickAndLeavesOtherColumnsAlone) {
  StateTree tree({"Active", "Inactive"});
  TesCpxStateDelegate delegate;
  tree.view.setItemDelegateForColumn(1, &delegate);
  tree.view.show();
  tree.view.edit(tree.cell(0, 1));
  auto* combo = tree.view.viewport()->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  // Nobody calls setModelData here: the pick makes the delegate signal and the view writes. A
  // single log entry shows that opening the editor wrote nothing.
  combo->setCurrentIndex(2);
  EXPECT_EQ(tree.text(0, 1), "Don't Care");
  EXPECT_EQ(tree.changed, QStringList{"Don't Care"});
  combo->setCurrentIndex(1);
  EXPECT_EQ(tree.text(0, 1), "Inactive");

  // Column 0 is neither filled, written nor placed by the delegate.
  QComboBox other;
  other.addItems(TesCpxStateDelegate::stateTexts());
  // Column 0 holds "state1", which matches no entry; had the delegate read it, the combo would
  // have dropped to index 0.
  other.setCurrentIndex(2);
  delegate.setEditorData(&other, tree.cell(1, 0));
  EXPECT_EQ(other.currentIndex(), 2);
  delegate.setModelData(&other, &tree.model, tree.cell(1, 0));
  EXPECT_EQ(tree.text(1, 0), "state1");
  other.setGeometry(1, 2, 3, 4);
  QStyleOptionViewItem option;
  option.rect = QRect(10, 20, 30, 40);
  delegate.updateEditorGeometry(&other, option, tree.cell(1, 0));
  EXPECT_EQ(other.geometry(), QRect(1, 2, 3, 4));
  delegate.updateEditorGeometry(&other, option, tree.cell(1, 1));
  EXPECT_EQ(other.geometry(), QRect(10, 20, 30, 40));
}

TEST(TesCpxStateDelegate, ADontCareCellOpenedAndLeftKeepsItsSetting) {
  // Some trees spell the setting "Don't care"; leaving such a cell must not
  // turn the component's state into Active.
  for (const QString& text : {QString("Don't care"), QString("Don't Care")}) {
    StateTree tree({text});
    TesCpxStateDelegate delegate;
    std::unique_ptr<QWidget> editor(delegate.createEditor(tree.view.viewport(), {}, tree.cell(0, 1)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    delegate.setEditorData(combo, tree.cell(0, 1));
    EXPECT_EQ(combo->currentText(), "Don't Care");
    delegate.setModelData(combo, &tree.model, tree.cell(0, 1));  // the editor closes
    EXPECT_EQ(tree.text(0, 1), text);
    // Writing the shown "Don't Care" over a stored "Don't care" would change a letter and appear
    // in this log.
    EXPECT_TRUE(tree.changed.isEmpty());
  }
  // An unknown text opens on Active and takes it when the editor closes.
  StateTree unknown({"?"});
  TesCpxStateDelegate delegate;
  std::unique_ptr<QWidget> editor(delegate.createEditor(unknown.view.viewport(), {}, unknown.cell(0, 1)));
  delegate.setEditorData(editor.get(), unknown.cell(0, 1));
  delegate.setModelData(editor.get(), &unknown.model, unknown.cell(0, 1));
  EXPECT_EQ(unknown.text(0, 1), "Active");
}

TEST(TesMcpStateDelegate, OnlyStateRowsUnderStatesGetAnEditor) {
  StateTree states({"Active"}, "States");
  StateTree other({"Active"}, "Sites");
  TesMcpStateDelegate delegate;
  std::unique_ptr<QWidget> editor(delegate.createEditor(states.view.viewport(), {}, states.cell(0, 1)));
  ASSERT_NE(qobject_cast<QComboBox*>(editor.get()), nullptr);
  // Both trees hold the same setting, so the title of the parent row alone decides.
  EXPECT_EQ(delegate.createEditor(other.view.viewport(), {}, other.cell(0, 1)), nullptr);
  // The "States" row has no parent row, so its own second column gets no editor either.
  EXPECT_EQ(delegate.createEditor(states.view.viewport(), {}, states.model.index(0, 1)), nullptr);
}

TEST(TesMcpDelegateWidget, StateCodesRoundTripThroughTheTwoBoxes) {
  TesMcpDelegateWidget widget;
  const QList<QCheckBox*> boxes = widget.findChildren<QCheckBox*>();
  ASSERT_EQ(boxes.size(), 2);
  // The texts settle which box is which before boxes[1] is used as the Activate box.
  EXPECT_EQ(boxes[0]->text(), "Don't Care");
  EXPECT_EQ(boxes[1]->text(), "Activate");
  struct Case {
    int code, state;
    bool activateEnabled;
  };
  // Codes outside 0 to 2 read back as 1, and only code 2 locks the Activate box.
  for (const Case& c : {Case{0, 0, true}, Case{1, 1, true}, Case{2, 2, false}, Case{7, 1, true}, Case{-1, 1, true}}) {
    widget.setState(c.code);
    EXPECT_EQ(widget.state(), c.state) << c.code;
    EXPECT_EQ(boxes[1]->isEnabled(), c.activateEnabled) << c.code;
  }
}

}  // namespace
