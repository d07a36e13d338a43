#pragma once
// Every setting of one simulation run, stored in a simulation description
// file (".sdc", a Boost XML archive): the model and geometry files, initial
// concentrations, cell-shape parameters, the largest complex, rate factors,
// an optional protocol of events and a run id.

#include "tesSimulator/simulation/event.h"
#include "tesSimulator/simulation/potts_parameters.h"

#include "geometry/geometry_id.h"

#include <QMetaType>

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/version.hpp>
#include <boost/unordered_map.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessura {

// One initial condition. Equal when all but Concentration are equal (the
// complex name by its exact text).
class InitialBiochemistry {
 public:
  bool operator==(const InitialBiochemistry& other) const;
  bool operator!=(const InitialBiochemistry& other) const { return !(*this == other); }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  std::string Complex;
  tes::GeometryId CellId{};
  tes::GeometryId RegionId{};
  int Organelle = 0;  // 0 cytosol, 1 nucleus
  // mol/l for a volume complex, molecules per square micron for a membrane
  // complex, molecules on the whole membrane for a pore.
  double Concentration = 0.0;
  bool pore = false;
  bool import = false;
};

class TesDescription {
 public:
  using ParameterMapType = boost::unordered_map<std::string, double>;
  using ProtocolType = std::map<EventTime, Event*>;

  TesDescription();
  ~TesDescription();
  TesDescription(const TesDescription&) = delete;
  TesDescription& operator=(const TesDescription&) = delete;

  // Writes the archive; false (with a diagnostic, and why in `failure` when
  // given) when it cannot, and then an existing file stays as it was.
  bool save(const char* fileName, std::string* failure = nullptr) const;
  // Reads the archive and sets filePath to fileName in every case. A file
  // that cannot be read completely, or that holds values no run can use,
  // gives false with a diagnostic and changes nothing else.
  bool load(const char* fileName);

  // Deletes the protocol's events and empties it: for a run that was refused
  // before its event list took them (one event may be listed at several times).
  void deleteUntakenProtocol();

  // Overwrites the first equal entry (false) or appends the entry (true).
  bool addInitialCondition(const InitialBiochemistry& entry);

  // What makes the description unfit for a file or a run; empty when nothing does.
  std::string findInvalidContent() const;
  // What no run can do within bounds, also for a description made in
  // memory (findInvalidContent includes it); empty when nothing.
  std::string findUnrunnableContent() const;
  // Why the last load was refused; empty after a load that succeeded or
  // before any load. A run is never built from a refused file.
  const std::string& getLoadRefusal() const { return loadRefusal; }

  // The largest complex size a run takes: the set-up dialog's largest value.
  // The network generator keeps work per size class, and every size adds
  // species that each element of the grid holds.
  static constexpr int kLargestComplexSizeBound = 100;
  // A pass of the run (from one screen update to the next, or one protocol
  // interval) lasts 1 s when the run starts; no event may fire more than
  // kMostEventsPerPass times in it, so every period of a periodic event is
  // at least kSmallestPeriod. Far above the integrator's own smallest step.
  static constexpr double kPassSeconds = 1.0;
  static constexpr int kMostEventsPerPass = 1000;
  static constexpr double kSmallestPeriod = kPassSeconds / kMostEventsPerPass;
  // The largest number of molecules a pore entry may spread (an int count).
  static constexpr double kLargestPoreAmount = 2147483647.0;
  // The most sweeps over a cell's membrane that one Potts step may try
  // (surfaceFraction is the share of the membrane's elements tried).
  static constexpr double kLargestSurfaceFraction = 100.0;

  template <class Archive>
  void save(Archive& archive, unsigned int version) const;
  template <class Archive>
  void load(Archive& archive, unsigned int version);
  BOOST_SERIALIZATION_SPLIT_MEMBER()

  std::string ModelName;
  std::string GeometryName;
  std::string filePath;  // not archived
  std::vector<InitialBiochemistry> InitialConditions;
  ParameterMapType ParameterMap;
  // Not owned: the event list of the run deletes the events it registers.
  ProtocolType Protocol;
  int simulationRunId = -1;
  PottsParameters ThePottsParameters;
  int maxComplexSize = 6;

 private:
  std::string loadRefusal;  // not archived
  // Potts terms made while reading files; they live as long as the description.
  std::vector<std::unique_ptr<PottsTerm>> loadedPottsTerms;
};

}  // namespace Tessura

// Qt knows the record by its plain name, which the macro takes from the token.
using InitialBiochemistry = Tessura::InitialBiochemistry;
Q_DECLARE_METATYPE(InitialBiochemistry)
// Version 1 added "ParameterMap", version 2 "Protocol" and "simulationRunId".
BOOST_CLASS_VERSION(Tessura::TesDescription, 2)
