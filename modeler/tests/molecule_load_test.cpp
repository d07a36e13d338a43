// A molecule drawn in one scene, stored through the model database's
// statements with its graphics information, and rebuilt in another scene.
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/molecule_drawing.h"

#include <QDomElement>
#include <QGraphicsTextItem>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::ModelDbTest;
using tes::test::MoleculeDrawing;

// The same id goes into the drawn element and into the rows, because loadDom refuses an element
// whose id differs from a non-empty id passed to it.
const QString kMolId = QStringLiteral("mol-000001");

// The largest error of one number written with 6 significant digits.
double printError(double value) {
  // A zero prints exactly, and log10 has no finite value for it.
  if (value == 0) return 0;
  // Half a unit of the sixth significant digit. For -60.123456 the absolute value has log10 of
  // about 1.78, so the exponent is 1 - 5 = -4 and the bound 0.00005; printed as -60.1235 it is off
  // by about 0.000044. The absolute value is needed because log10 takes no negative number and
  // many coordinates here are negative.
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(value))) - 5);
}

// A loaded corner is the sum of printed numbers (the molecule's corner, the
// component's offset from it and, for a site, the site's offset from its
// component), so it may be off by the print errors of all of them; a size
// by its own.
void expectSameRect(const QRectF& loaded, const QRectF& drawn, const QList<QPointF>& printedTerms) {
  // The start value covers the rounding of the double arithmetic itself, which remains even where
  // each printed term is zero. The terms then widen each axis on its own: an x term of 100.123456
  // adds 0.0005, one of -60.123456 only 0.00005.
  double ex = 1e-9;
  double ey = 1e-9;
  for (const QPointF& term : printedTerms) {
    ex += printError(term.x());
    ey += printError(term.y());
  }
  EXPECT_NEAR(loaded.x(), drawn.x(), ex);
  EXPECT_NEAR(loaded.y(), drawn.y(), ey);
  EXPECT_NEAR(loaded.width(), drawn.width(), printError(drawn.width()) + 1e-9);
  EXPECT_NEAR(loaded.height(), drawn.height(), printError(drawn.height()) + 1e-9);
}

// The tests run drawAndStore first and then read the molecule back through storedElement, so what
// they load has passed through the database and through the printed numbers of the graphics text.
// The drawn entities stay alive beside the loaded ones as the values to compare with.
class MoleculeLoadTest : public ModelDbTest {
 protected:
  // Grb2 with an SH3 domain (two sites, two states) linked to an SH2 domain
  // (one site), at positions that need all six printed digits.
  void drawAndStore(const QString& storedColour) {
    MoleculeDrawing draw(drawnScene);
    // The id has to be set before getGraphicsInfo is called below, since the written element
    // carries it and loadDom compares it.
    drawn.setProperty(SdcKey::orvixId, kMolId);
    SdcMcp* sh3 = draw.addComponent(&drawn, QRectF(-60.123456, -25.987654, 120.5, 50.25), QStringLiteral("SH3"));
    SdcMcp* sh2 = draw.addComponent(&drawn, QRectF(70.3333333, -20.1111, 80.75, 40.5), QStringLiteral("SH2"));
    sh3->setProperty(SdcKey::orvixId, QStringLiteral("mcp-000001"));
    sh2->setProperty(SdcKey::orvixId, QStringLiteral("mcp-000002"));
    SdcBst* a = draw.addSite(sh3, QRectF(5.5, 20.25, 10, 10), QStringLiteral("pY1"));
    SdcBst* b = draw.addSite(sh3, QRectF(100.123456, 10, 10.5, 10), QStringLiteral("pY2"));
    // The y offset is tiny but not zero. Its allowance in expectSameRect is only 0.0000000005, so
    // the print errors of the two corners it is added to make up nearly the whole tolerance on
    // that axis.
    SdcBst* c = draw.addSite(sh2, QRectF(35.125, 0.0001234567, 10, 10), QStringLiteral("PR"));
    a->setProperty(SdcKey::orvixId, QStringLiteral("bst-000001"));
    b->setProperty(SdcKey::orvixId, QStringLiteral("bst-000002"));
    c->setProperty(SdcKey::orvixId, QStringLiteral("bst-000003"));
    // The link is made by ellipse here and stored further down by component positions, 0 and 1.
    // Both must describe the same pair.
    drawnScene.linkSdcMcpItems(sh3->getTesEllipseItemMcp(), sh2->getTesEllipseItemMcp());

    TesDbSqliteModel& d = db();
    // getGraphicsInfo describes the drawing as it stands at this call, so components, sites, ids
    // and the link must be in place before it. The ASSERT macros require a function returning
    // void, and a failed one leaves only this helper: the calling test goes on with whatever rows
    // were stored.
    ASSERT_TRUE(d.insertMol(kMolId, QStringLiteral("Grb2"), QStringLiteral("Growth factor receptor-bound 2"),
                            QStringLiteral("adaptor"), QStringLiteral("1.5"), QStringLiteral("protein"),
                            QStringLiteral("0"), QStringLiteral("note"), storedColour, drawn.getGraphicsInfo()));
    ASSERT_TRUE(d.mcpInsert(QStringLiteral("mcp-000001"), kMolId, QStringLiteral("0"), QStringLiteral("SH3"),
                            QStringLiteral("SH3 domain"), QStringLiteral("cytosol"), QString()));
    ASSERT_TRUE(d.mcpInsert(QStringLiteral("mcp-000002"), kMolId, QStringLiteral("1"), QStringLiteral("SH2"),
                            QStringLiteral("SH2 domain"), QString(), QString()));
    // The third argument is the state's place in its component, which sets the order of the loaded
    // states: u at 0 and p at 1 come back as "u;p".
    ASSERT_TRUE(d.mcpStateInsert(QStringLiteral("mcp-000001"), QStringLiteral("u"), QStringLiteral("0"),
                                 QStringLiteral("#00ff00")));
    ASSERT_TRUE(d.mcpStateInsert(QStringLiteral("mcp-000001"), QStringLiteral("p"), QStringLiteral("1"),
                                 QStringLiteral("#ff0000")));
    ASSERT_TRUE(d.mcpMcpInsert(kMolId, 0, 1));
    // A site row names its component by position, not by id, and then its own place within that
    // component. So pY1 is 0, 0 and pY2 is 0, 1, while PR starts again at 1, 0. These numbers must
    // agree with the order in which the sites were drawn.
    ASSERT_TRUE(d.bstInsert(QStringLiteral("bst-000001"), kMolId, QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("pY1"), QString(), QString()));
    ASSERT_TRUE(d.bstInsert(QStringLiteral("bst-000002"), kMolId, QStringLiteral("0"), QStringLiteral("1"),
                            QStringLiteral("pY2"), QString(), QString()));
    ASSERT_TRUE(d.bstInsert(QStringLiteral("bst-000003"), kMolId, QStringLiteral("1"), QStringLiteral("0"),
                            QStringLiteral("PR"), QString(), QString()));
    // This accession row is where the loaded molecule's reference property comes from; insertMol
    // is given no such value.
    ASSERT_TRUE(d.dbrInsert(QStringLiteral("mol"), kMolId, QStringLiteral("Accession"), QStringLiteral("P62993")));
  }

  // The stored molecule element, read the way every reader reads it.
  QDomElement storedElement() {
    // The document is kept in a member because a QDomElement is only a handle into its document.
    // Each call reads and parses the column anew, so changes made to an element returned earlier
    // do not show up in the next one.
    storedDoc = TesShareXml::parseGraphicsInfo(db().molHashInfo(kMolId).value(TesDbField::graphicsInfo));
    return TesShareXml::getEntityElement(storedDoc, QStringLiteral("mol"));
  }

  TesScene drawnScene;
  SdcMol drawn;
  // A second scene keeps the loaded items apart from the drawn ones, which is what lets a test
  // expect it to be empty after a refused load.
  TesScene loadedScene;
  SdcMol loaded;
  QDomDocument storedDoc;
};

TEST_F(MoleculeLoadTest, StoredMoleculeComesBackAsItWasDrawn) {
  drawAndStore(QStringLiteral("red"));
  // With false and a zero reference point the molecule lands at its stored corner, so the
  // rectangles can be compared directly with the drawn ones.
  loaded.loadDom(kMolId, storedElement(), &loadedScene, QPointF(0, 0), false, &db());

  EXPECT_EQ(loaded.getProperty(SdcKey::shortName), QStringLiteral("Grb2"));
  EXPECT_EQ(loaded.getProperty(SdcKey::fullName), QStringLiteral("Growth factor receptor-bound 2"));
  EXPECT_EQ(loaded.getProperty(SdcKey::category), QStringLiteral("adaptor"));
  EXPECT_EQ(loaded.getProperty(SdcKey::diffCoeff), QStringLiteral("1.5"));
  EXPECT_EQ(loaded.getProperty(SdcKey::molType), QStringLiteral("protein"));
  EXPECT_EQ(loaded.getProperty(SdcKey::annotation), QStringLiteral("note"));
  // The row holds the name "red"; the property gives the colour in its hex form.
  EXPECT_EQ(loaded.getProperty(SdcKey::molColor), QStringLiteral("#ff0000"));
  EXPECT_EQ(loaded.getProperty(SdcKey::reference), QStringLiteral("P62993"));
  EXPECT_EQ(loaded.getMolColor(), QColor(Qt::red));

  const QList<SdcMcp*> drawnMcps = drawn.getListSdcMcp();
  const QList<SdcMcp*> loadedMcps = loaded.getListSdcMcp();
  ASSERT_EQ(loadedMcps.size(), 2);
  const QPointF molCorner = drawn.getSceneTopLeft();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QRectF drawnRect = drawnMcps[i]->getSceneBoundingRect();
    // Two printed terms make up a component's corner: the molecule's corner and the component's
    // offset from it.
    expectSameRect(loadedMcps[i]->getSceneBoundingRect(), drawnRect, {molCorner, drawnRect.topLeft() - molCorner});
    EXPECT_EQ(loadedMcps[i]->getOrvixId(), drawnMcps[i]->getOrvixId());
    // MoleculeDrawing paints the ellipses yellow, so red here shows that the fill follows the
    // molecule's stored colour and not the drawn brush.
    EXPECT_EQ(loadedMcps[i]->getTesEllipseItemMcp()->brush(), QBrush(Qt::red, Qt::SolidPattern));
  }
  EXPECT_EQ(loadedMcps[0]->getProperty(SdcKey::location), QStringLiteral("cytosol"));
  EXPECT_EQ(loadedMcps[0]->getProperty(SdcKey::states), QStringLiteral("u;p"));
  const QList<TesRectItemMcpSticky*> tags = loadedMcps[0]->getListTesRectItemMcpSticky();
  ASSERT_EQ(tags.size(), 2);
  EXPECT_EQ(tags[1]->getStateName(), QStringLiteral("p"));
  EXPECT_EQ(tags[1]->getColor(), QColor(Qt::red));
  EXPECT_EQ(tags[1]->getStateMode(), 0);
  EXPECT_EQ(loadedMcps[0]->getListAdjacentSdcMcp(), QList<SdcMcp*>{loadedMcps[1]});

  const QList<SdcBst*> drawnSites = drawn.getListSdcBst();
  const QList<SdcBst*> loadedSites = loaded.getListSdcBst();
  ASSERT_EQ(loadedSites.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    SdcBst* site = loadedSites[i];
    const QRectF drawnRect = drawnSites[i]->getSceneBoundingRect();
    const QPointF mcpCorner = drawnSites[i]->getSdcMcp()->getSceneTopLeft();
    // A site's corner has one more term than a component's. Passing the three differences, rather
    // than the final scene position, matters because the error depends on the size of each number
    // that was printed.
    expectSameRect(site->getSceneBoundingRect(), drawnRect,
                   {molCorner, mcpCorner - molCorner, drawnRect.topLeft() - mcpCorner});
    EXPECT_EQ(site->getOrvixId(), drawnSites[i]->getOrvixId());
    EXPECT_EQ(site->getProperty(SdcKey::shortName), drawnSites[i]->getProperty(SdcKey::shortName));
    EXPECT_EQ(site->updatePosIndex(), drawnSites[i]->updatePosIndex());
    // Labels count from 1 through the whole molecule, whereas the position index starts again in
    // each component: PR has position 0 in SH2 but label 3.
    EXPECT_EQ(site->getTesEllipseItemBst()->getLabel()->toPlainText(), QString::number(i + 1));
    // Being a child item of the component's ellipse makes the site move with it.
    EXPECT_EQ(site->getTesEllipseItemBst()->parentItem(), site->getSdcMcp()->getTesEllipseItemMcp());
  }
  EXPECT_EQ(loadedSites[2]->text(), QStringLiteral("Binding site 3: PR"));
}

TEST_F(MoleculeLoadTest, MismatchedIdLoadsNothing) {
  drawAndStore(QStringLiteral("red"));
  // The capture starts after the drawing and storing, so it holds only what the load reports.
  DiagnosticCapture capture;
  loaded.loadDom(QStringLiteral("mol-000002"), storedElement(), &loadedScene, QPointF(0, 0), false, &db());
  // The message ends with the id asked for, followed by the id found in the element.
  EXPECT_TRUE(capture.contains(QStringLiteral("Error found at void SdcMol::loadDom(const QDomElement & domEltMol, "
                                              "TesScene * scene, const QPointF & refPos) mol-000002 mol-000001")))
      << capture.text().toStdString();
  // A refusal must leave no trace: no components, no id on the molecule and no items in the scene.
  EXPECT_FALSE(loaded.hasChildSdc());
  EXPECT_TRUE(loaded.getHashProperty().value(SdcKey::orvixId).isEmpty());
  EXPECT_TRUE(loadedScene.items().isEmpty());

  // Text that is no XML gives an element without id: the same refusal.
  capture.clear();
  // Only an empty id passed to loadDom skips the comparison. Here the passed id is set and the
  // element's is empty, which counts as a mismatch. The capture was cleared so that the first
  // load's message cannot satisfy the check below.
  loaded.loadDom(kMolId, TesShareXml::getEntityElement(TesShareXml::parseGraphicsInfo(QStringLiteral("<schema><mol")),
                                                       QStringLiteral("mol")),
                 &loadedScene, QPointF(0, 0), false, &db());
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at void SdcMol::loadDom")))
      << capture.text().toStdString();
  EXPECT_FALSE(loaded.hasChildSdc());
}

TEST_F(MoleculeLoadTest, CentredLoadIgnoresTheStoredCornerAndEmptyColourIsWhite) {
  drawAndStore(QString());
  const QDomElement mol = storedElement();
  // Half the stored size, negated, is the corner that centres the box on the origin: a box of 200
  // by 60 would get (-100, -30).
  const QRectF stored = tgs::getBoundingRectFromElt(mol.firstChildElement(QStringLiteral("boundingRect")));
  // An empty id skips the comparison.
  loaded.loadDom(QString(), mol, &loadedScene, QPointF(-stored.width() / 2, -stored.height() / 2), true, &db());
  // The empty id found no row: nothing but the colour is known.
  EXPECT_TRUE(loaded.getProperty(SdcKey::shortName).isEmpty());
  EXPECT_EQ(loaded.getProperty(SdcKey::molColor), QStringLiteral("#ffffff"));
  // The element still describes two components, yet none is built: the rows decide which
  // components exist, and the element only says where they go.
  EXPECT_FALSE(loaded.hasChildSdc());

  // A fresh molecule, so that nothing set by the load with the empty id can pass for a result of
  // this one.
  SdcMol centred;
  centred.loadDom(kMolId, mol, &loadedScene, QPointF(-stored.width() / 2, -stored.height() / 2), true, &db());
  EXPECT_EQ(centred.getProperty(SdcKey::molColor), QStringLiteral("#ffffff"));
  EXPECT_EQ(centred.getMolColor(), QColor(Qt::white));
  const QRectF box = centred.getSceneBoundingRect();
  // The tolerance leaves no room for a print error, so the loaded box must have the stored size,
  // not the drawn one.
  EXPECT_NEAR(box.center().x(), 0, 1e-9);
  EXPECT_NEAR(box.center().y(), 0, 1e-9);
  EXPECT_EQ(centred.getSceneTopLeft(), QPointF(-stored.width() / 2, -stored.height() / 2));
}

TEST_F(MoleculeLoadTest, MissingElementsGiveAnEmptyComponentAndNoSites) {
  drawAndStore(QStringLiteral("#336699"));
  QDomElement mol = storedElement();
  // Forget the second component's element.
  mol.removeChild(TesShareXml::getEltChildSdcAtPosIndex(mol, QStringLiteral("mcp"), QStringLiteral("1")));
  // The removal changed only the parsed tree. The component's row and its site's row are still in
  // the database, and the molecule's own rectangle is untouched.
  const QPointF corner = tgs::getBoundingRectFromElt(mol.firstChildElement(QStringLiteral("boundingRect"))).topLeft();
  // Created after the removal above, which calls the same lookup, so a message from that lookup
  // can only come from the load.
  DiagnosticCapture capture;
  loaded.loadDom(kMolId, mol, &loadedScene, QPointF(0, 0), false, &db());
  ASSERT_EQ(loaded.getListSdcMcp().size(), 2);
  // The row still yields a component, which keeps its place in the list so that positions stay
  // valid. Without an element it has no offset and no size, and sits as an empty rectangle on the
  // molecule's corner.
  EXPECT_EQ(loaded.getSdcMcpAt(1)->getSceneBoundingRect(), QRectF(corner, QSizeF(0, 0)));
  EXPECT_EQ(loaded.getSdcMcpAt(1)->getListSdcBst().size(), 0);
  // Of the three stored sites, the two of the first component remain. PR is left out although its
  // row exists, since its place was described inside the removed element.
  EXPECT_EQ(loaded.getListSdcBst().size(), 2);
  EXPECT_EQ(loaded.getSdcBstByOrvixId(QStringLiteral("bst-000003")), nullptr);
  EXPECT_NE(loaded.getSdcBstByOrvixId(QStringLiteral("bst-000002")), nullptr);
  EXPECT_TRUE(
      capture.containsPrefix(QStringLiteral("Error found at QDomElement TesShareXml::getEltChildSdcAtPosIndex")));
  EXPECT_EQ(loaded.getProperty(SdcKey::molColor), QStringLiteral("#336699"));
}

// A drawing whose annotations are read when asked: the molecule and each
// part read their own annotation at the first ask, so a text written to the
// file after the load is what they give; a value set first is kept without a
// read; a copy of the tree reads the same texts when asked.
TEST_F(MoleculeLoadTest, AnnotationsReadWhenAskedComeFromTheFileAtTheFirstAsk) {
  drawAndStore(QStringLiteral("red"));
  TesDbSqliteModel* previous = Tes::dbModel;
  // The getProperty calls further down pass no database, so the test's own is made the program's
  // current one before them, and the previous one is put back at the end.
  Tes::dbModel = &db();
  // The table name is put into the text because SQL cannot bind an identifier; the annotation and
  // the id are bound as values.
  const auto store = [&](const char* table, const QString& id, const QString& text) {
    ASSERT_TRUE(db().statement(QStringLiteral("update %1 set annotation = ? where orvixId = ?").arg(table))
                    .bind(text)
                    .bind(id)
                    .run());
  };
  loaded.loadDom(kMolId, storedElement(), &loadedScene, QPointF(0, 0), false, &db(), EntityTexts::AnnotationWhenAsked);
  SdcMol copy;
  TesScene copyScene;
  // This tree is loaded without annotations, so any text it gives later must have come through
  // copyPropertiesTo. It is built from the same element, which gives it the same components and
  // sites to copy to.
  copy.loadDom(kMolId, storedElement(), &copyScene, QPointF(0, 0), false, &db(), EntityTexts::NoAnnotation);
  ASSERT_EQ(loaded.getListSdcBst().size(), 3);
  store("mol", kMolId, "molecule, written after the load");
  store("mcp", "mcp-000002", "component, written after the load");
  store("bst", "bst-000003", "site, written after the load");
  // Set before anyone asks, so the typed text must win over the file for both the original and its
  // copy.
  loaded.getSdcMcpAt(0)->setProperty(SdcKey::annotation, QStringLiteral("typed"));
  loaded.copyPropertiesTo(&copy);
  // This site has not been asked yet, so the copy must have taken over the pending read and not a
  // text. Its row went from no annotation to the text after the load and then to this one, and
  // both trees are expected to give the last.
  store("bst", "bst-000003", "site, written after the copy");

  struct Case {
    const char* what;
    Sdc* loaded;
    Sdc* copy;
    QString annotation;
  };
  const Case cases[] = {
      {"molecule", &loaded, &copy, "molecule, written after the load"},
      {"component asked", loaded.getSdcMcpAt(1), copy.getSdcMcpAt(1), "component, written after the load"},
      {"component set before", loaded.getSdcMcpAt(0), copy.getSdcMcpAt(0), "typed"},
      {"site", loaded.getSdcBstByOrvixId("bst-000003"), copy.getSdcBstByOrvixId("bst-000003"),
       "site, written after the copy"},
      {"site without annotation", loaded.getSdcBstByOrvixId("bst-000001"), copy.getSdcBstByOrvixId("bst-000001"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.loaded, nullptr);
    ASSERT_NE(c.copy, nullptr);
    // This is the first ask for each original except the one set before, and it comes ahead of the
    // copy's, so the two reads are separate.
    EXPECT_EQ(c.loaded->getProperty(SdcKey::annotation), c.annotation);
    EXPECT_EQ(c.copy->getProperty(SdcKey::annotation), c.annotation);
  }
  // Read once: a later change in the file is not what the drawing holds.
  store("mol", kMolId, "changed again");
  EXPECT_EQ(loaded.getProperty(SdcKey::annotation), "molecule, written after the load");
  // Loaded whole, the text is the one of the load.
  SdcMol whole;
  TesScene wholeScene;
  // Without the last argument the annotation is read during the load, which is why the write that
  // follows is not seen.
  whole.loadDom(kMolId, storedElement(), &wholeScene, QPointF(0, 0), false, &db());
  store("mol", kMolId, "after the whole load");
  EXPECT_EQ(whole.getProperty(SdcKey::annotation), "changed again");
  Tes::dbModel = previous;
}

TEST_F(MoleculeLoadTest, RecolouringKeepsTheBrushStyle) {
  drawAndStore(QStringLiteral("red"));
  loaded.loadDom(kMolId, storedElement(), &loadedScene, QPointF(0, 0), false, &db());
  // The load leaves a solid fill, so another pattern is set first; otherwise a recolouring that
  // replaced the whole brush would go unnoticed.
  loaded.getSdcMcpAt(0)->getTesEllipseItemMcp()->setBrush(QBrush(Qt::red, Qt::Dense4Pattern));
  loaded.setMolColor(QStringLiteral("#0000ff"));
  EXPECT_EQ(loaded.getProperty(SdcKey::molColor), QStringLiteral("#0000ff"));
  EXPECT_EQ(loaded.getSdcMcpAt(0)->getTesEllipseItemMcp()->brush(), QBrush(Qt::blue, Qt::Dense4Pattern));
  // Sites take the molecule's colour as well, not only the components.
  for (SdcBst* site : loaded.getListSdcBst())
    EXPECT_EQ(site->getTesEllipseItemBst()->brush().color(), QColor(Qt::blue));
  EXPECT_EQ(loaded.getMcpColor(), QColor(Qt::white)) << "new components keep the default";
}

}  // namespace
