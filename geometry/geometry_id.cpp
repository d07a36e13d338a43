/*
 * Creates, prints and parses geometry ids, taking new ones from an installed generator if there is
 * one and from random bytes otherwise.
 */
#include "geometry/geometry_id.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstdint>
#include <utility>

namespace tes {

namespace {

GeometryIdGenerator& installedGenerator() {
  static GeometryIdGenerator generator;
  return generator;
}

}  // namespace

GeometryId newGeometryId() {
  if (const GeometryIdGenerator& installed = installedGenerator()) return installed();
  // Reads the operating system's random bytes on each call and sets the
  // version and variant bits; one per thread, as it is not shared safely.
  thread_local boost::uuids::random_generator generator;
  return generator();
}

GeometryIdGenerator setGeometryIdGenerator(GeometryIdGenerator generator) {
  // The previous generator is handed back, so a caller can restore it later; an empty one brings
  // back the random ids.
  return std::exchange(installedGenerator(), std::move(generator));
}

std::string geometryIdText(const GeometryId& id) { return boost::uuids::to_string(id); }

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<GeometryId> parseGeometryId(const std::string& text) {
  // 32 hex digits and 4 hyphens; this length also keeps the reads at pos + 1 inside the text.
  if (text.size() != 36) return std::nullopt;
  GeometryId id;
  std::size_t pos = 0;
  for (std::size_t byte = 0; byte < id.size(); ++byte) {
    if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
      if (text[pos] != '-') return std::nullopt;
      ++pos;
    }
    const int high = hexValue(text[pos]);
    const int low = hexValue(text[pos + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte: "a7" gives 10 * 16 + 7 = 167.
    id.data[byte] = static_cast<std::uint8_t>(high * 16 + low);
    pos += 2;
  }
  return id;
}

}  // namespace tes
