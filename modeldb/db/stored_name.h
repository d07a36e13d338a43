#pragma once
// A name as the model file stores it (a molecule's, component's, site's,
// interaction's, complex's, alias's, rule's, state's or initial
// assignment's): a text of characters in UTF-8. The programs show a name,
// write it into the species' notations, the ODE text and SBML, and compare
// it whole. Bytes that are no UTF-8 have no characters to show (a reader
// puts U+FFFD in their place, and a save would write that); a NUL ends the
// name for every reader of C strings; a line end or another control
// character splits or hides it in the texts it is written into. Such a name
// cannot be read as the text it is: the check names its row
// (StoredValueCheck), and no program reads it in part.

#include <QByteArray>
#include <QString>

namespace tes::db {

// Why the stored bytes cannot be read as a name, in words for the user;
// empty when they can. `shown` is the name as the programs read it from the
// file, which the words quote (SQLite's reading puts U+FFFD, or the
// character of the byte's value, in place of bytes that are no UTF-8).
QString storedNameProblem(const QByteArray& bytes, const QString& shown);

// Why the text cannot be a name: it holds a line end or another control
// character. In words for the user that quote it, the words the check of a
// stored name uses (storedNameProblem), so that a name a page refuses where
// it is typed and one the check names in a file read alike; empty when the
// text is a name.
QString nameTextProblem(const QString& name);

// The text with each control character shown by its picture (U+2400 and
// on: "␊" for a line feed, "␀" for a NUL; U+FFFD for one without), so that
// a message quoting it stays one line of visible characters.
QString textWithControlPictures(const QString& text);

// An SQL expression that is true where the column holds anything but the
// printable ASCII characters (space to '~'): where its bytes must be read to
// be judged. False or NULL for a name that is fine as it stands, which is
// then never read (a name may be megabytes). `column` is a column name of
// the declared table, never outside text.
QString notPlainAsciiTest(const QString& column);

}  // namespace tes::db
