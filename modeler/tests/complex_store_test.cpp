// Complexes stored in a model file and loaded back, the stored complexes
// reached by opening rings, ring bonds and the three molecule mappings.
#include "modeler/app/tes.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_scene.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/transaction.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/complex_drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using tes::test::ComplexDrawing;
using tes::test::DiagnosticCapture;

const QString A = QStringLiteral("mol-000001");
const QString B = QStringLiteral("mol-000002");
const QString T = QStringLiteral("mol-000004");
const QString s1 = QStringLiteral("bst-000001");
const QString s2 = QStringLiteral("bst-000002");
const QString s5 = QStringLiteral("bst-000005");
const QString s6 = QStringLiteral("bst-000006");
const QString s10 = QStringLiteral("bst-000010");
const QString s11 = QStringLiteral("bst-000011");

// Three molecules of type T in a triangle whose bonded sites touch:
// M0.10-M1.11, M1.10-M2.11 and, closing the ring, M2.10-M0.11.
struct Ring {
  Ring(ComplexDrawing& draw, SdcCpx& complex, bool closed) {
    m[0] = draw.addMolecule(complex, T, QPointF(0, 0), {s10, s11}, {QPointF(30, 15), QPointF(25, 30)});
    m[1] = draw.addMolecule(complex, T, QPointF(40, 0), {s10, s11}, {QPointF(15, 30), QPointF(0, 15)});
    m[2] = draw.addMolecule(complex, T, QPointF(20, 40), {s10, s11}, {QPointF(5, 0), QPointF(35, 0)});
    bonds.append(draw.bond(complex, m[0], s10, m[1], s11));
    bonds.append(draw.bond(complex, m[1], s10, m[2], s11));
    if (closed) bonds.append(draw.bond(complex, m[2], s10, m[0], s11));
  }
  SdcMol* m[3];
  QList<SdcBstBstCpx*> bonds;
};

QStringList codesOf(std::initializer_list<SdcCpx*> complexes) {
  QStringList codes;
  for (SdcCpx* c : complexes) codes.append(c->getMappingCode());
  return codes;
}

TEST(ComplexRings, RingBondsAreNotSplittable) {
  struct Case {
    const char* name;
    bool closed;
    int splittable;
    bool inRing, allInRing;
  };
  for (const Case& c : {Case{"triangle", true, 0, true, true}, Case{"chain", false, 2, false, false}}) {
    SCOPED_TRACE(c.name);
    TesScene scene;
    SdcCpx complex;
    ComplexDrawing draw(scene);
    Ring ring(draw, complex, c.closed);
    EXPECT_EQ(complex.getListSplittableSdcBstBstCpx().size(), c.splittable);
    EXPECT_EQ(complex.hasSplittableSdcBstBstCpx(), c.splittable > 0);
    EXPECT_EQ(complex.hasSdcBstBstCpxInRing(), c.inRing);
    EXPECT_EQ(complex.areAllSdcBstBstCpxInRing(), c.allInRing);
    for (SdcBstBstCpx* pair : ring.bonds) EXPECT_EQ(complex.isBstBstPartOfRing(pair), c.closed);
  }
  // A bond inside one molecule is said to be odd and counts as splittable.
  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw(scene);
  SdcMol* a = draw.addMolecule(complex, A, QPointF(0, 0), {s1, s2});
  SdcBstBstCpx* inner = draw.bond(complex, a, s1, a, s2);
  DiagnosticCapture capture;
  EXPECT_FALSE(complex.isBstBstPartOfRing(inner));
  EXPECT_TRUE(capture.contains(QStringLiteral("Error found at bool SdcCpx::isBstBstPartOfRing(SdcBstBstCpx * sbbc)")));
  EXPECT_EQ(complex.getListSplittableSdcBstBstCpx(), (QList<SdcBstBstCpx*>{inner}));
}

TEST(MoleculeMapping, AssociationAndDissociationGiveProductPositions) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx product, withB, withA;
  SdcMol* pa = draw.addMolecule(product, A, QPointF(0, 0), {s1, s2});
  SdcMol* pb = draw.addMolecule(product, B, QPointF(60, 0), {s5, s6});
  SdcBstBstCpx* bond = draw.bond(product, pb, s5, pa, s1);
  SdcMol* b = draw.addMolecule(withB, B, QPointF(0, 100), {s5, s6});
  SdcMol* a = draw.addMolecule(withA, A, QPointF(60, 100), {s1, s2});

  // The product's order is A, B whichever reactant comes first.
  SdcBstBstCxi link;
  link.addSdcBst(ComplexDrawing::site(b, s5));
  link.addSdcBst(ComplexDrawing::site(a, s1));
  SdcCpx::generateMolMapping(&product, &link, &withB, &withA);
  EXPECT_EQ(codesOf({&withB, &withA}), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));

  a->setMapIndex(-1);
  b->setMapIndex(-1);
  SdcCpx::generateMolMapping(&product, bond, &withB, &withA);
  EXPECT_EQ(codesOf({&withB, &withA}), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));

  // Fragments that do not fit the product are refused: no index is set.
  a->setMapIndex(-1);
  b->setMapIndex(-1);
  DiagnosticCapture capture;
  SdcCpx::generateMolMapping(&product, bond, &withB, &withB);
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error 4 found at void SdcCpx::generateMolMapping(")));
  EXPECT_EQ(codesOf({&withB, &withA}), (QStringList{QStringLiteral("-1"), QStringLiteral("-1")}));
}

TEST(MoleculeMapping, SplittingARingBondLeavesItWholeAndMapsNothing) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx triangle, fragment1, fragment2;
  Ring ring(draw, triangle, true);
  DiagnosticCapture capture;
  SdcCpx::generateMolMapping(&triangle, ring.bonds.first(), &fragment1, &fragment2);
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error 2 found at void SdcCpx::generateMolMapping(")));
  for (SdcMol* m : triangle.getListSdcMol()) EXPECT_EQ(m->getMapIndex(), -1);
}

// Opening each bond of the triangle gives the chain; each code lists where
// the triangle's molecules (in child order) land in the chain's order
// Z, X, Y (the free bst-000010 first, then the free bst-000011).
TEST(MoleculeMapping, TransformationCodesAreInvertedOrders) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx triangle, chain;
  Ring closed(draw, triangle, true);
  Ring open(draw, chain, false);
  triangle.setProperty(SdcKey::orvixId, QStringLiteral("cpx-000001"));
  chain.setProperty(SdcKey::orvixId, QStringLiteral("cpx-000002"));
  EXPECT_EQ(SdcCpx::getListMappingCode(&triangle, &chain),
            (QStringList{QStringLiteral("0;1;2"), QStringLiteral("2;0;1"), QStringLiteral("1;2;0")}));
  EXPECT_EQ(SdcCpx::getListMappingCode(&triangle, &triangle), QStringList{QStringLiteral("0;1;2")});
  // Nothing to open in the chain leads to the triangle.
  EXPECT_EQ(SdcCpx::getListMappingCode(&chain, &triangle), QStringList());
}

class ComplexStoreTest : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    tes::test::ModelDbTest::SetUp();
    tes::initPropertyResource();
    previous = Tes::dbModel;
    Tes::dbModel = &db();
    storeType(A, QStringLiteral("mcp-000001"), {s1, s2});
    storeType(B, QStringLiteral("mcp-000002"), {s5, s6});
    storeType(T, QStringLiteral("mcp-000004"), {s10, s11});
  }
  void TearDown() override { Tes::dbModel = previous; }

  void storeType(const QString& molId, const QString& mcpId, const QStringList& sites) {
    ASSERT_TRUE(db().insertMol(molId, QString(), QString(), QString(), QStringLiteral("1"), QString(),
                               QStringLiteral("0"), QString(), QString(), QString()));
    ASSERT_TRUE(db().mcpInsert(mcpId, molId, QStringLiteral("0"), QStringLiteral("d"), QString(), QString(), QString()));
    for (int k = 0; k < sites.size(); ++k)
      ASSERT_TRUE(db().bstInsert(sites.at(k), molId, QStringLiteral("0"), QString::number(k), sites.at(k), QString(),
                                 QString()));
  }

  // Every row of the complex tables, to compare whole states of the file.
  QList<QStringList> complexRows() {
    QList<QStringList> rows;
    rows += model.query(QStringLiteral("select 'cpx', orvixId, shortName, fullName, fingerPrint, molCode from cpx "
                                       "order by orvixId"));
    rows += model.query(QStringLiteral("select 'mol', cpxOrvixId, molOrvixId, molPosIndex from cpxMol "
                                       "order by cpxOrvixId, molPosIndex"));
    rows += model.query(QStringLiteral("select 'bond', cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, "
                                       "bst2OrvixId from cpxBstBst order by cpxOrvixId, bst1OrvixId"));
    return rows;
  }

  // B added before A, bonded at touching sites.
  void drawDimer(ComplexDrawing& draw, SdcCpx& complex) {
    SdcMol* b = draw.addMolecule(complex, B, QPointF(40, 0), {s5, s6}, {QPointF(0, 15), QPointF(20, 0)});
    SdcMol* a = draw.addMolecule(complex, A, QPointF(0, 0), {s1, s2}, {QPointF(30, 15), QPointF(0, 0)});
    draw.bond(complex, a, s1, b, s5);
  }

  // Replaces the stored drawing of the complex, keeping the rest of its row.
  void storeGraphicsInfo(const QString& id, const QString& text) {
    const QHash<int, QString> r = db().cpxHashInfo(id);
    const QString fingerPrint =
        model.query(QStringLiteral("select fingerPrint from cpx where orvixId = '%1'").arg(id)).value(0).value(0);
    ASSERT_TRUE(db().cpxUpdate(id, r.value(TesDbField::shortName), r.value(TesDbField::fullName),
                               r.value(TesDbField::states), r.value(TesDbField::annotation), fingerPrint, text,
                               r.value(TesDbField::molCode),
                               r.value(TesDbField::ringType)));
  }

  // What the editors' loaders make of the stored complex: the molecules and
  // bonds of the loaded complex and the items of the side window's picture.
  struct Loaded {
    int molecules = 0;
    int bonds = 0;
    int sideItems = 0;
  };
  Loaded load(const QString& id) {
    Loaded loaded;
    std::unique_ptr<SdcCpx> complex(SdcCpx::loadSdcCpxFromDb(id));
    if (complex) {
      loaded.molecules = complex->getListSdcMol().size();
      loaded.bonds = complex->getListSdcBstBstCpx().size();
    }
    TesSceneSideWindow side;
    side.loadCpx(id, &db());
    loaded.sideItems = side.items().size();
    return loaded;
  }

  TesDbSqliteModel* previous = nullptr;
};

TEST_F(ComplexStoreTest, SavedReloadedAndSavedAgainLeavesTheSameRows) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  drawDimer(draw, complex);
  complex.sortListMol(false);
  ASSERT_TRUE(complex.saveToDb());
  const QString id = complex.getOrvixId();
  ASSERT_FALSE(id.isEmpty());
  const QString fp = QStringLiteral("Mols[mol-000001, mol-000002]; Interactions[(mol-0)bst-000001-(mol-1)bst-000005]");
  const QList<QStringList> expected{
      {QStringLiteral("cpx"), id, id, id, fp, QStringLiteral("mol-000001;mol-000002")},
      {QStringLiteral("mol"), id, A, QStringLiteral("0")},
      {QStringLiteral("mol"), id, B, QStringLiteral("1")},
      {QStringLiteral("bond"), id, QStringLiteral("0"), s1, QStringLiteral("1"), s5},
  };
  EXPECT_EQ(complexRows(), expected);

  ASSERT_TRUE(complex.saveToDb());
  EXPECT_EQ(complexRows(), expected);

  std::unique_ptr<SdcCpx> loaded(SdcCpx::loadSdcCpxFromDb(id));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->getListSdcMol().size(), 2);
  EXPECT_EQ(loaded->getListSdcBstBstCpx().size(), 1);
  EXPECT_EQ(loaded->getFingerPrint(), fp);
  EXPECT_EQ(loaded->getProperty(SdcKey::shortName), id);
  ASSERT_TRUE(loaded->saveToDb());
  EXPECT_EQ(complexRows(), expected);
}

// Bond rows that no longer fit the drawing: one names a site that is gone
// (left out, said), one has its molecule positions the wrong way round for
// two molecules of one type (the molecules are swapped to fit).
TEST_F(ComplexStoreTest, StoredBondsAreRebuiltFromTheDrawing) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  // Left: X with its bst-000010 on the right rim; right: Y with its
  // bst-000011 on the left rim. Y, whose bst-000010 is free, sorts first.
  SdcMol* x = draw.addMolecule(complex, T, QPointF(0, 0), {s10, s11}, {QPointF(30, 15), QPointF(0, 0)});
  SdcMol* y = draw.addMolecule(complex, T, QPointF(40, 0), {s10, s11}, {QPointF(30, 30), QPointF(0, 15)});
  draw.bond(complex, x, s10, y, s11);
  complex.sortListMol(false);
  ASSERT_EQ(complex.getListSdcMol(), (QList<SdcMol*>{y, x}));
  ASSERT_TRUE(complex.saveToDb());
  const QString id = complex.getOrvixId();
  const QString fp = complex.getFingerPrint();
  ASSERT_TRUE(model.exec(QStringLiteral("update cpxBstBst set bst1MolPosIndex = '0', bst2MolPosIndex = '1'")));
  ASSERT_TRUE(db().cpxBstBstInsert(id, QStringLiteral("0"), QStringLiteral("bst-000099"), QStringLiteral("1"), s11,
                                   QString()));

  DiagnosticCapture capture;
  std::unique_ptr<SdcCpx> loaded(SdcCpx::loadSdcCpxFromDb(id));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at void SdcCpx::updateBstBstCpx(TesScene * scene) ")));
  ASSERT_EQ(loaded->getListSdcBstBstCpx().size(), 1);
  for (SdcBst* site : loaded->getListSdcBstBstCpx().first()->getListSdcBst()) EXPECT_NE(site, nullptr);
  // The left molecule, drawn with the bond on its right, is now first.
  EXPECT_DOUBLE_EQ(loaded->getListSdcMol().first()->getSceneBoundingRect().left(), 0);
  EXPECT_EQ(loaded->getFingerPrint(), fp);
}

TEST_F(ComplexStoreTest, RefusedSavesLeaveTheFileUnchanged) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx stored;
  drawDimer(draw, stored);
  ASSERT_TRUE(stored.saveToDb());
  const QList<QStringList> before = complexRows();

  // The same species drawn again as a new complex.
  SdcCpx again;
  drawDimer(draw, again);
  DiagnosticCapture capture;
  EXPECT_FALSE(again.saveToDb());
  EXPECT_TRUE(capture.contains(QStringLiteral("Error found at bool SdcCpx::saveToDb() ")));
  EXPECT_FALSE(again.getOrvixId().isEmpty());
  EXPECT_NE(again.getOrvixId(), stored.getOrvixId());

  // Two molecules that are not bound.
  SdcCpx loose;
  draw.addMolecule(loose, A, QPointF(0, 200), {s1, s2});
  draw.addMolecule(loose, B, QPointF(100, 200), {s5, s6});
  EXPECT_FALSE(loose.saveToDb());
  EXPECT_TRUE(capture.contains(
      QStringLiteral("Warning at bool SdcCpx::saveToDb(), Complex component are not all connected. Can't save.")));
  EXPECT_EQ(complexRows(), before);
}

TEST_F(ComplexStoreTest, OneNamedMoleculeGivesTheComplexItsName) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  draw.addMolecule(complex, A, QPointF(0, 0), {s1, s2})->setProperty(SdcKey::shortName, QStringLiteral("Grb2"));
  ASSERT_TRUE(complex.saveToDb());
  EXPECT_EQ(complex.getProperty(SdcKey::shortName), QStringLiteral("Grb2"));
  EXPECT_EQ(complex.getProperty(SdcKey::fullName), QStringLiteral("Grb2"));
}

TEST_F(ComplexStoreTest, AliasOfTheCurrentStatesIsFoundByItsCode) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  drawDimer(draw, complex);
  ASSERT_TRUE(complex.saveToDb());
  complex.setProperty(SdcKey::cpxState, QStringLiteral("cytosol"));
  const QString code = complex.getAliasMcpStateCode();
  EXPECT_EQ(code, QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol>"
                                 "<mol pos=\"2\"><mcp pos=\"1\" states=\"\"/></mol></cpx>"));
  ASSERT_TRUE(db().cpaInsert(QStringLiteral("cpa-000001"), QStringLiteral("free dimer"), complex.getOrvixId(),
                             QStringLiteral("cytosol"), code, QString()));
  EXPECT_TRUE(complex.loadAliasInfoFromDb(false));
  EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasOrvixId), QStringLiteral("cpa-000001"));
  EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasName), QStringLiteral("free dimer"));

  // The same species in the same alias state, drawn apart, is the same alias.
  SdcCpx twin;
  drawDimer(draw, twin);
  twin.setProperty(SdcKey::orvixId, complex.getOrvixId());
  twin.setProperty(SdcKey::cpxState, QStringLiteral("cytosol"));
  EXPECT_TRUE(complex.isSameAlias(&twin));
  twin.setProperty(SdcKey::cpxState, QStringLiteral("membrane"));
  EXPECT_FALSE(complex.isSameAlias(&twin));
  // Storing the alias of another state makes it the one found there.
  twin.setProperty(SdcKey::cpxAliasOrvixId, QStringLiteral("cpa-000002"));
  ASSERT_TRUE(twin.updateAliasToDb());
  EXPECT_EQ(twin.getCpaOrvixId(), QStringLiteral("cpa-000002"));
  EXPECT_EQ(db().cpaHashInfo(QStringLiteral("cpa-000002")).value(TesDbField::alias), QStringLiteral("cpa-000002"));

  complex.setProperty(SdcKey::cpxState, QStringLiteral("nucleus"));
  EXPECT_FALSE(complex.loadAliasInfoFromDb(false));
  EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasOrvixId), QStringLiteral("cpa-000001"));
  EXPECT_FALSE(complex.loadAliasInfoFromDb(true));
  EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasOrvixId), QString());
  EXPECT_EQ(complex.getProperty(SdcKey::cpxAliasName), QString());
}

TEST_F(ComplexStoreTest, OpeningRingsReachesStoredComplexes) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx triangle, chain;
  Ring closed(draw, triangle, true);
  Ring open(draw, chain, false);
  triangle.sortListMol(false);
  chain.sortListMol(false);
  ASSERT_TRUE(triangle.saveToDb());
  ASSERT_TRUE(chain.saveToDb());
  const QString tri = triangle.getOrvixId();
  const QString ch = chain.getOrvixId();

  struct Case {
    QString id;
    bool includeSelf;
    QStringList splitRing, equivalent;
  };
  const QList<Case> cases{
      {tri, false, {ch}, {ch}},
      {tri, true, {tri, ch}, {tri, ch}},
      {ch, false, {}, {tri}},
      {ch, true, {ch}, {ch, tri}},
      {QString(), true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString() + (c.includeSelf ? " with self" : ""));
    EXPECT_EQ(SdcCpx::getSplitRingCpxOrvixIds(c.id, c.includeSelf), c.splitRing);
    EXPECT_EQ(SdcCpx::getEquivalentCpxOrvixIds(c.id, c.includeSelf), c.equivalent);
  }
}

}  // namespace

namespace {

// A stored drawing that was cut off, or that has a second root after it,
// is read as no drawing at all: the loaders show nothing rather than part
// of the complex or molecules that are not in it.
TEST_F(ComplexStoreTest, DrawingsCutOffOrWithASecondRootLoadNothing) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  drawDimer(draw, complex);
  ASSERT_TRUE(complex.saveToDb());
  const QString id = complex.getOrvixId();
  const QString text = db().cpxHashInfo(id).value(TesDbField::graphicsInfo);
  const Loaded whole = load(id);
  ASSERT_EQ(whole.molecules, 2);
  ASSERT_EQ(whole.bonds, 1);
  // Two components, four sites and the bond's line.
  ASSERT_GE(whole.sideItems, 7);

  // Every cut that loses at least the last end tag. The changed texts are
  // never kept: one transaction, rolled back, spares the disk.
  tes::db::Transaction scratch(db().connection());
  const int lastEndTag = text.lastIndexOf(QStringLiteral("</schema>"));
  ASSERT_GT(lastEndTag, 0);
  DiagnosticCapture capture;
  for (int length = 1; length < lastEndTag + 9; ++length) {
    storeGraphicsInfo(id, text.left(length));
    const Loaded cut = load(id);
    ASSERT_EQ(cut.molecules, 0) << "cut after " << length << " characters";
    ASSERT_EQ(cut.bonds, 0) << length;
    ASSERT_EQ(cut.sideItems, 0) << length;
  }

  QString secondRoot = text;
  secondRoot.replace(QStringLiteral("posIndex=\"1\""), QStringLiteral("posIndex=\"2\""));
  storeGraphicsInfo(id, text + secondRoot.mid(secondRoot.indexOf(QStringLiteral("<schema>"))));
  const Loaded doubled = load(id);
  EXPECT_EQ(doubled.molecules, 0);
  EXPECT_EQ(doubled.bonds, 0);
  EXPECT_EQ(doubled.sideItems, 0);
  EXPECT_TRUE(capture.text().contains(QStringLiteral("the graphics information is refused ("))) << "said why";
}

// Stored drawings damaged at random (stray bytes, cut and copied ranges and
// lines, other attribute values, deep nesting, declarations): the loaders
// never crash and never load more molecules or bonds than were drawn.
// TES_GINFO_FUZZ_ITERATIONS and TES_GINFO_FUZZ_SEED run it longer by hand.
TEST_F(ComplexStoreTest, DamagedDrawingsLoadAtMostWhatWasDrawn) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx complex;
  drawDimer(draw, complex);
  ASSERT_TRUE(complex.saveToDb());
  const QString id = complex.getOrvixId();
  const std::string text = db().cpxHashInfo(id).value(TesDbField::graphicsInfo).toStdString();
  const int drawnItems = load(id).sideItems;

  const int iterations = tes::test::environmentNumber("TES_GINFO_FUZZ_ITERATIONS", 300);
  const unsigned seed = static_cast<unsigned>(tes::test::environmentNumber("TES_GINFO_FUZZ_SEED", 20261213));
  tes::test::XmlArchiveMutator mutator(seed);
  std::mt19937 random(seed);
  tes::db::Transaction scratch(db().connection());
  DiagnosticCapture capture;
  for (int n = 0; n < iterations; ++n) {
    std::string damaged = mutator.mutate(text);
    // Damage the archive mutator does not make: nesting and declarations.
    switch (random() % 4) {
      case 0: {
        const std::size_t at = damaged.find("<mol");
        if (at != std::string::npos) {
          const std::size_t depth = 1 + random() % 200;
          std::string open, close;
          for (std::size_t k = 0; k < depth; ++k) open += "<mcp>", close += "</mcp>";
          damaged.insert(at, open + close);
        }
        break;
      }
      case 1:
        damaged.replace(0, damaged.find('>') + 1, "<!DOCTYPE doc [<!ENTITY e \"<mol/>\">]>");
        break;
      default:
        break;
    }
    storeGraphicsInfo(id, QString::fromStdString(damaged));
    const Loaded loaded = load(id);
    ASSERT_LE(loaded.molecules, 2) << "seed " << seed << ", case " << n << ":\n" << damaged;
    ASSERT_LE(loaded.bonds, 1) << "seed " << seed << ", case " << n;
    ASSERT_LE(loaded.sideItems, drawnItems) << "seed " << seed << ", case " << n;
  }
}

}  // namespace
