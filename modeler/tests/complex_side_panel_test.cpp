// The complex side panel the rule pages share: the alias fields for a new
// and a stored alias, the tree's title, the alias select button, and the
// state cells in step with the drawing's state tags.
#include "modeler/rules/complex_side_panel.h"

#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Has to match in two places: SetUp gives this id to the drawn complex, and the alias rows
// inserted by the tests name it as their species.
const QString kSpecies = QStringLiteral("cpx-000001");
const QString kStoredAlias = QStringLiteral("cpa-000001");

// One complex of one molecule whose component has the states p and q, its
// tree (root, component, a row per state) and the fields of a side.
class ComplexSidePanelTest : public tes::test::EditorPageTest {
 protected:
  // The base fixture is set up first, then the drawing, then the tree, because the tree's lookup
  // needs the component pointer that the drawing yields.
  void SetUp() override {
    EditorPageTest::SetUp();
    tes::test::ComplexDrawing draw(scene);
    SdcMol* mol = draw.addMolecule(complex, QStringLiteral("mol-000001"), QPointF(0, 0), {QStringLiteral("bst-000001")});
    mcp = mol->getSdcMcpAt(0);
    mcp->addStateTag(QStringLiteral("p"), QStringLiteral("red"));
    mcp->addStateTag(QStringLiteral("q"), QStringLiteral("blue"));
    complex.setProperty(SdcKey::orvixId, kSpecies);

    auto* root = new QStandardItem(QStringLiteral("Complex: "));
    treeModel.appendRow(root);
    // The lookup ties a tree item to the drawn object behind it. Only the root and the component
    // row are entered; the state rows are reached through their parent.
    items.insert(root, &complex);
    auto* mcpItem = new QStandardItem(QStringLiteral("Molecule Component 1"));
    root->appendRow(mcpItem);
    items.insert(mcpItem, mcp);
    // Same order as the addStateTag calls above, so row 0 and tag 0 are both p, and row 1 and tag
    // 1 are both q. Column 0 holds the name, column 1 the mode.
    for (const QString& state : {QStringLiteral("p"), QStringLiteral("q")})
      mcpItem->appendRow({new QStandardItem(state), new QStandardItem(QStringLiteral("Active"))});
    tree.setModel(&treeModel);
  }

  // Each call builds a new panel over the same fixture members, so tests can use a temporary one
  // and read the outcome from the widgets, the tree and the complex.
  ComplexSidePanel panel(const QString& unnamedTitle = QStringLiteral("undefined")) {
    return ComplexSidePanel({&complex, &treeModel, &items, &tree, &aliasId, &aliasName, &save, &select}, unnamedTitle);
  }
  QString title() const { return treeModel.item(0, 0)->text(); }
  QStandardItem* stateCell(int row) const { return treeModel.item(0, 0)->child(0)->child(row, 1); }
  // Modes as the tests below use them: 0 is Active, 1 is Inactive, 2 is Don't Care.
  int mode(int tag) const { return mcp->getListTesRectItemMcpSticky().at(tag)->getStateMode(); }

  TesScene scene;
  SdcCpx complex;
  SdcMcp* mcp = nullptr;
  // Declared before the view so that it is destroyed after it. The model owns its items; the hash
  // only points to them.
  QStandardItemModel treeModel;
  QHash<QStandardItem*, Sdc*> items;
  QTreeView tree;
  QLineEdit aliasId;
  QLineEdit aliasName;
  QPushButton save;
  QPushButton select;
};

TEST_F(ComplexSidePanelTest, NewAliasIsNamedAndSavedStoredOneIsShownOnly) {
  ASSERT_TRUE(model.db().cpaInsert(kStoredAlias, QStringLiteral("open form"), kSpecies, QString(), QString(), QString()));
  struct Case {
    QString alias, unnamedTitle, name, title;
    bool stored;
  };
  // An empty alias takes its title from unnamedTitle, which may itself be empty and then leaves
  // the bare prefix. A stored alias shows its own name, and unnamedTitle is ignored.
  const Case cases[] = {
      {QString(), QStringLiteral("undefined"), QString(), QStringLiteral("Complex: undefined"), false},
      {QString(), QString(), QString(), QStringLiteral("Complex: "), false},
      {kStoredAlias, QStringLiteral("undefined"), QStringLiteral("open form"), QStringLiteral("Complex: open form"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // A name typed before must not stay in the fields of another alias.
    aliasName.setText(QStringLiteral("typed"));
    // The complex gets the stale name too, so "open form" can only come from the inserted row, and
    // the checks on the complex prove that showAlias overwrites it.
    complex.setProperty(SdcKey::cpxAliasName, QStringLiteral("typed"));
    panel(c.unnamedTitle).showAlias(c.alias);
    EXPECT_EQ(aliasId.text(), c.alias);
    EXPECT_EQ(aliasName.text(), c.name);
    EXPECT_EQ(aliasName.isReadOnly(), c.stored);
    EXPECT_EQ(save.isEnabled(), !c.stored);
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasOrvixId), c.alias);
    EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasName), c.name);
  }
}

TEST_F(ComplexSidePanelTest, ComplexAliasIsShownFromTheComplexAlone) {
  // This test inserts no alias row, so the name shown has to come from the complex's own
  // properties.
  complex.setProperty(SdcKey::cpxAliasOrvixId, kStoredAlias);
  complex.setProperty(SdcKey::cpxAliasName, QStringLiteral("kept"));
  panel().showComplexAlias();
  EXPECT_EQ(aliasId.text(), kStoredAlias);
  EXPECT_EQ(aliasName.text(), QStringLiteral("kept"));
  EXPECT_TRUE(aliasName.isReadOnly());
  EXPECT_FALSE(save.isEnabled());
  EXPECT_EQ(title(), QStringLiteral("Complex: kept"));

  // Clearing the id makes the fields editable again, and the empty name brings back the default
  // unnamed title.
  complex.setProperty(SdcKey::cpxAliasOrvixId, QString());
  complex.setProperty(SdcKey::cpxAliasName, QString());
  panel().showComplexAlias();
  EXPECT_FALSE(aliasName.isReadOnly());
  EXPECT_TRUE(save.isEnabled());
  EXPECT_EQ(title(), QStringLiteral("Complex: undefined"));
}

TEST_F(ComplexSidePanelTest, SelectButtonOnlyWhereTheSpeciesHasAliases) {
  // Enabled beforehand, so that the first check proves the panel switched it off.
  select.setEnabled(true);
  panel().updateSelectButton();
  EXPECT_FALSE(select.isEnabled());

  ASSERT_TRUE(model.db().cpaInsert(kStoredAlias, QStringLiteral("open form"), kSpecies, QString(), QString(), QString()));
  panel().updateSelectButton();
  EXPECT_TRUE(select.isEnabled());

  // The alias row still exists here; without a species id on the complex the button goes off all
  // the same.
  complex.setProperty(SdcKey::orvixId, QString());
  panel().updateSelectButton();
  EXPECT_FALSE(select.isEnabled());
}

TEST_F(ComplexSidePanelTest, EditedStateCellsSetTheTagsAndRefreshShowsThem) {
  const ComplexSidePanel side = panel();
  // The cell's text selects the mode, its row selects the tag, and the returned component tells
  // the caller what changed.
  stateCell(0)->setText(QStringLiteral("Inactive"));
  EXPECT_EQ(side.applyStateCell(stateCell(0)), mcp);
  stateCell(1)->setText(QStringLiteral("Don't Care"));
  EXPECT_EQ(side.applyStateCell(stateCell(1)), mcp);
  // These modes reappear in the component's states text below: 1 is written as "-" and 2 as "0".
  EXPECT_EQ(mode(0), 1);
  EXPECT_EQ(mode(1), 2);
  // The component states themselves now carry the modes.
  EXPECT_EQ(mcp->getProperty(SdcKey::states), QStringLiteral("p(-);q(0)"));

  // Neither the name column nor the root is a state cell.
  EXPECT_EQ(side.applyStateCell(treeModel.item(0, 0)->child(0)->child(0, 0)), nullptr);
  EXPECT_EQ(side.applyStateCell(treeModel.item(0, 0)), nullptr);
  EXPECT_EQ(side.applyStateCell(nullptr), nullptr);

  // Changes the tag behind the panel's back, so cell 0 still reads Inactive until the refresh.
  // Cell 1 must keep its text, since its tag is still in mode 2.
  mcp->getListTesRectItemMcpSticky().at(0)->setStateMode(0);
  side.refreshStateCells();
  EXPECT_EQ(stateCell(0)->text(), QStringLiteral("Active"));
  EXPECT_EQ(stateCell(1)->text(), QStringLiteral("Don't Care"));
}

}  // namespace
