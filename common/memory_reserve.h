#pragma once

#include <cstddef>

namespace tes {

// Memory put aside while there is plenty, and given back once memory has run
// out: making and showing the message about it needs some memory too, and the
// run that used it up may still hold all there was.
void keepMemoryReserve(std::size_t bytes = std::size_t{16} << 20);

// Gives the reserve back; safe from any thread, and a no-op without one.
void releaseMemoryReserve();

}  // namespace tes
