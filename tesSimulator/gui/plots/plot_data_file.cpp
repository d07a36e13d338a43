/*
 * Writes a curve as headed two-column text and derives its file path, with the parts of the curve
 * name that could lead into another folder replaced.
 */
#include "tesSimulator/gui/plots/plot_data_file.h"

#include <QIODevice>
#include <QTextStream>

void PlotDataFile::write(QIODevice& device) const {
  QTextStream out(&device);
  // Curve names and titles keep every character they hold, whatever the locale.
  out.setCodec("UTF-8");
  out << "#Simulation file = " << simulationFile << '\n';
  out << "#View Mode = " << viewMode << '\n';
  if (hasSimulationTime) out << "#Simulation Time = " << simulationTime << '\n';
  out << xTitle << '\t' << yTitle << '\n';
  for (const QPointF& sample : samples) out << sample.x() << '\t' << sample.y() << '\n';
}

QString plotDataFilePath(const QString& chosenPath, const QString& curveName) {
  QString suffix = curveName;
  // For example, "a/../b" becomes "a_.._b" here and "a____b" after the next step.
  suffix.replace(QLatin1Char('/'), QLatin1Char('_'));
  suffix.replace(QStringLiteral(".."), QStringLiteral("__"));
  return chosenPath + suffix;
}
