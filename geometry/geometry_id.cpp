#include "geometry/geometry_id.h"

#include "common/random_source.h"

#include <boost/uuid/uuid_io.hpp>

#include <cstdint>

namespace tes {

GeometryId newGeometryId() {
  GeometryId id;
  RandomSource& source = RandomSource::global();
  for (std::size_t i = 0; i < id.size(); i += 8) {
    std::uint64_t bits = source.next();
    for (std::size_t j = 0; j < 8; ++j, bits >>= 8) id.data[i + j] = static_cast<std::uint8_t>(bits & 0xffu);
  }
  id.data[6] = static_cast<std::uint8_t>((id.data[6] & 0x0fu) | 0x40u);  // version 4
  id.data[8] = static_cast<std::uint8_t>((id.data[8] & 0x3fu) | 0x80u);  // RFC 4122 variant
  return id;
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
    id.data[byte] = static_cast<std::uint8_t>(high * 16 + low);
    pos += 2;
  }
  return id;
}

}  // namespace tes
