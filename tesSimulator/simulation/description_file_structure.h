#pragma once

#include <deque>
#include <string>

namespace Tessura {

// Checks the text of a ".sdc" file before the archive library reads it: the
// archive's frame and the rules of every element (see
// common/xml_archive_text.h), then the elements of a description in the order
// in which the library reads them for the versions the file declares, with
// lists as long as their counts and protocol events of the classes a
// description holds. The library compares each end tag with the name it
// expects beyond the end of that name, so no other name may reach it. Answers
// an empty text when the file may be given to the library, else what is wrong
// and on which line. `observableForms`, when given, receives the form of each
// new observable in reading order (true: a place in the grid).
std::string findDescriptionFileStructureProblem(const std::string& text, int newestArchiveVersion,
                                                std::deque<bool>* observableForms = nullptr);

}  // namespace Tessura
