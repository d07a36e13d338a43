// The complex editor page: molecules from the side list joined by bonds,
// the checks and rows of a save, copies, move-only complexes and the
// result complex of an association.
#include "modeldb/share/tes_share.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/browser/tes_hint_line.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/complex/cpx_edit_content.h"
#include "modeler/complex/cpx_edit_control.h"
#include "modeler/complex/cpx_edit_details.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"
#include "modeler/tests/scene_mouse.h"

#include "ui_cpx_edit_content.h"
#include "ui_cpx_edit_control.h"
#include "ui_cpx_edit_details.h"
#include "ui_tes_details_cpx.h"
#include "ui_tes_edit_template.h"

#include <QComboBox>
#include <QDomDocument>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineF>
#include <QGroupBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <cmath>

// Stands in for the association page that asks for a result complex.
class FakeCaiEdit : public TesWidget {
  Q_OBJECT

 public:
  // Collects ids in a list instead of keeping the last one, so that comparing the whole list also
  // shows a second call.
  QStringList results;
  int treeRefreshes = 0;

 public slots:
  void setResultCpx(QString cpxOrvixId) { results << cpxOrvixId; }
  void refreshSideCpxTree() { ++treeRefreshes; }
};

namespace {

using tes::Prompter;
using tes::test::MoleculeDrawing;

// Fixed ids, so that the tests can spell out the rows they expect and look molecules and sites up
// by id.
const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString molC = QStringLiteral("mol-000003");
const QString siteA = QStringLiteral("bst-000001");
const QString siteB = QStringLiteral("bst-000002");
const QString siteC = QStringLiteral("bst-000003");
const QString kMembrane = QStringLiteral("Membrane Associated");

// Molecules A and B (one component and one site each) with the interaction
// of their sites, and C, whose site has none. A's site sits on the right of
// its component, B's and C's on the left.
class ComplexPage : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    // The component covers 0 to 40 across. A's site runs from 32 to 42 and so sticks out by 2 on
    // the right; B's and C's run from -2 to 8 and stick out by 2 on the left.
    storeMolecule(molA, "A", "mcp-000001", siteA, QPointF(32, 15), QString(), QString());
    storeMolecule(molB, "B", "mcp-000002", siteB, QPointF(-2, 15), QString(), QString());
    storeMolecule(molC, "C", "mcp-000003", siteC, QPointF(-2, 15), QString(), QString());
    // Through the id counter, as the editors take ids, so that a dialog's new
    // interaction never lands on this one.
    ASSERT_EQ(TesShare::getNewSdcOrvixId(model.db(), tesSdcType::mli), "mli-000001");
    // With this row in place, a bond between A and B needs no interaction dialog. A and C have no
    // such row, which the rate dialog test builds on.
    ASSERT_TRUE(model.db().mliInsert("mli-000001", "a-b", "", molA, siteA, molB, siteB, "no", "1", "1", "", ""));
    // Built after the rows are stored, so that the page starts on a filled model.
    page = std::make_unique<CpxEdit>(nullptr);
    page->resize(1900, 1000);
  }
  void TearDown() override {
    // The page goes before the base fixture takes down what the page works on.
    page.reset();
    EditorPageTest::TearDown();
  }

  // Draws the molecule in a scene of its own to get its drawing text, then writes the molecule,
  // its component and its site as rows. A failed ASSERT in here returns from this helper alone;
  // the caller goes on with the failure recorded.
  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& bstId,
                     const QPointF& siteOffset, const QString& status, const QString& location) {
    // Declared before the molecule, so that it is destroyed after it: the items drawn for the
    // molecule live in this scene.
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    draw.addSite(mcp, QRectF(siteOffset, QSizeF(10, 10)));
    // The drawing text is taken at this point, so component and site have to be drawn before it.
    ASSERT_TRUE(model.db().insertMol(molId, name, name, "", "1", "", status, "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(model.db().mcpInsert(mcpId, molId, "0", "k" + name, "", location, ""));
    ASSERT_TRUE(model.db().bstInsert(bstId, molId, "0", "0", name.toLower(), "", ""));
  }

  // Gives null for a molecule that is not on the page. Look the pointer up again after the page
  // loads or creates a complex, since its molecules are then other objects.
  SdcMol* molecule(const QString& id) const {
    for (SdcMol* mol : page->getSdcCpx()->getListSdcMol())
      if (mol->getOrvixId() == id) return mol;
    return nullptr;
  }
  SdcBst* site(const QString& molId, const QString& bstId) const {
    SdcMol* mol = molecule(molId);
    return mol ? mol->getSdcBstByOrvixId(bstId) : nullptr;
  }

  // Slides the second molecule until its site touches the first one's, as a
  // user drags it, and lets the scene make the bond.
  SdcBstBstCpx* join(const QString& mol1, const QString& bst1, const QString& mol2, const QString& bst2) {
    SdcBst* s1 = site(mol1, bst1);
    SdcBst* s2 = site(mol2, bst2);
    // A missing molecule or site yields null instead of a crash; the test then fails at its own
    // check of the bond count.
    if (!s1 || !s2) return nullptr;
    // Sites are 10 wide, so centres 11 apart leave a gap of 1. With A's component at 0 to 40, its
    // site centre is at 37 and the target at 48. The second component then starts at 45, clear of
    // the first.
    const QPointF target = s1->getTesEllipseItemBst()->sceneBoundingRect().center() + QPointF(11, 0);
    const QPointF delta = target - s2->getTesEllipseItemBst()->sceneBoundingRect().center();
    // All components of the molecule move by the same amount, so it keeps its shape.
    page->getScene()->moveSdcMcpItems(molecule(mol2)->getListSdcMcp(), delta);
    EXPECT_TRUE(s1->isCloseTo(s2));
    return page->getScene()->addSdcBstBstCpx(s1, s2);
  }

  // A new complex of A and B, bonded a-b.
  void drawAB() {
    // On a page with unsaved edits this asks a question, so a test that draws over a changed
    // complex queues the answer first.
    page->createNew();
    page->slot_addMol(molA);
    page->slot_addMol(molB);
    join(molA, siteA, molB, siteB);
  }

  QList<QStringList> rows(const QString& sql) { return model.query(sql); }
  // Counts the bond lines in the scene itself, apart from the complex's own bond list. Comparing
  // the two shows a line left behind by a bond that was refused or removed.
  int lines() const {
    int count = 0;
    for (QGraphicsItem* item : page->getScene()->items())
      if (dynamic_cast<TesLineItemBstBst*>(item)) ++count;
    return count;
  }

  std::unique_ptr<CpxEdit> page;
};

TEST_F(ComplexPage, TwoMoleculesAndABondAreSavedAsTheComplexRows) {
  drawAB();
  // The bond list, the table and the selected tab are checked separately because one new bond has
  // to reach all three.
  ASSERT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  EXPECT_EQ(page->getContent()->bondModel()->rowCount(), 1);
  EXPECT_EQ(page->getContent()->bondModel()->item(0, 0)->text(), "A (bst-000001)");
  EXPECT_EQ(page->getContent()->bondModel()->item(0, 1)->text(), "B (bst-000002)");
  EXPECT_EQ(page->getContent()->form()->tabWidget->currentIndex(), 1) << "a new bond shows the table";
  EXPECT_TRUE(page->isContentChanged());

  ASSERT_TRUE(page->saveData(false));
  const QString id = page->getSdcCpx()->getOrvixId();
  EXPECT_EQ(id, "cps-000001");
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  const QList<QStringList> cpx = rows("select orvixId, shortName, fullName, molCode, ringType from cpx");
  ASSERT_EQ(cpx.size(), 1);
  // No name was given and there are two molecules, so the new id is used as short name and as full
  // name.
  EXPECT_EQ(cpx[0], QStringList({id, id, id, "mol-000001;mol-000002", "0"}));
  // A molecule's place in the complex is its position index, counted from 0. The bond rows below
  // refer to their ends by that index together with the site id.
  EXPECT_EQ(rows("select cpxOrvixId, molOrvixId, molPosIndex from cpxMol order by molPosIndex"),
            QList<QStringList>({{id, molA, "0"}, {id, molB, "1"}}));
  const QList<QStringList> bonds =
      rows("select cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId from cpxBstBst");
  ASSERT_EQ(bonds.size(), 1);
  const QStringList bond = bonds[0];
  // Which site is stored as the first end is left open. Index and site id have to change places
  // together, though: A's site belongs to index 0 and B's to index 1.
  EXPECT_TRUE(bond == QStringList({id, "0", siteA, "1", siteB}) || bond == QStringList({id, "1", siteB, "0", siteA}))
      << bond.join(' ').toStdString();
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_TRUE(page->getControl()->form()->pushButton_delete->isEnabled());
  EXPECT_TRUE(page->getControl()->form()->pushButton_createCopy->isEnabled());

  // Saving again replaces the rows rather than adding to them.
  page->getSdcCpx()->setProperty(SdcKey::reference, "Q1");
  ASSERT_TRUE(page->saveData(false));
  // The first save had no reference, so "Q1" adds the reference row and "Q2" has to replace it.
  // The single row expected below covers both steps.
  page->getSdcCpx()->setProperty(SdcKey::reference, "Q2");
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(model.rowCount("cpx"), 1);
  EXPECT_EQ(model.rowCount("cpxMol"), 2);
  EXPECT_EQ(model.rowCount("cpxBstBst"), 1);
  EXPECT_EQ(rows("select referenceType, referenceText from dbReference where orvixId = 'cps-000001'"),
            QList<QStringList>({{"Accession", "Q2"}}));
}

TEST_F(ComplexPage, AStoredComplexLoadsWithItsBondAndTheStoredMarkFollowsEdits) {
  drawAB();
  ASSERT_TRUE(page->saveData(false));
  // The complex is saved, so emptying the page loses nothing and the load below starts from an
  // empty page.
  page->clear();
  page->loadCpx("cps-000001");
  ASSERT_EQ(page->getSdcCpx()->getListSdcMol().size(), 2);
  ASSERT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  EXPECT_EQ(page->getContent()->bondModel()->rowCount(), 1);
  EXPECT_TRUE(prompter.messages().isEmpty()) << "loading asks nothing";
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_TRUE(page->containsMol(molA));
  // An empty id is asked for on purpose and has to match no molecule.
  EXPECT_FALSE(page->containsMol(QString()));
  EXPECT_EQ(page->getControl()->form()->pushButton_save->text(), "Save");

  page->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName->setText("AB");
  // The star appears because this complex has an id. An unsaved one gets no star, as the panel
  // test further down shows.
  EXPECT_EQ(page->getControl()->form()->pushButton_save->text(), "Save*");
  EXPECT_EQ(page->getControl()->form()->pushButton_save->toolTip(), "There is unsaved content in this window");
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows("select shortName from cpx"), QList<QStringList>({{"AB"}}));
  EXPECT_EQ(page->getControl()->form()->pushButton_save->text(), "Save");
}

// A molecule's drawing whose stored size is no finite number (rows written
// by SQL) is placed where its components are, never at infinity or at no
// place, where it could be neither seen nor dragged.
TEST_F(ComplexPage, AMoleculeWhoseStoredSizeIsNoFiniteNumberIsPlacedWhereItCanBeSeen) {
  // value gives a default for a missing row or column, so an empty result ends in the failed parse
  // below and not in an access out of range.
  const QString stored = rows("select graphicsInfo from mol where orvixId = 'mol-000003'").value(0).value(0);
  QDomDocument drawing;
  ASSERT_TRUE(drawing.setContent(stored));
  // A step that finds nothing gives a null element, and a null element passes on through the
  // further steps. One check at the end therefore covers the whole path.
  QDomElement rect = drawing.documentElement().firstChildElement("mol").firstChildElement("boundingRect");
  ASSERT_FALSE(rect.isNull()) << stored.toStdString();
  // "1e999" looks like an ordinary number but lies beyond the range of a double, which ends near
  // 1.8e308. The other two are texts that can parse to a non-finite value.
  for (const char* size : {"inf", "nan", "1e999"}) {
    SCOPED_TRACE(size);
    rect.setAttribute("w", size);
    rect.setAttribute("h", size);
    // Written before the molecule is added again, because adding it is what reads the stored
    // drawing.
    ASSERT_TRUE(model.exec(
        QStringLiteral("update mol set graphicsInfo = '%1' where orvixId = 'mol-000003'").arg(drawing.toString(-1))));
    page->createNew();
    page->slot_addMol(molC);
    SdcMol* mol = molecule(molC);
    ASSERT_NE(mol, nullptr);
    const QRectF placed = mol->getListSdcMcp().first()->getSceneBoundingRect();
    EXPECT_TRUE(std::isfinite(placed.x()) && std::isfinite(placed.y())) << placed.x() << ", " << placed.y();
    // The component's own size is intact. Just the molecule's bounding size was changed, and it
    // must not spread to the parts.
    EXPECT_EQ(placed.size(), QSizeF(40, 40));
  }
}

TEST_F(ComplexPage, ADragFromSiteToSiteThatMakesNoBondShowsHowBondsAreMade) {
  page->createNew();
  page->slot_addMol(molA);
  page->slot_addMol(molB);
  tes::test::SceneMouse mouse(*page->getScene());
  TesHintLine* hint = page->getHintLine();
  const auto centre = [](SdcBst* s) { return s->getTesEllipseItemBst()->sceneBoundingRect().center(); };
  const QPointF a = centre(site(molA, siteA));
  const QPointF b = centre(site(molB, siteB));
  // Makes sure that the drag further down has a real distance to cover and does not start with the
  // sites already touching.
  ASSERT_GT(b.x() - a.x(), 40) << "the molecules start apart";
  // A's site sticks out on the right of its component: pressed there, it is the site that is taken.
  const QPointF onSiteA = a + QPointF(4, 0);

  // A's site centre is at 37 across and its component ends at 40. Four further right is 41, still
  // inside the site, which reaches to 42, but past the component. The click comes first because
  // the drag after it brings up the hint.
  mouse.click(onSiteA);
  EXPECT_TRUE(hint->isHidden()) << "a click is no drag";
  mouse.drag(onSiteA, b);  // a line drawn from site to site, as on the interaction page
  EXPECT_EQ(lines(), 0);
  EXPECT_FALSE(hint->isHidden());
  EXPECT_EQ(hint->text(), "No bond was made. To bond two binding sites, drag one molecule by a component until its "
                          "binding site touches a free binding site of the other molecule.");

  // The gesture the hint tells of: B pushed against A, site to site.
  const QPointF bComponent =
      molecule(molB)->getListSdcMcp().first()->getTesEllipseItemMcp()->sceneBoundingRect().center();
  // Moves B by the full distance between the two site centres, which would lay them on each other.
  // The sites therefore meet on the way, and the bond is made by the drag itself, without the join
  // helper.
  mouse.drag(bComponent, bComponent - QPointF(b.x() - a.x(), 0), 60);
  EXPECT_EQ(lines(), 1);
  EXPECT_TRUE(hint->isHidden());
}

TEST_F(ComplexPage, AComplexThatIsNotConnectedIsNotSaved) {
  page->createNew();
  page->slot_addMol(molA);
  page->slot_addMol(molB);
  // With true, the save is refused just the same but without a message. The silent call comes
  // first, so that the message count of 1 after the next call belongs to that call alone.
  EXPECT_FALSE(page->saveData(true));
  EXPECT_TRUE(prompter.messages().isEmpty()) << "silent";
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "Complex component are not all connected. Can't save. ");
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::None);
  EXPECT_EQ(model.rowCount("cpx"), 0);

  page->clear();
  // Zero molecules count as not connected, so an empty page is refused with the same text.
  EXPECT_FALSE(page->saveData(false)) << "an empty complex is not connected either";
  EXPECT_EQ(prompter.lastText(), "Complex component are not all connected. Can't save. ");
}

TEST_F(ComplexPage, TheSameComplexIsRefusedAlsoAsACopy) {
  drawAB();
  page->getSdcCpx()->setProperty(SdcKey::shortName, "AB");
  ASSERT_TRUE(page->saveData(false));
  const QString refusal = "The same complex has already been defined with ID 'cps-000001' and name 'AB', can't save";

  // The second drawing has no name and no id, and is refused all the same: what counts is what the
  // complex is made of, not what it is called.
  drawAB();
  EXPECT_FALSE(page->saveData(false));
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_EQ(prompter.messages().last().text, refusal);
  EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);

  // The refused drawing is still on the page as an unsaved edit, so loading another complex asks
  // about it first.
  prompter.answerButtons({Prompter::Discard});
  page->loadCpx("cps-000001");
  // A copy drops the id and the names but keeps molecules and bonds. That makes it the same
  // complex again until something is changed.
  page->slot_createCopy();
  EXPECT_TRUE(page->getSdcCpx()->getOrvixId().isEmpty());
  EXPECT_TRUE(page->getSdcCpx()->getProperty(SdcKey::shortName).isEmpty());
  EXPECT_EQ(page->getSideTabs()->currentWidget(), page->getSideMolList()) << "a copy may take molecules";
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.messages().last().text, refusal);
  // Neither refusal may leave rows behind: one complex with its two molecules is what the first
  // save wrote.
  EXPECT_EQ(model.rowCount("cpx"), 1);
  EXPECT_EQ(model.rowCount("cpxMol"), 2);
}

TEST_F(ComplexPage, AnUnnamedSingleMoleculeComplexTakesTheMoleculesNameWhenItIsFree) {
  page->createNew();
  page->slot_addMol(molA);
  ASSERT_TRUE(page->saveData(false));
  // The complex has one molecule, A, and no other species is called "A", so both names are taken
  // from the molecule.
  EXPECT_EQ(rows("select shortName, fullName from cpx"), QList<QStringList>({{"A", "A"}}));

  // B's name is taken by another complex species: the id stands in.
  page->getSdcCpx()->setProperty(SdcKey::shortName, "B");
  // This renames the complex of A to "B". The molecule B added next would otherwise pass that name
  // on to its own complex.
  ASSERT_TRUE(page->saveData(false));
  page->createNew();
  page->slot_addMol(molB);
  ASSERT_TRUE(page->saveData(false));
  // A clash of a name the page picked itself is settled quietly with the new id.
  EXPECT_EQ(page->getSdcCpx()->getProperty(SdcKey::shortName), "cps-000002");

  // A taken name typed by the user is refused.
  page->createNew();
  // The name of molecule C is still free, so the refusal comes from the typed "B" alone. A name
  // given by the user is not swapped for another behind their back.
  page->slot_addMol(molC);
  page->getSdcCpx()->setProperty(SdcKey::shortName, "B");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(),
            "Complex species short name 'B' has already been used, please define a new one and save again.");
}

TEST_F(ComplexPage, BondsAcrossTheMembraneAskAndNoRemovesTheLine) {
  // Each case pairs the answer with the number of bonds expected afterwards. The same number holds
  // for the bond list and for the lines in the scene.
  const struct {
    int answer;
    int pairs;
  } cases[] = {{Prompter::No, 0}, {Prompter::Yes, 1}};
  for (const auto& c : cases) {
    // The locations are set in the database before the molecules are added, as the page takes them
    // from there. Both molecules have to be membrane associated, with their components on opposite
    // sides.
    model.exec("update mol set memAssocStatus = 'Membrane Associated'");
    model.exec("update mcp set location = 'Outside-membrane' where molOrvixId = 'mol-000001'");
    model.exec("update mcp set location = 'Inside-membrane' where molOrvixId = 'mol-000002'");
    page->clear();
    page->createNew();
    page->slot_addMol(molA);
    page->slot_addMol(molB);
    // Counted after the page has been set up anew, so that the one message more comes from making
    // the bond.
    const int before = prompter.messages().size();
    prompter.answerButtons({c.answer});
    join(molA, siteA, molB, siteB);
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const Prompter::Message& asked = prompter.messages().last();
    EXPECT_EQ(asked.text, "Two binding sites are located in different membrane locations \"inside\" and \"outside\"");
    EXPECT_EQ(asked.informativeText, "Do you want to continue to configure this binding relationship?");
    EXPECT_EQ(asked.buttons, Prompter::Yes | Prompter::No);
    EXPECT_EQ(asked.defaultButton, Prompter::No);
    EXPECT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), c.pairs);
    EXPECT_EQ(lines(), c.pairs);
  }
}

TEST_F(ComplexPage, ABondWithoutAStoredInteractionNeedsTheRateDialog) {
  page->createNew();
  page->slot_addMol(molA);
  page->slot_addMol(molC);
  // "No" in the interaction dialog takes the line back.
  join(molA, siteA, molC, siteC);
  // No answer was queued for this dialog, and the prompter then rejects it, so this is the way of
  // "No".
  EXPECT_EQ(prompter.dialogs(), QStringList({"MliEditDialog"}));
  EXPECT_TRUE(page->getSdcCpx()->getListSdcBstBstCpx().isEmpty()) << "rejected, no bond";
  EXPECT_EQ(lines(), 0);

  // "Yes" stores the interaction and keeps the bond.
  prompter.answerDialog([](QDialog& dialog) {
    // Clicks the dialog's own button instead of just returning Accepted, so that the dialog's code
    // runs and stores the interaction. The result handed back is the one this click has set.
    dialog.findChild<QPushButton*>("pushButton_ok")->click();
    return dialog.result();
  });
  join(molA, siteA, molC, siteC);
  EXPECT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  // Ordered by id: the first row is the one the fixture stored, the second the one the accepted
  // dialog added. The rejected dialog before it has left none.
  EXPECT_EQ(rows("select mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, assocRate, dissocRate from mli "
                 "order by orvixId"),
            (QList<QStringList>{{molA, siteA, molB, siteB, "1", "1"}, {molA, siteA, molC, siteC, "-1", "-1"}}));

  // The same bond drawn twice stays one.
  page->getScene()->addSdcBstBstCpx(site(molA, siteA), site(molC, siteC));
  EXPECT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  // The repeated call must not draw a second line over the first, which the bond list alone would
  // not show.
  EXPECT_EQ(lines(), 1);
}

TEST_F(ComplexPage, RemovingAMoleculeTakesItsBondsAlong) {
  drawAB();
  SdcMol* b = molecule(molB);
  // Selecting the molecule is what enables the Remove button; a click without it would do nothing.
  page->highlight(b);
  ASSERT_TRUE(page->getContent()->form()->pushButton_removeMol->isEnabled());
  EXPECT_FALSE(page->getControl()->form()->pushButton_rotatePlus90->isEnabled()) << "B is bonded";
  // After this click b has left the complex and is not used again.
  page->getContent()->form()->pushButton_removeMol->click();
  EXPECT_EQ(page->getSdcCpx()->getListSdcMol().size(), 1);
  EXPECT_TRUE(page->getSdcCpx()->getListSdcBstBstCpx().isEmpty());
  EXPECT_EQ(page->getContent()->bondModel()->rowCount(), 0);
  EXPECT_EQ(lines(), 0);
  // Removing one end also has to free the other: A counts as bonded no longer, and its turn
  // buttons come back.
  page->highlight(molecule(molA));
  EXPECT_TRUE(page->getControl()->form()->pushButton_rotatePlus90->isEnabled()) << "A has no bond now";
}

TEST_F(ComplexPage, AComplexWithAnAliasKeepsItsDrawingAndComposition) {
  drawAB();
  ASSERT_TRUE(page->saveData(false));
  // Inserted directly, without the page knowing. The complex is therefore cleared and loaded again
  // below, which is when the page finds the alias and locks itself.
  ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState) values "
                         "('cpa-000001', 'AB on', 'cps-000001', '0')"));
  page->clear();
  page->loadCpx("cps-000001");
  ASSERT_TRUE(page->isMoveOnly());
  const Ui::CpxEditContentClass* content = page->getContent()->form();
  EXPECT_FALSE(content->lineEdit_warning->isHidden());
  EXPECT_EQ(content->lineEdit_warning->text(), "Note: Related items found, can NOT add/remove.");
  // The molecule tab is taken out of the side tabs altogether, not just disabled, so its index is
  // -1.
  EXPECT_EQ(page->getSideTabs()->indexOf(page->getSideMolList()), -1) << "no molecules to add";
  EXPECT_FALSE(page->getSideMolList()->isVisibleTo(page.get()));
  page->show();
  EXPECT_FALSE(screenshot(*page, "cpx_edit_page_move_only").isEmpty());
  EXPECT_FALSE(page->getControl()->form()->groupBox_editOptions->isEnabled());
  EXPECT_TRUE(page->getDetails()->cpxPanel()->isMoveOnly());

  page->highlight(molecule(molA));
  EXPECT_FALSE(content->pushButton_removeMol->isEnabled());
  page->highlight(page->getSdcCpx()->getSdcBstBstCpxAt(0));
  EXPECT_FALSE(content->pushButton_removeBstBstCpx->isEnabled());
  // Calls the slot directly, past the missing tab: the lock has to hold in the slot too, not just
  // in the widgets.
  page->slot_addMol(molC);
  EXPECT_EQ(page->getSdcCpx()->getListSdcMol().size(), 2);

  // The drawing is locked: a drag moves no molecule and marks nothing.
  {
    tes::test::SceneMouse mouse(*page->getScene());
    QGraphicsItem* ellipse = molecule(molB)->getSdcMcpAt(0)->getTesEllipseItemMcp();
    const QPointF before = ellipse->sceneBoundingRect().center();
    mouse.drag(before, before + QPointF(80, 40));
    // Compared exactly, as a locked drawing must not shift at all.
    EXPECT_EQ(ellipse->sceneBoundingRect().center(), before);
  }
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_EQ(page->getControl()->form()->pushButton_save->text(), "Save");
  EXPECT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);

  // Properties may still change and be saved.
  page->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName->setText("dimer");
  // The lock covers drawing and composition but not the properties, so this save has to succeed
  // with the alias still in place.
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows("select shortName from cpx"), QList<QStringList>({{"dimer"}}));

  // A copy is free again: the same drag now turns B around its bond.
  page->getControl()->form()->pushButton_createCopy->click();
  // The alias refers to the stored complex. The copy has no id yet, so nothing relates to it and
  // the lock is lifted.
  EXPECT_FALSE(page->isMoveOnly());
  EXPECT_TRUE(content->lineEdit_warning->isHidden());
  EXPECT_TRUE(page->getControl()->form()->groupBox_editOptions->isEnabled());
  {
    tes::test::SceneMouse mouse(*page->getScene());
    QGraphicsItem* ellipse = molecule(molB)->getSdcMcpAt(0)->getTesEllipseItemMcp();
    const QPointF before = ellipse->sceneBoundingRect().center();
    mouse.drag(before, before + QPointF(80, 40));
    // The mouse goes 80 right and 40 down, about 89 in all. A bonded molecule swings around its
    // bond and need not follow the mouse, so more than 10 is asked for and no exact place.
    EXPECT_GT(QLineF(before, ellipse->sceneBoundingRect().center()).length(), 10.0);
  }
  EXPECT_TRUE(page->isContentChanged());
}

TEST_F(ComplexPage, UnsavedEditsAskBeforeANewComplex) {
  drawAB();
  // Queued before createNew, which asks while it runs. Cancel has to leave the page as it is.
  prompter.answerButtons({Prompter::Cancel});
  page->createNew();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "There is a complex under editing.");
  EXPECT_EQ(prompter.messages()[0].informativeText, "Do you want to save first before creating a new complex?");
  EXPECT_EQ(prompter.messages()[0].buttons, Prompter::Save | Prompter::Discard | Prompter::Cancel);
  EXPECT_EQ(prompter.messages()[0].defaultButton, Prompter::Save);
  EXPECT_EQ(page->getSdcCpx()->getListSdcMol().size(), 2) << "Cancel keeps the complex";

  prompter.answerButtons({Prompter::Save});
  page->createNew();
  // Save does both things in one call: the old complex is stored, then the page starts an empty
  // one.
  EXPECT_EQ(model.rowCount("cpx"), 1);
  EXPECT_TRUE(page->getSdcCpx()->getListSdcMol().isEmpty());
}

TEST_F(ComplexPage, DeletingTheShownComplexAsksAndEmptiesThePage) {
  drawAB();
  // Named so that the question can be checked with the name in it, as an unnamed complex would
  // show its id.
  page->getSdcCpx()->setProperty(SdcKey::shortName, "AB");
  ASSERT_TRUE(page->saveData(false));
  prompter.answerButtons({Prompter::No});
  page->getControl()->form()->pushButton_delete->click();
  EXPECT_EQ(prompter.messages().last().text, "*** Deletion Confirmation ***");
  EXPECT_EQ(prompter.messages().last().informativeText, "Do you want to delete complex species 'AB' ?");
  EXPECT_EQ(model.rowCount("cpx"), 1);

  prompter.answerButtons({Prompter::Yes});
  page->getControl()->form()->pushButton_delete->click();
  EXPECT_EQ(model.rowCount("cpx"), 0);
  EXPECT_EQ(model.rowCount("cpxMol"), 0);
  EXPECT_TRUE(page->getSdcCpx()->isEmpty());
  // With the shown complex gone there is nothing left to edit, so the page returns to its idle
  // state.
  EXPECT_FALSE(page->isEditAreaEnabled());
}

TEST_F(ComplexPage, ScreenshotOfADrawnComplex) {
  drawAB();
  page->getSdcCpx()->setProperty(SdcKey::shortName, "AB");
  ASSERT_TRUE(page->saveData(false));
  page->highlight(molecule(molB));
  page->show();
  // Fitted after show, when the view has its real size. The margin of 40 on each side keeps items
  // at the edge of the drawing inside the picture.
  page->getView()->fitInView(page->getScene()->itemsBoundingRect().adjusted(-40, -40, 40, 40), Qt::KeepAspectRatio);
  EXPECT_FALSE(screenshot(*page, "cpx_edit_page").isEmpty());
  // Every "List By" label stands on the line of its combo box, however tall
  // the side panel is.
  int labels = 0;
  for (QLabel* label : page->findChildren<QLabel*>()) {
    // Labels on a hidden tab are passed over, as their place on the page need not be laid out.
    if (label->text() != "List By" || !label->isVisible()) continue;
    ++labels;
    auto* combo = label->parentWidget()->findChild<QComboBox*>(QStringLiteral("comboBox"));
    ASSERT_NE(combo, nullptr);
    // Label and combo box are both mapped to the page's coordinates, since positions in their own
    // parents could not be compared.
    const QRect comboRect(combo->mapTo(page.get(), QPoint()), combo->size());
    const int labelMiddle = label->mapTo(page.get(), label->rect().center()).y();
    EXPECT_TRUE(labelMiddle >= comboRect.top() && labelMiddle <= comboRect.bottom())
        << label->parentWidget()->metaObject()->className() << ": label at " << labelMiddle << ", combo "
        << comboRect.top() << "-" << comboRect.bottom();
  }
  // Keeps the test from passing because the loop found no label to check.
  EXPECT_GE(labels, 2);
}

TEST_F(ComplexPage, TheResultOfAnAssociationTakesOnlyItsBondAndGoesBack) {
  page->createNew();
  page->slot_addMol(molA);
  ASSERT_TRUE(page->saveData(false));
  page->createNew();
  page->slot_addMol(molB);
  ASSERT_TRUE(page->saveData(false));
  page->clear();
  // The loaded complexes belong to the caller. The association below refers to their sites and is
  // declared later, so it is destroyed before them.
  std::unique_ptr<SdcCpx> cpxA(SdcCpx::loadSdcCpxFromDb("cps-000001"));
  std::unique_ptr<SdcCpx> cpxB(SdcCpx::loadSdcCpxFromDb("cps-000002"));
  // B is given first: the page puts the left-hand complex first anyway.
  cpxA->getListSdcMcp().first()->getTesEllipseItemMcp()->moveBy(-300, 0);
  // Takes B's site first although A lies on the left. The page has to sort by place, so A's site
  // is expected as the first one and molecule A as the first in the list.
  SdcBstBstCxi association;
  association.addSdcBst(cpxB->getListSdcBst().first());
  association.addSdcBst(cpxA->getListSdcBst().first());
  FakeCaiEdit caiEdit;
  page->setSaveAndBackMode(1);
  page->loadSdcBstBstCxi(&association, &caiEdit);

  ASSERT_EQ(page->getEditMode(), 1);
  ASSERT_EQ(page->getSdcCpx()->getListSdcMol().size(), 2);
  ASSERT_NE(page->getAssocSiteA(), nullptr);
  ASSERT_NE(page->getAssocSiteB(), nullptr);
  EXPECT_EQ(page->getAssocSiteA()->getOrvixId(), siteA);
  EXPECT_EQ(page->getSdcCpx()->getListSdcMol().first()->getOrvixId(), molA);
  const QRectF left = molecule(molA)->getListSdcMcp().first()->getTesEllipseItemMcp()->sceneBoundingRect();
  const QRectF right = molecule(molB)->getListSdcMcp().first()->getTesEllipseItemMcp()->sceneBoundingRect();
  // The gap is measured from A's right edge to B's left edge and has to be at least 20, so that
  // the components do not overlap and there is room to make the bond.
  EXPECT_GE(right.left(), left.right() + 20) << "the right-hand complex is pushed clear of the left one";
  EXPECT_TRUE(page->findChild<QWidget*>("widget_left")->isHidden());
  EXPECT_TRUE(page->findChild<QWidget*>("widget_right")->isHidden());
  EXPECT_EQ(page->getControl()->form()->pushButton_saveAndClear->text(), "Save and Back");
  EXPECT_EQ(page->getControl()->form()->pushButton_clear->text(), "Back");
  EXPECT_TRUE(page->getControl()->form()->pushButton_save->isHidden());

  join(molA, siteA, molB, siteB);
  ASSERT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  // The result is read-only: no molecule can be removed; the new bond can.
  page->highlight(molecule(molA));
  EXPECT_FALSE(page->getContent()->form()->pushButton_removeMol->isEnabled());
  page->highlight(page->getSdcCpx()->getSdcBstBstCpxAt(0));
  EXPECT_TRUE(page->getContent()->form()->pushButton_removeBstBstCpx->isEnabled());

  page->getControl()->form()->pushButton_saveAndClear->click();
  // Ids 1 and 2 went to the two single-molecule complexes, so the result gets 3. One click saves,
  // hands over the id, asks for the tree refresh and returns the page to mode 0.
  EXPECT_EQ(caiEdit.results, QStringList({"cps-000003"}));
  EXPECT_EQ(caiEdit.treeRefreshes, 1);
  EXPECT_EQ(model.rowCount("cpxBstBst"), 1);
  EXPECT_EQ(page->getEditMode(), 0);
  EXPECT_TRUE(page->getSdcCpx()->isEmpty());
}

TEST_F(ComplexPage, AFailedWriteLeavesTheStoredRowsAsTheyWere) {
  drawAB();
  page->getSdcCpx()->setProperty(SdcKey::shortName, "AB");
  page->getSdcCpx()->setProperty(SdcKey::reference, "Q1");
  ASSERT_TRUE(page->saveData(false));
  const QList<QStringList> before = rows("select * from cpxMol order by molPosIndex");
  // Makes just the insert into cpxBstBst fail. Writes to the other tables would succeed on their
  // own, so finding their old values afterwards shows that a save is undone as a whole.
  ASSERT_TRUE(model.exec("create trigger refuse before insert on cpxBstBst begin select raise(abort, 'refused'); end"));

  page->getSdcCpx()->setProperty(SdcKey::shortName, "renamed");
  page->getSdcCpx()->setProperty(SdcKey::reference, "Q2");
  // A changed bond, so that the bond rows are written anew (rows that say
  // what the page holds are left as stored).
  page->getSdcCpx()->getSdcBstBstCpxAt(0)->setProperty(SdcKey::annotation, "changed");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(rows("select shortName from cpx"), QList<QStringList>({{"AB"}}));
  EXPECT_EQ(rows("select * from cpxMol order by molPosIndex"), before);
  EXPECT_EQ(model.rowCount("cpxBstBst"), 1) << "the old bond row is back";
  EXPECT_EQ(rows("select referenceText from dbReference"), QList<QStringList>({{"Q1"}}));
  // The edits are still on the page and still count as unsaved, so they are not lost with the
  // failed save.
  EXPECT_TRUE(page->isContentChanged());

  // A new complex writes nothing at all.
  for (const char* table : {"cpx", "cpxMol", "cpxBstBst", "dbReference"})
    ASSERT_TRUE(model.exec(QStringLiteral("delete from ") + table));
  // The page still holds its changed complex, so drawing a new one asks first. The tables were
  // emptied because the same complex would otherwise be refused before anything is written, and
  // the trigger would not be reached.
  prompter.answerButtons({Prompter::Discard});
  drawAB();
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(model.rowCount("cpx"), 0);
  EXPECT_EQ(model.rowCount("cpxMol"), 0);
}

TEST_F(ComplexPage, PanelsStartEmptyAndFollowTheSelection) {
  // This form pointer stays good through the whole test, since the content panel is kept while
  // complexes come and go.
  const Ui::CpxEditContentClass* content = page->getContent()->form();
  EXPECT_EQ(content->tabWidget->tabText(0), "Composition");
  EXPECT_TRUE(content->pushButton_detailsTreeItem->isHidden());
  EXPECT_TRUE(content->pushButton_detailsTableItem->isHidden());
  EXPECT_TRUE(content->lineEdit_warning->isHidden());
  EXPECT_FALSE(content->pushButton_removeMol->isEnabled());
  EXPECT_FALSE(content->pushButton_removeBstBstCpx->isEnabled());
  EXPECT_TRUE(page->getControl()->form()->radioButton_mayChangeLayout->isChecked());
  EXPECT_TRUE(page->getControl()->form()->pushButton_warningContentChange->isHidden());
  EXPECT_FALSE(page->isEditAreaEnabled());
  // The molecules tab joins the side tabs once a complex is being edited, so one tab is left on an
  // idle page.
  EXPECT_EQ(page->getSideTabs()->count(), 1) << "no molecules tab while idle";

  drawAB();
  SdcMol* a = molecule(molA);
  const QGroupBox* title = page->getDetails()->form()->groupBox;
  // Each row gives what is highlighted, whether a molecule can then be removed, and the title of
  // the details box. A component or a site belongs to a molecule but does not enable removing it.
  const struct {
    Sdc* sdc;
    bool molRemove;
    const char* title;
  } cases[] = {
      {a, true, "Properties of Molecule (Read Only)"},
      {a->getListSdcMcp().first(), false, "Properties of Molecule Component (Read Only)"},
      {a->getListSdcBst().first(), false, "Properties of Binding Site (Read Only)"},
      {page->getSdcCpx(), false, "Properties of Complex Species"},
  };
  for (const auto& c : cases) {
    page->highlight(c.sdc);
    EXPECT_EQ(content->pushButton_removeMol->isEnabled(), c.molRemove) << c.title;
    EXPECT_FALSE(content->pushButton_removeBstBstCpx->isEnabled()) << c.title;
    EXPECT_EQ(title->title(), c.title);
    EXPECT_EQ(content->tabWidget->currentIndex(), 0);
  }
  // A bond shows the table and keeps the details shown.
  page->highlight(page->getSdcCpx()->getSdcBstBstCpxAt(0));
  EXPECT_EQ(content->tabWidget->currentIndex(), 1);
  EXPECT_TRUE(content->pushButton_removeBstBstCpx->isEnabled());
  // The complex was the last case highlighted above, and its title has to stay when a bond is
  // picked.
  EXPECT_EQ(title->title(), "Properties of Complex Species");
  page->getContent()->form()->pushButton_removeBstBstCpx->click();
  EXPECT_TRUE(page->getSdcCpx()->getListSdcBstBstCpx().isEmpty());
  EXPECT_FALSE(content->pushButton_removeBstBstCpx->isEnabled()) << "no bond is left selected";

  // A new complex has no id: edits never mark Save.
  page->slot_changed();
  EXPECT_EQ(page->getControl()->form()->pushButton_save->text(), "Save");
}

TEST_F(ComplexPage, TheProgramMakesBothInstancesInTheirButtonModes) {
  // The factory makes the pages here instead of the fixture, so the button modes checked are those
  // the factory sets. With no parent given, the pages belong to the test.
  TesDefaultPageFactory factory;
  std::unique_ptr<TesWidget> normal(factory.create(CpxEditPage, nullptr));
  std::unique_ptr<TesWidget> result(factory.create(ResultCpxEditPage, nullptr));
  ASSERT_TRUE(normal->toCpxEdit() && result->toCpxEdit());
  const Ui::CpxEditControlClass* n = normal->toCpxEdit()->getControl()->form();
  const Ui::CpxEditControlClass* r = result->toCpxEdit()->getControl()->form();
  EXPECT_EQ(n->pushButton_saveAndClear->text(), "Save and Clear");
  EXPECT_FALSE(n->pushButton_save->isHidden());
  EXPECT_EQ(r->pushButton_saveAndClear->text(), "Save and Back");
  EXPECT_TRUE(r->pushButton_save->isHidden());
  // Switching the result page back to mode 0 has to restore the button texts and bring back the
  // hidden Save button.
  result->toCpxEdit()->setSaveAndBackMode(0);
  EXPECT_EQ(r->pushButton_clear->text(), "Clear");
  EXPECT_FALSE(r->pushButton_save->isHidden());
}

TEST_F(ComplexPage, DeletingAComplexWithAliasesGoesThroughTheRelatedItemCheck) {
  drawAB();
  ASSERT_TRUE(page->saveData(false));
  ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState) values "
                         "('cpa-000001', 'AB on', 'cps-000001', '0')"));
  page->removeCpx("cps-000001");  // the check is refused
  ASSERT_EQ(prompter.dialogs(), QStringList({"CpxRelatedItemCheck"}));
  // The alias sends the deletion to the check dialog, so the plain confirmation question is not
  // asked as well.
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(model.rowCount("cpx"), 1);
  EXPECT_EQ(model.rowCount("cpxAlias"), 1);
  // Refusing the check leaves everything as it was: the stored rows as well as the complex shown
  // on the page.
  EXPECT_FALSE(page->getSdcCpx()->isEmpty());
}

TEST_F(ComplexPage, ANewRuleFromAComplexThatCannotBeSavedDoesNothing) {
  drawAB();
  ASSERT_TRUE(page->saveData(false));
  drawAB();  // the same complex again: it cannot be saved
  // Brings up a page first, so that a change of page by one of the slots below would be noticed.
  window->showCpxEdit();
  TesWidget* current = window->getCurrentPage();
  page->slot_newCpa();
  page->slot_newCai();
  page->slot_newCad();
  page->slot_newTrn(3);
  // The four slots save before they go on and give up quietly when that fails: no message, no
  // change of page, no new row.
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  EXPECT_EQ(window->getCurrentPage(), current);
  EXPECT_EQ(model.rowCount("cpx"), 1);
}

TEST_F(ComplexPage, NewAliasSavesTheComplexAndStartsItsAliasInTheAliasPage) {
  drawAB();
  // Gives the window a factory for real pages, so that the alias page the slot opens can be
  // inspected.
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  page->slot_newCpa();
  EXPECT_EQ(model.rowCount("cpx"), 1) << "saved first";
  // Guards against a missing page; either way a null reaches the ASSERT below instead of being
  // followed.
  CpaEdit* alias = window->getCurrentPage() ? window->getCurrentPage()->toCpaEdit() : nullptr;
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(alias->getSdcCpx()->getOrvixId(), "cps-000001");
  EXPECT_EQ(alias->getSdcCpx()->getListSdcMol().size(), 2);
}

TEST_F(ComplexPage, TheSummaryOpensAStoredComplexInTheProgramsPage) {
  drawAB();
  ASSERT_TRUE(page->saveData(false));
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  // The request is the kind and the id, joined by a semicolon. The complex opens in a page of the
  // window, not in the fixture's own page, so it has to come from the stored rows.
  openInMainWindow(summaryOpenRequest("cpx;cps-000001", &model.db()));
  CpxEdit* shown = window->getCurrentPage() ? window->getCurrentPage()->toCpxEdit() : nullptr;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getSdcCpx()->getOrvixId(), "cps-000001");
  EXPECT_EQ(shown->getSdcCpx()->getListSdcMol().size(), 2);
  EXPECT_TRUE(shown->isEditAreaEnabled());
}

TEST_F(ComplexPage, AnUnusedAliasIsDeletedAfterTheQuestion) {
  drawAB();
  ASSERT_TRUE(page->saveData(false));
  ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState) values "
                         "('cpa-000001', 'AB on', 'cps-000001', '0')"));
  // Two answers for two calls, used up in order: the first call asks and is refused, the second
  // asks again and deletes.
  prompter.answerButtons({Prompter::No, Prompter::Yes});
  page->slot_removeAlias("cpa-000001");
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "*** Deletion Confirmation ***");
  EXPECT_EQ(prompter.messages()[0].informativeText, "Do you want to delete complex 'AB on' ?");
  EXPECT_EQ(prompter.messages()[0].defaultButton, Prompter::No);
  EXPECT_EQ(model.rowCount("cpxAlias"), 1);
  page->slot_removeAlias("cpa-000001");
  EXPECT_EQ(model.rowCount("cpxAlias"), 0);
  EXPECT_EQ(model.rowCount("cpx"), 1) << "the species stays";
}

TEST_F(ComplexPage, ALoneMoleculeTurnsAndFlipsWithItsSites) {
  page->createNew();
  page->slot_addMol(molA);
  // B is added but not bonded: what counts for turning A is its bonds, not whether it is the sole
  // molecule on the page.
  page->slot_addMol(molB);
  SdcMol* a = molecule(molA);
  SdcBst* s = site(molA, siteA);
  page->highlight(a);
  ASSERT_TRUE(page->getControl()->form()->pushButton_rotatePlus90->isEnabled());
  const QPointF before = s->getTesEllipseItemBst()->sceneBoundingRect().center();
  page->getControl()->form()->pushButton_rotatePlus90->click();
  // The site centre lies 17 right of the component's centre, 37 against 20. A quarter turn about
  // that centre moves it by 17 times the square root of 2, about 24, well over the 10 asked for.
  const QPointF turned = s->getTesEllipseItemBst()->sceneBoundingRect().center();
  EXPECT_GT(QLineF(before, turned).length(), 10) << "the site went round with its component";
  page->getControl()->form()->pushButton_rotateMinus90->click();
  // A turn back has to restore the place. The 0.5 allows for rounding in the rotation.
  EXPECT_LT(QLineF(before, s->getTesEllipseItemBst()->sceneBoundingRect().center()).length(), 0.5);
  EXPECT_TRUE(prompter.messages().isEmpty());

  page->getControl()->form()->pushButton_flipY->click();
  // The flip mirrors left and right: the site goes from 17 right of the centre to 17 left, a way
  // of 34. Mirroring top and bottom would leave it in place, as it sits at the middle of the
  // component's height.
  EXPECT_GT(QLineF(before, s->getTesEllipseItemBst()->sceneBoundingRect().center()).length(), 10);
  page->getControl()->form()->pushButton_flipY->click();
  EXPECT_LT(QLineF(before, s->getTesEllipseItemBst()->sceneBoundingRect().center()).length(), 0.5);
  EXPECT_TRUE(prompter.messages().isEmpty());
}


// The user's way to the fault: L selected, bonded by a drag (which selects
// nothing), then back to the Composition tab where L is still selected.
TEST_F(ComplexPage, ABondMadeOnTheSelectedMoleculeStopsItsTurnsAndTheSavedBondReopens) {
  page->createNew();
  page->slot_addMol(molA);
  page->slot_addMol(molB);
  page->highlight(molecule(molA));
  const Ui::CpxEditControlClass* control = page->getControl()->form();
  QTabWidget* tabs = page->getContent()->form()->tabWidget;
  // Reads the three buttons together in a fixed order, so that one comparison shows which of them
  // is off.
  const auto turnsEnabled = [control] {
    return QList<bool>{control->pushButton_rotatePlus90->isEnabled(), control->pushButton_rotateMinus90->isEnabled(),
                       control->pushButton_flipY->isEnabled()};
  };
  ASSERT_EQ(turnsEnabled(), QList<bool>({true, true, true})) << "A has no bond yet";

  // Made without a new selection: the buttons have to follow the bond and not wait for the next
  // change in the tree.
  join(molA, siteA, molB, siteB);
  ASSERT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(turnsEnabled(), QList<bool>({false, false, false})) << "the bond holds A";
  tabs->setCurrentIndex(0);
  ASSERT_EQ(page->getContent()->getSelectedTreeSdc(), molecule(molA)) << "A is still selected";
  EXPECT_EQ(turnsEnabled(), QList<bool>({false, false, false}));

  // Asked all the same, the page turns no bonded molecule.
  SdcBst* a = site(molA, siteA);
  const QPointF before = a->getTesEllipseItemBst()->sceneBoundingRect().center();
  // The slots are called directly, since clicks on the disabled buttons would not reach them. The
  // page has to refuse by itself, or A's site would move away from B's with the bond still listed.
  page->slot_rotate(90);
  page->slot_rotate(-90.0);
  page->slot_flipY();
  EXPECT_EQ(a->getTesEllipseItemBst()->sceneBoundingRect().center(), before);
  EXPECT_TRUE(a->isCloseTo(site(molB, siteB)));
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();

  // What is saved is a drawing in which the bond's sites touch: it reopens with its bond.
  ASSERT_TRUE(page->saveData(false));
  // Kept for comparison: after loading and a second save the bond rows have to read the same, ends
  // and annotation included.
  const QList<QStringList> bonds =
      rows("select cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId, annotation from cpxBstBst");
  ASSERT_EQ(bonds.size(), 1);
  page->clear();
  page->loadCpx("cps-000001");
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  EXPECT_EQ(page->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  EXPECT_EQ(page->getContent()->bondModel()->rowCount(), 1);
  // Gives the second save a change to write that does not touch the bond.
  page->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName->setText("AB");
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  EXPECT_EQ(rows("select cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId, annotation from "
                 "cpxBstBst"),
            bonds);

  // A bond taken away frees the molecule still selected.
  page->highlight(molecule(molA));
  EXPECT_EQ(turnsEnabled(), QList<bool>({false, false, false}));
  page->removeSdcBstBstCpxByIndex(0);
  // The selection has not moved, so the buttons can have come back just because the bond went.
  ASSERT_EQ(page->getContent()->getSelectedTreeSdc(), molecule(molA));
  EXPECT_EQ(turnsEnabled(), QList<bool>({true, true, true}));
}

// Rotate and Flip act on the molecule selected in the Composition tree: the
// buttons say whether there is one, whichever way the selection moved.
TEST_F(ComplexPage, RotateAndFlipAreEnabledOnlyWhileAFreeMoleculeIsSelectedInTheTree) {
  page->createNew();
  page->slot_addMol(molA);
  page->slot_addMol(molB);
  page->highlight(molecule(molA));
  QPushButton* rotate = page->getControl()->form()->pushButton_rotatePlus90;
  QPushButton* flip = page->getControl()->form()->pushButton_flipY;
  QTabWidget* tabs = page->getContent()->form()->tabWidget;
  QTreeView* tree = page->getContent()->form()->treeView;
  ASSERT_TRUE(rotate->isEnabled());

  // On the second tab no tree item counts as selected, although the tree keeps its own selection.
  // Going back therefore enables the buttons without a new highlight.
  tabs->setCurrentIndex(1);
  EXPECT_FALSE(rotate->isEnabled()) << "nothing is selected on Binding Site Interactions";
  EXPECT_FALSE(flip->isEnabled());
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(rotate->isEnabled()) << "A is selected again";

  // Moves the selection with the keyboard, a way that goes through neither highlight nor a mouse
  // click. One row down from the molecule is its component.
  QTest::keyClick(tree, Qt::Key_Down);
  ASSERT_EQ(page->getContent()->getSelectedTreeSdc(), molecule(molA)->getListSdcMcp().first());
  EXPECT_FALSE(rotate->isEnabled()) << "a component is no molecule to turn";
  EXPECT_FALSE(flip->isEnabled());
  // Back on the molecule's row, the buttons have to come on again; switching them off alone would
  // not be enough.
  QTest::keyClick(tree, Qt::Key_Up);
  ASSERT_EQ(page->getContent()->getSelectedTreeSdc(), molecule(molA));
  EXPECT_TRUE(rotate->isEnabled());
  EXPECT_TRUE(flip->isEnabled());
}

}  // namespace

#include "cpx_edit_test.moc"
