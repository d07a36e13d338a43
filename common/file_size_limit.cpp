#include "common/file_size_limit.h"

#include <csignal>

namespace tes {

void failWritesPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tes
