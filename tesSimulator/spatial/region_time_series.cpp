/*
 * Records, for one region and one complex name, a time and two summed concentrations per sample,
 * and appends them to text files. The structure creates a series after looking up its region by
 * name, and later writes the one picked by its series name. Sampling walks the ODE system's
 * species table and reaches an element's chemistry through the node's local index there. The three
 * vectors grow together, and writing relies on their equal length.
 */
#include "tesSimulator/spatial/region_time_series.h"

#include "common/c_numbers.h"

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include <cstdio>

namespace Tessura {

namespace {
// Appends "time value" lines in the shortest of fixed and exponent form
// with 6 significant digits; a file that cannot be opened gets nothing.
void appendSamples(const QString& path, const std::vector<double>& times, const std::vector<double>& values) {
  // Append mode creates a missing file and keeps what an existing one holds, so writing twice
  // under one prefix puts the earlier samples in again.
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "a");
  if (file == nullptr) return;
  for (std::size_t i = 0; i < times.size(); ++i) std::fputs(tes::cFormat("%g %g\n", times[i], values[i]).c_str(), file);
  std::fclose(file);
}
}  // namespace

RegionTimeSeries::RegionTimeSeries(SpatialRegion* region_, OdeSystem* odeSystem_, const QString& complexName_,
                                   const QString& seriesName_)
    : region(region_), odeSystem(odeSystem_), complexName(complexName_), seriesName(seriesName_) {}

void RegionTimeSeries::sample(double time) {
  times.push_back(time);
  double volumeSum = 0.0;
  double membraneSum = 0.0;
  const QByteArray name = complexName.toUtf8();
  // Without an ODE system the loop is empty and the sample is still recorded, as 0 and 0.
  const int nodes = odeSystem != nullptr ? odeSystem->speciesTableSize() : 0;
  for (int n = 0; n < nodes; ++n) {
    const SpeciesNode* node = odeSystem->speciesNodeAt(n);
    if (node == nullptr || !node->hasName(name.constData())) continue;
    for (const VolumeElement* element : region->volumeElements) {
      const int instance = node->localIndexAt(element->slot);
      // An index of -1 means the species has no place at this element; it must be ruled out before
      // the cast to an unsigned index.
      if (instance == -1 || element->chemistry() == nullptr) continue;
      volumeSum += element->chemistry()->concentrations[static_cast<std::size_t>(instance)];
    }
    for (const MembraneElement* element : region->membraneElements) {
      const int instance = node->localIndexAt(element->slot);
      const MembraneChemistry* chemistry = element->existingChemistry();
      if (instance == -1 || chemistry == nullptr) continue;
      // One membrane instance can spread over several concentration slots, so all of them are
      // added up.
      for (int slot : chemistry->instances[static_cast<std::size_t>(instance)].concIndex)
        membraneSum += chemistry->concentrations[static_cast<std::size_t>(slot)];
    }
  }
  // Plain sums, not means: two elements at 0.5 and 0.25 give 0.75.
  volumeSums.push_back(volumeSum);
  membraneSums.push_back(membraneSum);
}

void RegionTimeSeries::write(const QString& prefix) const {
  appendSamples(prefix + QStringLiteral("_Vol_concs.txt"), times, volumeSums);
  appendSamples(prefix + QStringLiteral("_Mem_concs.txt"), times, membraneSums);
}

void SpatialStructure::addRegionTimeSeries(const QString& complexName, const QString& regionName,
                                           const QString& seriesName) {
  SpatialRegion* region = firstRegionNamed(regionName);
  if (region == nullptr) return;
  // A series is refused if its name is taken or if its region and complex are already followed,
  // even under another name.
  for (const auto& series : timeSeries_) {
    if (series->seriesName == seriesName) return;
    if (series->region == region && series->complexName == complexName) return;
  }
  timeSeries_.push_back(std::make_unique<RegionTimeSeries>(region, odeSystem(), complexName, seriesName));
}

void SpatialStructure::writeRegionTimeSeries(const QString& prefix, const QString& seriesName) const {
  for (const auto& series : timeSeries_)
    if (series->seriesName == seriesName) series->write(prefix);
}

}  // namespace Tessura
