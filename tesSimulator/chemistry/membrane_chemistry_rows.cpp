// Row searches and the translation of a neighbour's row to this element.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "common/diagnostics.h"

#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/numeric_helpers.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>
#include <optional>

namespace Tessura {

// Looks for the stored row with the same arrangement as the given one and returns its number, or
// -1 if there is none. The given row needs one code per molecule of the complex. In exact mode
// molecule k must carry the same code in both rows; otherwise equivalent molecules may stand in
// for each other, and the first match is returned.
int MembraneChemistry::findPositionRow(const MembraneInstance& instance, const std::vector<int>& row,
                                       bool exact) const {
  const MoleculeComplex& complex = *instance.node->complex;
  const int n = complex.nMol;
  // Each probe molecule stands for one stored molecule only: a row with two
  // molecules on one element is another arrangement (another variable) than a
  // row with one of them across a contact, even where the molecules are equivalent.
  std::vector<char> taken(static_cast<std::size_t>(n));
  // Claims molecule i of the given row for a stored code. It refuses a molecule that is already
  // claimed, so one molecule on an element cannot account for two stored ones.
  const auto takeIfEqual = [&](int i, int code) {
    if (taken[static_cast<std::size_t>(i)] || row[static_cast<std::size_t>(i)] != code) return false;
    taken[static_cast<std::size_t>(i)] = 1;
    return true;
  };
  for (int r = 0; r < instance.rowCount(); ++r) {
    // The codes left in a free row must not be matched, or the caller would be sent to a variable
    // that is not in use.
    if (instance.isFreeRow(r)) continue;
    const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(r)];
    // Claims belong to one comparison; without the reset, those of a rejected row would block
    // matches in the next.
    std::fill(taken.begin(), taken.end(), 0);
    bool matches = true;
    // Take two equivalent molecules and the given row {9, 5}. Against the stored {5, 9}, molecule
    // 0 is matched through its tie and so is molecule 1, so the rows agree. Against {5, 5}, the
    // only 5 is claimed by molecule 0 and the second finds none. In exact mode {5, 9} would be
    // rejected too.
    for (int k = 0; k < n && matches; ++k) {
      const int code = codes[static_cast<std::size_t>(k)];
      if (exact) {
        matches = row[static_cast<std::size_t>(k)] == code;
        continue;
      }
      // Molecule k may be matched by itself or by a molecule equivalent to it.
      bool found = takeIfEqual(k, code);
      const auto& ties = complex.ties[static_cast<std::size_t>(k)];
      for (int t = 0; t < complex.tieCounts[static_cast<std::size_t>(k)] && !found; ++t)
        found = takeIfEqual(ties[static_cast<std::size_t>(t)], code);
      matches = found;
    }
    if (matches) return r;
  }
  return -1;
}

// Rewrites a row so that the two membranes in contact change places, and does so only if the
// complex is symmetric enough: each molecule on one membrane or in its inner element needs an
// equivalent molecule at the mirrored place. Returns null if no assignment of equivalent molecules
// achieves this. Both elements must have an inner element, as both are dereferenced unchecked; an
// outer element may be absent.
std::unique_ptr<std::vector<int>> MembraneChemistry::translatePositionRow(
    const MoleculeComplex* complex, const std::vector<int>& row, const MembraneChemistry* contactChemistry) const {
  const int n = complex->nMol;
  const MembraneElement& contact = *contactChemistry->owner;
  const int own = owner->id;
  const int other = contact.id;
  const int ownInner = owner->innerElement->id;
  const int otherInner = contact.innerElement->id;
  // An absent outer element is represented by -1, and the branch that handles outer codes tests
  // for it so that a code of -1 is not taken for a real element.
  const int otherOuter = contact.outerElement != nullptr ? contact.outerElement->id : -1;
  const int ownOuter = owner->outerElement != nullptr ? owner->outerElement->id : -1;
  // Candidates: every molecule takes one of its equivalent molecules; a
  // molecule without any leaves no candidate.
  std::vector<int> sizes(complex->tieCounts.begin(), complex->tieCounts.begin() + n);
  // Each tuple holds one choice per molecule, so the number of candidates is the product of the
  // tie counts: two molecules with two ties each give four.
  const IndexTuples tuples = enumerateIndexTuples(n, sizes.data());
  for (int c = 0; c < tuples.count(); ++c) {
    const int* choice = tuples[c];
    std::vector<int> map(static_cast<std::size_t>(n));
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    bool injective = true;
    for (int j = 0; j < n && injective; ++j) {
      const int target = complex->ties[static_cast<std::size_t>(j)][static_cast<std::size_t>(choice[j])];
      // Two molecules must not map to the same target. The check precedes the marking, and the
      // loop stops at the first clash, leaving map partly filled; such a candidate is dropped
      // before map is read.
      injective = !taken[static_cast<std::size_t>(target)];
      taken[static_cast<std::size_t>(target)] = true;
      map[static_cast<std::size_t>(j)] = target;
    }
    if (!injective) continue;
    auto result = std::make_unique<std::vector<int>>(static_cast<std::size_t>(n), 0);
    bool complete = true;
    for (int j = 0; j < n && complete; ++j) {
      const int code = row[static_cast<std::size_t>(j)];
      const int mapped = row[static_cast<std::size_t>(map[static_cast<std::size_t>(j)])];
      int& out = (*result)[static_cast<std::size_t>(j)];
      // With own id 5, contact id 9 and the row {5, 9}, the assignment that swaps both molecules
      // reads 5 against 9 and then 9 against 5, and yields {9, 5}. For the row {5, 5} no
      // assignment finds a 9 opposite, so the result is null.
      if (code == own && mapped == other)
        out = other;
      else if (code == other && mapped == own)
        out = own;
      else if (code == ownInner && mapped == otherInner)
        out = otherInner;
      else if (code == otherInner && mapped == ownInner)
        out = ownInner;
      else if (otherOuter != -1 && code == otherOuter)
        out = ownOuter;
      else
        complete = false;
    }
    // The first complete candidate is returned; later ones are not compared with it.
    if (complete) return result;
  }
  return nullptr;
}

namespace {
constexpr char kNoOuterLine[] = "\n error in createOwnInstanceOf...: no outer found while neighbor does have outer.";

// Source element -> own element, with its inner and outer codes; an outer
// code has no translation when the own element has no outer element.
struct ElementPair {
  const MembraneElement* from;
  const MembraneElement* to;

  // Returns the matching id on the target side, or nothing if the code is not translated. The flag
  // is set only when the code is the source's outer element and the target has none, which lets
  // the caller tell that case from an unknown code. It is not cleared here, so the caller has to
  // initialise it.
  std::optional<int> operator()(int code, bool* missingOuter) const {
    if (code == from->id) return to->id;
    if (from->innerElement != nullptr && code == from->innerElement->id)
      return to->innerElement != nullptr ? std::optional<int>(to->innerElement->id) : std::nullopt;
    if (from->outerElement != nullptr && code == from->outerElement->id) {
      if (to->outerElement != nullptr) return to->outerElement->id;
      *missingOuter = true;
    }
    return std::nullopt;
  }
};

// Translates the codes of a source row to the target's elements and returns the concentration
// index of a target row that agrees with them, adding the instance and the row when needed. The
// molecule order carries over unchanged because both instances belong to the same species node.
int ownRowOf(MembraneChemistry& target, const MembraneChemistry& source, int sourceInstance, int sourceRow,
             const std::vector<ElementPair>& pairs) {
  const MembraneInstance& from = source.instances[static_cast<std::size_t>(sourceInstance)];
  const std::vector<int>& sourceCodes = from.positionRows[static_cast<std::size_t>(sourceRow)];
  bool missingOuter = false;
  std::vector<std::optional<int>> translated;
  translated.reserve(sourceCodes.size());
  for (int code : sourceCodes) {
    // The first pair that knows the code decides, also when it leaves it out.
    std::optional<int> value;
    for (const ElementPair& pair : pairs) {
      // A fresh flag per pair is needed: missingOuter collects over all codes, and testing it in
      // the break below would cut short the search for later codes.
      bool missing = false;
      value = pair(code, &missing);
      missingOuter = missingOuter || missing;
      if (value || missing) break;
    }
    translated.push_back(value);
  }
  // The warning is written once per call, however many codes lack an outer element, and the work
  // continues with those codes untranslated.
  if (missingOuter) {
    tes::diag::warningLine(QString::fromLatin1(kNoOuterLine).trimmed());
  }

  // This may add an empty instance to the target; the search below then finds no row and falls
  // through to the insertion.
  MembraneInstance& instance = target.instances[static_cast<std::size_t>(target.findOrAddInstance(from.node))];
  for (int r = 0; r < instance.rowCount(); ++r) {
    if (instance.isFreeRow(r)) continue;
    const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(r)];
    bool corresponds = true;
    // A code without a translation accepts anything at its place. If the source codes {3, 30, 77}
    // translate to {4, 40, none}, an existing row {4, 40, 12} corresponds and is reused; without
    // such a row, {4, 40, 77} is added.
    for (std::size_t m = 0; m < translated.size() && corresponds; ++m)
      corresponds = !translated[m] || codes[m] == *translated[m];
    if (corresponds) return instance.concIndex[static_cast<std::size_t>(r)];
  }
  // Codes without a translation keep their source value.
  std::vector<int> codes(sourceCodes.size());
  for (std::size_t m = 0; m < codes.size(); ++m) codes[m] = translated[m] ? *translated[m] : sourceCodes[m];
  return target.findOrAddRow(from.node, codes);
}
}  // namespace

// Translates between the two membranes alone. Codes of a contact membrane are unknown to the
// single pair and stay as they are in a newly added row.
int createOwnInstanceOf(MembraneChemistry& target, const MembraneChemistry& source, int sourceInstance,
                        int sourceRow) {
  return ownRowOf(target, source, sourceInstance, sourceRow, {ElementPair{source.owner, target.owner}});
}

// Adds a second pair for the contact membranes, tried after the first. sourceContact is
// dereferenced as soon as a code falls through to it, and ownContact when such a code matches, so
// neither may be null.
int createOwnInstanceOf(MembraneChemistry& target, const MembraneChemistry& source, int sourceInstance,
                        int sourceRow, const MembraneElement* sourceContact, const MembraneElement* ownContact) {
  return ownRowOf(target, source, sourceInstance, sourceRow,
                  {ElementPair{source.owner, target.owner}, ElementPair{sourceContact, ownContact}});
}

}  // namespace Tessura
