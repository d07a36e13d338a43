/*
 * Splits a bus address into entries at ';' and each entry into its kind and pairs, and only then
 * undoes the escapes in the values, so an escaped separator stays part of its value. The first
 * fault ends the reading: the problem is set and the entries read so far are dropped, so a caller
 * looks at the problem before the entries. Writing a value goes the other way and shares with the
 * reader the set of bytes that stand unescaped.
 */
#include "common/widgets/bus_address.h"

#include <cstdio>

namespace tes {

namespace {

// The bytes a value may hold as they are.
bool writtenAsItIs(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '_' || byte == '/' || byte == '.' || byte == '\\' || byte == '*';
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A byte as a message shows it: 'x' where it prints, else its hex.
std::string shownByte(char byte) {
  // Unsigned, so that a byte from 0x80 up compares as above 0x7f and prints as two hex digits.
  const auto letter = static_cast<unsigned char>(byte);
  if (letter > 0x20 && letter < 0x7f) return std::string("'") + byte + "'";
  if (byte == ' ') return "a blank";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", letter);
  return std::string("the byte ") + hex;
}

int hexDigit(char letter) {
  if (letter >= '0' && letter <= '9') return letter - '0';
  if (letter >= 'a' && letter <= 'f') return letter - 'a' + 10;
  if (letter >= 'A' && letter <= 'F') return letter - 'A' + 10;
  return -1;
}

// `written` with its escapes undone, or why it is no value.
std::pair<std::string, std::string> unescaped(const std::string& written, const std::string& entry) {
  std::string value;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char byte = written[i];
    if (writtenAsItIs(byte)) {
      value += byte;
    } else if (byte == '%') {
      // Both digits must lie inside the value: "%2" at its end gives -1 and is refused. "%20"
      // gives 2 * 16 + 0 = 32, a blank.
      const int first = i + 2 < written.size() ? hexDigit(written[i + 1]) : -1;
      const int second = i + 2 < written.size() ? hexDigit(written[i + 2]) : -1;
      if (first < 0 || second < 0)
        return {std::string(),
                "the value " + quoted(written) + " of " + quoted(entry) + " has a '%' without two hex digits after it"};
      value += static_cast<char>(first * 16 + second);
      i += 2;
    } else {
      return {std::string(),
              "the value " + quoted(written) + " of " + quoted(entry) + " holds " + shownByte(byte) + " unescaped"};
    }
  }
  // libdbus hands values on as C strings: an escaped NUL ends one.
  return {value.substr(0, value.find('\0')), std::string()};
}

}  // namespace

std::optional<std::string> BusAddressEntry::value(const std::string& key) const {
  for (const auto& [name, text] : values)
    if (name == key) return text;
  return std::nullopt;
}

BusAddress readBusAddress(const std::string& address) {
  BusAddress read;
  // The loop below would not run for an empty address and would leave no problem set, as if it had
  // been read.
  if (address.empty()) {
    read.problem = "it is empty";
    return read;
  }
  for (std::size_t start = 0; start < address.size();) {
    std::size_t end = address.find(';', start);
    if (end == std::string::npos) end = address.size();
    BusAddressEntry entry;
    entry.text = address.substr(start, end - start);
    const std::size_t colon = entry.text.find(':');
    if (colon == std::string::npos) {
      read.problem = "the entry " + quoted(entry.text) + " has no ':' after a kind";
      read.entries.clear();
      return read;
    }
    entry.kind = entry.text.substr(0, colon);
    // Pairs up to the entry's end; a ',' at its end closes no pair.
    for (std::size_t pair = colon + 1; pair < entry.text.size();) {
      std::size_t comma = entry.text.find(',', pair);
      if (comma == std::string::npos) comma = entry.text.size();
      const std::size_t equals = entry.text.find('=', pair);
      // An '=' past the comma belongs to a later pair: in "a,b=c" the first pair ends at 1 and the
      // '=' is at 3, so "a" is refused.
      if (equals == std::string::npos || equals >= comma || equals == pair || equals + 1 == comma) {
        read.problem = "the entry " + quoted(entry.text) + " has a pair without a key, '=' or a value (" +
                       quoted(entry.text.substr(pair, comma - pair)) + ")";
        read.entries.clear();
        return read;
      }
      const auto [value, problem] = unescaped(entry.text.substr(equals + 1, comma - equals - 1), entry.text);
      if (!problem.empty()) {
        read.problem = problem;
        read.entries.clear();
        return read;
      }
      entry.values.emplace_back(entry.text.substr(pair, equals - pair), value);
      pair = comma + 1;
    }
    read.entries.push_back(std::move(entry));
    // After a ';' at the end, start equals the size and the loop stops; between ";;" an empty
    // entry is read, which the ':' check refuses.
    start = end + 1;
  }
  return read;
}

std::string escapedBusValue(const std::string& value) {
  std::string written;
  for (const char byte : value) {
    if (writtenAsItIs(byte)) {
      written += byte;
      continue;
    }
    // Room for '%', two digits and the closing NUL. A '%' in the value becomes "%25", so reading
    // it back gives the same byte.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(byte));
    written += hex;
  }
  return written;
}

}  // namespace tes
