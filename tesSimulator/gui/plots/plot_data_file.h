#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

class QIODevice;

// One curve as a plot data file: a short header and one tab-separated line
// per sample, numbers in general notation with six significant digits.
struct PlotDataFile {
  QString simulationFile;
  QString viewMode;
  bool hasSimulationTime = false;
  double simulationTime = 0.0;
  QString xTitle;
  QString yTitle;
  QVector<QPointF> samples;

  void write(QIODevice& device) const;
};

// The path of a curve's file: the chosen path followed by the curve name.
// Curve names come from the model, so a '/' or ".." in them is replaced and
// the file always lands in the chosen folder.
QString plotDataFilePath(const QString& chosenPath, const QString& curveName);
