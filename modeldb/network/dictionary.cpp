/*
 * Stores keyed values of several kinds in a vector and finds them through a multimap from key hash
 * to vector position. Whatever adds, moves or removes an entry must update both, or lookups reach
 * the wrong entry. A key can occur more than once, because merge appends without comparing keys:
 * setters and list edits work on the first entry with the key, lookups read the last. Text is read
 * by parse and parseValue, which call each other for nested Dictionaries, and toText writes it
 * back with one more tab for each level.
 */
#include "modeldb/network/dictionary.h"

#include "common/c_numbers.h"
#include "common/diagnostics.h"
#include "modeldb/network/string_array.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Nested Dictionaries are parsed recursively; a limit keeps hostile input
// from exhausting the stack.
constexpr int kMaxNesting = 200;

// Different keys can share a hash, so whoever searches index_ must compare the key itself as well.
std::size_t hashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

bool isOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Position of the bracket that closes the one at text[open], counting nested
// pairs; npos when the text ends first.
std::size_t matchingClose(std::string_view text, std::size_t open, char opening, char closing) {
  // For "{a={b}}" and open 0 the depth runs 1, 2, 1, 0 and the result is 6. The scan starts on the
  // opening bracket itself, so depth is at least 1 before the first closing one counts.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == opening) {
      ++depth;
    } else if (text[i] == closing && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// ---- DictionaryValue ----

DictionaryValue::DictionaryValue() = default;
// A std::vector moves copyable elements when it grows only if their move cannot throw; noexcept
// spares nested Dictionaries a deep copy.
DictionaryValue::DictionaryValue(DictionaryValue&& other) noexcept = default;
DictionaryValue& DictionaryValue::operator=(DictionaryValue&& other) noexcept = default;
DictionaryValue::~DictionaryValue() = default;

// A nested Dictionary is copied in depth, so the two values can change independently. Of a pointer
// only the address is copied, and both values then refer to the same object.
DictionaryValue::DictionaryValue(const DictionaryValue& other)
    : kind(other.kind),
      pointer(other.pointer),
      dictionary(other.dictionary ? std::make_unique<Dictionary>(*other.dictionary) : nullptr),
      list(other.list),
      text(other.text) {}

DictionaryValue& DictionaryValue::operator=(const DictionaryValue& other) {
  // The copy is complete before anything here is released. If copying throws, this value is
  // unchanged, and the source may even lie inside the Dictionary being replaced.
  if (this != &other) *this = DictionaryValue(other);
  return *this;
}

// ---- construction ----

Dictionary::Dictionary(int n) { entries_.reserve(static_cast<std::size_t>(std::max(n, 0)) + 1); }

Dictionary::Dictionary(const char* textOrPath, bool isText) {
  if (textOrPath == nullptr) return;
  if (isText) {
    parseFailed_ = !parse(textOrPath, 0);
  } else {
    readFile(textOrPath);
  }
  // A failed parse may have stored some entries already. They are dropped, so the result is either
  // the whole text or an empty Dictionary with parseFailed_ set.
  if (parseFailed_) clear();
}

// The index holds only hashes and positions, so it can be rebuilt from the copied entries without
// hashing any key again.
Dictionary::Dictionary(const Dictionary& other) : entries_(other.entries_) { rebuildIndex(); }

Dictionary::Dictionary(Dictionary&& other) noexcept = default;

Dictionary& Dictionary::operator=(const Dictionary& other) {
  if (this != &other) *this = Dictionary(other);
  return *this;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept = default;

Dictionary::~Dictionary() = default;

void Dictionary::clear() {
  entries_.clear();
  // Positions left in the index would point past the end of the emptied vector.
  index_.clear();
}

void Dictionary::clearAndFree() { clear(); }

// ---- index ----

std::ptrdiff_t Dictionary::firstIndex(std::string_view key) const {
  std::ptrdiff_t found = -1;
  // The multimap gives no useful order among equal hashes, so the whole range is walked for the
  // lowest position. The cheap position test comes before the string comparison.
  const auto [begin, end] = index_.equal_range(hashKey(key));
  for (auto it = begin; it != end; ++it) {
    const auto position = static_cast<std::ptrdiff_t>(it->second);
    if ((found < 0 || position < found) && entries_[it->second].key == key) found = position;
  }
  return found;
}

std::ptrdiff_t Dictionary::lastIndex(std::string_view key) const {
  std::ptrdiff_t found = -1;
  const auto [begin, end] = index_.equal_range(hashKey(key));
  for (auto it = begin; it != end; ++it) {
    const auto position = static_cast<std::ptrdiff_t>(it->second);
    // Starting from -1, the first match is accepted and later ones only when they stand further
    // back, so the newest of several appended duplicates wins.
    if (position > found && entries_[it->second].key == key) found = position;
  }
  return found;
}

void Dictionary::append(std::string_view key, DictionaryValue value) {
  // The hash is stored with the entry so that removal and index rebuilding need not compute it
  // again.
  const std::size_t hash = hashKey(key);
  entries_.push_back(Entry{std::string(key), hash, std::move(value)});
  index_.emplace(hash, entries_.size() - 1);
}

// Fills the gap with the last entry instead of shifting the rest, so only two index pairs change,
// but insertion order is not kept. Removing position 1 of 5 drops the pairs for 1 and 4, moves
// entry 4 to 1, indexes it there and shortens the vector to 4.
void Dictionary::removeAt(std::size_t position) {
  auto forget = [this](std::size_t hash, std::size_t at) {
    const auto [begin, end] = index_.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
      if (it->second == at) {
        index_.erase(it);
        return;
      }
    }
  };
  forget(entries_[position].hash, position);
  const std::size_t last = entries_.size() - 1;
  if (position != last) {
    // The moved entry's old pair has to go, or the index would still name a position that pop_back
    // is about to remove.
    forget(entries_[last].hash, last);
    entries_[position] = std::move(entries_[last]);
    index_.emplace(entries_[position].hash, position);
  }
  entries_.pop_back();
}

void Dictionary::rebuildIndex() {
  index_.clear();
  index_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].hash, i);
}

// ---- setters ----

void Dictionary::set(DictionaryValue value, std::string_view key) {
  // A Dictionary entry stored through here has an object behind it, so lookupDictionary can tell
  // an empty one from a missing one.
  if (value.kind == kDictionaryEntry && !value.dictionary) value.dictionary = std::make_unique<Dictionary>();
  const std::ptrdiff_t at = firstIndex(key);
  if (at >= 0) {
    entries_[static_cast<std::size_t>(at)].value = std::move(value);
  } else {
    append(key, std::move(value));
  }
}

void Dictionary::setPointer(void* value, std::string_view key) {
  DictionaryValue entry;
  // Only the address is kept; the Dictionary does not own or delete the object, which must outlive
  // its use through getValue.
  entry.pointer = value;
  set(std::move(entry), key);
}

void Dictionary::setDictionary(Dictionary value, std::string_view key) {
  DictionaryValue entry;
  entry.kind = kDictionaryEntry;
  entry.dictionary = std::make_unique<Dictionary>(std::move(value));
  set(std::move(entry), key);
}

void Dictionary::setList(std::vector<std::string> value, std::string_view key) {
  DictionaryValue entry;
  entry.kind = kListEntry;
  entry.list = std::move(value);
  set(std::move(entry), key);
}

namespace {
// The kind decides how toText writes the text: quoted text gets double quotes, plain and real text
// are written bare.
DictionaryValue textValue(DictionaryKind kind, std::string text) {
  DictionaryValue entry;
  entry.kind = kind;
  entry.text = std::move(text);
  return entry;
}
}  // namespace

void Dictionary::setQuotedText(std::string value, std::string_view key) {
  set(textValue(kQuotedTextEntry, std::move(value)), key);
}

void Dictionary::setPlainText(std::string value, std::string_view key) {
  set(textValue(kPlainTextEntry, std::move(value)), key);
}

void Dictionary::setRealText(std::string value, std::string_view key) {
  set(textValue(kRealTextEntry, std::move(value)), key);
}

// An integer has no point in its text, so parseValue would read it back as plain text again.
void Dictionary::setInt(int value, std::string_view key) { setPlainText(std::to_string(value), key); }

// Six digits after the point are kept, so 1234.5 becomes 1.234500e+03, and the point makes
// parseValue read it back as real text.
void Dictionary::setReal(double value, std::string_view key) { setRealText(tes::cFormat("%.6e", value), key); }

// ---- lists ----

std::vector<std::string>* Dictionary::firstList(std::string_view key) {
  // Null means that the key is missing or that its first entry is not a list. The pointer holds
  // only until entries_ changes, since growth and removal move entries.
  const std::ptrdiff_t at = firstIndex(key);
  if (at < 0) return nullptr;
  DictionaryValue& value = entries_[static_cast<std::size_t>(at)].value;
  return value.kind == kListEntry ? &value.list : nullptr;
}

void Dictionary::appendToList(std::string element, std::string_view key) {
  // A missing key starts a list of one element, and an existing list grows. An entry of another
  // kind is left as it is and the element is dropped.
  if (firstIndex(key) < 0) {
    setList({std::move(element)}, key);
  } else if (std::vector<std::string>* list = firstList(key)) {
    list->push_back(std::move(element));
  }
}

void Dictionary::appendIntToList(int value, std::string_view key) { appendToList(std::to_string(value), key); }

void Dictionary::appendRealToList(double value, std::string_view key) {
  appendToList(tes::cFormat("%.6e", value), key);
}

void Dictionary::setListItem(std::string element, int i, std::string_view key) {
  std::vector<std::string>* list = firstList(key);
  // An index outside the list is ignored; i equal to the size does not append.
  if (list && i >= 0 && static_cast<std::size_t>(i) < list->size()) (*list)[static_cast<std::size_t>(i)] = std::move(element);
}

void Dictionary::removeFromList(std::string_view text, std::string_view key) {
  // Drops every element equal to the text. A list that becomes empty stays as an entry.
  if (std::vector<std::string>* list = firstList(key)) list->erase(std::remove(list->begin(), list->end(), text), list->end());
}

void Dictionary::removeListItem(int i, std::string_view key) {
  std::vector<std::string>* list = firstList(key);
  // Later items move down by one, so a caller removing several by index should go from the back.
  if (list && i >= 0 && static_cast<std::size_t>(i) < list->size()) list->erase(list->begin() + i);
}

// ---- lookups ----

void* Dictionary::getValue(std::string_view key) const {
  // Null can mean a missing key, another kind of value or a stored null pointer; kindOf tells
  // these apart.
  const std::ptrdiff_t at = lastIndex(key);
  if (at < 0) return nullptr;
  const DictionaryValue& value = entries_[static_cast<std::size_t>(at)].value;
  return value.kind == kPointerEntry ? value.pointer : nullptr;
}

// The text belongs to the entry, so the pointer must not be used after the Dictionary has changed.
// Numbers come back as text too, since they are stored that way.
const char* Dictionary::lookupText(std::string_view key) const {
  const std::ptrdiff_t at = lastIndex(key);
  if (at < 0) return nullptr;
  const DictionaryValue& value = entries_[static_cast<std::size_t>(at)].value;
  const bool isText = value.kind == kQuotedTextEntry || value.kind == kPlainTextEntry || value.kind == kRealTextEntry;
  return isText ? value.text.c_str() : nullptr;
}

const std::vector<std::string>* Dictionary::lookupList(std::string_view key) const {
  const std::ptrdiff_t at = lastIndex(key);
  if (at < 0) return nullptr;
  const DictionaryValue& value = entries_[static_cast<std::size_t>(at)].value;
  return value.kind == kListEntry ? &value.list : nullptr;
}

const Dictionary* Dictionary::lookupDictionary(std::string_view key) const {
  const std::ptrdiff_t at = lastIndex(key);
  if (at < 0) return nullptr;
  const DictionaryValue& value = entries_[static_cast<std::size_t>(at)].value;
  return value.kind == kDictionaryEntry ? value.dictionary.get() : nullptr;
}

Dictionary* Dictionary::lookupDictionary(std::string_view key) {
  // std::as_const selects the const overload; without it this function would call itself without
  // end. Casting const away is allowed because this overload runs only on a non-const Dictionary.
  return const_cast<Dictionary*>(std::as_const(*this).lookupDictionary(key));
}

int Dictionary::lookupInt(std::string_view key) const {
  // Missing keys, values that are not text and text without a leading number all give 0.
  // Conversion stops at the first character that is not part of an integer, so "2.5" gives 2.
  const char* text = lookupText(key);
  if (text == nullptr) return 0;
  // strtol saturates where atoi would overflow.
  const long value = std::strtol(text, nullptr, 10);
  // Where long is wider than int, 3000000000 passes strtol unchanged and is cut to 2147483647
  // here.
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

DictionaryKind Dictionary::kindOf(std::string_view key) const {
  const std::ptrdiff_t at = lastIndex(key);
  return at < 0 ? kNoEntry : entries_[static_cast<std::size_t>(at)].value.kind;
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> result;
  result.reserve(entries_.size());
  // Keys come in storage order, and a key held twice appears twice.
  for (const Entry& entry : entries_) result.push_back(entry.key);
  return result;
}

// ---- removal and merging ----

void Dictionary::remove(std::string_view key) {
  // Always the first remaining entry with the key: an entry moved into a
  // freed place is examined again, so duplicates go as well.
  for (std::ptrdiff_t at = firstIndex(key); at >= 0; at = firstIndex(key)) removeAt(static_cast<std::size_t>(at));
}

void Dictionary::removeEverywhere(std::string_view key) {
  // Matching entries go first, so the descent below does not spend time in nested Dictionaries
  // that are about to vanish.
  remove(key);
  for (Entry& entry : entries_) {
    if (entry.value.kind == kDictionaryEntry && entry.value.dictionary) entry.value.dictionary->removeEverywhere(key);
  }
}

void Dictionary::prune() {
  std::size_t i = 0;
  while (i < entries_.size()) {
    DictionaryValue& value = entries_[i].value;
    if (value.kind == kDictionaryEntry && value.dictionary) {
      // Emptiness is tested before the descent, so one call turns a = {b = {}} into a = {} and
      // keeps a.
      if (value.dictionary->count() == 0) {
        // The place now holds another entry (or is gone): look at it again.
        const std::string key = entries_[i].key;
        // The key is a copy because remove destroys the entry that holds the original. It takes
        // out all entries with that key, not just the empty one, and leaves the reference above
        // stale.
        remove(key);
        continue;
      }
      value.dictionary->prune();
    }
    ++i;
  }
}

void Dictionary::merge(const Dictionary& other) {
  // Copied first, so that merging a Dictionary into itself is safe.
  std::vector<Entry> added(other.entries_);
  // Reserving once avoids repeated moves of the entries while the copies are appended. Existing
  // keys are not replaced: both entries stay, and lookups then give the one from other.
  entries_.reserve(entries_.size() + added.size());
  for (Entry& entry : added) {
    entries_.push_back(std::move(entry));
    index_.emplace(entries_.back().hash, entries_.size() - 1);
  }
}

// ---- text form ----

std::string Dictionary::toText(int depth) const {
  std::string out = "{";
  for (const Entry& entry : entries_) {
    // Each key is written with the value that a lookup would give.
    const DictionaryValue& value = entries_[static_cast<std::size_t>(lastIndex(entry.key))].value;
    // Pointers have no text form and are left out. The second test relies on the order of the
    // enumerators, with kRealTextEntry as the last kind that can be written.
    if (value.kind == kPointerEntry || value.kind > kRealTextEntry) continue;
    out += '\n';
    out.append(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    out += entry.key;
    out += " = ";
    switch (value.kind) {
      case kDictionaryEntry:
        // depth is the number of tabs before an entry, so the nested entries get one more than
        // their parent.
        out += value.dictionary ? value.dictionary->toText(depth + 1) : Dictionary().toText(depth + 1);
        break;
      case kListEntry: {
        out += '(';
        for (std::size_t i = 0; i < value.list.size(); ++i) {
          if (i > 0) out += ',';
          out += value.list[i];
        }
        out += ')';
        break;
      }
      case kQuotedTextEntry:
        out += '"';
        out += value.text;
        out += '"';
        break;
      default:
        out += value.text;
        break;
    }
  }
  out += '\n';
  // The closing brace stands one tab left of the entries: at depth 1 it has none, and at depth 2
  // it has one, in line with the key it belongs to.
  out.append(static_cast<std::size_t>(std::max(depth - 1, 0)), '\t');
  out += '}';
  return out;
}

bool Dictionary::write(const char* path) const {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    tes::diag::warningLine(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path),
                                                         QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  const std::string text = toText(1);
  // Output is buffered, so a full disk may show only when fclose flushes it. Success therefore
  // needs both results, and the file is closed even after a short write.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    tes::diag::warningLine(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path),
                                                         QString::fromLocal8Bit(std::strerror(errno))));
  }
  return written && closed;
}

// ---- parsing ----

bool Dictionary::parse(std::string_view text, int nesting) {
  // The first character is the opening brace. A closing brace ends nothing:
  // nested Dictionaries are cut out whole by parseValue, so this level sees
  // only its own entries.
  std::size_t pos = 1;
  std::optional<std::string> key;
  while (pos < text.size()) {
    const char c = text[pos];
    // A closing brace is skipped like a blank. In "{n = 5 }" the key n and the value 5 are read,
    // then the blank and the brace are passed over.
    if (isOneOf(c, " \n\t\r\a;}")) {
      ++pos;
    } else if (c == '=') {
      ++pos;
      std::optional<DictionaryValue> value = parseValue(text, &pos, nesting);
      // One failed value ends this level, and the failure passes up through every enclosing parse
      // to the constructor or readFile.
      if (!value) return false;
      // A value before any key has nowhere to go and is dropped.
      if (key) set(std::move(*value), *key);
    } else {
      // The current character is neither a blank nor an equals sign, so end lies beyond pos and
      // the loop always advances. A second word before the equals sign replaces the first: "a b =
      // 1 " stores 1 under b.
      const std::size_t end = std::min(text.find_first_of(" =", pos), text.size());
      key = std::string(text.substr(pos, end - pos));
      pos = end;
    }
  }
  return true;
}

std::optional<DictionaryValue> Dictionary::parseValue(std::string_view text, std::size_t* pos) {
  return parseValue(text, pos, 0);
}

// The first character after blanks chooses the kind of value. On success *pos stands behind what
// was read; on failure it is left where it was.
std::optional<DictionaryValue> Dictionary::parseValue(std::string_view text, std::size_t* pos, int nesting) {
  std::size_t at = *pos;
  while (at < text.size() && isOneOf(text[at], " \n\t")) ++at;
  DictionaryValue value;
  // At the end of the text the NUL falls through to the last branch, which gives an empty plain
  // text.
  const char first = at < text.size() ? text[at] : '\0';

  if (first == '(') {
    // Items are cut at every comma, parentheses inside or not. An unclosed
    // list takes the rest of the text.
    const std::size_t close = matchingClose(text, at, '(', ')');
    // For "(a,b)" with at 0, close is 4 and the substring below takes 3 characters from position
    // 1, which is "a,b".
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    value.kind = kListEntry;
    value.list = splitText(text.substr(at + 1, end - at - 1), ",", "\"\n\t");
    *pos = close == std::string_view::npos ? text.size() : close + 1;
  } else if (first == '{') {
    const std::size_t close = matchingClose(text, at, '{', '}');
    // Unlike an unclosed list or quoted text, which take the rest, an unclosed Dictionary fails
    // the whole parse.
    if (close == std::string_view::npos) {
      tes::diag::line(QStringLiteral("\ndictionary error: end of string reached!"));
      return std::nullopt;
    }
    // The outermost Dictionary counts as 0, so 200 levels below it are accepted and the next is
    // refused.
    if (nesting + 1 > kMaxNesting) {
      tes::diag::line(QStringLiteral("\ndictionary error: nesting too deep!"));
      return std::nullopt;
    }
    value.kind = kDictionaryEntry;
    value.dictionary = std::make_unique<Dictionary>();
    // The substring keeps both braces: parse starts behind the first character and skips the
    // closing brace as a separator.
    if (!value.dictionary->parse(text.substr(at, close - at + 1), nesting + 1)) return std::nullopt;
    *pos = close + 1;
  } else if (first == '"') {
    // No escapes: the text runs to the next double quote.
    const std::size_t close = text.find('"', at + 1);
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    value.kind = kQuotedTextEntry;
    value.text = std::string(text.substr(at + 1, end - at - 1));
    *pos = close == std::string_view::npos ? text.size() : close + 1;
  } else {
    // Only a space or a newline ends a bare word.
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    value.text = std::string(text.substr(at, end - at));
    // The point alone decides: 1.5 is real text, while 15 and 1e5 are plain text.
    value.kind = value.text.find('.') == std::string::npos ? kPlainTextEntry : kRealTextEntry;
    *pos = end;  // stays on the character that ended the word
  }
  return value;
}

void Dictionary::readFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return;  // an unreadable file gives an empty Dictionary, quietly
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Whatever precedes the first opening brace is ignored. A file without one gives an empty
  // Dictionary and does not count as a failed parse.
  const std::size_t open = content.find('{');
  if (open == std::string::npos) return;
  // Parsing into a local Dictionary keeps entries of a broken file out of this one; they are
  // merged only after the whole text has been read.
  Dictionary parsed;
  if (!parsed.parse(std::string_view(content).substr(open), 0)) {
    parseFailed_ = true;
    return;
  }
  merge(parsed);
}
