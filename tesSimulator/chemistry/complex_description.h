#pragma once
// The one-line description of a complex in the chemistry reports: its name,
// then "{", the molecules separated by " | ", each with its component
// states, an optional label and the partner of every site.

#include <QString>
#include <functional>

struct MoleculeComplex;

namespace Tessura {

// `label` gives the text written after molecule m's states (may be empty).
QString describeMolecules(const MoleculeComplex& complex, const std::function<QString(int molecule)>& label);

// Numbers of the reports: format 'g', six significant digits.
inline QString reportNumber(double value) { return QString::number(value, 'g', 6); }

// Orders the descriptions by character codes; equal ones keep their order.
std::vector<std::size_t> sortedByText(const std::vector<QString>& descriptions);

}  // namespace Tessura
