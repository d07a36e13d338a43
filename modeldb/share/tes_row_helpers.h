#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Operations on row lists (one QStringList of cell texts per row, as the
// generic select returns them) and on index mappings.
namespace tes {

// Drops repeated rows (same cells; a null and an empty cell count as equal),
// then orders the rows by their first cell, case-sensitively by character
// code. Rows sharing a first cell come out in the reverse of the order in
// which they were kept.
QList<QStringList> sortUniqueRows(const QList<QStringList>& rows);

// The rows, in order, whose cell at `column` exists, is not empty and equals
// one of `values` exactly.
QList<QStringList> filterRows(const QList<QStringList>& rows, const QStringList& values, int column);

// Inverts a mapping of ";"-separated positions: "2;0;1" becomes "1;2;0".
// A piece that is no stored position names no value; a value without a
// position maps to 0.
QString invertMapping(const QString& mapping);

}  // namespace tes
