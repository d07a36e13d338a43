// The ".geo" file: a Boost.Serialization XML archive of one compartment.
// Element names, their order, the class versions, which members go through
// pointers and where LabeledSourceTerm is registered all fix the bytes of the
// file; changing any of them makes existing files unreadable.
#include "geometry/compartment.h"

#include "common/checked_xml_archive.h"
#include "common/c_numbers.h"
#include "common/diagnostics.h"
#include "common/number_range.h"
#include "geometry/geo_file_structure.h"
#include "geometry/geometry_id_archive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <QString>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tes {

namespace {

using boost::serialization::make_nvp;

// Content that the archive library reads without complaint but that no
// geometry may hold.
class GeoFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MadeKind { Compartment, Cell, Source, Region };

// What one load has seen so far: the compartment being read, every object
// the library made for the file with its type, and every cell and source
// already placed in a list. A file that names one object twice (which would
// have it deleted twice) is refused; and since the library does not free an
// object whose reading failed, the objects that were made but never placed
// are freed here.
struct LoadContext {
  const Compartment* root = nullptr;
  std::set<const void*> placed;
  std::vector<std::pair<const void*, std::function<void()>>> made;
  std::map<const void*, MadeKind> kinds;

  template <class Object>
  void recordMade(Object* object, const void* identity, MadeKind kind) {
    made.emplace_back(identity, [object] { delete object; });
    kinds[object] = kind;
    kinds[identity] = kind;
  }
  // The kind this load made the object at the address as, if it made it.
  std::optional<MadeKind> kindAt(const void* address) const {
    const auto found = kinds.find(address);
    if (found == kinds.end()) return std::nullopt;
    return found->second;
  }
  // Later objects first: a cell frees the sources already placed in it.
  void freeUnplaced() {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      if (placed.count(it->first) == 0) it->second();
    }
    made.clear();
  }
};

// The archive keeps helpers by value; this one leads to the context that
// Compartment::load owns and still holds after the archive is gone.
struct LoadContextLink {
  LoadContext* context = nullptr;
};

char loadContextKey;

template <class Archive>
LoadContext& loadContext(Archive& archive) {
  return *archive.template get_helper<LoadContextLink>(&loadContextKey).context;
}

// Every class of the file is at version 0; a higher one comes from a newer
// program whose layout this one cannot know.
void requireKnownVersion(unsigned int version, const char* className) {
  if (version > 0) {
    throw GeoFileError("the file holds version " + std::to_string(version) + " of " + className +
                       ", which is newer than this program reads");
  }
}

// A list or vector of owned pointers, written as the library writes standard
// containers ("count", "item_version", one "item" per entry) but read one
// item at a time, so that a huge count in a damaged file allocates nothing,
// and refusing empty, foreign or repeated entries.
template <class Container>
class PointerSequence {
 public:
  using Element = std::remove_pointer_t<typename Container::value_type>;

  explicit PointerSequence(Container& items) : items_(items) {}

  template <class Archive>
  void save(Archive& archive, unsigned int /*version*/) const {
    const boost::serialization::collection_size_type count(items_.size());
    const boost::serialization::item_version_type itemVersion(0);
    archive << make_nvp("count", count);
    archive << make_nvp("item_version", itemVersion);
    for (Element* const& item : items_) archive << make_nvp("item", item);
  }

  template <class Archive>
  void load(Archive& archive, unsigned int version) {
    requireKnownVersion(version, "a list");
    boost::serialization::collection_size_type count;
    boost::serialization::item_version_type itemVersion(0);
    archive >> make_nvp("count", count);
    archive >> make_nvp("item_version", itemVersion);
    LoadContext& context = loadContext(archive);
    for (std::size_t i = 0; i < count; ++i) {
      Element* item = nullptr;
      archive >> make_nvp("item", item);
      if (item == nullptr) throw GeoFileError("a list holds an empty entry");
      // The library hands back whatever object an id names, whatever its
      // type; the entry is used as an Element only once this load is known
      // to have made it as one.
      const void* address = item;
      const std::optional<MadeKind> kind = context.kindAt(address);
      if (!kind || !accepts(*kind)) throw GeoFileError("a list refers to an object of another type");
      if (!context.placed.insert(identity(item)).second) {
        throw GeoFileError("a list refers to an object that is already placed elsewhere");
      }
      items_.push_back(item);
    }
  }

  BOOST_SERIALIZATION_SPLIT_MEMBER()

 private:
  static bool accepts(MadeKind kind) {
    if constexpr (std::is_same_v<Element, Cell>) {
      return kind == MadeKind::Cell;
    } else if constexpr (std::is_same_v<Element, LabeledSourceTerm>) {
      return kind == MadeKind::Region;
    } else {
      return kind == MadeKind::Source || kind == MadeKind::Region;
    }
  }

  // A region's SourceTerm part lives at the region's address; comparing
  // sources as SourceTerm catches a protrusion that names a region's part.
  static const void* identity(const Element* item) {
    if constexpr (std::is_base_of_v<SourceTerm, Element>) {
      return static_cast<const SourceTerm*>(item);
    } else {
      return item;
    }
  }

  Container& items_;
};

bool finite(float value) { return std::isfinite(value); }
bool finite(const Vector3D<float>& v) { return finite(v.x()) && finite(v.y()) && finite(v.z()); }

// "the width is 0, which is below 1: a size is 1 or more"; a float of the
// file with the digits it holds.
std::string outsideRange(const std::string& what, double value, const NumberRange& range) {
  return what + " is " + cFormat("%.7g", value) + ", which " + range.refusal(value).toStdString();
}

// The first of the box's sizes below 1, named; empty when there is none.
std::string sizeBelowOne(int width, int length, int height) {
  const NumberRange sizes{QStringLiteral("a size"), 1.0};
  for (const auto& [name, size] : {std::pair<const char*, int>{"width", width}, {"length", length}, {"height", height}}) {
    if (!sizes.holds(size)) return outsideRange(std::string("the ") + name, size, sizes);
  }
  return std::string();
}

// A relative relaxed term of a cell below the smallest the designer takes,
// named; empty when it holds. The bottom is compared as the float the
// designer stores for it.
std::string relaxedTermBelowBottom(const std::string& what, const char* quantity, float value) {
  if (value >= static_cast<float>(Cell::kSmallestRelaxedTerm)) return std::string();
  return outsideRange(what, value, NumberRange{QString::fromLatin1(quantity), Cell::kSmallestRelaxedTerm});
}

}  // namespace

// The library makes the objects it reads through pointers with these; each
// one is recorded, so that a failed read can free what it left behind.
template <class Archive>
void load_construct_data(Archive& archive, Cell* cell, const unsigned int) {
  ::new (cell) Cell();
  loadContext(archive).recordMade(cell, cell, MadeKind::Cell);
}

template <class Archive>
void load_construct_data(Archive& archive, SourceTerm* source, const unsigned int) {
  ::new (source) SourceTerm();
  loadContext(archive).recordMade(source, source, MadeKind::Source);
}

template <class Archive>
void load_construct_data(Archive& archive, LabeledSourceTerm* region, const unsigned int) {
  ::new (region) LabeledSourceTerm();
  loadContext(archive).recordMade(region, static_cast<const SourceTerm*>(region), MadeKind::Region);
}

template <class Archive>
void load_construct_data(Archive& archive, Compartment* compartment, const unsigned int) {
  ::new (compartment) Compartment();
  loadContext(archive).recordMade(compartment, compartment, MadeKind::Compartment);
}

template <class T>
template <class Archive>
void Vector3D<T>::serialize(Archive& archive, unsigned int version) {
  requireKnownVersion(version, "Vector3D");
  archive& make_nvp("x", x_);
  archive& make_nvp("y", y_);
  archive& make_nvp("z", z_);
}

template <class Archive>
void SourceTerm::serialize(Archive& archive, unsigned int version) {
  requireKnownVersion(version, "SourceTerm");
  archive& make_nvp("position", position);
  archive& make_nvp("radius", radius);
  serializeGeometryId(archive, "sourceId", sourceId);
}

template <class Archive>
void LabeledSourceTerm::serialize(Archive& archive, unsigned int version) {
  requireKnownVersion(version, "LabeledSourceTerm");
  archive& make_nvp("SourceTerm", boost::serialization::base_object<SourceTerm>(*this));
  archive& make_nvp("label", label);
}

template <class Archive>
void Cell::serialize(Archive& archive, unsigned int version) {
  requireKnownVersion(version, "Cell");
  archive& make_nvp("colorIndex", colorIndex);
  archive& make_nvp("position", position);
  archive& make_nvp("name", name);
  PointerSequence<std::list<SourceTerm*>> protrusions(Protrusions);
  archive& make_nvp("Protrusions", protrusions);
  // Registered here, between the two lists, on both sides: this is where the
  // type takes its class id in every file.
  archive.template register_type<LabeledSourceTerm>();
  PointerSequence<std::list<LabeledSourceTerm*>> regions(Regions);
  archive& make_nvp("Regions", regions);
  archive& make_nvp("regionThreshold", regionThreshold);
  archive& make_nvp("relativeRelaxedSurface", relativeRelaxedSurface);
  archive& make_nvp("relativeRelaxedVolume", relativeRelaxedVolume);
  archive& make_nvp("nuclearThreshold", nuclearThreshold);
  PointerSequence<std::list<SourceTerm*>> nucleus(NucleusSource);
  archive& make_nvp("NucleusSource", nucleus);
  archive& make_nvp("theCompartment", theCompartment);
  if constexpr (Archive::is_loading::value) {
    if (theCompartment != loadContext(archive).root) {
      throw GeoFileError("a cell does not refer to the compartment that holds it");
    }
  }
  serializeGeometryId(archive, "cellId", cellId);
}

template <class Archive>
void Compartment::serialize(Archive& archive, unsigned int version) {
  requireKnownVersion(version, "Compartment");
  if constexpr (Archive::is_loading::value) {
    // Only the root is a compartment; one inside a cell would nest without end.
    if (this != loadContext(archive).root) throw GeoFileError("a compartment is nested in a cell");
  }
  archive& make_nvp("width", width);
  archive& make_nvp("length", length);
  archive& make_nvp("height", height);
  archive& make_nvp("threshold", threshold);
  archive& make_nvp("gridConstant", gridConstant);
  PointerSequence<std::vector<Cell*>> cells(Cells);
  archive& make_nvp("Cells", cells);
}

std::string Compartment::findInvalidContent() const {
  const std::string sizeRefusal = sizeBelowOne(width, length, height);
  if (!sizeRefusal.empty()) return sizeRefusal;
  // Voxel indices are ints, the shape checks pad the box by one voxel.
  const long long padded = (static_cast<long long>(width) + 2) * (static_cast<long long>(length) + 2) *
                           (static_cast<long long>(height) + 2);
  if (padded > INT_MAX) return "the box has too many voxels";
  if (!finite(threshold)) return "the threshold is not a finite number";
  if (!finite(gridConstant)) return "the grid constant is not a finite number";
  const NumberRange gridConstants = NumberRange::aboveZero(QStringLiteral("a grid constant"));
  if (!gridConstants.holds(gridConstant)) return outsideRange("the grid constant", gridConstant, gridConstants);
  for (std::size_t n = 0; n < Cells.size(); ++n) {
    const Cell* cell = Cells[n];
    const std::string which = "cell " + std::to_string(n);
    if (cell->colorIndex < 0 || cell->colorIndex >= Cell::kColorCount) return which + " has a colour out of range";
    if (cell->theCompartment != this) return which + " does not refer to its compartment";
    if (!finite(cell->position) || !finite(cell->regionThreshold) || !finite(cell->nuclearThreshold) ||
        !finite(cell->relativeRelaxedSurface) || !finite(cell->relativeRelaxedVolume)) {
      return which + " holds a number that is not finite";
    }
    for (const std::string& refusal :
         {relaxedTermBelowBottom(which + "'s relative relaxed volume", "a relative relaxed volume",
                                 cell->relativeRelaxedVolume),
          relaxedTermBelowBottom(which + "'s relative relaxed surface", "a relative relaxed surface",
                                 cell->relativeRelaxedSurface)}) {
      if (!refusal.empty()) return refusal;
    }
    const auto badSource = [](const SourceTerm* source) {
      return !finite(source->getPosition()) || !finite(source->getRadius());
    };
    for (const SourceTerm* source : cell->Protrusions) {
      if (badSource(source)) return which + " has a protrusion with a number that is not finite";
    }
    for (const SourceTerm* source : cell->Regions) {
      if (badSource(source)) return which + " has a region with a number that is not finite";
    }
    for (const SourceTerm* source : cell->NucleusSource) {
      if (badSource(source)) return which + " has a nucleus source with a number that is not finite";
    }
  }
  return std::string();
}

bool Compartment::save(const std::string& path) const {
  // The file ends with the archive's end tag and one line end.
  const std::string failure = saveXmlArchiveFile(path, "Compartment", *this, findInvalidContent(), ArchiveFileEnd::OneLineEnd);
  if (!failure.empty()) {
    TES_ERROR_AT(QString::fromStdString(failure));
    return false;
  }
  return true;
}

bool Compartment::load(const std::string& path, EmptyCells emptyCells) {
  std::string content;
  const std::string unreadable = readWholeFile(path, content);
  if (!unreadable.empty()) {
    TES_ERROR_AT(QString::fromStdString(unreadable));
    loadRefusal = unreadable;
    return false;
  }
  // Read into a scratch compartment and take it over only when the whole file
  // was read and checked: a damaged file never leaves half a geometry here.
  Compartment loaded;
  LoadContext context;
  context.root = &loaded;
  // The library reads malformed text outside its buffers and takes any object
  // for any pointer, so it only ever sees text that has passed this check.
  std::string problem = findGeoFileStructureProblem(content, newestXmlArchiveVersion());
  if (problem.empty()) {
    try {
      readCheckedXmlArchive(content, "Compartment", loaded, [&context](CheckedXmlIArchive& archive) {
        archive.get_helper<LoadContextLink>(&loadContextKey).context = &context;
      });
      problem = loaded.findInvalidContent();
      if (problem.empty() && emptyCells == EmptyCells::Refuse) {
        for (const CellWithoutVoxels& found : loaded.findCellsWithoutVoxels()) {
          problem += (problem.empty() ? "" : "\n") + loaded.describe(found);
        }
      }
    } catch (const std::exception& error) {
      problem = error.what();
      context.freeUnplaced();
    }
  }
  if (!problem.empty()) {
    TES_ERROR_AT(QString::fromStdString("cannot load \"" + path + "\": " + problem));
    loadRefusal = problem;
    return false;
  }
  loadRefusal.clear();
  width = loaded.width;
  length = loaded.length;
  height = loaded.height;
  threshold = loaded.threshold;
  gridConstant = loaded.gridConstant;
  deleteCells();
  Cells.swap(loaded.Cells);
  for (Cell* cell : Cells) cell->theCompartment = this;
  return true;
}

}  // namespace tes
