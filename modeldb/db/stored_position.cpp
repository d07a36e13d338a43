/*
 * Reads stored positions as numbers, so that texts written differently compare by the place they
 * name. Every comparison, search and problem message here goes through storedPositionNumber. Map
 * codes are split at ';' and handled entry by entry.
 */
#include "modeldb/db/stored_position.h"

#include "common/c_numbers.h"

#include <cmath>
#include <limits>

namespace tes::db {

std::optional<int> storedPositionNumber(const QString& text) {
  if (text.isEmpty()) return 0;
  const std::optional<double> number = tes::finiteCNumber(text);
  // The range is checked before the cast, which is undefined for a double outside int. "1e0"
  // passes as 1, while "1.5" fails because its truncation is 1.
  if (!number || *number != std::trunc(*number) || *number < 0 || *number > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*number);
}

namespace {
QString noPosition() {
  return QStringLiteral("no whole number from 0 to %1").arg(std::numeric_limits<int>::max());
}
}  // namespace

QString positionProblem(const QString& text) {
  if (storedPositionNumber(text)) return QString();
  return QStringLiteral("\"%1\" is %2").arg(text, noPosition());
}

QString mapCodeProblem(const QString& code) {
  // An empty code splits into one empty entry, so it reads as position 0.
  for (const QString& entry : code.split(QLatin1Char(';')))
    if (!storedPositionNumber(entry))
      return QStringLiteral("\"%1\" holds the entry \"%2\", which is %3").arg(code, entry, noPosition());
  return QString();
}

bool samePosition(const QString& a, const QString& b) {
  const std::optional<int> first = storedPositionNumber(a);
  // Testing first keeps two unreadable texts, both without a number, from comparing equal.
  return first && first == storedPositionNumber(b);
}

bool positionBefore(const QString& a, const QString& b) {
  const std::optional<int> first = storedPositionNumber(a);
  const std::optional<int> second = storedPositionNumber(b);
  // With b unreadable, a goes before it only if a is readable; two unreadable texts tie, as a
  // sort's ordering requires.
  if (!second) return first.has_value();
  return first && *first < *second;
}

int indexAtPosition(const QStringList& positions, const QString& position) {
  const std::optional<int> number = storedPositionNumber(position);
  if (!number) return -1;
  for (int i = 0; i < positions.size(); ++i)
    if (storedPositionNumber(positions.at(i)) == number) return i;
  // With parts at "0" and "2", "2" gives index 1 above and "1" gives 1 here. "5" gives 5, past the
  // end, so callers must check the range.
  return *number;
}

bool sameMapCode(const QString& a, const QString& b) {
  const QStringList first = a.split(QLatin1Char(';'));
  const QStringList second = b.split(QLatin1Char(';'));
  if (first.size() != second.size()) return false;
  for (int i = 0; i < first.size(); ++i)
    if (!samePosition(first.at(i), second.at(i))) return false;
  return true;
}

int indexOfMapCode(const QStringList& codes, const QString& code) {
  for (int i = 0; i < codes.size(); ++i)
    if (sameMapCode(codes.at(i), code)) return i;
  return -1;
}

}  // namespace tes::db
