#pragma once
// Reading and writing Boost XML archives whose text has been checked with
// XmlArchiveWalker (common/xml_archive_text.h). Header only: it needs
// Boost.Serialization, which only the libraries that include it link, so
// tes_common itself stays on Qt Core.

#include "common/xml_archive_text.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/impl/basic_xml_grammar.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <exception>
#include <istream>
#include <sstream>
#include <string>

namespace tes {

// The archive version this program's library writes; a file with a newer
// one is refused by the text check.
inline int newestXmlArchiveVersion() { return static_cast<int>(boost::archive::BOOST_ARCHIVE_VERSION()); }

// An XML input archive that refuses class ids below -1, which the library
// would look up outside its class table, and that reads the archive's end tag
// in readTrailer: the library reads it in its destructor, where a missing one
// ends the program.
class CheckedXmlIArchive : public boost::archive::xml_iarchive {
 public:
  explicit CheckedXmlIArchive(std::istream& in) : boost::archive::xml_iarchive(in, boost::archive::no_header) {
    init();
  }

  void readTrailer() {
    if (!gimpl->windup(get_is())) throw XmlArchiveTextError("the archive's end tag is missing");
  }

 private:
  void vload(boost::archive::class_id_type& id) override {
    static_cast<boost::archive::xml_iarchive&>(*this) >> id;
    if (static_cast<int>(id) < -1) throw XmlArchiveTextError("a class id is out of range");
  }
  // A pointer of a class id the library does not know yet makes it look the
  // class up by name, which it never reads from an XML archive: the name
  // stays empty so that the lookup refuses the class instead of reading
  // whatever its buffer held.
  void vload(boost::archive::class_name_type& name) override { static_cast<char*>(name)[0] = '\0'; }
};

// Reads the root object of a checked text, the archive's end tag included.
// `prepare` is called on the archive before the object is read (to set
// helpers). Throws what the library or the object's reading throws.
template <class Object, class Prepare>
void readCheckedXmlArchive(const std::string& text, const char* rootName, Object& object, Prepare prepare) {
  std::istringstream stream(text);
  CheckedXmlIArchive archive(stream);
  prepare(archive);
  archive >> boost::serialization::make_nvp(rootName, object);
  archive.readTrailer();
}

// The whole text of an archive of one object, built in memory so that a
// failure half-way through writes nothing. Throws what the library or the
// object's writing throws.
template <class Object>
std::string xmlArchiveText(const char* rootName, const Object& object) {
  std::ostringstream stream;
  {
    boost::archive::xml_oarchive archive(stream);
    archive << boost::serialization::make_nvp(rootName, object);
  }
  return stream.str();
}

// How a file ends after the archive's end tag.
enum class ArchiveFileEnd {
  AsTheLibraryWrites,  // the library's empty line after the end tag
  OneLineEnd,
};

// Saves one object as the whole content of a file, unless `problem` (the
// object's own check) says why it cannot be saved: the text is built in
// memory and the file written only once the text is complete, so a failure
// leaves an existing file as it was. Answers an empty text, or the whole
// message of what went wrong.
template <class Object>
std::string saveXmlArchiveFile(const std::string& path, const char* rootName, const Object& object,
                               const std::string& problem, ArchiveFileEnd end) {
  if (!problem.empty()) return "cannot save \"" + path + "\": " + problem;
  std::string text;
  try {
    text = xmlArchiveText(rootName, object);
  } catch (const std::exception& error) {
    return "cannot save \"" + path + "\": " + error.what();
  }
  if (end == ArchiveFileEnd::OneLineEnd) {
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0) text.pop_back();
  }
  return writeWholeFile(path, text);
}

}  // namespace tes
