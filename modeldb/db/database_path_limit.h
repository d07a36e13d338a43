#pragma once

#include <QString>

namespace tes::db {

// SQLite opens no database whose path, made absolute with its links
// resolved, leaves too few bytes for the journal's name beside it ("-journal"):
// 504 bytes with the system's SQLite. Every model file passes through SQLite,
// so a longer path is refused before SQLite is asked, with its length as the
// reason; SQLite's own failure would only say that the file cannot be read.
int longestDatabasePathBytes();

// The path's length in bytes as SQLite sees it: absolute, its links
// resolved (for a file not yet there, its folder's), in UTF-8.
int databasePathBytes(const QString& path);

// Empty where SQLite can open a database at the path; else why not, to follow
// a colon: "its path is 520 bytes long, more than the 504 bytes that a model
// file's path may have (SQLite, which reads and writes model files, opens no
// longer one)".
QString databasePathProblem(const QString& path);

}  // namespace tes::db
