// The molecule interaction editor page: starting an interaction from a
// molecule, drawing the site pair with the mouse, saving it into the model
// file, reopening it, the refusals of a save, deletion and the turns.
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/tes_hint_line.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tgs_group_turn.h"
#include "modeler/tests/interaction_fixture.h"

#include "modeldb/share/tes_property.h"
#include "modeler/shell/tes_page_factory.h"

#include "ui_tes_details_mli.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

using tes::Prompter;
using tes::test::InteractionPageTest;

// The tests act as a user would on one interaction page: they add molecules, draw a line between
// two sites with the mouse, press buttons, and compare the page, the scene and the mli table. An
// interaction passes from a first molecule to a second, then to a site pair, and only then can it
// be saved. After a save or a load the page also tracks unsaved changes, and a loaded interaction
// is locked against structural changes. Message boxes go to a prompter that records them and gives
// prepared answers, so an answer has to be set before the click that asks for it.
const QString kEgfr = QStringLiteral("mol-000001");
const QString kEgf = QStringLiteral("mol-000002");
const QString kDefinedBefore =
    QStringLiteral("This interaction has been defined before. Predefined information is loaded for editing.");
const QString kDuplicate = QStringLiteral("The same molecule interaction has been defined before, can't save.");

class MliEditPage : public InteractionPageTest {
 protected:
  // Counts the pair lines really present in the scene. The interaction keeps its own list of
  // pairs, so tests check both to catch a line left behind or never drawn.
  int lineCount() {
    int n = 0;
    // The cast gives null for items of another kind, so sites and ellipses add 0.
    for (QGraphicsItem* item : page->getSceneMli()->items()) n += TesGItem::castToTesLineItemBstBstMli(item) ? 1 : 0;
    return n;
  }
  // Writes a row directly, without the page. Leaving out graphicsInfo makes the interaction an
  // undrawn one, which the page lays out itself on loading. A failed assertion here ends only this
  // helper, not the calling test.
  void storeInteraction(const QString& id, const QString& name, const QString& mol1, const QString& bst1,
                        const QString& mol2, const QString& bst2, const QString& graphicsInfo = QString()) {
    ASSERT_TRUE(model.db().mliInsert(id, name, name + QStringLiteral(" full"), mol1, bst1, mol2, bst2,
                                     QStringLiteral("no"), QStringLiteral("-1"), QStringLiteral("-1"),
                                     QStringLiteral("stored note"), graphicsInfo));
  }
};

TEST_F(MliEditPage, ANewInteractionIsDrawnAndSavedAsOneRow) {
  EXPECT_EQ(page->windowTitle(), "Molecule Interaction");
  page->newFromMol(kEgfr);
  ASSERT_NE(molAt(0), nullptr);
  EXPECT_EQ(control->lineEdit_mol1->text(), "EGFR");
  EXPECT_TRUE(control->lineEdit_mol2->text().isEmpty());
  // One molecule is not enough to save; the button stays disabled until a pair has been drawn.
  EXPECT_FALSE(control->pushButton_save->isEnabled());
  EXPECT_FALSE(page->isLoadedFromModel());

  doubleClickMolecule(kEgf);
  ASSERT_NE(molAt(1), nullptr);
  EXPECT_EQ(control->lineEdit_mol2->text(), "EGF");
  // Adding molecules alone does not count as unsaved content.
  EXPECT_FALSE(page->isContentChanged());

  drawPair(0, QStringLiteral("bst-000001"), 1, QStringLiteral("bst-000003"));
  ASSERT_EQ(mli()->getListSdcBstBstMli().size(), 1);
  EXPECT_EQ(lineCount(), 1);
  EXPECT_EQ(control->lineEdit_bst1->text(), "L1");
  EXPECT_EQ(control->lineEdit_bst2->text(), "R1");
  EXPECT_TRUE(control->pushButton_save->isEnabled());
  EXPECT_TRUE(control->pushButton_resetInteraction->isEnabled());
  // Delete depends on a stored row, so it stays disabled for a pair that exists only on the page.
  EXPECT_FALSE(control->pushButton_delete->isEnabled());
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();

  control->pushButton_save->click();
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  // The page fills in what was not entered: the id stands in for both names, the orientation is
  // "no" and both rates are -1.
  EXPECT_EQ(rows("select orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, "
                 "orientation, assocRate, dissocRate, annotation from mli"),
            (QList<QStringList>{{"mli-000001", "mli-000001", "mli-000001", "mol-000001", "bst-000001", "mol-000002",
                                 "bst-000003", "no", "-1", "-1", ""}}));
  // Saving from the page also stores the drawing, which later lets the interaction reopen in its
  // saved layout.
  EXPECT_TRUE(rows("select graphicsInfo from mli")[0][0].contains("<mli"));
  // The details show the new id; the page has nothing unsaved.
  EXPECT_EQ(page->getWidgetDetails()->getDetailsMli()->form()->lineEdit_mliOrvixId->text(), "mli-000001");
  EXPECT_TRUE(control->pushButton_delete->isEnabled());
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_EQ(control->pushButton_save->text(), "Save");

  // An edit of the saved interaction marks Save; the second save updates the
  // row (a full name that only repeated the id follows the new short name).
  typeInto(page->getWidgetDetails()->getDetailsMli()->form()->lineEdit_mliShortName, QStringLiteral("EGF binding"));
  EXPECT_EQ(control->pushButton_save->text(), "Save*");
  EXPECT_EQ(control->pushButton_save->toolTip(), "There is unsaved content in this window");
  EXPECT_TRUE(page->isContentChanged());
  ASSERT_TRUE(page->saveData(false));
  // There is still a single row under the same id, so the second save was an update and not
  // another insert.
  EXPECT_EQ(rows("select orvixId, shortName, fullName from mli"),
            (QList<QStringList>{{"mli-000001", "EGF binding", "EGF binding"}}));
}

TEST_F(MliEditPage, MoleculesArePlacedAGapApartAroundTheOrigin) {
  page->newFromMol(kEgfr);
  // EGFR is stored 80 x 40: it ends half a gap left of the origin, centred on y = 0.
  const QRectF first = molAt(0)->getSceneBoundingRect();
  // The gap is 50, so half of it puts the right edge at -25; with a width of 80 the left edge
  // falls at -105.
  EXPECT_NEAR(first.left(), -25 - 80, 1e-4);
  EXPECT_NEAR(first.right(), -25, 1e-4);
  EXPECT_NEAR(first.top(), -20, 1e-4);
  doubleClickMolecule(kEgf);
  const QRectF second = molAt(1)->getSceneBoundingRect();
  // The second molecule starts at -25 + 50 = 25. Its top at -15 centres its height of 30 on y = 0,
  // whatever the height of the first.
  EXPECT_NEAR(second.left(), first.right() + 50, 1e-4);
  EXPECT_NEAR(second.top(), -15, 1e-4);
}

TEST_F(MliEditPage, WithOneMoleculeTheHintSaysHowToAddTheSecondAndTheViewFollowsIt) {
  // Wide enough to land outside the view where it is placed.
  storeMolecule(QStringLiteral("mol-000003"), QStringLiteral("Wide"), QRectF(0, 0, 300, 40),
                {{QStringLiteral("bst-000005"), QStringLiteral("W1"), QRectF(-6, 15, 10, 10)}},
                QStringLiteral("mcp-000003"), QStringLiteral("#cccccc"));
  // The list is loaded again so that the molecule just stored is there to be double-clicked.
  page->getSideMolList()->loadList(1);
  page->resize(1900, 1000);
  page->show();
  // The view has its final size only once the window is exposed, and the visible ranges measured
  // below depend on it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  TesHintLine* hint = page->getHintLine();
  EXPECT_TRUE(hint->isHidden());

  page->newFromMol(kEgfr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), "Double-click a molecule in the \"Molecules\" list on the left to add it as the second "
                          "molecule of the interaction.");
  TesGraphicsViewZoom* view = page->getViewMli();
  // The visible part of the scene is worked out anew at each call, so the same lambda serves
  // before and after the view has moved.
  const auto shown = [view] { return view->mapToScene(view->viewport()->rect()).boundingRect(); };
  // The wide molecule lands at x 25 to 325, beyond the right edge of the
  // view; both molecules (x -105 to 325, and the margins) fit its width.
  ASSERT_LT(shown().right(), 325);
  ASSERT_GE(shown().width(), 470);

  doubleClickMolecule(QStringLiteral("mol-000003"));
  ASSERT_NE(molAt(1), nullptr);
  EXPECT_TRUE(hint->isHidden());
  EXPECT_TRUE(shown().contains(molAt(1)->getSceneBoundingRect())) << "the view follows the new molecule";
  EXPECT_TRUE(shown().contains(molAt(0)->getSceneBoundingRect())) << "and keeps the first in sight";

  // Taking the second out brings the hint back; a stored interaction has none.
  page->highlightSdc(molAt(1));
  content->pushButton_removeMol->click();
  EXPECT_TRUE(hint->isVisible());
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  page->loadMli(mli()->getOrvixId(), kEgfr);
  EXPECT_TRUE(hint->isHidden());
}

TEST_F(MliEditPage, AThirdMoleculeIsRefused) {
  drawReceptorAndLigand();
  doubleClickMolecule(kEgfr);
  EXPECT_EQ(mli()->getListChildSdc().size(), 2);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.lastText(), "There are already 2 molecules added.");
  // A direct call is refused as well: addMol returns null, so callers must check the result before
  // using it.
  EXPECT_EQ(page->addMol(kEgf), nullptr);
}

TEST_F(MliEditPage, APairStoredInEitherOrderIsTakenOverAndTheSaveUpdatesIt) {
  // Stored with the sites the other way round.
  storeInteraction("mli-000007", "EGF-EGFR", kEgf, "bst-000003", kEgfr, "bst-000001");
  drawReceptorAndLigand();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Information);
  EXPECT_EQ(prompter.lastText(), kDefinedBefore);
  // The drawn pair takes on the stored id, names and note, which is what makes the later save an
  // update.
  EXPECT_EQ(mli()->getProperty(SdcKey::orvixId), "mli-000007");
  EXPECT_EQ(mli()->getProperty(SdcKey::shortName), "EGF-EGFR");
  EXPECT_EQ(mli()->getProperty(SdcKey::annotation), "stored note");
  EXPECT_TRUE(control->pushButton_delete->isEnabled());

  ASSERT_TRUE(page->saveData(false));
  // The count stays at the one takeover notice: a pair stored under the page's own id is not a
  // duplicate.
  EXPECT_EQ(prompter.messages().size(), 1);
  // Updated in place, now in the page's order.
  EXPECT_EQ(rows("select orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId from mli"),
            (QList<QStringList>{{"mli-000007", "EGF-EGFR", "mol-000001", "bst-000001", "mol-000002", "bst-000003"}}));
}

TEST_F(MliEditPage, APairStoredUnderAnotherIdIsNotSavedEvenWhenSilent) {
  storeInteraction("mli-000007", "EGF-EGFR", kEgfr, "bst-000001", kEgf, "bst-000003");
  drawReceptorAndLigand();
  const QList<QStringList> before = rows("select * from mli");
  for (bool silent : {true, false}) {
    // Drawing the pair has already taken over mli-000007. Forcing another id makes the save meet a
    // row that holds the same sites but is not its own.
    mli()->setProperty(SdcKey::orvixId, QStringLiteral("mli-000099"));
    EXPECT_FALSE(page->saveData(silent)) << silent;
    // Even a silent save shows this refusal, unlike the one for an incomplete interaction.
    EXPECT_EQ(prompter.lastText(), kDuplicate) << silent;
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
  }
  EXPECT_EQ(prompter.messages().size(), 3);  // the takeover notice, then one per save
  // Comparing whole rows shows that the refused saves neither added a row nor altered the existing
  // one.
  EXPECT_EQ(rows("select * from mli"), before);
}

// An unfinished interaction is not saved, and a Save of it that is not
// silent (leaving the page with Save) says why; the model's silent Save
// leaves the reason for its own box.
TEST_F(MliEditPage, WithoutTwoMoleculesAndAPairNothingIsSavedAndTheSaveSaysWhy) {
  const QString notComplete = "The interaction is not complete: it needs two molecules and a line between a binding "
                              "site of each. Can't save.";
  page->newFromMol(kEgfr);
  // Taking the reason also clears it, so one left by earlier work cannot be mistaken for the
  // reason of the save that follows.
  tes::page_save::takeRefusal();
  // A silent save fails without a message box and leaves its reason to be collected by the caller.
  EXPECT_FALSE(page->saveData(true));
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(tes::page_save::takeRefusal(), notComplete);
  // The two saves that are not silent cover both unfinished states: one molecule, then two
  // molecules without a pair. Each shows one box, which gives the count of 2.
  EXPECT_FALSE(page->saveData(false));
  doubleClickMolecule(kEgf);
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), 2);
  for (const Prompter::Message& message : prompter.messages()) {
    EXPECT_EQ(message.icon, Prompter::Icon::Warning);
    EXPECT_EQ(message.text, notComplete);
  }
  EXPECT_EQ(model.rowCount("mli"), 0);
}

TEST_F(MliEditPage, TheSameMoleculeTwiceSavesAndReopensWithTheSecondCopy) {
  page->newFromMol(kEgfr);
  doubleClickMolecule(kEgfr);
  ASSERT_NE(molAt(1), nullptr);
  // The copies share one id but are separate objects, so only the pointer or the position tells
  // them apart.
  EXPECT_NE(molAt(0), molAt(1));
  drawPair(0, QStringLiteral("bst-000001"), 1, QStringLiteral("bst-000002"));
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows("select mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId from mli"),
            (QList<QStringList>{{"mol-000001", "bst-000001", "mol-000001", "bst-000002"}}));

  page->loadMli(QStringLiteral("mli-000001"), kEgfr);
  ASSERT_EQ(mli()->getListChildSdc().size(), 2);
  ASSERT_EQ(mli()->getListSdcBstBstMli().size(), 1);
  const QList<SdcBst*> sites = mli()->getListSdcBstBstMli()[0]->getListSdcBst();
  ASSERT_EQ(sites.size(), 2);
  // Both sites belong to mol-000001, so an id check could not show whether the line runs between
  // the copies. Comparing the owning objects proves that each end is on its own copy.
  EXPECT_EQ(sites[0]->getSdcMol(), molAt(0));
  EXPECT_EQ(sites[0]->getOrvixId(), "bst-000001");
  EXPECT_EQ(sites[1]->getSdcMol(), molAt(1));
  EXPECT_EQ(sites[1]->getOrvixId(), "bst-000002");
}

TEST_F(MliEditPage, AStoredInteractionOpensLockedAgainstStructuralChanges) {
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  // The page is opened from EGF on purpose, so that the stored order and the starting molecule
  // disagree.
  page->loadMli(QStringLiteral("mli-000001"), kEgf);
  EXPECT_TRUE(page->isLoadedFromModel());
  // With a drawing the stored order wins over the molecule the user came from.
  ASSERT_NE(molAt(1), nullptr);
  EXPECT_EQ(molAt(0)->getOrvixId(), kEgfr);
  EXPECT_EQ(control->lineEdit_mol1->text(), "EGFR");
  EXPECT_EQ(control->lineEdit_bst2->text(), "R1");
  EXPECT_FALSE(content->lineEdit_warningNote->isHidden());
  EXPECT_EQ(content->lineEdit_warningNote->text(),
            "Load from predefined interaction. Can't remove or change interaction.");
  EXPECT_EQ(content->lineEdit_warningNote->cursorPosition(), 0);  // the note's beginning in view
  EXPECT_FALSE(control->pushButton_resetInteraction->isEnabled());
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_EQ(prompter.messages().size(), 0);  // no takeover notice for its own pair
  page->highlightSdc(molAt(1));
  EXPECT_FALSE(content->pushButton_removeMol->isEnabled());
  // Clicking a disabled button does nothing, so the pair must still be there.
  control->pushButton_resetInteraction->click();
  EXPECT_EQ(mli()->getListSdcBstBstMli().size(), 1);

  // Neither an empty id nor a molecule outside the record opens anything.
  page->loadMli(QStringLiteral("mli-000001"), QStringLiteral("mol-000099"));
  EXPECT_TRUE(mli()->getListChildSdc().isEmpty());
  EXPECT_TRUE(mli()->getOrvixId().isEmpty());
  page->loadMli(QString(), kEgfr);
  EXPECT_TRUE(mli()->getListChildSdc().isEmpty());
}

TEST_F(MliEditPage, AnUndrawnInteractionPutsTheMoleculeTheUserCameFromOnTheLeft) {
  storeInteraction("mli-000003", "EGFR-EGF", kEgfr, "bst-000001", kEgf, "bst-000003");
  // The row has no drawing and lists EGFR first, so only the id passed here can put EGF at
  // position 0.
  page->loadMli(QStringLiteral("mli-000003"), kEgf);
  ASSERT_NE(molAt(1), nullptr);
  EXPECT_EQ(molAt(0)->getOrvixId(), kEgf);
  EXPECT_EQ(molAt(1)->getOrvixId(), kEgfr);
  ASSERT_EQ(mli()->getListSdcBstBstMli().size(), 1);
  EXPECT_EQ(lineCount(), 1);
  // The sites change places together with their molecules: R1 belongs to EGF, now on the left, and
  // L1 to EGFR. The stored names are not affected.
  EXPECT_EQ(control->lineEdit_bst1->text(), "R1");
  EXPECT_EQ(control->lineEdit_bst2->text(), "L1");
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(mli()->getProperty(SdcKey::shortName), "EGFR-EGF");
}

TEST_F(MliEditPage, ResetAndRemoveTakeTheNewPairAndTheSecondMoleculeOut) {
  drawReceptorAndLigand();
  control->pushButton_resetInteraction->click();
  EXPECT_TRUE(mli()->getListSdcBstBstMli().isEmpty());
  EXPECT_EQ(lineCount(), 0);
  EXPECT_TRUE(control->lineEdit_bst1->text().isEmpty());
  EXPECT_FALSE(control->pushButton_save->isEnabled());
  EXPECT_FALSE(control->pushButton_resetInteraction->isEnabled());

  // The second pair uses the other two sites, which shows that drawing works again after a reset
  // and is not tied to the earlier sites.
  drawPair(0, QStringLiteral("bst-000002"), 1, QStringLiteral("bst-000004"));
  ASSERT_EQ(mli()->getListSdcBstBstMli().size(), 1);
  // Molecule 1 stays; molecule 2 may go, and its pair with it.
  page->highlightSdc(molAt(0));
  // Removing and turning follow different rules: the first molecule can never be taken out of the
  // interaction, but it may be turned.
  EXPECT_FALSE(content->pushButton_removeMol->isEnabled());
  EXPECT_TRUE(control->pushButton_rotatePlus90->isEnabled());
  page->highlightSdc(molAt(1));
  ASSERT_TRUE(content->pushButton_removeMol->isEnabled());
  content->pushButton_removeMol->click();
  EXPECT_EQ(mli()->getListChildSdc().size(), 1);
  EXPECT_TRUE(mli()->getListSdcBstBstMli().isEmpty());
  EXPECT_EQ(lineCount(), 0);
  EXPECT_TRUE(control->lineEdit_mol2->text().isEmpty());
  // Only molecule 1's ellipses are left in the scene.
  int ellipses = 0;
  for (QGraphicsItem* item : page->getSceneMli()->items()) ellipses += TesGItem::castToTesEllipseItemMcp(item) ? 1 : 0;
  // Each of the two molecules has one component, so 1 means that the second molecule's ellipse
  // left the scene along with it.
  EXPECT_EQ(ellipses, 1);
  // A second molecule can come again.
  doubleClickMolecule(kEgf);
  EXPECT_EQ(mli()->getListChildSdc().size(), 2);
}

TEST_F(MliEditPage, DeletingAsksFirstAndNoKeepsTheInteraction) {
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  // The answer is prepared before the click, because the question is asked and answered within it.
  prompter.answerButtons({Prompter::No});
  control->pushButton_delete->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.icon, Prompter::Icon::Question);
  EXPECT_EQ(question.text, "*** Deletion Confirmation ***");
  EXPECT_EQ(question.informativeText, "Do you want to delete molecule interaction 'mli-000001' ?");
  EXPECT_EQ(question.buttons, Prompter::Yes | Prompter::No);
  // No is the default button, so pressing Enter without reading keeps the interaction.
  EXPECT_EQ(question.defaultButton, Prompter::No);
  EXPECT_EQ(model.rowCount("mli"), 1);

  prompter.answerButtons({Prompter::Yes});
  control->pushButton_delete->click();
  EXPECT_EQ(model.rowCount("mli"), 0);
  // After the deletion the page is emptied too, so nothing on it still refers to the removed row.
  EXPECT_TRUE(mli()->getListChildSdc().isEmpty());
}

TEST_F(MliEditPage, TurnsApplyOnlyToASelectedMoleculeAndTheLineFollows) {
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  SdcMcp* ligand = molAt(1)->getListSdcMcp()[0];
  const QRectF before = ligand->getTesEllipseItemMcp()->sceneBoundingRect();
  // The interaction selected: nothing turns.
  page->slot_rotate(90);
  page->slot_flip();
  EXPECT_EQ(ligand->getTesEllipseItemMcp()->sceneBoundingRect(), before);
  EXPECT_FALSE(control->pushButton_rotatePlus90->isEnabled());

  page->highlightSdc(molAt(1));
  ASSERT_TRUE(control->pushButton_flip->isEnabled());
  control->pushButton_flip->click();
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  // Mirrored in place: R1 now on the right; the line ends at it.
  EXPECT_EQ(ligand->getTesEllipseItemMcp()->sceneBoundingRect().center(), before.center());
  const QPointF r1 = siteCentre(1, QStringLiteral("bst-000003"));
  // The mirror keeps the ellipse's centre and moves R1 to the right of it, so the line has to be
  // drawn to a new place.
  EXPECT_GT(r1.x(), before.center().x());
  TesLineItemBstBst* line = mli()->getListSdcBstBstMli()[0]->getTesLineItemBstBst();
  // A line item keeps its end points in its own coordinates; they must be mapped to the scene
  // before they can be compared with a site's centre.
  const QPointF a = line->mapToScene(line->line().p1());
  const QPointF b = line->mapToScene(line->line().p2());
  // Either end of the line may be the one at R1, so the nearer one is measured. The 10 units allow
  // it to stop short of the exact centre.
  EXPECT_LE(std::min(QLineF(a, r1).length(), QLineF(b, r1).length()), 10);
  EXPECT_EQ(control->pushButton_save->text(), "Save*");
  EXPECT_TRUE(page->isContentChanged());
}

TEST_F(MliEditPage, DraggingAComponentMovesItsWholeMoleculeAndMarksTheChange) {
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  SdcMcp* ligand = molAt(1)->getListSdcMcp()[0];
  TesEllipseItemMcp* ellipse = ligand->getTesEllipseItemMcp();
  // The drag starts at the middle of the ellipse and not on a site, where a press would begin
  // drawing a pair.
  const QPointF centre = ellipse->mapToScene(ellipse->rect().center());
  const QPointF siteBefore = siteCentre(1, QStringLiteral("bst-000004"));
  mouse->drag(centre, centre + QPointF(0, 60));
  // The move is measured on a site while the component is what was dragged, which shows that the
  // site travels along.
  const QPointF moved = siteCentre(1, QStringLiteral("bst-000004")) - siteBefore;
  // Mouse positions are whole pixels, so the result may differ a little from the requested 60.
  EXPECT_NEAR(moved.y(), 60, 2);
  EXPECT_NEAR(moved.x(), 0, 2);
  EXPECT_EQ(mli()->getListSdcBstBstMli().size(), 1);  // a drag is no new pair
  EXPECT_TRUE(page->isContentChanged());
  EXPECT_EQ(control->pushButton_save->text(), "Save*");
  // The pair's line still ends at R1.
  TesLineItemBstBst* line = mli()->getListSdcBstBstMli()[0]->getTesLineItemBstBst();
  const QPointF r1 = siteCentre(1, QStringLiteral("bst-000003"));
  const QPointF a = line->mapToScene(line->line().p1());
  const QPointF b = line->mapToScene(line->line().p2());
  EXPECT_LE(std::min(QLineF(a, r1).length(), QLineF(b, r1).length()), 10);
}

TEST_F(MliEditPage, ATurnThatEndsInAnOverlapIsUndoneAndExplained) {
  page->newFromMol(kEgfr);
  doubleClickMolecule(kEgf);
  // The ligand lying flat just above the receptor: standing up, it would reach into it.
  SdcMcp* ligand = molAt(1)->getListSdcMcp()[0];
  // The ligand was placed with its left edge at 25 and its height from -15 to 15. Now it starts at
  // x -95 and covers y -53 to -23, just 3 units above the receptor's top edge at -20.
  ligand->getTesEllipseItemMcp()->moveBy(-120, -38);
  const QRectF before = ligand->getTesEllipseItemMcp()->sceneBoundingRect();
  // The starting position must be free of overlap, otherwise the message below could come from the
  // placement and not from the turn.
  ASSERT_FALSE(tgs::collidingWithOtherEllipse(molAt(1)->getListSdcMcp()));
  page->highlightSdc(molAt(1));
  control->pushButton_rotatePlus90->click();
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_TRUE(prompter.lastText().startsWith("Collision has been detected.")) << prompter.lastText().toStdString();
  // The rectangle has to match the earlier one exactly: undoing puts the molecule back where it
  // stood, not merely somewhere free.
  EXPECT_EQ(ligand->getTesEllipseItemMcp()->sceneBoundingRect(), before);
}

TEST_F(MliEditPage, ThePanelsStartAsTheUserExpects) {
  EXPECT_EQ(content->tabWidget->count(), 1);
  EXPECT_EQ(content->tabWidget->tabText(0), "Composition");
  EXPECT_TRUE(content->lineEdit_warningNote->text().isEmpty());
  EXPECT_TRUE(content->lineEdit_warningNote->isHidden());
  EXPECT_EQ(control->pushButton_save->text(), "Save");
  EXPECT_FALSE(control->pushButton_delete->isEnabled());
  EXPECT_TRUE(control->pushButton_relatedItems->isHidden());
  EXPECT_TRUE(control->lineEdit_assocRate->isHidden());
  EXPECT_TRUE(control->radioButton_noOrientation->isHidden());
  EXPECT_TRUE(control->lineEdit_mol1->isReadOnly());
  EXPECT_TRUE(control->lineEdit_bst2->isReadOnly());

  QSignalSpy turns(page->getWidgetControl(), &MliEditWidgetControl::requestToRotate);
  QSignalSpy modes(page->getWidgetControl(), &MliEditWidgetControl::requestToSetSceneMode);
  // With no molecule selected the turn buttons are disabled and a click would send nothing. They
  // are enabled by hand to test the signals alone.
  control->pushButton_rotatePlus90->setEnabled(true);
  control->pushButton_rotateMinus90->setEnabled(true);
  control->pushButton_rotatePlus90->click();
  control->pushButton_rotateMinus90->click();
  ASSERT_EQ(turns.size(), 2);
  // The signal carries the angle in degrees, and its sign separates the two buttons.
  EXPECT_EQ(turns[0][0].toReal(), 90);
  EXPECT_EQ(turns[1][0].toReal(), -90);
  // "Change Layout" stops the drawing of pairs; the first option brings it back.
  control->radioButton_changeLayout->click();
  EXPECT_FALSE(page->getSceneMli()->isBstConnectionEnabled());
  control->radioButton_editInteraction->click();
  EXPECT_TRUE(page->getSceneMli()->isBstConnectionEnabled());
  // A click on one option also switches the other off, yet each choice must send a single request,
  // so two clicks give 2.
  EXPECT_EQ(modes.size(), 2);
}

TEST_F(MliEditPage, DetailsFollowTheHighlightAndASitePairLeavesThemAlone) {
  drawReceptorAndLigand();
  // The group box is looked up at each call, so the title read is the one shown for the current
  // highlight.
  const auto title = [this] { return page->getWidgetDetails()->findChild<QGroupBox*>("groupBox")->title(); };
  EXPECT_EQ(title(), "Properties of Molecule Interaction");
  page->highlightSdc(molAt(0));
  // The expected titles come from the same property texts as the program's, so a change of wording
  // there does not break the test. Molecule, component and site are all marked read-only here.
  EXPECT_EQ(title(), tes::getProperty(QStringLiteral("msg3")) + " (Read Only)");
  page->highlightSdc(molAt(0)->getListSdcMcp()[0]);
  EXPECT_EQ(title(), tes::getProperty(QStringLiteral("msg4")) + " (Read Only)");
  page->highlightSdc(molAt(0)->getListSdcBst()[0]);
  const QString siteTitle = title();
  EXPECT_EQ(siteTitle, tes::getProperty(QStringLiteral("msg5")) + " (Read Only)");
  // A pair has no details of its own, so the title stays that of the site highlighted before it.
  page->highlightSdc(mli()->getListSdcBstBstMli()[0]);
  EXPECT_EQ(title(), siteTitle);
}

TEST_F(MliEditPage, RelatedItemsOpenOnlyTheEditorOfADependentKind) {
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  // Opening the molecule page first gives a known current page, against which an unwanted switch
  // would show.
  window->showMolEdit();
  QWidget* start = window->getCurrentPage();
  // These dialog results must leave the current page alone; of the values tried, only 104 below
  // opens the complex editor.
  for (int answer : {103, 49, 0}) {
    prompter.answerDialog([answer](QDialog&) { return answer; });
    page->getWidgetControl()->on_pushButton_relatedItems_clicked();
    EXPECT_EQ(window->getCurrentPage(), start) << answer;
  }
  prompter.answerDialog([](QDialog&) { return 104; });
  page->getWidgetControl()->on_pushButton_relatedItems_clicked();
  EXPECT_EQ(window->getCurrentPage(), window->page(CpxEditPage));
  // Three answers in the loop and the one for 104 make four dialogs. The check further down skips
  // these with mid(4) to see only the two that follow.
  EXPECT_EQ(prompter.dialogs().size(), 4);
  EXPECT_EQ(prompter.dialogs()[0], "RelatedItemDetailsTreeDialog");

  // The scene's menu entries list the molecule's interactions and complexes.
  page->slot_showMolRelatedMli(kEgfr);
  page->slot_showMolRelatedCpx(kEgfr);
  EXPECT_EQ(prompter.dialogs().mid(4), (QStringList{"MliShowMolRelatedMli", "MliShowMolRelatedCpx"}));
}

TEST_F(MliEditPage, TheDrawnPairLooksRight) {
  // This other interaction joins the remaining two sites, so it is not the same pair as the one
  // drawn next and does not block its save.
  storeInteraction("mli-000002", "EGFR-EGF other", kEgfr, "bst-000002", kEgf, "bst-000004");
  drawReceptorAndLigand();
  ASSERT_TRUE(page->saveData(false));
  // The name is typed after the save, so the first picture shows the page with an unsaved edit.
  typeInto(page->getWidgetDetails()->getDetailsMli()->form()->lineEdit_mliShortName, QStringLiteral("EGF binding"));
  page->resize(1400, 820);
  page->show();
  // Pending layout and paint events are handled first, so that the view has its new size before
  // the drawing is fitted into it.
  QApplication::processEvents();
  const QRectF drawn = page->getSceneMli()->itemsBoundingRect();
  // A border of 40 units on each side keeps the outer sites and outlines off the edge of the view.
  page->getViewMli()->fitInView(drawn.adjusted(-40, -40, 40, 40), Qt::KeepAspectRatio);
  page->getViewMli()->centerOn(drawn.center());
  EXPECT_FALSE(screenshot(*page, QStringLiteral("interaction_page")).isEmpty());
  // Loading replaces the edited interaction with the stored one, so the second picture shows the
  // locked state with its note.
  page->loadMli(QStringLiteral("mli-000001"), kEgfr);
  page->getViewMli()->fitInView(page->getSceneMli()->itemsBoundingRect().adjusted(-40, -40, 40, 40),
                                Qt::KeepAspectRatio);
  EXPECT_FALSE(screenshot(*page, QStringLiteral("interaction_page_loaded")).isEmpty());
}

}  // namespace
