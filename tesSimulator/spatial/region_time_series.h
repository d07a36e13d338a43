#pragma once
// How much of a named complex species one region holds, sample by sample:
// the summed concentration over its volume elements (mol/l) and over its
// membrane elements (mol/m^2), appended to two text files on request.

#include <QString>
#include <vector>

namespace Tessura {

class OdeSystem;
class SpatialRegion;

struct RegionTimeSeries {
  RegionTimeSeries(SpatialRegion* region, OdeSystem* odeSystem, const QString& complexName,
                   const QString& seriesName);

  // One sample over every species node that carries the complex name.
  void sample(double time);
  // Appends every sample so far to prefix + "_Vol_concs.txt" and
  // prefix + "_Mem_concs.txt", one "time value" line per sample.
  void write(const QString& prefix) const;

  SpatialRegion* region;  // not owned
  OdeSystem* odeSystem;   // not owned
  QString complexName;
  QString seriesName;
  std::vector<double> volumeSums;
  std::vector<double> membraneSums;
  std::vector<double> times;
};

}  // namespace Tessura
