#pragma once
// How a geometry id is kept in an archive: as its 36-character text, read
// back in exactly that form (white space around it aside). Include this
// header only where an archive is instantiated.

#include "geometry/geometry_id.h"

#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <stdexcept>
#include <string>

namespace tes {

// An archive element that should hold an id holds other text.
class GeometryIdTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class Archive>
void serializeGeometryId(Archive& archive, const char* name, GeometryId& id) {
  if constexpr (Archive::is_saving::value) {
    std::string text = geometryIdText(id);
    archive& boost::serialization::make_nvp(name, text);
  } else {
    std::string text;
    archive& boost::serialization::make_nvp(name, text);
    const auto begin = text.find_first_not_of(" \t\r\n");
    const auto end = text.find_last_not_of(" \t\r\n");
    const auto parsed =
        parseGeometryId(begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1));
    if (!parsed) throw GeometryIdTextError(std::string("\"") + name + "\" holds \"" + text + "\", which is not an id");
    id = *parsed;
  }
}

}  // namespace tes
