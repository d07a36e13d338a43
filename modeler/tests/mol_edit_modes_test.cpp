// The molecule editor's modes: a molecule used by other items (move-only),
// read-only, and Save and Clear.
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_scene_mol.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/scene_mouse.h"

#include "ui_mol_edit_widget_control.h"
#include "ui_mol_edit_widget_tree.h"

#include <QLineF>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

// Fixture that holds a molecule page without a main window. Tests press the real buttons through
// the two forms and compare the page's state with rows in the model database.
class MolEditModes : public tes::test::EditorPageTest {
 protected:
  // The base fixture is set up before the page is built, and the form pointers are taken from the
  // page's own widgets, so this order has to stay.
  void SetUp() override {
    EditorPageTest::SetUp();
    page = std::make_unique<MolEdit>();
    control = page->getWidgetControl()->form();
    tree = page->getWidgetTree()->form();
  }
  // Reverse order of SetUp: the page is destroyed while the base fixture is still in place. The
  // form pointers dangle from here on.
  void TearDown() override {
    page.reset();
    EditorPageTest::TearDown();
  }
  // A new molecule of one component with one site, saved; answers its id.
  QString saveSmallMolecule() {
    page->createNew();
    // The answer is registered before the click, because the dialog opens and waits for its result
    // inside the click.
    prompter.answerDialog([](QDialog& dialog) {
      dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
      return dialog.result();
    });
    tree->pushButton_addMcp->click();
    SdcMcp* mcp = page->getSdcMol()->getListSdcMcp().value(0);
    // value(0) gives a null pointer for an empty list. That case and a failed save both return an
    // empty id, which callers must assert against before using it.
    if (!mcp) return QString();
    // The component is selected first so that the new site has a component to belong to.
    page->getWidgetTree()->selectSdc(mcp);
    tree->pushButton_addBst->click();
    return page->saveData(false) ? page->getSdcMol()->getOrvixId() : QString();
  }

  std::unique_ptr<MolEdit> page;
  Ui::MolEditWidgetControlClass* control = nullptr;
  Ui::MolEditWidgetTreeClass* tree = nullptr;
};

TEST_F(MolEditModes, AMoleculeUsedByAComplexCanBeMovedButNotTakenApart) {
  const QString id = saveSmallMolecule();
  ASSERT_FALSE(id.isEmpty());
  // The usage row goes directly into the database, unnoticed by the open page. The molecule is
  // therefore closed and loaded again before the mode is checked.
  ASSERT_TRUE(model.db().cpxMolInsert(QStringLiteral("cpx-000001"), id, QStringLiteral("0")));
  page->slot_cancel();
  page->loadMol(id);
  EXPECT_TRUE(page->isMoveOnly());
  // isHidden is used because the page has not been shown yet; isVisible would be false for its
  // children whatever their own state.
  EXPECT_FALSE(tree->widget_relatedItems->isHidden());
  EXPECT_EQ(tree->lineEdit_relatedItemWarning->text(), "Note: Related items found, can NOT add/remove.");
  EXPECT_FALSE(control->pushButton_relatedItems->isHidden());
  EXPECT_TRUE(page->getWidgetDetails()->getDetailsMcp()->isUsed());
  SdcMcp* mcp = page->getSdcMol()->getListSdcMcp().value(0);
  ASSERT_NE(mcp, nullptr);
  page->getWidgetTree()->selectSdc(mcp);
  // With a component selected and clicked, the disabled buttons below cannot be explained by a
  // missing selection.
  page->getWidgetTree()->on_treeView_clicked(mcp->index());
  for (QPushButton* button : {tree->pushButton_addMcp, tree->pushButton_addBst, tree->pushButton_remove})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

  // Nothing locks the page itself: Save stays Save, and a drag moves the
  // component, marks the page and is stored with the parts as they were.
  EXPECT_EQ(control->pushButton_save->text(), "Save");
  // Gives one row per component and per site, so this molecule yields two, with 'bst' sorted
  // before 'mcp'. Comparing the rows before and after the save shows that no part was added,
  // dropped or moved to another molecule.
  const QString partsRows = "select 'mcp', orvixId, molOrvixId from mcp union all "
                            "select 'bst', orvixId, molOrvixId from bst order by 1";
  const QList<QStringList> parts = model.query(partsRows);
  ASSERT_EQ(parts.size(), 2);
  const QString drawingRow = "select graphicsInfo from mol where orvixId = '" + id + "'";
  const QList<QStringList> drawing = model.query(drawingRow);
  page->show();
  {
    tes::test::SceneMouse mouse(*page->getSceneMol());
    const QPointF before = mcp->getTesEllipseItemMcp()->sceneBoundingRect().center();
    mouse.drag(before, before + QPointF(60, 30));
    // The requested move of (60, 30) is about 67 units long. Asking for more than 30 proves a real
    // move without fixing the exact landing point.
    EXPECT_GT(QLineF(before, mcp->getTesEllipseItemMcp()->sceneBoundingRect().center()).length(), 30.0);
  }
  EXPECT_TRUE(page->isContentChanged());
  EXPECT_EQ(control->pushButton_save->text(), "Save*");
  control->pushButton_save->click();
  // The save has to go through without any message, even though the molecule is in use.
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  EXPECT_EQ(control->pushButton_save->text(), "Save");
  EXPECT_NE(model.query(drawingRow), drawing) << "the moved drawing is stored";
  EXPECT_EQ(model.query(partsRows), parts);
  EXPECT_EQ(model.rowCount("cpxMol"), 1);
  EXPECT_TRUE(page->isMoveOnly());

  // A molecule in use goes through the related-items check: No keeps it all,
  // Yes deletes the complex that uses it and then the molecule.
  QStringList shown;
  // The handler runs during the delete click and records which dialog appeared. Its result is cast
  // to int so that it has the same type as dialog.result().
  prompter.answerDialog([&](QDialog& dialog) {
    shown << dialog.objectName();
    return int(QDialog::Rejected);
  });
  control->pushButton_delete->click();
  EXPECT_EQ(shown, QStringList{"MolRelatedItemCheckClass"});
  EXPECT_EQ(model.rowCount("mol"), 1);
  EXPECT_EQ(model.rowCount("cpxMol"), 1);
  prompter.answerDialog([](QDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("pushButton_yes"))->click();
    return dialog.result();
  });
  // The same button with the opposite answer: the rows that survived the refusal above are now
  // gone from both tables.
  control->pushButton_delete->click();
  EXPECT_EQ(model.rowCount("mol"), 0);
  EXPECT_EQ(model.rowCount("cpxMol"), 0);

  // A new molecule leaves the mode.
  page->createNew();
  EXPECT_FALSE(page->isMoveOnly());
  EXPECT_TRUE(tree->widget_relatedItems->isHidden());
  EXPECT_TRUE(tree->pushButton_addMcp->isEnabled());
}

// In read-only mode the save button keeps its place but sends a different signal, so the test
// watches both signals on one click.
TEST_F(MolEditModes, ReadOnlyTurnsSaveIntoEnableEdit) {
  page->createNew();
  page->setReadOnly(true);
  EXPECT_EQ(control->pushButton_save->text(), "Enable Edit");
  EXPECT_FALSE(control->pushButton_saveAndBack->isEnabled());
  EXPECT_FALSE(tree->pushButton_addMcp->isEnabled());
  QSignalSpy enable(page->getWidgetControl(), &MolEditWidgetControl::requestToEnableEdit);
  QSignalSpy save(page->getWidgetControl(), &MolEditWidgetControl::signal_save);
  // Clicking a disabled button emits nothing, so it is enabled explicitly to make sure the click
  // reaches the control.
  control->pushButton_save->setEnabled(true);
  control->pushButton_save->click();
  EXPECT_EQ(enable.count(), 1);
  EXPECT_EQ(save.count(), 0);
  page->setReadOnly(false);
  EXPECT_EQ(control->pushButton_save->text(), "Save");
}

TEST_F(MolEditModes, SaveAndClearStoresTheMoleculeAndLeavesTheEditingArea) {
  const QString id = saveSmallMolecule();
  ASSERT_FALSE(id.isEmpty());
  // Changes the entity after its first save, so the annotation found in the database can only come
  // from the second save.
  page->getSdcMol()->setProperty(SdcKey::annotation, QStringLiteral("changed after the save"));
  ASSERT_TRUE(control->pushButton_saveAndBack->isEnabled());
  control->pushButton_saveAndBack->click();
  EXPECT_EQ(model.query("select annotation from mol"), QList<QStringList>{{"changed after the save"}});
  EXPECT_FALSE(page->isEditAreaEnabled());
  // The page still holds a molecule object after clearing, but an empty one, so getSdcMol can be
  // called without a null check here.
  EXPECT_TRUE(page->getSdcMol()->isEmpty());
  EXPECT_FALSE(page->isContentChanged());
  // Removing another molecule from the list leaves the page as it is.
  ASSERT_TRUE(model.db().insertMol("mol-000900", "Ras", "", "", "100", "", "", "", "", ""));
  // Puts the saved molecule back on the page, so that the removal below concerns a different one.
  // The table holds two rows at this point and must end with one.
  page->loadMol(id);
  // Registers the Yes for the confirmation before removeMol asks for it.
  prompter.answerButtons({tes::Prompter::Yes});
  page->removeMol(QStringLiteral("mol-000900"));
  EXPECT_EQ(page->getSdcMol()->getOrvixId(), id);
  EXPECT_EQ(model.rowCount("mol"), 1);
}

// Saving depends on the molecule having a component: the save button is enabled with one and
// disabled again once the list is empty.
TEST_F(MolEditModes, RemovingTheLastComponentDisablesSaving) {
  page->createNew();
  prompter.answerDialog([](QDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
    return dialog.result();
  });
  tree->pushButton_addMcp->click();
  SdcMcp* mcp = page->getSdcMol()->getListSdcMcp().value(0);
  ASSERT_NE(mcp, nullptr);
  EXPECT_TRUE(control->pushButton_save->isEnabled());
  // The remove button works on the tree's selection, so the component is selected first.
  page->getWidgetTree()->selectSdc(mcp);
  tree->pushButton_remove->click();
  EXPECT_TRUE(page->getSdcMol()->getListSdcMcp().isEmpty());
  for (QPushButton* button : {control->pushButton_save, control->pushButton_saveAndBack, control->pushButton_changeColor})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
}

}  // namespace
