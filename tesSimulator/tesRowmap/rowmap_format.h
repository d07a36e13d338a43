#pragma once
// Number formats of the integrator's messages, as a fixed-format output routine
// writes them.
#include <string>

namespace tes {

// An integer right-aligned in width characters; asterisks when it does not fit.
std::string rowmapInteger(long long value, int width);

// A time in exponent form, right-aligned in 10 characters: a leading 0, a
// point, three significant digits, the letter D and the signed exponent
// (1.5 -> " 0.150D+01").
std::string rowmapTime(double value);

}  // namespace tes
