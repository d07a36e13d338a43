#pragma once
// The colour legend of the two-dimensional slice: the slice colour scale from
// a start to a finish position painted as equally wide bars; a press shows
// the value that belongs to the pressed horizontal position, in the scale and
// unit of the range last set: the left edge stands for 0 and the right edge
// for the maximum.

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
  // The value that a horizontal position of the frame stands for.
  double valueAt(int x) const;
  // The tooltip text for a position: the value and the unit in brackets.
  QString valueText(int x) const;
  QSize minimumSizeHint() const override;

  double minimumValue = 0.0;
  double maximumValue = 0.0;
  double colorStart = 0.0;
  double colorFinish = 0.0;
  double colorStep = 0.001;
  QString unitText;
  bool nonLinear = false;

 public slots:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Tessura
