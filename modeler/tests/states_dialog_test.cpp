// The component states dialog: adding, renaming, recolouring and removing
// state tags, applied at once to the preview and to the component.
#include "modeler/details/tes_details_mcp_dialog_states.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_mol.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "ui_tes_details_mcp_dialog_states.h"

#include <QStandardItemModel>

namespace {

// Draws one 60 x 30 component into a scene and opens the dialog on it. Tests act through the
// dialog's own widgets and then compare three lists that have to agree: the rows, the tags in the
// preview and the tags on the component.
class StatesDialog : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    tes::test::MoleculeDrawing drawing(*scene);
    mcp = drawing.addComponent(&mol, QRectF(-30, -15, 60, 30), QStringLiteral("kinase"));
    dialog = std::make_unique<TesDetailsMcpDialogStates>(mcp, nullptr);
    ui = dialog->form();
  }
  // The dialog works on a component drawn into the scene, so it goes first. Left to the
  // destructor, both would outlive the base class's TearDown.
  void TearDown() override {
    dialog.reset();
    scene.reset();
    EditorPageTest::TearDown();
  }

  // Replaces the text instead of adding to it, since a refused name stays in the line.
  void type(const QString& text) {
    ui->lineEdit_stateName->clear();
    typeInto(ui->lineEdit_stateName, text);
  }
  // Adds a state through the line edit and the Add button.
  void add(const QString& text) {
    // A refused name leaves the button disabled, and a click on a disabled button does nothing, so
    // callers have to check what was added.
    type(text);
    ui->pushButton_add->click();
  }
  QStringList componentTagNames() const {
    QStringList names;
    for (TesRectItemMcpSticky* tag : mcp->getListTesRectItemMcpSticky()) names << tag->getStateName();
    return names;
  }
  QStringList previewTagNames() const {
    QStringList names;
    for (TesRectItemMcpSticky* tag : dialog->getPreviewMcpItem()->getListTesRectItemMcpSticky())
      names << tag->getStateName();
    return names;
  }
  QStringList rows() const {
    QStringList texts;
    for (int r = 0; r < dialog->getStateModel()->rowCount(); ++r) texts << dialog->getStateModel()->item(r)->text();
    return texts;
  }
  // Selecting through the selection model emits no clicked signal, so the slot is called directly,
  // after the selection it may rely on is in place.
  void clickRow(int row) {
    const QModelIndex index = dialog->getStateModel()->index(row, 0);
    ui->listView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    dialog->on_listView_clicked(index);
  }

  std::unique_ptr<TesSceneMol> scene = std::make_unique<TesSceneMol>();
  SdcMol mol;
  // Set by SetUp, once the component is drawn.
  SdcMcp* mcp = nullptr;
  std::unique_ptr<TesDetailsMcpDialogStates> dialog;
  // Belongs to the current dialog: a test that replaces the dialog has to fetch it again.
  Ui::TesDetailsMcpDialogStatesClass* ui = nullptr;
};

TEST_F(StatesDialog, OpensEmptyForAComponentWithoutStates) {
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_FALSE(ui->pushButton_remove->isEnabled());
  EXPECT_FALSE(ui->pushButton_changeColor->isEnabled());
  EXPECT_FALSE(ui->pushButton_add->isEnabled());
  EXPECT_EQ(dialog->windowTitle(), "Molecule Component States");
  // The preview takes the component's size, 60 x 30, from the rectangle drawn in SetUp.
  EXPECT_EQ(dialog->getPreviewMcpItem()->rect().size(), QSizeF(60, 30));
}

TEST_F(StatesDialog, NamesAreTrimmedAndCaseSensitiveAndNeverTwice) {
  add(QStringLiteral(" p "));
  EXPECT_EQ(rows(), QStringList{"p"});
  EXPECT_EQ(componentTagNames(), QStringList{"p"});
  EXPECT_EQ(previewTagNames(), QStringList{"p"});
  EXPECT_EQ(mcp->getProperty(SdcKey::states), "p");
  EXPECT_TRUE(ui->lineEdit_stateName->text().isEmpty());
  // The question about the colour of the new tag.
  ASSERT_EQ(prompter.messages().size(), 1);
  const tes::Prompter::Message& question = prompter.messages().first();
  EXPECT_EQ(question.icon, tes::Prompter::Icon::Question);
  EXPECT_EQ(question.text, "The default color is used for the new molecule state tag.");
  EXPECT_EQ(question.informativeText, "Do you want to select/change the color?");
  EXPECT_EQ(question.buttons, tes::Prompter::Yes | tes::Prompter::No);
  EXPECT_EQ(question.defaultButton, tes::Prompter::No);
  // Answered No: the light grey default stays.
  EXPECT_EQ(mcp->getListTesRectItemMcpSticky().first()->getColor(), QColor(Qt::lightGray));

  // With "p" in the list, " p" is trimmed to a duplicate and "   " to an empty name, so each of
  // these keeps Add disabled.
  for (const char* taken : {"p", " p", "", "   "}) {
    type(QString::fromUtf8(taken));
    EXPECT_FALSE(ui->pushButton_add->isEnabled()) << taken;
  }
  type(QStringLiteral("P"));
  EXPECT_TRUE(ui->pushButton_add->isEnabled());
  ui->pushButton_add->click();
  EXPECT_EQ(rows(), (QStringList{"p", "P"}));
  // The stored property joins the names with ";" in the order of the rows.
  EXPECT_EQ(mcp->getProperty(SdcKey::states), "p;P");

  // A name composed otherwise than one there ("é" as one character or as
  // "e" and a combining accent) shows as that state: never twice.
  type(QString::fromUtf8("\u00E9"));
  ui->pushButton_add->click();
  for (const char* taken : {"e\u0301", "\u00E9", " e\u0301 "}) {
    type(QString::fromUtf8(taken));
    EXPECT_FALSE(ui->pushButton_add->isEnabled()) << taken;
  }
  EXPECT_EQ(rows(), (QStringList{"p", "P", QString::fromUtf8("\u00E9")}));
}

TEST_F(StatesDialog, NamesThatWouldBreakTheStoredStateCodesAreRefused) {
  // Stored with ";" between names, "p;q" could not be told from the two states p and q. The quote,
  // "<" and "&" are characters XML reserves for markup.
  for (const char* bad : {"p\"", "<p", "p&q", "p;q"}) {
    type(QString::fromUtf8(bad));
    EXPECT_FALSE(ui->pushButton_add->isEnabled()) << bad;
    ui->pushButton_add->click();  // the slot checks too
  }
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(componentTagNames().isEmpty());

  add(QStringLiteral("u"));
  // Setting the item's text stands for a rename in the list, which bypasses the line edit, so the
  // same rule has to hold there. The component keeps the last valid name.
  dialog->getStateModel()->item(0)->setText(QStringLiteral("u;p"));
  EXPECT_FALSE(ui->pushButton_goBack->isEnabled());
  EXPECT_EQ(componentTagNames(), QStringList{"u"});
}

TEST_F(StatesDialog, ARenameToADuplicateOrEmptyNameDisablesDoneUntilMended) {
  add(QStringLiteral("p"));
  add(QStringLiteral("u"));
  QStandardItem* second = dialog->getStateModel()->item(1);
  // "p" is already the name of row 0. While the list shows the bad text, the component still
  // carries "u", so a half-finished rename never reaches it.
  for (const char* bad : {"p", ""}) {
    second->setText(QString::fromUtf8(bad));
    EXPECT_FALSE(ui->pushButton_goBack->isEnabled()) << bad;
    EXPECT_EQ(componentTagNames(), (QStringList{"p", "u"}));
  }
  // One valid name enables Done again and reaches the component's tag, its tooltip, the preview
  // and the stored property.
  second->setText(QStringLiteral("ub"));
  EXPECT_TRUE(ui->pushButton_goBack->isEnabled());
  EXPECT_EQ(componentTagNames(), (QStringList{"p", "ub"}));
  EXPECT_EQ(previewTagNames(), (QStringList{"p", "ub"}));
  EXPECT_EQ(mcp->getListTesRectItemMcpSticky().at(1)->toolTip(), "State: ub");
  EXPECT_EQ(mcp->getProperty(SdcKey::states), "p;ub");
}

TEST_F(StatesDialog, ACancelledOrBlackColourKeepsThePreviousOne) {
  // Both answers are queued before add(), which asks at once: Yes leads on to the colour choice,
  // and that returns red.
  prompter.answerButtons({tes::Prompter::Yes});
  prompter.answerColor(QColor(Qt::red));
  add(QStringLiteral("p"));
  ASSERT_EQ(prompter.colors().size(), 1);
  EXPECT_EQ(prompter.colors().first().title, "Select Color for Molecule Component State Tag");
  // The choice starts from the default grey, the colour the new tag has until another is picked.
  EXPECT_EQ(prompter.colors().first().initial, QColor(Qt::lightGray));
  EXPECT_EQ(mcp->getListTesRectItemMcpSticky().first()->getColor(), QColor(Qt::red));

  clickRow(0);
  ASSERT_TRUE(ui->pushButton_changeColor->isEnabled());
  // An invalid QColor is what Qt's colour dialog returns when it is cancelled.
  prompter.answerColor(QColor());          // cancelled
  ui->pushButton_changeColor->click();
  prompter.answerColor(QColor(Qt::black));  // black is never a tag colour
  ui->pushButton_changeColor->click();
  EXPECT_EQ(mcp->getListTesRectItemMcpSticky().first()->getColor(), QColor(Qt::red));
  EXPECT_EQ(dialog->getPreviewMcpItem()->getListTesRectItemMcpSticky().first()->getColor(), QColor(Qt::red));
  // A usable colour after two refused ones shows that the button still works and that red was kept
  // for the right reason.
  prompter.answerColor(QColor(Qt::blue));
  ui->pushButton_changeColor->click();
  EXPECT_EQ(mcp->getListTesRectItemMcpSticky().first()->getColor(), QColor(Qt::blue));
}

TEST_F(StatesDialog, RemovingTheSelectedStateRemovesItsTagsAndRewritesTheStates) {
  add(QStringLiteral("p"));
  add(QStringLiteral("u"));
  add(QStringLiteral("x"));
  // The middle row tells a wrong index apart: removing the first would leave "u;x", the last
  // "p;u".
  clickRow(1);
  ASSERT_TRUE(ui->pushButton_remove->isEnabled());
  ui->pushButton_remove->click();
  EXPECT_EQ(rows(), (QStringList{"p", "x"}));
  EXPECT_EQ(componentTagNames(), (QStringList{"p", "x"}));
  EXPECT_EQ(previewTagNames(), (QStringList{"p", "x"}));
  EXPECT_EQ(mcp->getProperty(SdcKey::states), "p;x");
  // After a removal both buttons are disabled again until another row is clicked.
  EXPECT_FALSE(ui->pushButton_remove->isEnabled());
  EXPECT_FALSE(ui->pushButton_changeColor->isEnabled());
}

TEST_F(StatesDialog, WithRelatedItemsRemoveStaysDisabledAndTheNoteIsShown) {
  add(QStringLiteral("p"));
  // Set before the click, because clicking a row is what would otherwise enable Remove.
  dialog->setMoveOnly(true);
  clickRow(0);
  EXPECT_FALSE(ui->pushButton_remove->isEnabled());
  EXPECT_TRUE(ui->pushButton_changeColor->isEnabled());
  // The dialog is not shown here, and a child of a hidden window is never visible, so the test
  // asks for the label's own hidden flag.
  EXPECT_FALSE(ui->label_relatedItemWarning->isHidden());
  EXPECT_EQ(ui->label_relatedItemWarning->text(), "There are related item(s) and \"Remove\" is disabled.");
  dialog->setMoveOnly(false);
  EXPECT_TRUE(ui->label_relatedItemWarning->isHidden());
}

TEST_F(StatesDialog, ExistingTagsAreListedAndTheDialogLooksRight) {
  // These tags go straight onto the component, past the dialog opened in SetUp; a new dialog has
  // to read them when it is built.
  mcp->addStateTag(QStringLiteral("p"), QStringLiteral("#ff0000"));
  mcp->addStateTag(QStringLiteral("u"), QStringLiteral("#00aa00"));
  dialog = std::make_unique<TesDetailsMcpDialogStates>(mcp, nullptr);
  // The old form went with the old dialog, so the pointer must be renewed before type() or
  // clickRow() uses it.
  ui = dialog->form();
  dialog->setMoveOnly(false);
  EXPECT_EQ(rows(), (QStringList{"p", "u"}));
  EXPECT_EQ(dialog->getPreviewMcpItem()->getListTesRectItemMcpSticky().at(1)->getColor(), QColor("#00aa00"));
  // Fills the line and selects a row, so the picture shows the dialog in use.
  type(QStringLiteral("pp"));
  clickRow(0);
  dialog->show();
  const QString path = screenshot(*dialog, QStringLiteral("states_dialog"));
  // Only a non-empty path is checked; the look itself is not compared.
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
