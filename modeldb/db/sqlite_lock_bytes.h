#pragma once

#include <sys/types.h>

namespace tes::db {

// SQLite's locks are POSIX locks on bytes past the first GiB of the file:
// the pending byte, the reserved byte and the shared range. The page that
// holds them never holds data.
constexpr off_t kSqliteLockStart = 0x40000000;
constexpr off_t kSqliteLockLength = 2 + 510;
constexpr off_t kSqliteReservedByte = kSqliteLockStart + 1;

}  // namespace tes::db
