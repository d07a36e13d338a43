#pragma once
// What each column of the results database may hold: the second schema
// resource the database code carries (observables, events, values, parameter
// scans and plots). One declaration per column of the script, with the kind
// and bounds of its value, what an empty text means, and the table whose
// rows a reference names; the checks are those of every declared format
// (common/declared_values.h).

#include "common/declared_values.h"

#include <QString>

#include <vector>

namespace tes::db {

struct ResultsColumn {
  const char* table;
  const char* column;
  DeclaredValue value;
  // The table whose row id the column holds; null where it holds no reference.
  const char* references = nullptr;
};

class ResultsSchema {
 public:
  // Every column of the script, table by table in the script's order.
  static const std::vector<ResultsColumn>& columns();
  // The declaration of a column; null where the table or column is unknown.
  // Names compare without regard to case, as SQLite compares them.
  static const ResultsColumn* column(const QString& table, const QString& column);
};

}  // namespace tes::db
