#pragma once
// The system's text for an error number, in the language the test runs in:
// a message that names the system's reason is compared with this, never with
// the English words, which another locale translates.

#include <QString>

#include <cerrno>
#include <cstring>

namespace tes::test {

inline QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace tes::test
