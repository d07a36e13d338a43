/*
 * Keeps molecule counts by kind and species, derives concentrations from them on request, and
 * saves or loads each trace through Boost text archives, counting only the saves.
 */
#include "tesSimulator/gui/plots/cell_trace.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include <atomic>

namespace {
std::atomic<std::uint64_t> writtenTraces{0};
}  // namespace

Cell_tTrace::~Cell_tTrace() = default;

std::uint64_t Cell_tTrace::tracesWritten() { return writtenTraces.load(); }

void Cell_tTrace::setAmount(const std::string& kind, const std::string& species, double value) {
  // Creates a missing kind or species; an existing value is replaced, not added to.
  amounts[kind][species] = value;
}

double Cell_tTrace::getAmount(const std::string& kind, const std::string& species) const {
  const auto byKind = amounts.find(kind);
  if (byKind == amounts.end()) return 0.0;
  const auto bySpecies = byKind->second.find(species);
  return bySpecies == byKind->second.end() ? 0.0 : bySpecies->second;
}

double Cell_tTrace::getConcentration(const std::string& kind, const std::string& species) const {
  // Molecules per 1 mol/l: a volume of 1e-15 gives about 6.022e11, so 602.2 molecules yield 1e-9.
  const double perLitre = cellVolume * kTrackingAvogadro * 1000.0;
  return perLitre == 0.0 ? 0.0 : getAmount(kind, species) / perLitre;
}

template <class Archive>
void Cell_tTrace::serialize(Archive& archive, unsigned int /*version*/) {
  if constexpr (Archive::is_saving::value) ++writtenTraces;
  // Saving and loading share this field order; changing it breaks reading of existing archives.
  archive & amounts;
  archive & timePoint;
  archive & cellVolume;
}

// The template body is visible only here, so another archive type needs its own instantiation to
// link.
template void Cell_tTrace::serialize(boost::archive::text_oarchive&, unsigned int);
template void Cell_tTrace::serialize(boost::archive::text_iarchive&, unsigned int);
