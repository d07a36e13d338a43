// The coupled views of a transformation's two sides: every zoom step reaches
// both, each refused on its own scale, and nothing else differs from a plain
// graphics view.
#include "modeler/transformation/tes_graphics_view_trn.h"
#include "modeler/transformation/tes_scene_trn.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

qreal scaleOf(const QGraphicsView& view) { return view.transform().m11(); }

// One wheel notch over the view: towards the user (in) enlarges.
void notch(TesGraphicsViewTrn& view, bool in) {
  const QPointF centre(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
  QWheelEvent event(centre, view.viewport()->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, in ? -120 : 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &event);
}

struct CoupledViews : ::testing::Test {
  CoupledViews() {
    from.setPartnerView(&to);
    to.setPartnerView(&from);
    from.setScene(&fromScene);
    to.setScene(&toScene);
  }
  TesSceneTrn fromScene;
  TesSceneTrn toScene;
  TesGraphicsViewTrn from;
  TesGraphicsViewTrn to;
};

TEST_F(CoupledViews, SixNotchesInReachSixteenOnBothAndTheSeventhIsRefused) {
  EXPECT_DOUBLE_EQ(scaleOf(from), 2.0);
  EXPECT_DOUBLE_EQ(scaleOf(to), 2.0);
  for (int k = 0; k < 6; ++k) notch(k % 2 ? from : to, true);
  EXPECT_NEAR(scaleOf(from), 16.0, 1e-9);
  EXPECT_NEAR(scaleOf(to), 16.0, 1e-9);
  notch(to, true);
  EXPECT_NEAR(scaleOf(from), 16.0, 1e-9);
  EXPECT_NEAR(scaleOf(to), 16.0, 1e-9);
}

TEST_F(CoupledViews, TheFifthNotchOutIsRefused) {
  for (int k = 0; k < 4; ++k) notch(from, false);
  EXPECT_NEAR(scaleOf(from), 0.5, 1e-9);
  EXPECT_NEAR(scaleOf(to), 0.5, 1e-9);
  notch(from, false);
  EXPECT_NEAR(scaleOf(from), 0.5, 1e-9);
  EXPECT_NEAR(scaleOf(to), 0.5, 1e-9);
}

TEST_F(CoupledViews, EachViewIsBoundedOnItsOwnScale) {
  // Only the To view is far in: the next step in is refused there alone.
  to.TesGraphicsViewZoom::scaleView(8.0);
  from.scaleView(2.0);
  EXPECT_DOUBLE_EQ(scaleOf(from), 4.0);
  EXPECT_DOUBLE_EQ(scaleOf(to), 16.0);
  // A reset scales through the coupled step: both double, within the bounds.
  from.resetScale();
  EXPECT_DOUBLE_EQ(scaleOf(from), 8.0);
  EXPECT_DOUBLE_EQ(scaleOf(to), 16.0);
}

TEST(TrnView, WithoutAPartnerItZoomsAlone) {
  TesGraphicsViewTrn view;
  TesGraphicsViewTrn other;
  EXPECT_EQ(view.getPartnerView(), nullptr);
  notch(view, true);
  EXPECT_NEAR(scaleOf(view), 2.0 * std::sqrt(2.0), 1e-9);
  EXPECT_DOUBLE_EQ(scaleOf(other), 2.0);
  // The link is one-way.
  view.setPartnerView(&other);
  other.scaleView(0.5);
  EXPECT_NEAR(scaleOf(view), 2.0 * std::sqrt(2.0), 1e-9);
  view.setPartnerView(nullptr);
  view.scaleView(0.5);
  EXPECT_DOUBLE_EQ(scaleOf(other), 1.0);
}

TEST(TrnView, TheSceneIsThePlainEditorScene) {
  TesSceneTrn scene;
  EXPECT_EQ(scene.parent(), nullptr);
  // No meta-object of its own: the editor scene's signals are the ones to connect.
  EXPECT_EQ(scene.metaObject(), &TesScene::staticMetaObject);
  EXPECT_EQ(scene.sceneRect(), QRectF(-1000, -1000, 2000, 2000));
  QSignalSpy empty(&scene, SIGNAL(noGItemClicked()));
  TesGraphicsViewTrn view;
  view.setScene(&scene);
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(empty.count(), 1);
}

}  // namespace
