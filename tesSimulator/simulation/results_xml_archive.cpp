/*
 * Compiles the library's XML archive code for the two results archive types and adds their own
 * start, end and checks. The writer refuses numbers that are not finite; the reader refuses class
 * ids below -1 and a missing end tag.
 */
#include "tesSimulator/simulation/results_xml_archive.h"

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/basic_xml_oarchive.ipp>
#include <boost/archive/impl/xml_iarchive_impl.ipp>
#include <boost/archive/impl/xml_oarchive_impl.ipp>

namespace boost::archive {
// The library is built with these bodies for its own archive types alone, so without the
// instantiations the program would not link.
template class detail::archive_serializer_map<Tessura::ResultsXmlOArchive>;
template class basic_xml_oarchive<Tessura::ResultsXmlOArchive>;
template class xml_oarchive_impl<Tessura::ResultsXmlOArchive>;
template class detail::archive_serializer_map<Tessura::ResultsXmlIArchive>;
template class basic_xml_iarchive<Tessura::ResultsXmlIArchive>;
template class xml_iarchive_impl<Tessura::ResultsXmlIArchive>;
}  // namespace boost::archive

#include <cmath>
#include <exception>
#include <stdexcept>

namespace Tessura {

// The header and the end tag are written here rather than by the base
// classes, while the archive is still of this type.
ResultsXmlOArchive::ResultsXmlOArchive(std::ostream& out)
    : xml_oarchive_impl<ResultsXmlOArchive>(out, boost::archive::no_header) {
  init();
}

ResultsXmlOArchive::~ResultsXmlOArchive() {
  // While an exception unwinds, the text is incomplete and gets no end tag.
  if (std::uncaught_exceptions() == 0) windup();
}

void ResultsXmlOArchive::save(const double& value) {
  // Throwing here abandons the whole archive at the first NaN or infinity.
  if (!std::isfinite(value))
    throw std::runtime_error("a value is not a finite number, which the results archive cannot hold");
  xml_oarchive_impl<ResultsXmlOArchive>::save(value);
}

ResultsXmlIArchive::ResultsXmlIArchive(std::istream& in)
    : xml_iarchive_impl<ResultsXmlIArchive>(in, boost::archive::no_header) {
  init();
}
ResultsXmlIArchive::~ResultsXmlIArchive() = default;

void ResultsXmlIArchive::readTrailer() {
  if (!gimpl->windup(get_is())) throw tes::XmlArchiveTextError("the archive's end tag is missing");
}

void ResultsXmlIArchive::vload(boost::archive::class_id_type& id) {
  *this >> id;
  // The id -1 stays allowed because it stands for an empty pointer.
  if (static_cast<int>(id) < -1) throw tes::XmlArchiveTextError("a class id is out of range");
}

}  // namespace Tessura
