#pragma once

#include <deque>
#include <string>

namespace Tessura {

// Checks the text of a results archive before the archive library reads it,
// as findDescriptionFileStructureProblem does for descriptions: the frame,
// then the results with their description, event list and values in the
// order in which the library reads them. `observableForms` receives, in
// reading order, the form of each new observable (true: a place in the
// grid), which the reading then holds the library's classes to. Answers an
// empty text when the file may be given to the library, else what is wrong
// and on which line.
std::string findResultsFileStructureProblem(const std::string& text, int newestArchiveVersion,
                                            std::deque<bool>* observableForms);

}  // namespace Tessura
