#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace boost::serialization {
class access;
}

// Avogadro's constant of the tracking data and the time traces.
constexpr double kTrackingAvogadro = 6.02214179e23;

// The amounts of one cell at one GUI step: per kind ("molecules",
// "complex_containing_molecule", "complex", "pattern") and species name, a
// number of molecules; with the simulated time and the cell's volume in m^3.
class Cell_tTrace {
 public:
  Cell_tTrace() = default;
  Cell_tTrace(const Cell_tTrace&) = default;
  Cell_tTrace& operator=(const Cell_tTrace&) = default;
  virtual ~Cell_tTrace();

  void setAmount(const std::string& kind, const std::string& species, double value);
  // 0 when the kind or the species is missing.
  double getAmount(const std::string& kind, const std::string& species) const;
  // mol per litre; 0 for a cell without volume.
  double getConcentration(const std::string& kind, const std::string& species) const;
  void setTime(double time) { timePoint = time; }
  void setVolume(double volume) { cellVolume = volume; }
  std::map<std::string, std::map<std::string, double>> getAmounts() const { return amounts; }
  double getTime() const { return timePoint; }
  double getVolume() const { return cellVolume; }
  // Traces written into archives by this process so far: what writing the
  // tracking data costs, counted where the text is made.
  static std::uint64_t tracesWritten();

 private:
  friend class boost::serialization::access;
  // Instantiated for the text archives in cell_trace.cpp.
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::map<std::string, std::map<std::string, double>> amounts;
  double timePoint = 0.0;
  double cellVolume = 0.0;
};

// One record per GUI step: the cell index to that cell's trace.
using TrackingRecord = std::map<int, Cell_tTrace>;
// The tracking archive: the records, oldest first.
using TrackingRecords = std::list<TrackingRecord>;
