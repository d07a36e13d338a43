#pragma once
// The stored texts of a model database as the codes and numbers of the
// in-memory records (model_records.h). Every comparison is exact and
// case-sensitive. The functions that meet an unknown text print their
// diagnostic line themselves.

#include "modeldb/db/stored_rate.h"

#include <QString>
#include <QVector>

#include <optional>

namespace tes::model {

// The loader reads codes, rates, coefficients and positions only from a file
// whose every one it checked first (tes::db::StoredValueCheck): a file with a
// code none of the words Netwright writes is refused before, so the readings
// of "any other text" below meet only the texts the check does not cover.

// Molecule category (tes::db::kMoleculeCategories): "Other" 0 ... "Small
// Molecule" 9; an empty text 0.
int categoryCode(const QString& text);
// "Membrane Associated" 1, "Freely Diffusing" and an empty text (not stated)
// 0 (tes::db::kMembraneStates); a molecule of the category "Receptor" 1
// whatever its row states, as Netwright's molecule page shows it.
int memAssocStatusCode(const QString& text, const QString& category);
// "In-membrane" 6, "Inside-membrane" 5, "Outside-membrane" 4; an empty text
// (not stated) 0 (tes::db::kLocations).
int locationCode(const QString& text);
// Orientation of an interaction: "no" or empty 1, "cis" 2, "trans" 3; any
// other text (which a checked file does not hold) gives 0 after a diagnostic
// line.
int bindingOrientationCode(const QString& text);
// Orientation of a rule: "cis" 2, "trans" 3; "no", an empty text (and any
// other, which a checked file does not hold) 1.
int ruleOrientationCode(const QString& text);
// Association type: "2D" 1, "3D" 2, "Intra Complex" 3; an empty text (and
// any other) gives no code after a diagnostic line (the record keeps its
// default).
std::optional<int> assocTypeCode(const QString& text);
// Dissociation type: "Intra Complex" 3; an empty text 0.
int dissocTypeCode(const QString& text);
// One entry of an alias's component states: "...(0)" 0 don't care,
// "...(-)" 2 off, anything else 1 on.
int stateEntryCode(const QString& entry);

// The loader reads rates, coefficients and positions only from a file whose
// every one it checked first (tes::db::StoredValueCheck); a file with one
// that cannot be read is refused before.
// Rates and diffusion coefficients (tes::db::storedRate): "0.5", "1e6"; an
// interaction's "-1" (not set) is -1, its missing one 0.
double storedNumber(const QString& text, tes::db::RateColumn column = tes::db::RateColumn::ofNetwork);
// Positions (tes::db::storedPositionNumber): "1.0" and "1e0" are 1, a
// missing one is 0; -1, which names no place, for a text that is none.
int storedPosition(const QString& text);

// A molecule map code: entries separated by ";" (empty parts kept), one per
// molecule of the complex it maps from, each a position in the complex it
// maps to, read as a stored position ("1.0" is 1). An empty entry (and one
// that is no position, which a checked file does not hold) prints
// nonNumericLine and counts 0.
// The result always has fromCount entries (the code's own count when
// fromCount is negative, i.e. unknown) and only positions below toCount
// (when toCount is known, i.e. not negative): missing entries, surplus
// entries and positions out of range are reported and read as 0, so that no
// reader of the map steps outside the complexes.
QVector<int> molMapEntries(const QString& code, int fromCount, int toCount, const QString& nonNumericLine);

}  // namespace tes::model
