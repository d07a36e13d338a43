#pragma once
// Texts matched as themselves by the death tests' regular expressions
// (POSIX extended), such as the system's reason in the user's language.

#include <string>
#include <string_view>

namespace tes::test {

inline std::string extendedRegexLiteral(const std::string& text) {
  std::string literal;
  for (const char c : text) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) literal += '\\';
    literal += c;
  }
  return literal;
}

}  // namespace tes::test
