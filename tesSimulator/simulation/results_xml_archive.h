#pragma once
// The archive types of results archives. They write and read exactly as the
// library's XML archives do, but are types of their own: the library tracks
// objects of a class by address once any archive of the same type holds a
// pointer to that class, and a results archive holds a pointer to the
// description. With the library's own types every ".sdc" file would change
// its layout.

#include "common/xml_archive_text.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include <istream>
#include <ostream>

namespace Tessura {

class ResultsXmlOArchive : public boost::archive::xml_oarchive_impl<ResultsXmlOArchive> {
 public:
  explicit ResultsXmlOArchive(std::ostream& out);
  ~ResultsXmlOArchive() override;

  // The library writes every value through these. A number that is not
  // finite, which the reader refuses, throws std::runtime_error instead of
  // being written.
  using xml_oarchive_impl<ResultsXmlOArchive>::save;
  void save(const double& value);
};

// Refuses class ids below -1 and unknown classes, which the library would look up outside its
// class table, and reads the archive's end tag in readTrailer rather than in
// its destructor, where a missing one ends the program.
class ResultsXmlIArchive : public boost::archive::xml_iarchive_impl<ResultsXmlIArchive> {
 public:
  // Reads no header: the text has been checked before, header included.
  explicit ResultsXmlIArchive(std::istream& in);
  ~ResultsXmlIArchive() override;

  void readTrailer();

 private:
  void vload(boost::archive::class_id_type& id) override;
  // The library looks a class id it does not know yet up by name, which an
  // XML archive never holds: the name is empty, so the lookup refuses it.
  void vload(boost::archive::class_name_type& name) override { static_cast<char*>(name)[0] = '\0'; }
};

}  // namespace Tessura
