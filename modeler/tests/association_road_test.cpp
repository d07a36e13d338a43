// An association made the way a user makes one, every step on its own page
// of one main window: two molecules on the molecule page, their interaction
// on the interaction page, a species of each on the complex page, an alias on
// the alias page, and on the association page the pair, the result complex
// defined on the result page, and the association itself. After each save
// the rows the page wrote are checked.
#include "modeler/alias/cpa_edit.h"
#include "modeler/association/cai_edit.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/browser/tes_side_mli.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/complex/cpx_edit_control.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/interaction/mli_edit_widget_control.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tes_scene_cxi.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/scene_mouse.h"

#include "ui_cpx_edit_control.h"
#include "ui_mli_edit_widget_control.h"
#include "ui_mol_edit_widget_control.h"
#include "ui_mol_edit_widget_tree.h"
#include "ui_tes_details_mol.h"

#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

// A model file with nothing in it and the main window's real pages.
class AssociationRoad : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  }

  QList<QStringList> rows(const QString& sql) { return model.query(sql); }

  // A molecule of one 50 by 30 component with one binding site, named and
  // saved on the molecule page; answers its id.
  QString drawMolecule(MolEdit& page, const QString& name) {
    page.createNew();
    typeInto(page.getWidgetDetails()->getDetailsMol()->form()->lineEdit_molShortName, name);
    prompter.answerDialog([](QDialog& dialog) {
      dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_horizontal"))->setValue(50);
      dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_vertical"))->setValue(30);
      dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
      return dialog.result();
    });
    page.getWidgetTree()->form()->pushButton_addMcp->click();
    SdcMcp* component = page.getSdcMol()->getListSdcMcp().value(0);
    if (!component) return QString();
    page.getWidgetTree()->selectSdc(component);
    page.getWidgetTree()->form()->pushButton_addBst->click();
    page.getWidgetControl()->form()->pushButton_save->click();
    return page.getSdcMol()->getOrvixId();
  }

  // Drags a line between the two molecules' sites on the interaction page,
  // as the user does.
  static void drawInteraction(MliEdit& page) {
    QList<QPointF> centres;
    for (int k = 0; k < 2; ++k) {
      Sdc* child = page.getSdcMli()->getChildSdcAt(k);
      SdcMol* mol = child ? child->toSdcMol() : nullptr;
      SdcBst* site = mol ? mol->getListSdcBst().value(0) : nullptr;
      if (!site) return;
      TesEllipseItemBst* e = site->getTesEllipseItemBst();
      centres << e->mapToScene(e->rect().center());
    }
    tes::test::SceneMouse mouse(*page.getSceneMli());
    mouse.drag(centres.at(0), centres.at(1));
  }

  // A species of the one molecule, saved on the complex page.
  QString storeSpecies(CpxEdit& page, const QString& molId) {
    page.createNew();
    page.slot_addMol(molId);
    page.getControl()->form()->pushButton_save->click();
    return page.getSdcCpx()->getOrvixId();
  }

  // On the result page: turns the right-hand molecule until its site points
  // back at the left one's, then slides it until the two sites touch, where
  // the scene bonds them. False when no turn lets it get there.
  static bool joinOnResultPage(CpxEdit& page) {
    const QList<SdcMol*> mols = page.getSdcCpx()->getListSdcMol();
    if (mols.size() != 2) return false;
    SdcBst* left = mols.at(0)->getListSdcBst().value(0);
    SdcBst* right = mols.at(1)->getListSdcBst().value(0);
    if (!left || !right) return false;
    const auto centre = [](QGraphicsItem* item) { return item->sceneBoundingRect().center(); };
    // The unit vector from the site's component to the site.
    const auto outwards = [&centre](SdcBst* site) {
      const QLineF l(centre(site->getSdcMcp()->getTesEllipseItemMcp()), centre(site->getTesEllipseItemBst()));
      return QPointF(l.dx(), l.dy()) / l.length();
    };
    const QPointF faceOfLeft = outwards(left);
    for (int turn = 0; turn < 4 && !left->isCloseTo(right); ++turn) {
      const QPointF faceOfRight = outwards(right);
      if (QPointF::dotProduct(faceOfLeft, faceOfRight) < -0.99) {
        const QPointF target = centre(left->getTesEllipseItemBst()) + faceOfLeft * 11;
        page.getScene()->moveSdcMcpItems(mols.at(1)->getListSdcMcp(), target - centre(right->getTesEllipseItemBst()));
        break;
      }
      page.highlight(mols.at(1));
      page.getControl()->form()->pushButton_rotatePlus90->click();
    }
    if (!left->isCloseTo(right)) return false;
    if (page.getSdcCpx()->getListSdcBstBstCpx().isEmpty()) page.getScene()->addSdcBstBstCpx(left, right);
    return page.getSdcCpx()->getListSdcBstBstCpx().size() == 1;
  }
};

TEST_F(AssociationRoad, MoleculesInteractionSpeciesAliasAndAssociationThroughThePages) {
  // Molecules.
  MolEdit* molPage = window->showMolEdit();
  ASSERT_NE(molPage, nullptr);
  const QString molA = drawMolecule(*molPage, "A");
  const QString molB = drawMolecule(*molPage, "B");
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  EXPECT_EQ(rows("select orvixId, shortName from mol order by orvixId"),
            (QList<QStringList>{{molA, "A"}, {molB, "B"}}));
  const QList<QStringList> sites = rows("select orvixId, molOrvixId from bst order by orvixId");
  ASSERT_EQ(sites.size(), 2);
  EXPECT_EQ(sites.at(0).at(1), molA);
  EXPECT_EQ(sites.at(1).at(1), molB);
  const QString siteA = sites.at(0).at(0);
  const QString siteB = sites.at(1).at(0);

  // The interaction: "New" under the molecule page's interactions, the
  // second molecule from the list, the line drawn, saved.
  molPage->loadMol(molA);
  molPage->getSideMli()->findChild<QPushButton*>(QStringLiteral("pushButton_new"))->click();
  MliEdit* mliPage = window->getCurrentPage()->toMliEdit();
  ASSERT_NE(mliPage, nullptr);
  TesSideMolList* molList = mliPage->getSideMolList();
  QAbstractItemModel* listRows = molList->itemModel();
  for (int r = 0; r < listRows->rowCount(); ++r)
    if (listRows->index(r, 0).data().toString() == molB) molList->on_tableView_doubleClicked(listRows->index(r, 1));
  drawInteraction(*mliPage);
  ASSERT_EQ(mliPage->getSdcMli()->getListSdcBstBstMli().size(), 1);
  mliPage->getWidgetControl()->form()->pushButton_save->click();
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  EXPECT_EQ(rows("select mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, orientation from mli"),
            (QList<QStringList>{{molA, siteA, molB, siteB, "no"}}));

  // A species of each molecule.
  CpxEdit* cpxPage = window->showCpxEdit();
  ASSERT_NE(cpxPage, nullptr);
  const QString speciesA = storeSpecies(*cpxPage, molA);
  const QString speciesB = storeSpecies(*cpxPage, molB);
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  EXPECT_EQ(rows("select cpxOrvixId, molOrvixId from cpxMol order by cpxOrvixId"),
            (QList<QStringList>{{speciesA, molA}, {speciesB, molB}}));
  EXPECT_EQ(rows("select shortName from cpx order by orvixId"), (QList<QStringList>{{"A"}, {"B"}}));

  // An alias of A from the complex page's New Alias; the association starts
  // from it.
  cpxPage->loadCpx(speciesA);
  cpxPage->slot_newCpa();
  CpaEdit* cpaPage = window->getCurrentPage()->toCpaEdit();
  ASSERT_NE(cpaPage, nullptr);
  ASSERT_TRUE(cpaPage->saveData(false)) << prompter.lastText().toStdString();
  const QList<QStringList> firstAlias = rows("select orvixId, cpxOrvixId from cpxAlias");
  ASSERT_EQ(firstAlias.size(), 1);
  EXPECT_EQ(firstAlias.at(0).at(1), speciesA);
  const QString aliasA = firstAlias.at(0).at(0);
  cpaPage->slot_newCai();
  CaiEdit* caiPage = window->getCurrentPage()->toCaiEdit();
  ASSERT_NE(caiPage, nullptr);
  EXPECT_EQ(caiPage->getSdcCpx1()->getProperty(SdcKey::cpxAliasOrvixId), aliasA);

  // Complex 2 from the side tree, the pair drawn: its interaction is stored,
  // so no rate is asked; no species is the join yet.
  emit caiPage->getSideCpxTree()->editItem(speciesB);
  ASSERT_FALSE(caiPage->getSdcCpx2()->isEmpty());
  SdcBst* a = caiPage->getSdcCpx1()->getListSdcBst().value(0);
  SdcBst* b = caiPage->getSdcCpx2()->getListSdcBst().value(0);
  ASSERT_TRUE(a && b);
  const int dialogsBefore = prompter.dialogs().size();
  caiPage->getSceneCxi()->addBstConnection(a->getTesEllipseItemBst(), b->getTesEllipseItemBst());
  ASSERT_NE(caiPage->getSbbc(), nullptr);
  EXPECT_EQ(prompter.dialogs().size(), dialogsBefore) << prompter.dialogs().join(',').toStdString();
  EXPECT_EQ(caiPage->findChild<QStackedWidget*>("stackedWidget_resultCpx")->currentWidget()->objectName(),
            "page_msg");

  // The result page: the user brings the two sites together and saves.
  caiPage->findChild<QPushButton*>("pushButton_defineResultCpx")->click();
  CpxEdit* resultPage = window->getCurrentPage()->toCpxEdit();
  ASSERT_NE(resultPage, nullptr);
  ASSERT_EQ(resultPage->getEditMode(), 1);
  ASSERT_TRUE(joinOnResultPage(*resultPage));
  resultPage->getControl()->form()->pushButton_saveAndClear->click();
  ASSERT_EQ(window->getCurrentPage(), caiPage);
  const QList<QStringList> joined =
      rows("select cpxOrvixId from cpxMol group by cpxOrvixId having count(*) = 2");
  ASSERT_EQ(joined.size(), 1);
  const QString speciesAB = joined.at(0).at(0);
  const QList<QStringList> bond = rows("select bst1OrvixId, bst2OrvixId from cpxBstBst where cpxOrvixId = '" +
                                       speciesAB + "'");
  ASSERT_EQ(bond.size(), 1);
  EXPECT_EQ(QSet<QString>({bond.at(0).at(0), bond.at(0).at(1)}), QSet<QString>({siteA, siteB}));
  EXPECT_EQ(caiPage->getSdcCpxResult()->getProperty(SdcKey::orvixId), speciesAB);

  // The association: its rate, cis, saved with the two new aliases.
  typeInto(caiPage->findChild<QLineEdit*>("lineEdit_assocRate"), "4.5");
  caiPage->findChild<QRadioButton*>("radioButton_cisOrientation")->click();
  caiPage->findChild<QPushButton*>("pushButton_save")->click();
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  const QList<QStringList> aliases = rows("select orvixId, cpxOrvixId from cpxAlias order by orvixId");
  ASSERT_EQ(aliases.size(), 3);
  EXPECT_EQ(aliases.at(1).at(1), speciesB);
  EXPECT_EQ(aliases.at(2).at(1), speciesAB);
  const QString caiId = caiPage->findChild<QLineEdit*>("lineEdit_assocID")->text();
  ASSERT_FALSE(caiId.isEmpty());
  EXPECT_EQ(rows("select orvixId, cpxAlias1OrvixId, bst1OrvixId, cpxAlias2OrvixId, bst2OrvixId, assocRate, "
                 "assocType, cpxAliasResultOrvixId, orientation from cxi"),
            (QList<QStringList>{
                {caiId, aliasA, siteA, aliases.at(1).at(0), siteB, "4.5", "3D", aliases.at(2).at(0), "cis"}}));

  // And back: the reverse dissociation splits the stored result again.
  caiPage->findChild<QPushButton*>("pushButton_cad")->click();
  CadEdit* cadPage = window->getCurrentPage()->toCadEdit();
  ASSERT_NE(cadPage, nullptr);
  ASSERT_NE(cadPage->getSplitSbbc(), nullptr);
  typeInto(cadPage->findChild<QLineEdit*>("lineEdit_dissocRate"), "0.25");
  ASSERT_TRUE(cadPage->saveData(false)) << prompter.lastText().toStdString();
  EXPECT_EQ(rows("select cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId, dissocRate, orientation from cad"),
            (QList<QStringList>{{aliases.at(2).at(0), aliasA, aliases.at(1).at(0), "0.25", "cis"}}));
}

}  // namespace
