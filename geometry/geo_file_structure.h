#pragma once

#include <string>

namespace tes {

// Checks the text of a ".geo" file before the archive library reads it. The
// library trusts what it reads: it compares end tags beyond their end, takes
// a missing object id for a reference to the last object read, takes a
// reference to any object as a pointer of any type and throws from its
// destructor when the trailer is missing. So the whole text is checked first:
// the archive's frame and the rules of every element (see
// common/xml_archive_text.h), then the elements of a compartment in their
// order, the class and object attributes the library will read, and every
// reference to an object of a class that the place allows. Answers an empty
// text when the file may be given to the library, else what is wrong and on
// which line.
std::string findGeoFileStructureProblem(const std::string& text, int newestArchiveVersion);

}  // namespace tes
