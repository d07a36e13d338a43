#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tes {

// The files a program names itself beside a file of the user's (a save
// mark, a journal, a partial file, the lock list) are its own only while
// they are plain files. Anyone who may write into a shared folder can put
// a symbolic link under such a name, to make a write, a read or a removal
// land on another file of the user's; or a fifo, which would hold a reader
// forever, or a folder. These helpers look at the name itself, never at
// what a link points to.
enum class NameHolds { nothing, plainFile, somethingElse };
NameHolds whatNameHolds(const QString& path);

// What stands under the name when it is no plain file, in words that
// follow "is" ("a symbolic link to "/x"", "a folder", "a fifo", ...); empty
// for a plain file or nothing. A link is named with where it points, which
// is read from the link itself, never followed.
QString entryDescription(const QString& path);

// Removes the plain file under the name; a link, a folder or any other
// entry stays. True when no plain file is left there.
bool removePlainFile(const QString& path);

// Up to maxBytes of the plain file under the name; nothing when the name
// holds no plain file (a link is not followed, a fifo not waited on).
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes);

// Moves what stands under the name to "<name>.set-aside" ("-2", "-3", ...
// when taken), never replacing anything; the new path, or empty when it
// could not be moved.
QString setAsideUnderNewName(const QString& path);

}  // namespace tes
