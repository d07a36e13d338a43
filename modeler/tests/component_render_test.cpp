// A component with state tags and a numbered site, checked against
// hand-worked positions and rendered off-screen.
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene.h"

#include "modeler/tests/molecule_drawing.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <iostream>

namespace {

using tes::test::MoleculeDrawing;

// Scene units to image pixels: the image shows the scene rectangle
// (-10, -10, 80, 50) at 10 pixels per unit.
constexpr int kScale = 10;
QPoint pixelOf(const QPointF& scenePoint) {
  return QPoint(int((scenePoint.x() + 10) * kScale), int((scenePoint.y() + 10) * kScale));
}

// Component A (0, 0, 30, 20) with tags P (active, red), Q (inactive, blue),
// R (don't care, green) and a site at (25, 5, 10, 10) on its right rim;
// component B (34, 0, 30, 20) linked to it.
TEST(ComponentRender, TagsSiteLabelAndLinkSitWhereWorkedOut) {
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  SdcMcp* a = draw.addComponent(&mol, QRectF(0, 0, 30, 20), QStringLiteral("A"));
  SdcMcp* b = draw.addComponent(&mol, QRectF(34, 0, 30, 20), QStringLiteral("B"));
  b->getTesEllipseItemMcp()->setBrush(QBrush(Qt::white));
  a->addStateTag(QStringLiteral("P"), QStringLiteral("#ff0000"));
  a->addStateTag(QStringLiteral("Q"), QStringLiteral("#0000ff"));
  a->addStateTag(QStringLiteral("R"), QStringLiteral("#00aa00"));
  const QList<TesRectItemMcpSticky*> tags = a->getListTesRectItemMcpSticky();
  tags[1]->setStateMode(1);
  tags[2]->setStateMode(2);
  SdcBst* site = draw.addSite(a, QRectF(25, 5, 10, 10), QStringLiteral("s"));
  site->getTesEllipseItemBst()->setBrush(QBrush(Qt::cyan));
  scene.linkSdcMcpItems(a->getTesEllipseItemMcp(), b->getTesEllipseItemMcp());

  // Tags: a row 3 * 4 + 2 = 14 wide centred on (15, 10).
  const QPointF tagCorners[] = {{8, 8}, {13, 8}, {18, 8}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(tags[i]->sceneBoundingRect(), QRectF(tagCorners[i], QSizeF(4, 4)).adjusted(-0.3, -0.3, 0.3, 0.3))
        << "tag " << i << " (its 0.6 pen widens it by 0.3)";

  // The site: child of the component at its offset; its label "1" is
  // centred on the site's centre (30, 10) and fits inside 10 by 10.
  TesEllipseItemBst* siteEllipse = site->getTesEllipseItemBst();
  EXPECT_EQ(siteEllipse->sceneBoundingRect(), QRectF(25, 5, 10, 10));
  QGraphicsTextItem* label = siteEllipse->getLabel();
  EXPECT_EQ(label->toPlainText(), QStringLiteral("1"));
  const QRectF labelRect = label->sceneBoundingRect();
  EXPECT_NEAR(labelRect.center().x(), 30, 1e-9);
  EXPECT_NEAR(labelRect.center().y(), 10, 1e-9);
  const QFontMetricsF metrics(label->font());
  EXPECT_GT(label->font().pointSize(), 0);
  EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("1")), 10);
  EXPECT_LE(metrics.height(), 10);
  EXPECT_TRUE(label->font().styleHint() == QFont::TypeWriter);

  // The render: what a user would see at 10 pixels per unit.
  QImage image(80 * kScale, 50 * kScale, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), QRectF(-10, -10, 80, 50));
  }
  const QString path = QDir::temp().filePath(QStringLiteral("tes_component_render.png"));
  image.save(path);
  std::cout << "render: " << path.toStdString() << std::endl;

  auto colourAt = [&](const QPointF& scenePoint) { return QColor(image.pixel(pixelOf(scenePoint))); };
  EXPECT_EQ(colourAt({10, 10}), QColor(Qt::red)) << "active tag filled in its colour";
  EXPECT_EQ(colourAt({15, 11}), QColor(Qt::white)) << "inactive tag white inside (below the link line)";
  EXPECT_EQ(colourAt({20, 11}), QColor(Qt::white)) << "don't-care tag white inside";
  EXPECT_EQ(colourAt({24, 10}), QColor(Qt::black)) << "the link line from the centre";
  EXPECT_EQ(colourAt({5, 10}), QColor(Qt::yellow)) << "the component's own brush";
  EXPECT_EQ(colourAt({26.5, 7}), QColor(Qt::cyan)) << "the site, drawn over its component";
  EXPECT_EQ(colourAt({4, 1}), QColor(Qt::white)) << "outside the ellipse";
  EXPECT_EQ(colourAt({49, 14}), QColor(Qt::white)) << "component B, off its link line";
}

}  // namespace
