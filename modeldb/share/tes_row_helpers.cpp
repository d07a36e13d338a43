#include "modeldb/share/tes_row_helpers.h"

#include "modeldb/db/stored_position.h"

#include <algorithm>
#include <map>

namespace tes {

QList<QStringList> sortUniqueRows(const QList<QStringList>& rows) {
  QList<QStringList> kept;
  // QString compares a null and an empty text as equal, as the rows need.
  for (const QStringList& row : rows)
    if (!kept.contains(row)) kept << row;
  // Reversing before a stable sort gives each group of equal first cells in
  // the reverse of the order in which its rows were kept.
  std::reverse(kept.begin(), kept.end());
  std::stable_sort(kept.begin(), kept.end(), [](const QStringList& a, const QStringList& b) {
    return a.value(0) < b.value(0);
  });
  return kept;
}

QList<QStringList> filterRows(const QList<QStringList>& rows, const QStringList& values, int column) {
  QList<QStringList> matching;
  for (const QStringList& row : rows) {
    const QString cell = row.value(column);
    if (!cell.isEmpty() && values.contains(cell)) matching << row;
  }
  return matching;
}

QString invertMapping(const QString& mapping) {
  const QStringList pieces = mapping.split(QLatin1Char(';'));
  std::map<int, int> positionOfValue;
  for (int i = 0; i < pieces.size(); ++i)
    if (const std::optional<int> value = tes::db::storedPositionNumber(pieces.at(i)))  // "1.0" is 1
      positionOfValue[*value] = i;
  QStringList inverted;
  for (int j = 0; j < pieces.size(); ++j) {
    const auto found = positionOfValue.find(j);
    inverted << QString::number(found == positionOfValue.end() ? 0 : found->second);
  }
  return inverted.join(QLatin1Char(';'));
}

}  // namespace tes
