#pragma once

#include "modeler/scenes/tes_graphics_view_zoom.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace tes::test {

// Drives a scene through a shown zoom view as the user would: presses and
// releases with QTest, moves as mouse events that carry the held buttons.
class SceneMouse {
 public:
  explicit SceneMouse(QGraphicsScene& scene) {
    view_.setScene(&scene);
    view_.resize(800, 600);
    view_.centerOn(0, 0);
    view_.show();
  }

  TesGraphicsViewZoom& view() { return view_; }
  QPoint at(const QPointF& scenePos) { return view_.mapFromScene(scenePos); }

  void press(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(view_.viewport(), button, Qt::NoModifier, at(p));
    held_ = button;
  }
  void move(const QPointF& p) {
    const QPoint v = at(p);
    QMouseEvent event(QEvent::MouseMove, v, view_.viewport()->mapToGlobal(v), Qt::NoButton, held_, Qt::NoModifier);
    QApplication::sendEvent(view_.viewport(), &event);
  }
  void release(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(view_.viewport(), button, Qt::NoModifier, at(p));
    held_ = Qt::NoButton;
  }
  void click(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) {
    press(p, button);
    release(p, button);
  }
  // Press, moves in small steps along the straight way, release.
  void drag(const QPointF& from, const QPointF& to, int steps = 20) {
    press(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (double(i) / steps));
    release(to);
  }
  void contextMenu(const QPointF& p) {
    const QPoint v = at(p);
    QContextMenuEvent event(QContextMenuEvent::Mouse, v, view_.viewport()->mapToGlobal(v));
    QApplication::sendEvent(view_.viewport(), &event);
  }
  // What the view shows, also saved as <temp>/tessura-scene-shots/<name>.png
  // for a look by eye.
  QImage screenshot(const QString& name) {
    QImage image(view_.viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view_.render(&painter);
    painter.end();
    const QString dir = QDir::temp().filePath(QStringLiteral("tessura-scene-shots"));
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return image;
  }
  // Pixels of the colour in the image, for checks that something was drawn.
  static int countPixels(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
  }

 private:
  TesGraphicsViewZoom view_;
  Qt::MouseButtons held_ = Qt::NoButton;
};

}  // namespace tes::test
