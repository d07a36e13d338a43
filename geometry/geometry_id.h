#pragma once

#include <boost/uuid/uuid.hpp>

#include <optional>
#include <string>

namespace tes {

// Cells and source terms are known by random version-4 UUIDs; the simulator's
// initial conditions refer to them across load and save cycles.
using GeometryId = boost::uuids::uuid;

// A fresh version-4 id (RFC 4122 variant) drawn from the program's seedable
// random source, so that a seeded run makes the same ids every time.
GeometryId newGeometryId();

// 36 characters, lower-case hexadecimal in groups 8-4-4-4-12.
std::string geometryIdText(const GeometryId& id);

// Reads exactly the 8-4-4-4-12 form, in either letter case; nothing else.
std::optional<GeometryId> parseGeometryId(const std::string& text);

}  // namespace tes
