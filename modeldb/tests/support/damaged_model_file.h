#pragma once

#include <QString>

namespace tes::test {

// Damage to a model file's pages of the kinds a bad disk or a cut copy
// leaves, which SQLite reads without an error; each answers the path.

// The second row of the table's first page points at the page's own
// header: SQLite reads it as a row of empty fields. The table's rows must
// fit one page.
QString withRowPointerOutOfItsPage(const QString& path, const QString& table);

// The table's index of ids holds no entry: a row is not found by its id.
QString withEmptiedIdIndex(const QString& path, const QString& table);

}  // namespace tes::test
