#pragma once
// A position as the model file stores it (a component's, a state's, a
// site's, a molecule's within its complex): decimal text that another
// version or program may have written otherwise.

#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace tes::db {

// The position as a number: "1.0" is 1; a text that is no number, a
// missing one too, counts as 0.
inline double positionValue(const QString& text) {
  bool ok = false;
  const double number = text.toDouble(&ok);  // always the C form
  return ok && std::isfinite(number) ? number : 0;
}

// The position as a whole number when the text is one ("1.0" and "1e0"
// are 1); none for a text that is no number or no whole one.
inline std::optional<int> checkedPositionNumber(const QString& text) {
  bool ok = false;
  const double number = text.toDouble(&ok);  // always the C form
  const bool whole = ok && std::isfinite(number) && number == std::trunc(number) &&
                     std::fabs(number) <= std::numeric_limits<int>::max();
  if (!whole) return std::nullopt;
  return static_cast<int>(number);
}

// The position as a whole number, as pairs and bonds name a part by it; a
// position that is no whole number counts as 0.
inline int positionNumber(const QString& text) { return checkedPositionNumber(text).value_or(0); }

// Whether two stored positions name the same place: "1", "1.0" and "1e0"
// do, and so do "0", "" and a missing one.
inline bool samePosition(const QString& a, const QString& b) { return positionValue(a) == positionValue(b); }

// The index, in a list of parts given by their stored positions (in the
// list's order), of the part stored at `position`: the first one at that
// number. A number no part is stored at is read as the index it names, as
// the editor numbers parts 0, 1, 2, ... (so rows naming parts by index
// still find them when the parts are stored at 0 and 2).
inline int indexAtPosition(const QStringList& positions, const QString& position) {
  const double number = positionValue(position);
  for (int i = 0; i < positions.size(); ++i)
    if (positionValue(positions.at(i)) == number) return i;
  return positionNumber(position);
}

// Whether two map codes (one stored position per molecule, joined by ';')
// map alike: "1.0;0" is "1;0".
inline bool sameMapCode(const QString& a, const QString& b) {
  const QStringList first = a.split(QLatin1Char(';'));
  const QStringList second = b.split(QLatin1Char(';'));
  if (first.size() != second.size()) return false;
  for (int i = 0; i < first.size(); ++i)
    if (!samePosition(first.at(i), second.at(i))) return false;
  return true;
}

// The index of the first code in `codes` that maps alike with `code`, -1
// when none does.
inline int indexOfMapCode(const QStringList& codes, const QString& code) {
  for (int i = 0; i < codes.size(); ++i)
    if (sameMapCode(codes.at(i), code)) return i;
  return -1;
}

}  // namespace tes::db
