/*
 * Builds a table that maps the path of an element, written with slashes below the root, to the
 * kind of value it may hold and the words for describing it. Small helpers write whole subtrees
 * for lists, positions and sources, so nested structures are put together by extending a path
 * prefix. The finished table is wrapped once in a format named after the root element. The
 * structure check hands that format to its walker before it reads the compartment's fields, so the
 * paths here have to match the element names read there.
 */
#include "geometry/geo_declarations.h"

#include "geometry/cell.h"
#include "geometry/geometry_id.h"

#include <map>
#include <string>

namespace tes {

namespace {

bool isGeometryId(const std::string& text) { return parseGeometryId(text).has_value(); }

NumberRange anyNumber(const QString& quantity) { return NumberRange{quantity}; }

// A list as the file holds it: the count, the item version, one "item" per entry.
void declareList(std::map<std::string, DeclaredValue>& table, const std::string& path, const DeclaredValue& entry) {
  table[path] = DeclaredValue::group();
  table[path + "/count"] = DeclaredValue::count(QStringLiteral("the number of entries"));
  table[path + "/item_version"] = DeclaredValue::count(QStringLiteral("the entries' version"));
  // Callers that need fields inside an entry add them below "/item" afterwards, as this sets the
  // entry element alone.
  table[path + "/item"] = entry;
}

void declarePosition(std::map<std::string, DeclaredValue>& table, const std::string& path, const QString& meaning) {
  table[path] = DeclaredValue::group();
  for (const char* axis : {"x", "y", "z"}) {
    table[path + "/" + axis] = DeclaredValue::single(meaning, anyNumber(QStringLiteral("a coordinate")));
  }
}

// A source of a cell's field, at `path`; a region is a labelled source.
void declareSource(std::map<std::string, DeclaredValue>& table, const std::string& path) {
  declarePosition(table, path + "/position", QStringLiteral("a coordinate of the source"));
  table[path + "/radius"] = DeclaredValue::single(QStringLiteral("the source's radius"), anyNumber(QStringLiteral("a radius")));
  table[path + "/sourceId"] = DeclaredValue::id(QStringLiteral("the source's id"), isGeometryId);
}

// A list of sources whose entries may be plain or labelled.
void declareSourceList(std::map<std::string, DeclaredValue>& table, const std::string& path, const QString& words) {
  declareList(table, path, DeclaredValue::entry(words));
  // Both shapes of an entry are declared side by side. A plain source has "item/radius", while a
  // labelled one has "item/SourceTerm/radius" and "item/label", because its source part is nested
  // in an element of its own.
  declareSource(table, path + "/item");
  table[path + "/item/SourceTerm"] = DeclaredValue::group();
  declareSource(table, path + "/item/SourceTerm");
  table[path + "/item/label"] = DeclaredValue::text(QStringLiteral("the region's label"), QStringLiteral("no label"));
}

std::map<std::string, DeclaredValue> declarations() {
  std::map<std::string, DeclaredValue> table;
  const NumberRange sizes{QStringLiteral("a size"), 1.0};
  table["width"] = DeclaredValue::integer(QStringLiteral("the width"), sizes);
  table["length"] = DeclaredValue::integer(QStringLiteral("the length"), sizes);
  table["height"] = DeclaredValue::integer(QStringLiteral("the height"), sizes);
  table["threshold"] = DeclaredValue::single(QStringLiteral("the threshold"), anyNumber(QStringLiteral("a threshold")));
  // Zero is excluded here, unlike for the threshold above, which takes any number.
  table["gridConstant"] =
      DeclaredValue::single(QStringLiteral("the grid constant"), NumberRange::aboveZero(QStringLiteral("a grid constant")));

  const std::string cell = "Cells/item";
  declareList(table, "Cells", DeclaredValue::entry(QStringLiteral("cell"), QStringLiteral("name")));
  // Colours count from zero, so the highest index is one less than the number of colours.
  table[cell + "/colorIndex"] = DeclaredValue::integer(
      QStringLiteral("the colour"), NumberRange::between(QStringLiteral("a colour"), 0, Cell::kColorCount - 1));
  declarePosition(table, cell + "/position", QStringLiteral("a coordinate of the cell"));
  table[cell + "/name"] = DeclaredValue::text(QStringLiteral("the cell's name"), QStringLiteral("a cell without a name"));
  declareSourceList(table, cell + "/Protrusions", QStringLiteral("protrusion"));
  declareSourceList(table, cell + "/Regions", QStringLiteral("region"));
  declareSourceList(table, cell + "/NucleusSource", QStringLiteral("nucleus source"));
  table[cell + "/regionThreshold"] =
      DeclaredValue::single(QStringLiteral("the regions' threshold"), anyNumber(QStringLiteral("a threshold")));
  // The lower bound is the cell's own constant, shared with the volume below, so a change there
  // moves the limit for files too.
  table[cell + "/relativeRelaxedSurface"] = DeclaredValue::single(
      QStringLiteral("the relative relaxed surface"),
      NumberRange{QStringLiteral("a relative relaxed surface"), Cell::kSmallestRelaxedTerm});
  table[cell + "/relativeRelaxedVolume"] = DeclaredValue::single(
      QStringLiteral("the relative relaxed volume"),
      NumberRange{QStringLiteral("a relative relaxed volume"), Cell::kSmallestRelaxedTerm});
  table[cell + "/nuclearThreshold"] =
      DeclaredValue::single(QStringLiteral("the nucleus' threshold"), anyNumber(QStringLiteral("a threshold")));
  // No children are declared, since the structure check accepts nothing but a reference here, with
  // the end tag following at once.
  table[cell + "/theCompartment"] = DeclaredValue::group();
  // Descriptions name a cell by its id.
  table[cell + "/cellId"] = DeclaredValue::id(QStringLiteral("the cell's id"), isGeometryId, true);
  return table;
}

}  // namespace

// The table is built on the first call and shared by later ones; the language makes that first
// construction safe across threads. Paths start below "Compartment", which is why "width" carries
// no prefix.
const DeclaredFormat& geoDeclarations() {
  static const DeclaredFormat format("Compartment", declarations());
  return format;
}

}  // namespace tes
