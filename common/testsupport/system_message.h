#pragma once
// The system's text for an error number, in the language the test runs in:
// a message that names the system's reason is compared with this, never with
// the English words, which another locale translates.

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstring>

namespace tes::test {

inline QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The reason QFile::errorString gives for an error number: Qt's own words
// for a few (ENOENT, EACCES, EMFILE, ENOSPC), which no translation of Qt's
// is installed to change, and the system's for the rest.
inline QString fileErrorMessage(int error) { return qt_error_string(error); }

}  // namespace tes::test
