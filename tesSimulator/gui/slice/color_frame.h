#pragma once
// The colour legend of the two-dimensional slice: the slice colour scale from
// a start to a finish position painted as equally wide bars; a press shows
// the value that belongs to the pressed horizontal position.

#include <QFrame>
#include <QString>

namespace Tessura {

class ColorFrame : public QFrame {
  Q_OBJECT

 public:
  explicit ColorFrame(QWidget* parent = nullptr);
  ~ColorFrame() override;

  // Accepted only when 0 <= colorStart < colorFinish <= 1; the caller repaints.
  void setColorRange(double colorStart, double colorFinish, double minimum, double maximum, double colorStep,
                     QString unit);
  // Negative scales are ignored; the frame repaints in either case.
  void setValueScale(double v);
  QSize minimumSizeHint() const override;

  double minimumValue = 0.0;
  double maximumValue = 0.0;
  double colorStart = 0.0;
  double colorFinish = 0.0;
  double colorStep = 0.001;
  QString unitText;
  bool nonLinear = false;
  double valueScale = 0.0;

 public slots:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Tessura
