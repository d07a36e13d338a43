// The dissociation editor: the cut of a result from a copy of the source
// (pure logic on drawn complexes), and the page on a model file: the split
// with the results identified or offered for definition, the reverse of an
// association, saving with its refusals and confirmations, deleting.
#include "modeler/browser/page_save_refusal.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/dissociation/cad_split.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "modeldb/db/tes_db_field.h"

#include "ui_cad_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTreeView>

#include <memory>
#include <set>

namespace {

using tes::Prompter;
using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

// Keeps the order of the complex's own molecule list and repeats an id that occurs twice.
QStringList molIds(SdcCpx& complex) {
  QStringList ids;
  for (SdcMol* mol : complex.getListSdcMol()) ids << mol->getProperty(SdcKey::orvixId);
  return ids;
}

// For checks where the order does not matter. Two molecules with the same id count once here, so
// the set tells which molecules are left but not how many.
std::set<QString> molIdSet(SdcCpx& complex) {
  const QStringList ids = molIds(complex);
  return {ids.cbegin(), ids.cend()};
}

// The texts of one column in every row of a tree model.
void collectColumnTexts(const QAbstractItemModel& model, const QModelIndex& parent, int column, QStringList& texts) {
  // Walks depth first, a row's own text before those of its children. Children are looked up under
  // the index in column 0, whatever column is read, because tree models hang them there. Empty
  // texts are left out, so the list can be shorter than the number of rows.
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QString text = model.index(r, column, parent).data().toString();
    if (!text.isEmpty()) texts << text;
    collectColumnTexts(model, model.index(r, 0, parent), column, texts);
  }
}

// cutFragment counts in the list of splittable bonds, not in the list of all bonds. In the ring
// case below the complex has four bonds but only A-B can be split, so its index is 0. A bond that
// lies in a ring gives -1.
int splittableIndexOf(SdcCpx& complex, SdcBstBstCpx* bond) {
  return complex.getListSplittableSdcBstBstCpx().indexOf(bond);
}

// ---------------------------------------------------------------- the cut

struct CutCase {
  // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores.
  const char* name;
  bool ring;             // A-B plus the ring B-C-D; else the chain A-B-C
  bool aHoldsFirstSite;  // the split bond A-B is drawn from A's site
  int siteIndex;         // the side whose fragment is cut away
  // The molecule ids the complex must still hold after the cut.
  std::set<QString> kept;
  // The bonds among the kept molecules; the split bond itself is never one of them.
  int bondsKept;
};

// Needs no model file: the complexes are drawn straight into a scene.
class CadCutTest : public ::testing::TestWithParam<CutCase> {};

// Draws the chain or the ring, cuts one side of the bond A-B away and checks what the complex
// still holds. The cut changes the complex in place, and the fragment it keeps is the one opposite
// to siteIndex.
TEST_P(CadCutTest, KeepsTheFragmentOnTheOtherSideOfTheBond) {
  const CutCase c = GetParam();
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  SdcMol* a = draw.addMolecule(complex, "A", QPointF(0, 0), {"a"});
  SdcMol* b = draw.addMolecule(complex, "B", QPointF(100, 0), {"b1", "b2", "b3"});
  SdcMol* cMol = draw.addMolecule(complex, "C", QPointF(200, 0), {"c1", "c2"});
  // The order of the two ends decides what siteIndex means. Drawn from a, side 0 is A; drawn from
  // b1, side 0 is B with all that hangs on it.
  SdcBstBstCpx* split = c.aHoldsFirstSite ? draw.bond(complex, a, "a", b, "b1") : draw.bond(complex, b, "b1", a, "a");
  draw.bond(complex, b, "b2", cMol, "c1");
  if (c.ring) {
    // D closes the loop B-C-D through b3, so A-B stays the one bond whose removal parts the
    // complex.
    SdcMol* d = draw.addMolecule(complex, "D", QPointF(200, 100), {"d1", "d2"});
    draw.bond(complex, cMol, "c2", d, "d1");
    draw.bond(complex, d, "d2", b, "b3");
  }
  const int index = splittableIndexOf(complex, split);
  ASSERT_GE(index, 0);
  CadDiscards discards;
  // Both ids are set before the cut, since the checks at the end would otherwise pass on a complex
  // that never had any.
  complex.setProperty(SdcKey::orvixId, "cpx-1");
  complex.setProperty(SdcKey::cpxAliasOrvixId, "cpa-1");
  ASSERT_TRUE(cad_split::cutFragment(&complex, index, c.siteIndex, &scene, discards));

  EXPECT_EQ(molIdSet(complex), c.kept);
  EXPECT_EQ(complex.getListSdcBstBstCpx().size(), c.bondsKept);
  // Every bond left joins two sites the complex still holds.
  const QList<SdcBst*> sites = complex.getListSdcBst();
  // A bond that kept a site of the fragment cut away would point at an object handed to the
  // discards, so each end is looked up among the sites still held.
  for (SdcBstBstCpx* bond : complex.getListSdcBstBstCpx())
    for (SdcBst* site : bond->getListSdcBst()) EXPECT_TRUE(sites.contains(site));
  // The fragment is another species, with no alias yet.
  EXPECT_TRUE(complex.getProperty(SdcKey::orvixId).isEmpty());
  EXPECT_TRUE(complex.getProperty(SdcKey::cpxAliasOrvixId).isEmpty());
  complex.clear();
}

// In the chain, cutting side 0 removes A and leaves B and C with their one bond. In the ring cases
// the bond is drawn from B, so side 1 is A and its removal leaves B, C and D with three bonds,
// while side 0 takes the whole ring away and leaves A with none.
INSTANTIATE_TEST_SUITE_P(
    Cuts, CadCutTest,
    ::testing::Values(CutCase{"chainCutAtA_keepsBC", false, true, 0, {"B", "C"}, 1},
                      CutCase{"chainCutAtB_keepsA", false, true, 1, {"A"}, 0},
                      CutCase{"ringSecondSiteA_keepsBCD", true, false, 1, {"B", "C", "D"}, 3},
                      CutCase{"ringSecondSiteA_keepsA", true, false, 0, {"A"}, 0}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Three molecules joined in a loop stay connected whichever bond is opened, so no bond counts as
// splittable. Index 0 is then already outside the empty list, and the cut must answer false and
// leave all three molecules in place.
TEST(CadCut, RingBondsAreNotSplittable) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  SdcMol* b = draw.addMolecule(complex, "B", QPointF(0, 0), {"b1", "b2"});
  SdcMol* c = draw.addMolecule(complex, "C", QPointF(100, 0), {"c1", "c2"});
  SdcMol* d = draw.addMolecule(complex, "D", QPointF(50, 100), {"d1", "d2"});
  draw.bond(complex, b, "b1", c, "c1");
  draw.bond(complex, c, "c2", d, "d1");
  draw.bond(complex, d, "d2", b, "b2");
  EXPECT_TRUE(complex.getListSplittableSdcBstBstCpx().isEmpty());
  CadDiscards discards;
  EXPECT_FALSE(cad_split::cutFragment(&complex, 0, 0, &scene, discards));
  EXPECT_EQ(complex.getListSdcMol().size(), 3);
  complex.clear();
}

// A cut-away molecule of two linked components: both components list the
// two halves of their link, and the discards free each half once (a second
// free crashes the program).
TEST(CadCut, FreesTheLinkOfTwoComponentsOnce) {
  // Held by pointer so that the test can destroy the scene itself, after the complex has let go of
  // its items.
  auto scene = std::make_unique<TesScene>();
  ComplexDrawing draw(*scene);
  MoleculeDrawing parts(*scene);
  SdcCpx complex;
  SdcMol* a = draw.addMolecule(complex, "A", QPointF(0, 0), {"a"});
  SdcMol* r = draw.addMolecule(complex, "R", QPointF(100, 0), {"r"});
  SdcMcp* second = parts.addComponent(r, QRectF(QPointF(140, 0), QSizeF(40, 40)));
  // The link is made by the scene between the two ellipses, and this is what gives R the pair of
  // halves that both components list. R is then cut away whole as side 1 of the bond drawn from A.
  scene->linkSdcMcpItems(r->getSdcMcpAt(0)->getTesEllipseItemMcp(), second->getTesEllipseItemMcp());
  SdcBstBstCpx* split = draw.bond(complex, a, "a", r, "r");
  {
    // The block ends the life of the discards while scene and complex still exist, so what was cut
    // away is freed here and not at the end of the test.
    CadDiscards discards;
    ASSERT_TRUE(cad_split::cutFragment(&complex, splittableIndexOf(complex, split), 1, scene.get(), discards));
    EXPECT_EQ(molIdSet(complex), std::set<QString>{"A"});
  }
  // What remains, molecule A, is cleared first and the scene goes last.
  complex.clear();
  scene.reset();
}

// ---------------------------------------------------------------- the page

// Molecules A (site a, component "ka" with states u and p), B (sites b1, b2)
// and C (site c); the species ABC (A-B at a-b1, B-C at b2-c) is stored, and
// per test also A alone and BC.
class CadEditPage : public tes::test::EditorPageTest {
 protected:
  // The rows are built from the bottom up: molecules with their sites, then the interactions that
  // name those sites, then the species bonded at them. The page is created last, when the model
  // already holds them.
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule("mol-000001", "A", "mcp-000001", "ka", {{"bst-000001", "a"}}, {"u", "p"});
    storeMolecule("mol-000002", "B", "mcp-000002", "kb", {{"bst-000002", "b1"}, {"bst-000003", "b2"}}, {});
    storeMolecule("mol-000003", "C", "mcp-000003", "kc", {{"bst-000004", "c"}}, {});
    ASSERT_TRUE(db().mliInsert("mli-000001", "a-b1", "", "mol-000001", "bst-000001", "mol-000002", "bst-000002", "no",
                               "1", "1", "", ""));
    ASSERT_TRUE(db().mliInsert("mli-000002", "b2-c", "", "mol-000002", "bst-000003", "mol-000003", "bst-000004", "no",
                               "1", "1", "", ""));
    cpxABC = storeSpecies({"A", "B", "C"}, "ABC");
    ASSERT_FALSE(cpxABC.isEmpty());
    page = std::make_unique<CadEdit>();
    // A fixed size makes the width checks on trees and line edits measure the same layout each
    // time.
    page->resize(1552, 831);
  }
  void TearDown() override {
    // The page goes before the base fixture is taken down, so it does not outlive what that
    // fixture set up for it.
    page.reset();
    EditorPageTest::TearDown();
  }

  TesDbSqliteModel& db() { return model.db(); }

  // Draws the molecule in a scene of its own to get its graphics info, then writes the molecule,
  // its one component, the states and the sites. Sites are drawn and inserted in the same order,
  // with k as their index, which keeps the drawing and the rows in step.
  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& mcpName,
                     const QList<std::pair<QString, QString>>& sites, const QStringList& states) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    const QList<QPointF> offsets = siteOffsets(name);
    // Past the end of the offsets, value() gives the point (0, 0). Molecule R below has two sites
    // but gets one offset, so its second site is drawn in the corner of the component.
    for (int k = 0; k < sites.size(); ++k) draw.addSite(mcp, QRectF(offsets.value(k), QSizeF(10, 10)));
    ASSERT_TRUE(db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(db().mcpInsert(mcpId, molId, "0", mcpName, "", "", ""));
    for (int k = 0; k < states.size(); ++k)
      ASSERT_TRUE(db().mcpStateInsert(mcpId, states.at(k), QString::number(k), ""));
    for (int k = 0; k < sites.size(); ++k)
      ASSERT_TRUE(db().bstInsert(sites.at(k).first, molId, "0", QString::number(k), sites.at(k).second, "", ""));
  }

  // Bonded sites touch: a molecule's left site at its left edge, its right
  // site at its right edge, molecules side by side.
  static QList<QPointF> siteOffsets(const QString& name) {
    // Components are 40 wide and sites 10, so A's site covers x from 30 to 40. B is placed at 40
    // and its b1 covers 40 to 50: the two meet at 40. In the same way b2 ends at 80, where C and
    // its site begin.
    if (name == "A") return {QPointF(30, 15)};
    if (name == "B") return {QPointF(0, 15), QPointF(30, 15)};
    return {QPointF(0, 15)};
  }

  // A chain of the named molecules in that order (A-B at a-b1, B-C at b2-c).
  QString storeSpecies(const QStringList& chain, const QString& shortName) {
    // Draws the chain in a temporary scene, saves it through the complex itself and answers the id
    // it was given. Molecules are kept by name in a hash, so a name can stand in a chain only
    // once.
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    QHash<QString, SdcMol*> mols;
    const QHash<QString, QString> molId = {{"A", "mol-000001"}, {"B", "mol-000002"}, {"C", "mol-000003"}};
    const QHash<QString, QStringList> siteIds = {
        {"A", {"bst-000001"}}, {"B", {"bst-000002", "bst-000003"}}, {"C", {"bst-000004"}}};
    for (int k = 0; k < chain.size(); ++k)
      mols.insert(chain.at(k), draw.addMolecule(complex, molId.value(chain.at(k)), QPointF(40 * k, 0),
                                                siteIds.value(chain.at(k)), siteOffsets(chain.at(k))));
    // Each bond needs both its partners in the chain: B and C get the one bond b2-c, A alone gets
    // none.
    if (mols.contains("A") && mols.contains("B")) draw.bond(complex, mols["A"], "bst-000001", mols["B"], "bst-000002");
    if (mols.contains("B") && mols.contains("C")) draw.bond(complex, mols["B"], "bst-000003", mols["C"], "bst-000004");
    complex.sortListMol(false);
    EXPECT_TRUE(complex.saveToDb());
    const QString id = complex.getOrvixId();
    // The short name is written straight into the stored row, which the tests later find again in
    // the page's line edits.
    EXPECT_TRUE(model.exec(QString("update cpx set shortName = '%1' where orvixId = '%2'").arg(shortName, id)));
    // The id has been read by now; the complex is emptied while the scene that holds its drawing
    // still exists.
    complex.clear();
    return id;
  }

  // The alias of the species with every state open, stored as the page
  // stores a new source alias.
  QString storeOpenAlias(const QString& cpxId) {
    // Works through the test's own page and leaves it cleared, so call it before loading what the
    // test is about.
    page->newFromCpx(cpxId);
    EXPECT_TRUE(page->saveSrcCpa(true));
    const QString id = page->getSrcSdcCpx()->getProperty(SdcKey::cpxAliasOrvixId);
    page->clear();
    return id;
  }

  // Looks a child up by object name and type together, so a widget of another class under that
  // name is not found. A miss is reported with the name and null is returned.
  template <typename T>
  T* widget(const char* name) const {
    T* found = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* line(const char* name) const { return widget<QLineEdit>(name); }
  QPushButton* button(const char* name) const { return widget<QPushButton>(name); }
  QComboBox* bondBox() const { return widget<QComboBox>("comboBox_bstbst"); }

  // Splits the source at the entry of the pair box with that text.
  void splitAt(const QString& entry) {
    // Choosing an entry is what enables the button. The same button carries "Reset" once a result
    // is known, so a second click would then undo the split and not repeat it.
    ASSERT_TRUE(activateComboText(bondBox(), entry));
    ASSERT_TRUE(button("pushButton_selectBstBst")->isEnabled());
    QTest::mouseClick(button("pushButton_selectBstBst"), Qt::LeftButton);
  }

  // Tests read these columns by position: 3 is the source alias, 4 the first site of the bond, 6
  // and 7 the result aliases, 8 the rate and 10 the orientation. A column put in between shifts
  // them all.
  QList<QStringList> cadRows() {
    return model.query("select orvixId, shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, "
                       "cpxAliasR1OrvixId, cpxAliasR2OrvixId, dissocRate, dissocType, orientation from cad "
                       "order by orvixId");
  }

  // The source alias, A alone and BC stored; a split at a-b1 with the rate set.
  void prepareKnownSplit() {
    // Both result species must be stored before the split, because the page looks for them at that
    // moment. Without them it would offer to define them, as in the test with unknown results.
    cpxA = storeSpecies({"A"}, "Aspecies");
    cpxBC = storeSpecies({"B", "C"}, "BCspecies");
    page->newFromCpx(cpxABC);
    splitAt("a -- b1");
    typeInto(line("lineEdit_dissocRate"), "1e-3");
  }

  // Only cpxABC is filled by SetUp; the other two stay empty until a test stores their species.
  QString cpxABC, cpxA, cpxBC;
  std::unique_ptr<CadEdit> page;
};

TEST_F(CadEditPage, StartsWithTheFormsInitialState) {
  EXPECT_EQ(page->objectName(), "CadEditClass");
  EXPECT_EQ(page->windowTitle(), "Complex Dissociation");
  EXPECT_FALSE(widget<QFrame>("frame_resultCpa1")->isEnabled());
  EXPECT_FALSE(button("pushButton_selectBstBst")->isEnabled());
  EXPECT_TRUE(line("lineEdit_cadOrvixId")->isReadOnly());
  EXPECT_TRUE(widget<QRadioButton>("radioButton_noOrientation")->isChecked());
  EXPECT_EQ(widget<QLabel>("label_16")->text(), "Comples State:");
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_r1")->currentWidget()->objectName(), "page_r1Alias");
  // isHidden() tells whether the widget itself was hidden, so it works on a page that was never
  // shown, where isVisible() would be false for every child.
  EXPECT_TRUE(button("pushButton_cai")->isHidden());
  EXPECT_TRUE(button("pushButton_warningContentChange")->isHidden());
  EXPECT_FALSE(button("pushButton_warningContentChange")->icon().isNull());
}

// Pins the names, signatures and order of the page's slots. Slots called on_object_signal can be
// connected by Qt through their names at run time, so a renamed one would still compile and merely
// stop being called.
TEST_F(CadEditPage, DeclaresTheSlotTableInOrder) {
  const QMetaObject* meta = page->metaObject();
  EXPECT_STREQ(meta->className(), "CadEdit");
  EXPECT_EQ(meta->superClass(), &QWidget::staticMetaObject);
  // Skips the methods inherited from QWidget, so index 0 is the page's own first method.
  const int offset = meta->methodOffset();
  // The 41 slots, then the one entry the association page reaches by name.
  ASSERT_EQ(meta->methodCount() - offset, 42);
  // moc lists slots before other invokable methods, so with 41 slots at 0 to 40 this entry has
  // index 41.
  const QMetaMethod entry = meta->method(offset + 41);
  EXPECT_EQ(QString::fromLatin1(entry.methodSignature()), "newFromCai(QString,QString,QString,QString,bool)");
  EXPECT_EQ(entry.methodType(), QMetaMethod::Method);
  const QStringList expected = {
      "on_treeView_srcAliasStates_clicked(QModelIndex)", "slot_treeModel_srcCpx_itemChanged(QStandardItem*)",
      "on_pushButton_srcCpxSaveAlias_clicked()", "on_comboBox_srcCpxState_activated(QString)",
      "on_pushButton_srcCpaSelect_clicked()", "on_comboBox_bstbst_activated(int)",
      "on_pushButton_selectBstBst_clicked()", "on_pushButton_r1CpaSelect_clicked()",
      "on_pushButton_r2CpaSelect_clicked()", "on_treeView_r1AliasStates_clicked(QModelIndex)",
      "on_treeView_r2AliasStates_clicked(QModelIndex)", "on_pushButton_r1DefineCpx_clicked()",
      "on_pushButton_r2DefineCpx_clicked()", "on_comboBox_r1CpxAliasState_activated(QString)",
      "on_comboBox_r2CpxAliasState_activated(QString)", "on_pushButton_r1SaveCpxDetails_clicked()",
      "on_pushButton_r2SaveCpxDetails_clicked()", "on_pushButton_r1SaveAlias_clicked()",
      "on_pushButton_r2SaveAlias_clicked()", "on_lineEdit_shortName_textEdited(QString)",
      "on_lineEdit_fullName_textEdited(QString)", "on_lineEdit_dissocRate_textEdited(QString)",
      "on_textEdit_annotation_textChanged()", "on_pushButton_delete_clicked()",
      "on_radioButton_noOrientation_clicked(bool)", "on_radioButton_transOrientation_clicked(bool)",
      "on_radioButton_cisOrientation_clicked(bool)", "on_pushButton_save_clicked()", "on_pushButton_back_clicked()",
      "on_lineEdit_srcCpxAliasName_textEdited(QString)", "on_lineEdit_r1CpxAliasName_textEdited(QString)",
      "on_lineEdit_r2CpxAliasName_textEdited(QString)", "slot_treeModel_r1Cpx_itemChanged(QStandardItem*)",
      "slot_treeModel_r2Cpx_itemChanged(QStandardItem*)", "on_pushButton_warningContentChange_clicked()",
      "slot_changed()", "on_checkBox_molMap_clicked(bool)", "on_checkBox_molMap_clicked()",
      "on_checkBox_intraCpx_clicked(bool)", "on_lineEdit_cadOrvixId_textChanged(QString)",
      "on_pushButton_cai_clicked()"};
  // The index i is the slot's place in the table, so one slot moved or added fails for those after
  // it too. The molMap check box takes two places, with and without its bool, as moc does for a
  // slot with a default argument.
  for (int i = 0; i < expected.size(); ++i) {
    const QMetaMethod method = meta->method(offset + i);
    EXPECT_EQ(QString::fromLatin1(method.methodSignature()), expected.at(i)) << i;
    EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << i;
  }
}

TEST_F(CadEditPage, SplitIdentifiesBothResultsWithTheSourceStates) {
  cpxA = storeSpecies({"A"}, "Aspecies");
  cpxBC = storeSpecies({"B", "C"}, "BCspecies");
  page->newFromCpx(cpxABC);
  EXPECT_EQ(line("lineEdit_srcCpxShortName")->text(), "ABC");
  // One entry that is no bond comes first, followed by the two bonds of the chain, A-B and B-C.
  // The split button stays disabled until one of the bonds is chosen.
  ASSERT_EQ(bondBox()->count(), 3);
  EXPECT_FALSE(button("pushButton_selectBstBst")->isEnabled());
  // The bond's first site is A's, so result 1 keeps A and result 2 keeps B and C with the bond
  // between them.
  splitAt("a -- b1");

  EXPECT_EQ(page->getR1SdcCpx()->getProperty(SdcKey::orvixId), cpxA);
  EXPECT_EQ(page->getR2SdcCpx()->getProperty(SdcKey::orvixId), cpxBC);
  EXPECT_EQ(molIds(*page->getR1SdcCpx()), QStringList({"mol-000001"}));
  EXPECT_EQ(molIdSet(*page->getR2SdcCpx()), std::set<QString>({"mol-000002", "mol-000003"}));
  EXPECT_EQ(page->getR2SdcCpx()->getListSdcBstBstCpx().size(), 1);
  EXPECT_EQ(line("lineEdit_r1CpxShortName")->text(), "Aspecies");
  EXPECT_EQ(line("lineEdit_r2CpxShortName")->text(), "BCspecies");
  // With the results known the box is locked and the button turns into the way back, so another
  // bond can be picked only after a reset.
  EXPECT_EQ(button("pushButton_selectBstBst")->text(), "Reset");
  EXPECT_FALSE(bondBox()->isEnabled());
  EXPECT_TRUE(widget<QFrame>("frame_resultCpa1")->isEnabled());
  // The source's open states travel with the fragments.
  EXPECT_EQ(page->getR1SdcCpx()->getAliasMcpStateCode().isEmpty(), page->getSrcSdcCpx()->getAliasMcpStateCode().isEmpty());
  EXPECT_EQ(page->getTreeModel(1)->item(0, 0)->text(), "Complex: undefined");
  EXPECT_TRUE(button("pushButton_r1SaveAlias")->isEnabled());

  // The page has to be shown first, because the column and viewport widths measured below come
  // from its layout.
  page->show();
  const QString shot = screenshot(*page, "cad_edit_split");
  EXPECT_FALSE(shot.isEmpty());
  // Every tree shows its state texts whole, within the panel.
  QStringList allStates;
  for (const char* name : {"treeView_srcAliasStates", "treeView_r1AliasStates", "treeView_r2AliasStates"}) {
    SCOPED_TRACE(name);
    QTreeView* tree = widget<QTreeView>(name);
    // The state column must be wide enough for its header as well as for its texts, and both
    // columns together must still fit the viewport without scrolling.
    EXPECT_GE(tree->columnWidth(1), tree->header()->sectionSizeHint(1));
    QStringList states;
    collectColumnTexts(*tree->model(), QModelIndex(), 1, states);
    for (const QString& state : states)
      EXPECT_LT(tree->fontMetrics().horizontalAdvance(state), tree->columnWidth(1)) << state.toStdString();
    allStates += states;
    EXPECT_LE(tree->columnWidth(0) + tree->columnWidth(1), tree->viewport()->width());
  }
  // Guards the width check above: were the trees empty, that loop would pass without having
  // measured a single text.
  EXPECT_TRUE(allStates.contains("Don't care")) << allStates.join('|').toStdString();
}

// Only ABC is stored here, so neither A nor the pair B and C is found as a species. Both sides
// offer a definition, and the bond box stays open so that another bond can still be chosen.
TEST_F(CadEditPage, UnknownResultsOfferDefinitionAndKeepTheSplitButton) {
  page->newFromCpx(cpxABC);
  splitAt("a -- b1");
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_r1")->currentWidget()->objectName(), "page_r1DefineCpx");
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_r2")->currentWidget()->objectName(), "page_r2DefineCpx");
  EXPECT_EQ(button("pushButton_selectBstBst")->text(), "Split");
  EXPECT_TRUE(bondBox()->isEnabled());

  // Defining result 1 stores the species and shows its alias page.
  QTest::mouseClick(button("pushButton_r1DefineCpx"), Qt::LeftButton);
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_r1")->currentWidget()->objectName(), "page_r1CpxDetails");
  // Saving the details stores the species and gives the result its id. One known result is enough
  // to turn the button to "Reset"; result 2 is still undefined at this point.
  QTest::mouseClick(button("pushButton_r1SaveCpxDetails"), Qt::LeftButton);
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_r1")->currentWidget()->objectName(), "page_r1Alias");
  EXPECT_FALSE(page->getR1SdcCpx()->getProperty(SdcKey::orvixId).isEmpty());
  EXPECT_EQ(button("pushButton_selectBstBst")->text(), "Reset");
}

// Follows one dissociation through its first save, an unchanged second save, an edit and a reset.
TEST_F(CadEditPage, SavesTheDissociationRowAndReloadsIt) {
  prepareKnownSplit();
  typeInto(line("lineEdit_shortName"), "ABCsplit");
  // The full name follows the short name while only the short name has been typed.
  EXPECT_EQ(line("lineEdit_fullName")->text(), "ABCsplit");
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QList<QStringList> rows = cadRows();
  ASSERT_EQ(rows.size(), 1);
  const QStringList row = rows.first();
  EXPECT_EQ(row.at(1), "ABCsplit");
  EXPECT_EQ(row.at(2), "ABCsplit");
  EXPECT_FALSE(row.at(3).isEmpty());
  EXPECT_EQ(row.at(4), "bst-000001");
  // The row refers to aliases, not species, so each result is traced back through its alias row to
  // the species it stands for.
  EXPECT_EQ(db().cpaHashInfo(row.at(6)).value(TesDbField::cpxOrvixId), cpxA);
  EXPECT_EQ(db().cpaHashInfo(row.at(7)).value(TesDbField::cpxOrvixId), cpxBC);
  // The rate is kept as the text that was typed: "1e-3" is not rewritten as 0.001.
  EXPECT_EQ(row.at(8), "1e-3");
  EXPECT_EQ(row.at(10), "no");
  EXPECT_EQ(line("lineEdit_cadOrvixId")->text(), row.at(0));
  EXPECT_EQ(button("pushButton_selectBstBst")->text(), "Reset");
  // The split bond is still there after the save, so the page shows the stored dissociation as
  // split.
  EXPECT_EQ(page->getSplitSbbc() != nullptr, true);
  // The stored dissociation as the user sees it.
  page->show();
  EXPECT_FALSE(screenshot(*page, "cad_edit_stored").isEmpty());
  // The alias ids in the three narrow panels are read whole (the frame and the
  // margins take 8 pixels).
  for (const char* name : {"lineEdit_srcCpxAliasOrvixId", "lineEdit_r1CpxAliasOrvixId", "lineEdit_r2CpxAliasOrvixId"}) {
    QLineEdit* id = line(name);
    ASSERT_FALSE(id->text().isEmpty()) << name;
    EXPECT_LE(id->fontMetrics().horizontalAdvance(id->text()) + 8, id->width()) << name;
  }

  // An unchanged save of the loaded row asks nothing and updates the row.
  const int dialogsBefore = prompter.dialogs().size();
  // Counting the dialogs before and after shows that the page recognises its own unchanged row and
  // does not ask whether to update it or create another.
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(prompter.dialogs().size(), dialogsBefore);
  EXPECT_EQ(cadRows(), rows);

  // An edit shows the changed mark on a stored dissociation.
  typeInto(line("lineEdit_dissocRate"), "2");
  // The star depends on a stored row being loaded, which is why the edit comes after the save.
  EXPECT_EQ(button("pushButton_save")->text(), "Save*");

  // Reset clears the dissociation's id and names.
  QTest::mouseClick(button("pushButton_selectBstBst"), Qt::LeftButton);
  // The reset takes away the identity of the dissociation along with the split, both in the data
  // and in the line edits.
  EXPECT_TRUE(page->getSdcCad()->getProperty(SdcKey::orvixId).isEmpty());
  EXPECT_TRUE(line("lineEdit_cadOrvixId")->text().isEmpty());
  EXPECT_TRUE(line("lineEdit_shortName")->text().isEmpty());
  EXPECT_EQ(button("pushButton_selectBstBst")->text(), "Split");
}

// Goes through the refusals one after another, correcting only what the last one named, so that
// each message has a single cause.
TEST_F(CadEditPage, RefusesWhatCannotBeSaved) {
  // Nothing to save: a box without icon.
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages().last().text, "No dissociation is ready for saving.");
  EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::None);
  // With true the save still answers false but opens no box, so the number of messages stays at
  // one.
  EXPECT_FALSE(page->saveData(true));
  EXPECT_EQ(prompter.messages().size(), 1);

  prepareKnownSplit();
  // The rate is valid here, so the equal names of two different results are the only reason left
  // to refuse.
  typeInto(line("lineEdit_r1CpxAliasName"), "X");
  typeInto(line("lineEdit_r2CpxAliasName"), "X");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(),
            "Result complex 1 and result complex 2 are different, but have the same name, can not save.");
  EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);

  typeInto(line("lineEdit_r2CpxAliasName"), "Y");
  // Covers an empty text, a sign alone, an unfinished exponent and commas: "1,5" is not read as
  // one and a half, nor "1,500" as fifteen hundred. The texts go directly to the slot, which takes
  // them whole instead of key by key.
  for (const QString& rate : {QString(), QString("-"), QString("1e"), QString("1,5"), QString("1,500")}) {
    page->on_lineEdit_dissocRate_textEdited(rate);
    EXPECT_FALSE(page->saveData(false)) << rate.toStdString();
    EXPECT_EQ(prompter.lastText(),
              "Dissociation Rate is empty or not in number format, please modify and save again.");
  }
  // The limit is exact: a rate as small as -1e-9 is refused too and not rounded to 0.
  for (const QString& rate : {QString("-1"), QString("-1e-9")}) {
    page->on_lineEdit_dissocRate_textEdited(rate);
    EXPECT_FALSE(page->saveData(false)) << rate.toStdString();
    EXPECT_EQ(prompter.lastText(), "Dissociation Rate is below 0, please modify and save again.");
  }
  // A refused save must stop before its first write. Aliases left behind would show that the
  // checks ran after the page had begun to store its parts.
  EXPECT_TRUE(cadRows().isEmpty());
  EXPECT_TRUE(model.query("select orvixId from cpxAlias").isEmpty());
}

// A result that is a new complex species has no alias until the species is
// stored on its panel: each Save says which result, for each in turn, and
// writes nothing (not the source's alias either); the model's Save, which
// saves the page without its box, is given the same reason.
TEST_F(CadEditPage, AResultNotStoredAsASpeciesIsNamedAndNothingIsWritten) {
  page->newFromCpx(cpxABC);
  splitAt("a -- b1");
  typeInto(line("lineEdit_dissocRate"), "1e-3");
  const auto notStored = [](const char* result) {
    return QStringLiteral("Result complex %1 is a new complex species: define it and save it on its panel first. "
                          "Can't save.")
        .arg(QLatin1String(result));
  };
  // In the first round both results are undefined and the message names result 1. That one is
  // stored at the end of the round, so the second round meets result 2 as the only obstacle.
  for (const char* result : {"1", "2"}) {
    SCOPED_TRACE(result);
    const int boxes = prompter.messages().size();
    EXPECT_FALSE(page->saveData(false));
    ASSERT_EQ(prompter.messages().size(), boxes + 1) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.lastText().toStdString(), notStored(result).toStdString());
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
    // Takes out the reason left by the save with the box, so that the text read after the silent
    // save can only come from that save.
    tes::page_save::takeRefusal();
    EXPECT_FALSE(page->saveData(true));
    EXPECT_EQ(prompter.messages().size(), boxes + 1);
    EXPECT_EQ(tes::page_save::takeRefusal().toStdString(), notStored(result).toStdString());
    EXPECT_TRUE(model.query("select orvixId from cpxAlias").isEmpty());
    EXPECT_TRUE(cadRows().isEmpty());
    // The user stores the species of this result.
    const std::string side = std::string("pushButton_r") + result;
    // The joined name is a temporary, but it lives until the end of the whole statement and so
    // through the click.
    QTest::mouseClick(button((side + "DefineCpx").c_str()), Qt::LeftButton);
    QTest::mouseClick(button((side + "SaveCpxDetails").c_str()), Qt::LeftButton);
  }
  // With both species stored, the same page saves without further input.
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  EXPECT_EQ(cadRows().size(), 1);
}

// A stored dissociation with the same source, bond and results counts as the same one even if its
// results stand the other way round.
TEST_F(CadEditPage, ResultsInTheOppositeOrderAskToOverwrite) {
  prepareKnownSplit();
  const QString src = page->getSrcSdcCpx()->getProperty(SdcKey::cpxAliasOrvixId);
  // The three aliases are stored ahead of the dissociation, because the row inserted below needs
  // their ids to describe the very same split.
  ASSERT_TRUE(page->saveSrcCpa(true));
  ASSERT_TRUE(page->saveR1Cpa(true));
  ASSERT_TRUE(page->saveR2Cpa(true));
  const QString srcId = page->getSrcSdcCpx()->getProperty(SdcKey::cpxAliasOrvixId);
  const QString r1 = page->getR1SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId);
  const QString r2 = page->getR2SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId);
  // r2 stands in the place of result 1 and r1 in that of result 2, the reverse of what the page
  // holds.
  ASSERT_TRUE(db().cadInsert("cad-000077", "old", "old", srcId, "bst-000001", "0", r2, "", r1, "", "5", "", "no", ""));
  bool overwriteMode = false;
  // The answer is set up before the save that opens the dialog. The overwrite form is told by its
  // lack of radioButton_1, and the returned 0 is QDialog's code for rejected, so the save must
  // fail and the old row stay the only one.
  prompter.answerDialog([&overwriteMode](QDialog& dialog) {
    overwriteMode = dialog.inherits("CadSaveConfirmationDialog") && !dialog.findChild<QRadioButton*>("radioButton_1");
    return 0;
  });
  EXPECT_FALSE(page->saveData(false));
  EXPECT_TRUE(overwriteMode);
  EXPECT_EQ(cadRows().size(), 1);
  Q_UNUSED(src);
}

TEST_F(CadEditPage, UsedShortNameKeepsTheDrawnIdAndAsksToUpdateNextTime) {
  prepareKnownSplit();
  // Only the name of this row matters. Its aliases and site do not exist in the model, so it can't
  // be taken for the same split.
  ASSERT_TRUE(db().cadInsert("cad-000099", "taken", "taken", "cpa-x", "bst-x", "0", "cpa-y", "", "cpa-z", "", "1", "",
                             "no", ""));
  typeInto(line("lineEdit_shortName"), "taken");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(),
            "Dissociation name 'taken' has already been used, please define a new one and save again.");
  // The id drawn for the refused save stays on the page, in the line edit and in the data alike.
  const QString drawn = line("lineEdit_cadOrvixId")->text();
  EXPECT_FALSE(drawn.isEmpty());
  EXPECT_EQ(page->getSdcCad()->getProperty(SdcKey::orvixId), drawn);

  bool updateMode = false;
  // Since the page now has an id, the next save asks first whether to update or create, before the
  // name that is still taken comes up again. The text of the second choice identifies this form of
  // the dialog, and 0 declines it.
  prompter.answerDialog([&updateMode](QDialog& dialog) {
    auto* second = dialog.findChild<QRadioButton*>("radioButton_2");
    updateMode = second && second->text() == "Create a new dissociation";
    return 0;
  });
  EXPECT_FALSE(page->saveData(false));
  EXPECT_TRUE(updateMode);
}

TEST_F(CadEditPage, ReversesAStoredAssociationAndSavesIt) {
  cpxA = storeSpecies({"A"}, "Aspecies");
  cpxBC = storeSpecies({"B", "C"}, "BCspecies");
  // The aliases are made through the page, which is empty again after each, before the association
  // is set up.
  const QString aliasA = storeOpenAlias(cpxA);
  const QString aliasBC = storeOpenAlias(cpxBC);
  const QString aliasABC = storeOpenAlias(cpxABC);
  // The association of BC and A into ABC, its partners in the opposite
  // order of the split's results.
  ASSERT_TRUE(db().caiInsert("cai-000001", "bind", "bind", aliasBC, "bst-000002", "0", "", aliasA, "bst-000001", "0",
                             "", "1", "3D", aliasABC, "trans", "", ""));
  const QHash<int, QString> cai = db().caiHashInfo("cai-000001");
  // The arguments come from the stored association row, so the test also depends on the fields
  // that row is read into.
  ASSERT_TRUE(page->newFromCai(cai.value(TesDbField::cpxAliasResultOrvixId), cai.value(TesDbField::cpxAlias1OrvixId),
                               cai.value(TesDbField::cpxAlias2OrvixId), cai.value(TesDbField::orientation), false));
  // Partners are matched by what they are and not by position: A was the association's second
  // partner and still becomes result 1, the side of the bond's first site.
  EXPECT_EQ(page->getR1SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), aliasA);
  EXPECT_EQ(page->getR2SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), aliasBC);
  EXPECT_TRUE(widget<QRadioButton>("radioButton_transOrientation")->isChecked());
  // Orientation is taken over from the association but its rate of "1" is not; the user has to
  // type a rate for the dissociation.
  EXPECT_TRUE(line("lineEdit_dissocRate")->text().isEmpty());

  typeInto(line("lineEdit_dissocRate"), "0.5");
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QList<QStringList> rows = cadRows();
  ASSERT_EQ(rows.size(), 1);
  // The saved row names the three aliases the association already used.
  EXPECT_EQ(rows.first().at(3), aliasABC);
  EXPECT_EQ(rows.first().at(6), aliasA);
  EXPECT_EQ(rows.first().at(7), aliasBC);
  EXPECT_EQ(rows.first().at(8), "0.5");
  EXPECT_EQ(rows.first().at(10), "trans");
  // The three aliases were stored already; the save adds none.
  EXPECT_EQ(model.query("select orvixId from cpxAlias").size(), 3);
}

// The reverse of an association tries the bonds one by one; the partners may
// come in either order, and a pair that no split gives finds nothing.
TEST_F(CadEditPage, NewFromCaiFindsTheBondWhicheverOrderThePartnersCome) {
  cpxA = storeSpecies({"A"}, "Aspecies");
  cpxBC = storeSpecies({"B", "C"}, "BCspecies");
  const QString aliasA = storeOpenAlias(cpxA);
  const QString aliasBC = storeOpenAlias(cpxBC);
  const QString aliasABC = storeOpenAlias(cpxABC);
  struct Case {
    const char* name;
    QString cpa1, cpa2;
    bool found;
  };
  // ABC can be split into A and BC or into AB and C. Neither gives A twice, so the last case has
  // to fail after all bonds have been tried.
  const Case cases[] = {{"inSplitOrder", aliasA, aliasBC, true},
                        {"swapped", aliasBC, aliasA, true},
                        {"noSplitGivesThem", aliasA, aliasA, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is not cleared between cases, so each call must also replace what the one before it
    // left.
    EXPECT_EQ(page->newFromCai(aliasABC, c.cpa1, c.cpa2, "cis", false), c.found);
    if (c.found) {
      // Result 1 keeps the side of the bond's first site: A, whichever
      // partner came first.
      ASSERT_NE(page->getSplitSbbc(), nullptr);
      // The order of the sites within the bond, and not the order of the arguments, decides which
      // fragment is result 1.
      const QList<SdcBst*> sites = page->getSplitSbbc()->getListSdcBst();
      ASSERT_EQ(sites.size(), 2);
      EXPECT_EQ(sites.at(0)->getProperty(SdcKey::orvixId), "bst-000001");
      EXPECT_EQ(bondBox()->currentText(), "a -- b1");
      EXPECT_EQ(page->getR1SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), aliasA);
      EXPECT_EQ(page->getR2SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), aliasBC);
      EXPECT_EQ(button("pushButton_selectBstBst")->text(), "Reset");
      EXPECT_TRUE(widget<QRadioButton>("radioButton_cisOrientation")->isChecked());
    } else {
      // The last attempted split leaves no alias in either result, and the results found by the
      // case before are gone as well.
      EXPECT_TRUE(page->getR1SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId).isEmpty());
      EXPECT_TRUE(page->getR2SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId).isEmpty());
      // The orientation was asked for as "cis" but is set only when a bond is found.
      EXPECT_FALSE(widget<QRadioButton>("radioButton_cisOrientation")->isChecked());
    }
    // The source is the association's result either way.
    EXPECT_EQ(line("lineEdit_srcCpxAliasOrvixId")->text(), aliasABC);
  }
}

// The source is the chain ABC: its two bonds and the leading entry make three. After clear() the
// leading entry alone remains, so a count of 1 means that no bond is offered.
TEST_F(CadEditPage, RingOnlySourceOffersNoBond) {
  page->newFromCpx(cpxABC);
  EXPECT_EQ(bondBox()->count(), 3);
  page->clear();
  EXPECT_EQ(bondBox()->count(), 1);
}

// Two molecules of one kind joined by two bonds: each bond lies in the ring
// the other closes, so the page offers none to split.
TEST_F(CadEditPage, ASourceWhoseBondsAllLieInARingOffersNoneToSplit) {
  storeMolecule("mol-000004", "R", "mcp-000004", "kr", {{"bst-000005", "r1"}, {"bst-000006", "r2"}}, {});
  ASSERT_TRUE(db().mliInsert("mli-000003", "r1-r2", "", "mol-000004", "bst-000005", "mol-000004", "bst-000006", "no",
                             "1", "1", "", ""));
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx ring;
  // The left molecule's sites end at x 40, where the right molecule begins. On the right the two
  // heights are swapped, so site bst-000005 at y 5 faces bst-000006 at y 5, and the other pair
  // meets at y 25.
  SdcMol* left = draw.addMolecule(ring, "mol-000004", QPointF(0, 0), {"bst-000005", "bst-000006"},
                                  {QPointF(30, 5), QPointF(30, 25)});
  SdcMol* right = draw.addMolecule(ring, "mol-000004", QPointF(40, 0), {"bst-000005", "bst-000006"},
                                   {QPointF(0, 25), QPointF(0, 5)});
  draw.bond(ring, left, "bst-000005", right, "bst-000006");
  draw.bond(ring, left, "bst-000006", right, "bst-000005");
  ring.sortListMol(false);
  ASSERT_TRUE(ring.saveToDb());
  const QString ringId = ring.getOrvixId();
  ring.clear();

  page->newFromCpx(ringId);
  // Both bonds were loaded, which shows that the box below is empty because of the ring and not
  // because the bonds are missing.
  EXPECT_EQ(page->getSrcSdcCpx()->getListSdcBstBstCpx().size(), 2);
  EXPECT_EQ(bondBox()->count(), 1);
  EXPECT_FALSE(button("pushButton_selectBstBst")->isEnabled());
  EXPECT_TRUE(page->getR1SdcCpx()->isEmpty());
}

TEST_F(CadEditPage, DeleteAsksAndReportsWhetherTheRowWent) {
  prepareKnownSplit();
  ASSERT_TRUE(page->saveData(true));
  const QString id = line("lineEdit_cadOrvixId")->text();
  // No is answered first: the question must appear, and neither the row nor the page may change.
  prompter.answerButtons({Prompter::No});
  QTest::mouseClick(button("pushButton_delete"), Qt::LeftButton);
  EXPECT_EQ(cadRows().size(), 1);
  // No short name was typed before the save, so the question shows the id in the place of the name
  // as well.
  EXPECT_EQ(prompter.messages().last().text, "*** Deletion Confirmation ***");
  EXPECT_EQ(prompter.messages().last().informativeText,
            "Do you want to delete dissociation '" + id + "(name: " + id + ")' ?");
  EXPECT_EQ(line("lineEdit_cadOrvixId")->text(), id);

  // A delete that does not take effect is not reported as done: the page
  // keeps the dissociation.
  ASSERT_TRUE(model.exec("create trigger keepCad before delete on cad begin select raise(abort, 'kept'); end"));
  // The trigger aborts the delete inside SQLite, so the row stays although the user agreed. The
  // page must go by the outcome and keep showing the id.
  prompter.answerButtons({Prompter::Yes});
  QTest::mouseClick(button("pushButton_delete"), Qt::LeftButton);
  EXPECT_EQ(cadRows().size(), 1);
  EXPECT_EQ(line("lineEdit_cadOrvixId")->text(), id);
  // With the trigger gone, the same click and the same answer now remove the row, and the page
  // drops its id.
  ASSERT_TRUE(model.exec("drop trigger keepCad"));

  prompter.answerButtons({Prompter::Yes});
  QTest::mouseClick(button("pushButton_delete"), Qt::LeftButton);
  EXPECT_TRUE(cadRows().isEmpty());
  EXPECT_TRUE(line("lineEdit_cadOrvixId")->text().isEmpty());
}

}  // namespace
