#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Dictionary;

// What an entry holds; the numbers are the kind bytes of the text form.
enum DictionaryKind : unsigned char {
  kPointerEntry = 0,     // a link to an object the Dictionary does not own; never written
  kDictionaryEntry = 1,  // a nested Dictionary
  kListEntry = 2,        // a list of texts, written "(a,b)"
  kQuotedTextEntry = 3,  // a text, written between double quotes
  kPlainTextEntry = 4,   // an integer or a plain word, written unchanged
  kRealTextEntry = 5,    // a text holding a decimal point, written unchanged
  kNoEntry = 255         // what kindOf answers for an absent key
};

// One value with its kind. Typed values (kinds 1 to 5) are owned and copied
// deeply; a pointer entry is a link whose copies point at the same object.
struct DictionaryValue {
  DictionaryKind kind = kPointerEntry;
  void* pointer = nullptr;                 // kind 0
  std::unique_ptr<Dictionary> dictionary;  // kind 1
  std::vector<std::string> list;           // kind 2
  std::string text;                        // kinds 3, 4 and 5

  DictionaryValue();
  DictionaryValue(const DictionaryValue& other);
  DictionaryValue(DictionaryValue&& other) noexcept;
  DictionaryValue& operator=(const DictionaryValue& other);
  DictionaryValue& operator=(DictionaryValue&& other) noexcept;
  ~DictionaryValue();
};

// The string-keyed table of the network generator: entries in insertion
// order, each a key, a value and its kind, with a readable text form.
//
// A Dictionary may hold several entries with the same key (after a merge):
// the setters and list operations act on the first such entry, the lookups
// answer from the last. Lookups are hashed; the entry order (keys(), the text
// form) is the insertion order, changed only by removals, which move the last
// entry into the freed place.
class Dictionary {
 public:
  // Empty, with room for n entries.
  explicit Dictionary(int n = 0);
  // isText: parses the text form; else reads the file at textOrPath, skipping
  // everything before its first "{" (a file that cannot be opened or holds no
  // "{" gives an empty Dictionary). Malformed text prints its diagnostic and
  // leaves the Dictionary empty with parseFailed() set.
  Dictionary(const char* textOrPath, bool isText);
  Dictionary(const Dictionary& other);
  Dictionary(Dictionary&& other) noexcept;
  Dictionary& operator=(const Dictionary& other);
  Dictionary& operator=(Dictionary&& other) noexcept;
  ~Dictionary();

  bool parseFailed() const { return parseFailed_; }

  // Remove every entry. Owned values go with them; linked objects are never
  // freed here (their owner frees them), so the two do the same.
  void clear();
  void clearAndFree();

  // Each setter replaces the value and kind of the first entry with the key,
  // or appends a new entry.
  void setPointer(void* value, std::string_view key);
  void set(DictionaryValue value, std::string_view key);
  void setDictionary(Dictionary value, std::string_view key);
  void setList(std::vector<std::string> value, std::string_view key);
  void setQuotedText(std::string value, std::string_view key);
  void setPlainText(std::string value, std::string_view key);
  void setRealText(std::string value, std::string_view key);
  void setInt(int value, std::string_view key);     // "%i", kind 4
  void setReal(double value, std::string_view key);  // "%.6e", kind 5

  // List operations on the first entry with the key. appendToList starts a new
  // list entry when the key is absent; on an entry that holds no list, and for
  // indices outside the list, they change nothing.
  void appendToList(std::string element, std::string_view key);
  void appendIntToList(int value, std::string_view key);
  void appendRealToList(double value, std::string_view key);
  void setListItem(std::string element, int i, std::string_view key);
  void removeFromList(std::string_view text, std::string_view key);
  void removeListItem(int i, std::string_view key);

  // Lookups answer from the last entry with the key; absent keys (and entries
  // of another kind) give null or 0.
  void* getValue(std::string_view key) const;  // the link of a pointer entry
  void* lookup(std::string_view key) const { return getValue(key); }
  const char* lookupText(std::string_view key) const;
  const std::vector<std::string>* lookupList(std::string_view key) const;
  Dictionary* lookupDictionary(std::string_view key);
  const Dictionary* lookupDictionary(std::string_view key) const;
  int lookupInt(std::string_view key) const;  // the leading integer of the text
  DictionaryKind kindOf(std::string_view key) const;
  // The keys in entry order.
  std::vector<std::string> keys() const;
  int count() const { return static_cast<int>(entries_.size()); }

  // Removes every entry with the key; each freed place takes the last entry.
  void remove(std::string_view key);
  // remove, then the same in every nested Dictionary.
  void removeEverywhere(std::string_view key);
  // Removes nested Dictionaries without entries, and prunes the others.
  void prune();
  // Appends copies of all of other's entries, in order, without looking for
  // keys already present.
  void merge(const Dictionary& other);

  // The text form at the given nesting depth (1 for a whole file).
  std::string toText(int depth = 1) const;
  // Writes toText(1) to the file; false (with the path and the system's
  // error message on the warning output) when it cannot be written.
  bool write(const char* path) const;
  // Reads one value at text[*pos] and moves *pos past it; no value (after its
  // diagnostic) for a nested Dictionary whose closing brace is missing.
  static std::optional<DictionaryValue> parseValue(std::string_view text, std::size_t* pos);

 private:
  struct Entry {
    std::string key;
    std::size_t hash;
    DictionaryValue value;
  };

  static std::optional<DictionaryValue> parseValue(std::string_view text, std::size_t* pos, int nesting);
  bool parse(std::string_view text, int nesting);
  void readFile(const char* path);

  std::ptrdiff_t firstIndex(std::string_view key) const;
  std::ptrdiff_t lastIndex(std::string_view key) const;
  std::vector<std::string>* firstList(std::string_view key);
  void append(std::string_view key, DictionaryValue value);
  void removeAt(std::size_t position);
  void rebuildIndex();

  std::vector<Entry> entries_;
  // Key hash -> entry positions. Used only to find entries, never iterated
  // for output, so the entry order stays the insertion order.
  std::unordered_multimap<std::size_t, std::size_t> index_;
  bool parseFailed_ = false;
};
