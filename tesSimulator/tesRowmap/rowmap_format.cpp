#include "tesSimulator/tesRowmap/rowmap_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tes {

namespace {

std::string rightAligned(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string rowmapInteger(long long value, int width) {
  return rightAligned(std::to_string(value), width);
}

std::string rowmapTime(double value) {
  if (std::isnan(value)) return rightAligned("NaN", 10);
  if (std::isinf(value)) return rightAligned(value < 0 ? "-Infinity" : "Infinity", 10);
  // The digits d.dd·10^e, rounded as printf's "%.2e" rounds them but with a
  // point whatever the locale, shifted to 0.ddd·10^(e+1).
  char buffer[32] = {};
  std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, 2);
  const std::string digits = std::string(1, buffer[0]) + buffer[2] + buffer[3];
  int exponent = std::atoi(buffer + 5) + 1;
  if (value == 0.0) exponent = 0;
  std::string text = value < 0 ? "-0." : "0.";
  text += digits;
  char exponentText[16];
  if (std::abs(exponent) <= 99) {
    std::snprintf(exponentText, sizeof exponentText, "D%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else {
    // Three exponent digits leave no room for the letter.
    std::snprintf(exponentText, sizeof exponentText, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  return rightAligned(text + exponentText, 10);
}

}  // namespace tes
