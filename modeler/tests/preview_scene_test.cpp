// The preview scene of the side panels drawing stored molecules, complexes
// and complex aliases of a small model written the way the editors write it.
#include "modeler/app/tes.h"
#include "modeler/browser/tes_graphics_view_side_window.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/share/tes_property.h"
#include "modeler/tests/installed_model_db.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/molecule_drawing.h"
#include "modeler/tests/scene_mouse.h"

#include <QDir>
#include <QGraphicsEllipseItem>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString mcpA = QStringLiteral("mcp-000001");
const QString mcpB = QStringLiteral("mcp-000002");
const QString siteA = QStringLiteral("bst-000001");
const QString siteB = QStringLiteral("bst-000002");

QString screenshotPath(const QString& name) { return QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath(name); }

// Molecules A (component "ka" with states u and p, site a) and B (component
// "kb", site b), the interaction a-b, the species A, B and AB (one bond
// a-b), an alias of each, and a second alias of AB with A's state p.
class PreviewScene : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    tes::test::InstalledModelDbTest::SetUp();
    tes::initPropertyResource();
    // A is drawn far from the origin: the preview must centre it anyway.
    storeMolecule(molA, "A", mcpA, "ka", siteA, "a", QRectF(210, 140, 60, 40), QPointF(50, 15), {"u", "p"});
    storeMolecule(molB, "B", mcpB, "kb", siteB, "b", QRectF(-80, 30, 40, 40), QPointF(0, 15), {});
    ASSERT_TRUE(db().mliInsert("mli-000001", "a-b", "", molA, siteA, molB, siteB, "no", "1", "1", "", ""));

    cpxA = storeComplex(false, true);
    cpxB = storeComplex(true, false);
    cpxAB = storeComplex(true, true);
    ASSERT_TRUE(db().cpaInsert("cpa-000001", "A", cpxA, "", code({"u;p(-)"}), ""));
    ASSERT_TRUE(db().cpaInsert("cpa-000002", "B", cpxB, "", code({""}), ""));
    ASSERT_TRUE(db().cpaInsert("cpa-000003", "AB", cpxAB, "", code({"u;p(-)", ""}), ""));
    ASSERT_TRUE(db().cpaInsert("cpa-000004", "ABp", cpxAB, "", code({"u(-);p", ""}), ""));
  }

  // A molecule of one component and one site, drawn at componentRect and
  // stored with its rows and its drawing.
  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& mcpName,
                     const QString& bstId, const QString& bstName, const QRectF& componentRect,
                     const QPointF& siteOffset, const QStringList& states) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, componentRect);
    draw.addSite(mcp, QRectF(siteOffset, QSizeF(10, 10)));
    ASSERT_TRUE(db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(db().mcpInsert(mcpId, molId, "0", mcpName, "", "", ""));
    for (int k = 0; k < states.size(); ++k)
      ASSERT_TRUE(db().mcpStateInsert(mcpId, states.at(k), QString::number(k), ""));
    ASSERT_TRUE(db().bstInsert(bstId, molId, "0", "0", bstName, "", ""));
  }

  // The species of A, of B or of both bonded at a-b, saved by the complex entity.
  QString storeComplex(bool withB, bool withA) {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    SdcMol* b = withB ? draw.addMolecule(complex, molB, QPointF(400, 300), {siteB}, {QPointF(0, 15)}) : nullptr;
    SdcMol* a = withA ? draw.addMolecule(complex, molA, QPointF(360, 300), {siteA}, {QPointF(30, 15)}) : nullptr;
    if (a && b) draw.bond(complex, a, siteA, b, siteB);
    complex.sortListMol(false);
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  static QString code(const QStringList& statesPerMolecule) {
    QString text = "<cpx>";
    for (int m = 0; m < statesPerMolecule.size(); ++m)
      text += QString("<mol pos=\"%1\"><mcp pos=\"1\" states=\"%2\"/></mol>").arg(m + 1).arg(statesPerMolecule[m]);
    return text + "</cpx>";
  }

  template <typename T>
  static QList<T*> itemsOf(QGraphicsScene& scene) {
    QList<T*> found;
    for (QGraphicsItem* item : scene.items())
      if (auto* t = dynamic_cast<T*>(item)) found.append(t);
    return found;
  }

  // The view of a side panel, offscreen, as the user sees it.
  static QImage preview(TesSceneSideWindow& scene, const QString& name) {
    TesGraphicsViewSideWindow view;
    view.setScene(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(220, 160);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.centerOn(0, 0);
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(image.save(screenshotPath(name)));
    return image;
  }

  QString cpxA, cpxB, cpxAB;
};

TEST_F(PreviewScene, EachEntityIsDrawnWholeWithItsBoxCentredOnTheOrigin) {
  struct Case {
    const char* name;
    int kind;  // 0 molecule, 1 complex, 2 alias
    QString id;
    int components, sites, bonds;
  };
  const Case cases[] = {
      {"molecule A", 0, molA, 1, 1, 0},          {"molecule B", 0, molB, 1, 1, 0},
      {"species A", 1, cpxA, 1, 1, 0},           {"species AB", 1, cpxAB, 2, 2, 1},
      {"alias of AB", 2, "cpa-000003", 2, 2, 1}, {"alias of B", 2, "cpa-000002", 1, 1, 0},
  };
  TesSceneSideWindow scene;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == 0) scene.loadMol(c.id, &db());
    if (c.kind == 1) scene.loadCpx(c.id, &db());
    if (c.kind == 2) scene.loadCpa(c.id, &db());
    EXPECT_EQ(itemsOf<TesEllipseItemMcp>(scene).size(), c.components);
    EXPECT_EQ(itemsOf<TesEllipseItemBst>(scene).size(), c.sites);
    EXPECT_EQ(itemsOf<TesLineItemBstBstCpx>(scene).size(), c.bonds);
    // Components and sites of one molecule lie inside the stored box; the
    // box is centred, so the drawing's centre is the origin.
    QRectF drawn;
    for (TesEllipseItemMcp* e : itemsOf<TesEllipseItemMcp>(scene)) drawn |= e->sceneBoundingRect();
    for (TesEllipseItemBst* e : itemsOf<TesEllipseItemBst>(scene)) drawn |= e->sceneBoundingRect();
    EXPECT_NEAR(drawn.center().x(), 0, 1.0);
    EXPECT_NEAR(drawn.center().y(), 0, 1.0);
    EXPECT_EQ(scene.sceneRect(), QRectF(-100, -100, 200, 200));
  }
}

// A name another program stored as a blob of UTF-8 is shown in a picture as
// the same name stored as text: the tool tips of the components and sites
// give their names' first 200 characters and "…", cut between characters
// (the 200th takes four bytes).
TEST_F(PreviewScene, ANameStoredAsBytesIsShownAsTheSameNameStoredAsText) {
  const QString fourBytes = QString::fromUcs4(U"\U0001F600");
  const QString stem(199, QLatin1Char('a'));
  const QString name = stem + fourBytes + "b";
  const QString shown = stem + fourBytes + QChar(0x2026);
  const QString blob = QStringLiteral("X'%1'").arg(QString::fromLatin1(name.toUtf8().toHex()));
  for (const QString& literal : {"'" + name + "'", blob}) {
    SCOPED_TRACE(literal.left(2).toStdString());
    for (const char* table : {"mcp", "bst"})
      ASSERT_TRUE(model.exec(QStringLiteral("update %1 set shortName = %2").arg(QLatin1String(table), literal)));
    TesSceneSideWindow scene;
    QStringList names;
    const auto collect = [&] {
      for (QGraphicsItem* item : scene.items()) {
        if (!dynamic_cast<TesEllipseItemMcp*>(item) && !dynamic_cast<TesEllipseItemBst*>(item)) continue;
        // "[Mol]A::[MolComponent]<name>::[BindingSite]<name>"
        for (const QString& part : item->toolTip().split(QStringLiteral("::")))
          if (part.startsWith(QStringLiteral("[MolComponent]")) || part.startsWith(QStringLiteral("[BindingSite]")))
            names << part.section(QLatin1Char(']'), 1);
      }
    };
    scene.loadMol(molA, &db());
    collect();
    scene.loadCpx(cpxAB, &db());
    collect();
    // A's component and site; AB's two components and two sites, each site
    // named with its component.
    EXPECT_EQ(names.size(), 9);
    for (const QString& text : names) EXPECT_EQ(text.toStdString(), shown.toStdString());
  }
}

TEST_F(PreviewScene, TheStoredBoxOfAMoleculeIsPlacedWithItsCornerAtMinusHalfItsSize) {
  // A's component fills its 60 x 40 box (the site lies inside it).
  TesSceneSideWindow scene;
  scene.loadMol(molA, &db());
  const QList<TesEllipseItemMcp*> components = itemsOf<TesEllipseItemMcp>(scene);
  ASSERT_EQ(components.size(), 1);
  const QRectF r = components.first()->sceneBoundingRect();
  EXPECT_NEAR(r.left() + components.first()->pen().widthF() / 2, -30, 0.01);
  EXPECT_NEAR(r.top() + components.first()->pen().widthF() / 2, -20, 0.01);
  // The site keeps its place in the component: 50, 15 from its corner.
  const QList<TesEllipseItemBst*> sites = itemsOf<TesEllipseItemBst>(scene);
  ASSERT_EQ(sites.size(), 1);
  EXPECT_EQ(sites.first()->mapToScene(sites.first()->rect().topLeft()), QPointF(20, -5));
}

TEST_F(PreviewScene, TwoAliasesOfOneComplexShareTheGeometryAndDifferInTheirStates) {
  TesSceneSideWindow first, second;
  first.loadCpa("cpa-000003", &db());
  second.loadCpa("cpa-000004", &db());
  auto geometry = [](QGraphicsScene& s) {
    QList<QRectF> rects;
    for (QGraphicsItem* item : s.items())
      if (dynamic_cast<QGraphicsEllipseItem*>(item)) rects.append(item->sceneBoundingRect());
    std::sort(rects.begin(), rects.end(), [](const QRectF& l, const QRectF& r) {
      return std::make_pair(l.x(), l.y()) < std::make_pair(r.x(), r.y());
    });
    return rects;
  };
  EXPECT_EQ(geometry(first), geometry(second));
  auto statesOfA = [](QGraphicsScene& s) {
    for (TesEllipseItemMcp* e : itemsOf<TesEllipseItemMcp>(s))
      if (e->getSdcMcp()->getSdcMol()->getOrvixId() == molA) return e->getSdcMcp()->getProperty(SdcKey::states);
    return QString();
  };
  EXPECT_EQ(statesOfA(first), "u;p(-)");
  EXPECT_EQ(statesOfA(second), "u(-);p");
}

TEST_F(PreviewScene, WhatCannotBeDrawnLeavesTheSceneEmptyAfterAnyEarlierDrawing) {
  const QString refused = "<!DOCTYPE s [<!ENTITY x \"xx\">]><schema><mol orvixId=\"mol-000003\"/></schema>";
  ASSERT_TRUE(db().insertMol("mol-000003", "C", "", "", "1", "", "Freely Diffusing", "", "", refused));
  ASSERT_TRUE(db().insertMol("mol-000004", "D", "", "", "1", "", "Freely Diffusing", "", "", "<schema><mol orvixId="));
  // A stored drawing of another molecule is not this one's.
  ASSERT_TRUE(db().insertMol("mol-000005", "E", "", "", "1", "", "Freely Diffusing", "", "", db().getGraphicsInfo("mol", molA)));
  ASSERT_TRUE(model.exec("insert into cpx (orvixId, shortName, graphicsInfo) values ('cpx-000099', 'X', '<cpx')"));
  ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000009', 'Y', 'cpx-000077')"));
  // Drawn, an alias whose state code cannot be read would be another alias
  // of its complex.
  ASSERT_TRUE(model.exec(QString("insert into cpxAlias (orvixId, alias, cpxOrvixId, mcpStateCode) values "
                                 "('cpa-000010', 'Z', '%1', '<cpx><mol pos=\"1\">')")
                             .arg(cpxAB)));
  struct Case {
    const char* name;
    int kind;
    QString id;
  };
  const Case cases[] = {
      {"unknown molecule", 0, "mol-000042"},   {"refused text", 0, "mol-000003"},
      {"broken text", 0, "mol-000004"},        {"drawing of another id", 0, "mol-000005"},
      {"empty id", 0, ""},                     {"unknown complex", 1, "cpx-000042"},
      {"unparsable complex", 1, "cpx-000099"}, {"unknown alias", 2, "cpa-000042"},
      {"alias of no complex", 2, "cpa-000009"}, {"alias with an unreadable code", 2, "cpa-000010"},
  };
  TesSceneSideWindow scene;
  tes::test::DiagnosticCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.loadCpa("cpa-000003", &db());
    ASSERT_FALSE(scene.items().isEmpty());
    if (c.kind == 0) scene.loadMol(c.id, &db());
    if (c.kind == 1) scene.loadCpx(c.id, &db());
    if (c.kind == 2) scene.loadCpa(c.id, &db());
    EXPECT_TRUE(scene.items().isEmpty());
    EXPECT_TRUE(scene.itemsBoundingRect().isNull());
  }
  scene.loadMol(molA, nullptr);
  EXPECT_TRUE(scene.items().isEmpty());
}

TEST_F(PreviewScene, AnEntityThatCannotBeDrawnGivesATransparentIcon) {
  ASSERT_TRUE(db().insertMol("mol-000004", "D", "", "", "1", "", "Freely Diffusing", "", "", "<schema><mol orvixId="));
  Tes::clearIconCache();
  tes::test::DiagnosticCapture quiet;
  const QImage broken = Tes::getIconPixmap("mol-000004", 2, 1, QSize(40, 30)).toImage();
  EXPECT_EQ(broken.pixelColor(20, 15).alpha(), 0);
  // A drawable one fills the icon with its picture on white.
  const QImage drawn = Tes::getIconPixmap(molA, 2, 1, QSize(40, 30)).toImage();
  EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::white));
  int gold = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) gold += drawn.pixelColor(x, y) == QColor("#ffd700");
  EXPECT_GT(gold, 100);
  Tes::clearIconCache();
}

TEST_F(PreviewScene, TheMouseMovesAndSelectsNothing) {
  TesSceneSideWindow scene;
  scene.loadCpx(cpxAB, &db());
  QList<QPointF> before;
  for (QGraphicsItem* item : scene.items()) before.append(item->scenePos());
  tes::test::SceneMouse mouse(scene);
  const QPointF componentOfA = itemsOf<TesEllipseItemMcp>(scene).first()->sceneBoundingRect().center();
  mouse.click(componentOfA);
  mouse.drag(componentOfA, componentOfA + QPointF(40, 30));
  QTest::mouseDClick(mouse.view().viewport(), Qt::LeftButton, Qt::NoModifier, mouse.at(componentOfA));
  QList<QPointF> after;
  for (QGraphicsItem* item : scene.items()) after.append(item->scenePos());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(scene.selectedItems().isEmpty());
}

TEST_F(PreviewScene, PreviewPicturesOfAMoleculeAComplexAndAnAlias) {
  TesSceneSideWindow scene;
  scene.loadMol(molA, &db());
  const QImage a = preview(scene, "netwright_preview_molecule_A.png");
  // The molecule's colour shows at the centre of the view.
  EXPECT_EQ(a.pixelColor(a.width() / 2 - 15, a.height() / 2), QColor("#ffd700"));
  scene.loadCpx(cpxAB, &db());
  preview(scene, "netwright_preview_complex_AB.png");
  scene.loadCpa("cpa-000004", &db());
  preview(scene, "netwright_preview_alias_ABp.png");
}

}  // namespace
