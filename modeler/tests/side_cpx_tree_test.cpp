/*
 * Runs a TesSideCpxTree widget against a model database and checks its rows, its signals and its
 * preview. The fixture stores two species and two aliases by SQL, and loadTree() turns them into a
 * standard item model with species at the top level and aliases as their children. Tests then act
 * through child widgets found by object name or by calling the view's slots directly with an
 * index. An index exists only after a load, so each test loads before it selects or clicks.
 */
#include "modeler/browser/tes_side_cpx_tree.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeler/tests/installed_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/tests/settings_sandbox.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A complex of molecule mol-000001 alone, whose one component fills the box.
QString boxInfo(const QString& id, int w, int h) {
  // The complex, molecule and component boxes share %2 and %3, so one arg() call sizes all three:
  // boxInfo(id, 80, 40) makes each 80 by 40. arg() fills the lowest marker left, so the calls must
  // stay in the order id, w, h.
  return QStringLiteral("<!DOCTYPE doc>\n<schema>\n <cpx orvixId=\"%1\" sdcType=\"4\">\n"
                        "  <boundingRect x=\"5\" y=\"5\" w=\"%2\" h=\"%3\"/>\n"
                        "  <mol orvixId=\"mol-000001\" posIndex=\"0\"><boundingRect x=\"0\" y=\"0\" w=\"%2\" h=\"%3\"/>"
                        "<mcp posIndex=\"0\"><boundingRect x=\"0\" y=\"0\" w=\"%2\" h=\"%3\"/></mcp></mol>\n"
                        " </cpx>\n</schema>\n")
      .arg(id)
      .arg(w)
      .arg(h);
}

class SideCpxTree : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    tes::test::InstalledModelDbTest::SetUp();
    // The cache is reached through Tes and not through a widget, so it can outlast a test.
    // Clearing it on both sides keeps icons of equal ids from passing between tests.
    Tes::clearIconCache();
    // Species AB with two aliases (one without a name), species A without any.
    ASSERT_TRUE(model.exec("insert into cpx (orvixId, shortName, graphicsInfo) values ('cps-000001', 'AB', '" +
                           boxInfo("cps-000001", 80, 40) + "')"));
    // The XML quotes its attributes with double quotes only, which lets it stand unescaped inside
    // a single-quoted SQL literal. An apostrophe in an id would end the literal early.
    ASSERT_TRUE(model.exec("insert into cpx (orvixId, shortName, graphicsInfo) values ('cps-000002', 'A', '" +
                           boxInfo("cps-000002", 40, 40) + "')"));
    ASSERT_TRUE(model.exec(
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000001', 'AB active', 'cps-000001')"));
    // The empty alias is the case that makes the tree fall back to the id, "Complex: cpa-000002",
    // while it lists by name.
    ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000002', '', 'cps-000001')"));
    ASSERT_TRUE(model.exec("insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-000001', 'mol-000001', '0')"));
  }
  void TearDown() override {
    Tes::clearIconCache();
    tes::test::InstalledModelDbTest::TearDown();
  }
  // Flattens both levels into one list, with children indented by two spaces, so a single
  // comparison checks text, order and nesting.
  QStringList labels(TesSideCpxTree& tree) {
    QStringList texts;
    QStandardItemModel* m = tree.itemModel();
    for (int r = 0; r < m->rowCount(); ++r) {
      texts << m->item(r)->text();
      for (int c = 0; c < m->item(r)->rowCount(); ++c) texts << "  " + m->item(r)->child(c)->text();
    }
    return texts;
  }
  // Looks only under the first species. Nothing is checked for null, so the tree must be loaded
  // and row must be 0 or 1 with the fixture's data.
  QModelIndex alias(TesSideCpxTree& tree, int row) { return tree.itemModel()->item(0)->child(row)->index(); }

  // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole life
  // of a test's widgets.
  tes::test::SettingsSandbox settings;
};

TEST_F(SideCpxTree, SpeciesWithTheirAliasesByNameOrId) {
  // Must start before the tree is built: Qt prints this warning during construction, when an
  // on_object_signal slot finds no matching child.
  tes::test::DiagnosticCapture capture;
  TesSideCpxTree tree;
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  EXPECT_EQ(tree.itemModel()->rowCount(), 0);
  tree.loadTree(1);
  EXPECT_EQ(labels(tree), QStringList({"Species: AB", "  Complex: AB active", "  Complex: cpa-000002", "Species: A"}));
  EXPECT_FALSE(tree.itemModel()->item(0)->icon().isNull());
  EXPECT_TRUE(tree.treeView()->isExpanded(tree.itemModel()->item(0)->index()));

  // Changing the combo box relabels the rows by itself; no loadTree() call follows.
  tree.findChild<QComboBox*>("comboBox")->setCurrentIndex(0);
  EXPECT_EQ(labels(tree), QStringList({"Species: cps-000001", "  Complex: cpa-000001", "  Complex: cpa-000002",
                                       "Species: cps-000002"}));

  tree.findChild<QRadioButton*>("radioButton_complexSpeciesOnly")->click();
  EXPECT_FALSE(tree.treeView()->isExpanded(tree.itemModel()->item(0)->index()));
  // A reload must keep both choices made above, the collapsed species and the listing by id.
  tree.reload();
  EXPECT_FALSE(tree.treeView()->isExpanded(tree.itemModel()->item(0)->index()));
  EXPECT_EQ(tree.itemModel()->item(0)->text(), "Species: cps-000001");  // List By kept
}

// Long names are listed shortened with their lengths in the tool tips.
TEST_F(SideCpxTree, LongNamesAreShortenedWithTheirLengths) {
  ASSERT_TRUE(
      model.exec(QString("update cpx set shortName = '%1' where orvixId = 'cps-000002'").arg(QString(300, 'S'))));
  ASSERT_TRUE(model.exec(QString("insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000003', '%1', "
                                 "'cps-000002')")
                             .arg(QString(50000, 'L'))));
  TesSideCpxTree tree;
  tree.loadTree(1);
  const QString ellipsis(QChar(0x2026));
  EXPECT_EQ(labels(tree), QStringList({"Species: AB", "  Complex: AB active", "  Complex: cpa-000002",
                                       "Species: " + QString(200, 'S') + ellipsis,
                                       "  Complex: " + QString(200, 'L') + ellipsis}));
  const QString tip = "The name has %1 characters; it is shown shortened here and kept whole in the model.";
  EXPECT_EQ(tree.itemModel()->item(1)->toolTip(), tip.arg("300"));
  // The count is grouped with a comma from a thousand up: 300 stays "300", 50000 becomes "50,000".
  EXPECT_EQ(tree.itemModel()->item(1)->child(0)->toolTip(), tip.arg("50,000"));
  EXPECT_TRUE(tree.itemModel()->item(0)->toolTip().isEmpty());
}

TEST_F(SideCpxTree, EditRemoveAndDoubleClicksTellSpeciesFromAliases) {
  TesSideCpxTree tree;
  tree.show();
  tree.loadTree(1);
  QSignalSpy edits(&tree, &TesSideCpxTree::editItem);
  QSignalSpy aliasEdits(&tree, &TesSideCpxTree::editAliasItem);
  QSignalSpy removes(&tree, &TesSideCpxTree::removeItem);
  QSignalSpy aliasRemoves(&tree, &TesSideCpxTree::removeAliasItem);
  // Nothing is current yet, so neither button has a row to act on and the four counts must add up
  // to 0.
  tree.findChild<QPushButton*>("pushButton_remove")->click();
  tree.findChild<QPushButton*>("pushButton_edit")->click();
  EXPECT_EQ(edits.count() + aliasEdits.count() + removes.count() + aliasRemoves.count(), 0);

  tree.on_treeView_doubleClicked(alias(tree, 1));
  ASSERT_EQ(aliasEdits.count(), 1);
  EXPECT_EQ(aliasEdits.last().at(0).toString(), "cpa-000002");
  const QModelIndex species = tree.itemModel()->item(0)->index();
  tree.on_treeView_doubleClicked(species);
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.last().at(0).toString(), "cps-000001");
  // The slot was called directly, without a mouse event, so the view's own expand-on-double-click
  // plays no part in this result.
  EXPECT_TRUE(tree.treeView()->isExpanded(species));

  // The buttons act on the current index, not on the row last double-clicked. This alias is
  // labelled "AB active", yet its id is what gets signalled.
  tree.treeView()->setCurrentIndex(alias(tree, 0));
  tree.findChild<QPushButton*>("pushButton_remove")->click();
  EXPECT_EQ(aliasRemoves.last().at(0).toString(), "cpa-000001");
  tree.treeView()->setCurrentIndex(tree.itemModel()->item(1)->index());
  tree.findChild<QPushButton*>("pushButton_remove")->click();
  EXPECT_EQ(removes.last().at(0).toString(), "cps-000002");
}

TEST_F(SideCpxTree, AClickPreviewsTheSpeciesOrItsAliasAndALoadClearsIt) {
  TesSideCpxTree tree;
  tree.loadTree(1);
  tree.on_treeView_clicked(tree.itemModel()->item(0)->index());
  EXPECT_FALSE(tree.previewScene()->items().isEmpty());
  // The stored box starts at (5, 5) and measures 80 by 40, so drawn in place its centre would be
  // (45, 25). The preview has to move it to the origin.
  EXPECT_EQ(tree.previewScene()->itemsBoundingRect().center(), QPointF(0, 0));
  tree.on_treeView_clicked(alias(tree, 0));
  EXPECT_FALSE(tree.previewScene()->items().isEmpty());
  tree.loadTree(1);
  EXPECT_TRUE(tree.previewScene()->items().isEmpty());
}

}  // namespace
