#pragma once
// A D-Bus address ("unix:path=/run/user/1000/bus;tcp:host=localhost,port=
// 4000") read as libdbus reads it, which the programs use only through Qt:
// neither exports its parser. Entries are separated by ';' (one at the
// end is allowed); an entry is its kind, ':', and key=value pairs separated
// by ','. A value holds only ASCII letters, digits and - _ / . \ *, and
// %XX escapes of any other byte (an escaped NUL ends it). libdbus refuses
// the whole address where one entry breaks this: an entry without ':' (an
// empty one too, as between ";;", or one of blanks only), a pair without a
// key, '=' or a value, or a value with a blank or another byte unescaped.
// Kinds and keys are taken as written, blanks included (" unix" is no kind
// libdbus connects to).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tes {

struct BusAddressEntry {
  std::string text;                                         // as the address writes it
  std::string kind;                                         // before the ':'
  std::vector<std::pair<std::string, std::string>> values;  // keys and unescaped values, in order

  // The first value of `key`, as libdbus takes it; none where the entry has none.
  std::optional<std::string> value(const std::string& key) const;
};

struct BusAddress {
  std::vector<BusAddressEntry> entries;
  // Why libdbus reads no entry of it; empty where it reads them all.
  std::string problem;
};

BusAddress readBusAddress(const std::string& address);

// `value` written as an address's value ("/run/user/1000/bus" stays, a
// blank becomes %20).
std::string escapedBusValue(const std::string& value);

}  // namespace tes
