#pragma once
// A position as the model file stores it (a component's, a state's, a
// site's, a molecule's within its complex, an entry of a map code, a part's
// in a drawing or a state code): decimal text that another version or
// program may have written otherwise. Every reader of a stored position
// reads it here, so that Netwright's pages, the drawings and Runwright's
// loader agree on the place a text names.

#include <QString>
#include <QStringList>

#include <optional>

namespace tes::db {

// The whole number a stored position holds, in the C form: "1", "1.0" and
// "1e0" are 1; an empty text, as a missing one, is 0 (files of earlier
// versions leave positions out). None for any other text: no whole number
// from 0 to the largest int ("1.5", "-1", "2147483648", "0x1", "1,0", "abc").
std::optional<int> storedPositionNumber(const QString& text);

// Why a stored position cannot be read, in words for the user; empty when
// it can.
QString positionProblem(const QString& text);

// Why a stored map code cannot be read (an entry that is no position; an
// empty entry is position 0, as an empty position is); empty when it can.
QString mapCodeProblem(const QString& code);

// Whether two stored positions name the same place: "1", "1.0" and "1e0"
// do, and so do "0", "" and a missing one; a text that is no position names
// no place, not even its own.
bool samePosition(const QString& a, const QString& b);

// Position order for a stable sort: by number, a text that is no position
// after every position (texts of one place keep the order they came in).
bool positionBefore(const QString& a, const QString& b);

// The index, in a list of parts given by their stored positions (in the
// list's order), of the part stored at `position`: the first one at that
// number. A number no part is stored at is read as the index it names, as
// the editor numbers parts 0, 1, 2, ... (so rows naming parts by index
// still find them when the parts are stored at 0 and 2); a text that is no
// position names no part (-1).
int indexAtPosition(const QStringList& positions, const QString& position);

// Whether two map codes (one stored position per molecule, joined by ';')
// map alike: "1.0;0" is "1;0"; a code with an entry that is no position maps
// like no other.
bool sameMapCode(const QString& a, const QString& b);

// The index of the first code in `codes` that maps alike with `code`, -1
// when none does.
int indexOfMapCode(const QStringList& codes, const QString& code);

}  // namespace tes::db
