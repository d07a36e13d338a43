/*
 * Frames an entity's components so that they can be scaled together. setBoundedSdc makes their
 * ellipses children of the frame, resizeToSceneRect then stretches frame and children alike, and
 * releaseComponents makes them top-level again at the place and size they have reached. The frame
 * must be in the scene before components are adopted and still be there when they are released.
 * The corner markers are separate items in scene coordinates, so they are placed and shown by code
 * here.
 */
#include "modeler/scenes/tes_rect_item_bounding.h"

#include "modeler/entities/sdc.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>

#include <array>

TesRectItemBounding::TesRectItemBounding() {
  setRect(0, 0, 10, 10);
  // Cosmetic, so the frame stays thin when scaled and its bounds are its rectangle.
  setPen(QPen(QBrush(Qt::blue), 0, Qt::DotLine));
  // The corner numbers 0 to 3 must keep the order used by getMarker and by the corners array in
  // updateMarkers.
  markerTopLeft = new TesRectItemBoundingMarker(this, 0);
  markerTopRight = new TesRectItemBoundingMarker(this, 1);
  markerBottomLeft = new TesRectItemBoundingMarker(this, 2);
  markerBottomRight = new TesRectItemBoundingMarker(this, 3);
  updateMarkers();
}

TesRectItemBounding::~TesRectItemBounding() {
  // A marker pointer that is null does no harm, as delete ignores null.
  for (auto* marker : {markerTopLeft.data(), markerTopRight.data(), markerBottomLeft.data(), markerBottomRight.data()})
    delete marker;
}

TesRectItemBounding* TesRectItemBounding::toTesRectItemBounding() { return this; }
bool TesRectItemBounding::isTesRectItemBounding() { return true; }

TesRectItemBoundingMarker* TesRectItemBounding::getMarker(int corner) const {
  switch (corner) {
    case 0: return markerTopLeft;
    case 1: return markerTopRight;
    case 2: return markerBottomLeft;
    case 3: return markerBottomRight;
    default: return nullptr;
  }
}

void TesRectItemBounding::updateMarkers() {
  QGraphicsScene* frameScene = scene();
  // Without a scene there are no scene corners, so call this again once the frame has been added,
  // and after each move.
  if (!frameScene) return;
  const QRectF r = sceneBoundingRect();
  const std::array<QPointF, 4> corners = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
  for (int corner = 0; corner < 4; ++corner) {
    TesRectItemBoundingMarker* marker = getMarker(corner);
    if (!marker) continue;
    if (marker->scene() != frameScene) frameScene->addItem(marker);
    marker->setPos(corners[corner]);
  }
}

void TesRectItemBounding::adoptComponent(SdcMcp* component) {
  if (!component || !component->getTesEllipseItemMcp()) return;
  TesEllipseItemMcp* ellipse = component->getTesEllipseItemMcp();
  // An ellipse that already has a parent is left alone, so adopting the same component twice
  // changes nothing.
  if (ellipse->parentItem() || !scene() || ellipse->scene() != scene()) return;
  // Place and size are taken before setParentItem, which keeps the ellipse's own position and
  // transform but applies them inside the frame.
  const QPointF position = mapFromScene(ellipse->scenePos());
  const QRectF before = ellipse->sceneBoundingRect();
  ellipse->setParentItem(this);
  const QRectF after = ellipse->sceneBoundingRect();
  // Undo the frame's own scale so the ellipse keeps its size on screen.
  ellipse->setTransform(QTransform::fromScale(before.width() / after.width(), before.height() / after.height()),
                        true);
  ellipse->setPos(position);
}

void TesRectItemBounding::setBoundedSdc(Sdc* entity) {
  if (!entity) return;
  // Components without an ellipse in the frame's scene are passed over.
  for (SdcMcp* component : entity->getListSdcMcp()) adoptComponent(component);
  boundedSdc = entity;
}

void TesRectItemBounding::releaseComponents() {
  if (!scene() || !boundedSdc) return;
  for (SdcMcp* component : boundedSdc->getListSdcMcp()) {
    TesEllipseItemMcp* ellipse = component->getTesEllipseItemMcp();
    if (!ellipse) continue;
    const QPointF position = ellipse->scenePos();
    const QRectF before = ellipse->sceneBoundingRect();
    ellipse->setParentItem(nullptr);
    const QRectF after = ellipse->sceneBoundingRect();
    // The reverse of adoption: an ellipse with its own scale of 0.5 in a frame scaled by 2 shrinks
    // from 40 to 20 when detached, and the factor 2 restores 40. Any stretch gained from resizing
    // the frame is kept.
    ellipse->setTransform(QTransform::fromScale(before.width() / after.width(), before.height() / after.height()),
                          true);
    ellipse->setPos(position);
  }
  // Cleared so that a second release does nothing.
  boundedSdc = nullptr;
}

bool TesRectItemBounding::resizeToSceneRect(const QRectF& target) {
  // A target under 10 units either way is refused with nothing changed.
  if (target.width() < 10 || target.height() < 10) return false;
  const QRectF current = sceneBoundingRect();
  // The factors are relative to the present size and multiply the existing transform: from 100 by
  // 50 to 200 by 75 they are 2 and 1.5.
  setTransform(QTransform::fromScale(target.width() / current.width(), target.height() / current.height()), true);
  // Works because the frame's rectangle starts at (0, 0) and its cosmetic pen adds no margin; the
  // frame must have no parent.
  setPos(target.topLeft());
  updateMarkers();
  return true;
}

bool TesRectItemBounding::resizeFromMarker(QPointF, int) { return false; }

void TesRectItemBounding::setFrameVisible(bool show) {
  QGraphicsScene* frameScene = scene();
  if (!frameScene) return;
  if (show) {
    if (boundedSdc) boundedSdc->setHighlight(false, true);
  } else {
    // Must come before setVisible: hiding a parent hides its children, so ellipses still inside
    // the frame would vanish with it.
    releaseComponents();
    if (frameScene->views().size() == 1) frameScene->views().first()->setCursor(Qt::ArrowCursor);
  }
  setVisible(show);
  // Each marker is switched on its own, since it does not follow the frame's visibility.
  for (int corner = 0; corner < 4; ++corner)
    if (TesRectItemBoundingMarker* marker = getMarker(corner)) marker->setVisible(show);
}
