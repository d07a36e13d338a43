// The molecule page at the program's start size (1440 x 900): every label
// and button of its panels reads whole, and no property panel scrolls
// sideways, whichever part of the molecule is selected.
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/clipped_texts.h"
#include "modeler/tests/editor_harness.h"

#include "ui_mol_edit_widget_tree.h"
#include "ui_tes_details_mol.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

using tes::test::clippedTexts;
using tes::test::sidewaysScrollAreas;

// The page in a window of the start size, in a desktop font of the point
// size the test runs with (the offscreen platform's own font is larger
// than a desktop's).
class MolEditLayout : public tes::test::EditorPageTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    previousFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), GetParam()));
    EditorPageTest::SetUp();
    tes::setDesktopSizeSource([] { return QSize(1440, 900); });
    window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1440, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    page = window->showMolEdit();
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    EditorPageTest::TearDown();
    QApplication::setFont(previousFont);
  }

  // The panels a user reads: the buttons, the tree and the property panel.
  QStringList clipped() {
    QApplication::processEvents();
    QStringList texts = clippedTexts(page->getWidgetControl()) + clippedTexts(page->getWidgetTree()) +
                        clippedTexts(page->getWidgetDetails());
    for (const QString& area : sidewaysScrollAreas(page->getWidgetDetails()))
      texts << QStringLiteral("scrolls sideways: ") + area;
    return texts;
  }

  SdcMcp* addComponent(SdcMcp* reference) {
    if (reference) page->getWidgetTree()->selectSdc(reference);
    prompter.answerDialog([](QDialog& dialog) {
      dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
      return dialog.result();
    });
    page->getWidgetTree()->form()->pushButton_addMcp->click();
    return page->getSdcMol()->getListSdcMcp().value(page->getSdcMol()->getListSdcMcp().size() - 1);
  }

  QFont previousFont;
  MolEdit* page = nullptr;
};

TEST_P(MolEditLayout, EveryPanelReadsWholeAtTheStartSize) {
  page->createNew();
  EXPECT_EQ(clipped(), QStringList()) << "new molecule";

  Ui::TesDetailsMolClass* molForm = page->getWidgetDetails()->getDetailsMol()->form();
  molForm->radioButton_membraneAssociated->click();
  EXPECT_EQ(clipped(), QStringList()) << "membrane associated molecule";

  SdcMcp* first = addComponent(nullptr);
  ASSERT_NE(first, nullptr);
  addComponent(first);
  first->addStateTag(QStringLiteral("phosphorylated"), QStringLiteral("#ff0000"));
  first->updateStatesProperty();
  page->getWidgetTree()->selectSdc(first);
  page->getWidgetTree()->on_treeView_clicked(first->index());
  EXPECT_EQ(clipped(), QStringList()) << "component of a membrane molecule";

  page->getWidgetTree()->form()->pushButton_addBst->click();
  ASSERT_EQ(first->getListSdcBst().size(), 1);
  SdcBst* site = first->getListSdcBst().first();
  page->getWidgetTree()->selectSdc(site);
  page->getWidgetTree()->on_treeView_clicked(site->index());
  EXPECT_EQ(clipped(), QStringList()) << "binding site";
  screenshot(*window, QStringLiteral("mol_edit_1440x900_site_%1pt").arg(GetParam()));
}

// Point sizes of the desktop font.
INSTANTIATE_TEST_SUITE_P(DesktopFonts, MolEditLayout, ::testing::Values(9, 10));

}  // namespace
