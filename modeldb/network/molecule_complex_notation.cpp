// The complex notation (the text of a species) and the small read-only queries.

#include "modeldb/network/molecule_complex.h"

#include "modeldb/model/model_records.h"

#include <cstring>

namespace {

// Writes a complex as text and answers simple questions about its molecules. One routine builds
// the whole text as a standard string, and the Qt variants convert its result, so the notation has
// a single definition. The remaining queries count molecules or walk the bonds, and none of them
// changes the complex.
const char* valueWord(int value) {
  switch (value) {
    case ModelCode::StateDontCare:
      return "dont care";
    case ModelCode::StateOn:
      return "on";
    case ModelCode::StateOff:
      return "off";
    default:
      return "";
  }
}

}  // namespace

// Molecules appear in their current order and bond ends name positions in it, so reordering the
// molecules can change the text. Two molecules A and B bound through their only sites, each with
// one state p, give {A<p=on>/0:0:1|B<p=off>/0:0:0} when the complex has no name.
std::string MoleculeComplex::toStdString(bool withBonds) const {
  std::string text;
  if (name) text += name;
  text += '{';
  for (int i = 0; i < nMol; ++i) {
    if (i > 0) text += '|';
    if (molecules[i] && molecules[i]->name) text += molecules[i]->name;
    for (int j = 0; j < componentCount(i); ++j) {
      text += '<';
      const ComponentStates& entry = states[i][j];
      for (std::size_t k = 0; k < entry.names.size(); ++k) {
        if (k > 0) text += ';';
        text += entry.names[k];
        text += '=';
        text += valueWord(entry.values[k]);
      }
      // A component without states still leaves its empty <>, which keeps later components
      // countable by position.
      text += '>';
    }
    if (!withBonds) continue;
    for (int j = 0; j < componentCount(i); ++j) {
      for (int k = 0; k < siteCount(i, j); ++k) {
        const BondEnd& end = bonds[i][j][k];
        text += '/';
        if (end.site == -1) {
          text += "_:_:_";
        } else {
          text += std::to_string(end.site) + ':' + std::to_string(end.component) + ':' +
                  std::to_string(end.molecule);
        }
      }
    }
  }
  text += '}';
  return text;
}

QString MoleculeComplex::toQString(bool withBonds) const {
  const std::string text = toStdString(withBonds);
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The byte array copies the characters, so it outlives the local string.
QByteArray MoleculeComplex::toCString(bool withBonds) const {
  const std::string text = toStdString(withBonds);
  return QByteArray(text.data(), static_cast<int>(text.size()));
}

QString MoleculeComplex::getName() const { return modelText(name); }

// Compares name texts; a null name on either side counts nothing.
int MoleculeComplex::countMol(const char* typeName) const {
  int count = 0;
  for (const ModelMol* type : molecules) {
    if (type && type->name && typeName && std::strcmp(type->name, typeName) == 0) ++count;
  }
  return count;
}

// Compares record pointers, so an equally named type held in another record is not counted.
int MoleculeComplex::countMolType(const ModelMol* type) const {
  int count = 0;
  for (const ModelMol* own : molecules) count += own == type ? 1 : 0;
  return count;
}

// Marks are never cleared here: the vector needs an entry for each molecule, and neighbours
// already marked are not entered.
void MoleculeComplex::markConnected(int molecule, std::vector<int>& marks) const {
  // Depth first with an explicit stack, so a long chain cannot exhaust the call stack.
  std::vector<int> pending{molecule};
  marks[molecule] = 1;
  while (!pending.empty()) {
    const int m = pending.back();
    pending.pop_back();
    for (int j = 0; j < componentCount(m); ++j) {
      for (int k = 0; k < siteCount(m, j); ++k) {
        const BondEnd& end = bonds[m][j][k];
        if (end.isBound() && !marks[end.molecule]) {
          // Marking before the push keeps rings from queuing a molecule twice.
          marks[end.molecule] = 1;
          pending.push_back(end.molecule);
        }
      }
    }
  }
}
