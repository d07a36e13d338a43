#pragma once

namespace tes {

// Under the user's file-size limit (`ulimit -f`, or one lowered while the
// program runs) the system ends a process at the first write past it with
// SIGXFSZ, before the program could say anything. Ignored, the write fails
// with EFBIG ("File too large") instead, and the box that names a failed write
// names that. Every program calls this first thing in main.
void failWritesPastFileSizeLimit();

}  // namespace tes
