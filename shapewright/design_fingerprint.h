#pragma once

#include <QByteArray>

namespace tes {

class Compartment;

// Everything a ".geo" file keeps of a compartment (sizes, threshold, grid
// constant, and of every cell its colour, position, name, thresholds,
// relaxed terms, id and source terms), bit for bit. Two compartments with
// equal fingerprints save the same file, so the designer compares them to
// tell whether the design changed since it was last loaded or saved; what
// is only shown (check boxes, edit modes, the highlight) is not part of it.
QByteArray designFingerprint(const Compartment& compartment);

}  // namespace tes
