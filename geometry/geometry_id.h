#pragma once

#include <boost/uuid/uuid.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tes {

// Cells and source terms are known by random version-4 UUIDs; the simulator's
// initial conditions refer to them across load and save cycles.
using GeometryId = boost::uuids::uuid;

// A fresh version-4 id (RFC 4122 variant). By default it is drawn from the
// operating system's random source: every run hands out ids of its own, so a
// cell made now never takes the id of one loaded from another run's file, and
// drawing ids leaves the simulation's random numbers as they are.
GeometryId newGeometryId();

// Where new ids come from, for tests that need known ids. An empty generator
// restores the default; the one replaced is answered (empty for the
// default). Set it while no other thread makes cells or sources.
using GeometryIdGenerator = std::function<GeometryId()>;
GeometryIdGenerator setGeometryIdGenerator(GeometryIdGenerator generator);

// 36 characters, lower-case hexadecimal in groups 8-4-4-4-12.
std::string geometryIdText(const GeometryId& id);

// Reads exactly the 8-4-4-4-12 form, in either letter case; nothing else.
std::optional<GeometryId> parseGeometryId(const std::string& text);

}  // namespace tes
