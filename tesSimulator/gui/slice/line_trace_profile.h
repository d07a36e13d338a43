#pragma once
// Paints a series of line-trace values as a grid of coloured squares on the
// slice colour scale, relative to 1.2 times the largest value. The grid is
// made of blocks of blockWidth columns; each block holds rowCount rows.

#include <QColor>
#include <QFrame>
#include <QString>
#include <QVector>

namespace Tessura {

class LineTraceProfile : public QFrame {
  Q_OBJECT

 public:
  LineTraceProfile(QString nameText, QString kindText, int rowCount, int blockWidth, QVector<double> firstSeries,
                   QVector<double> values, QWidget* parent = nullptr);
  ~LineTraceProfile() override;

  // The colour of a normalised value, clamped to [0, 1]; black for NaN.
  static QColor colorFor(double v);

  QVector<double> firstSeries;
  QVector<double> values;
  QString nameText;
  QString kindText;
  int rowCount;
  int blockWidth;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Tessura
