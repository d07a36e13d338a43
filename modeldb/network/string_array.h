#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A growable array of 8-bit texts (UTF-8, as the model's records hold them). The array owns its texts: they live until
// they are removed, cleared or truncated away, or the array is destroyed.
class StringArray {
 public:
  // Empty, with room for n texts.
  explicit StringArray(int n = 0);
  // Copies of the texts of the list, in order.
  explicit StringArray(const std::vector<std::string>& list);
  // The pieces of text[start..end] (see splitText); end -1 means to the end
  // of the text; strip may be null for none.
  StringArray(const char* text, int start, int end, const char* separators, const char* strip);

  void append(std::string_view text);
  void appendAll(const std::vector<std::string>& list);
  // False, and nothing changes, when an equal text is already present.
  bool appendUnique(std::string_view text);
  bool appendUnique(const char* text) { return appendUnique(std::string_view(text)); }
  // The same for the UTF-8 form of the text.
  bool appendUnique(const QString& text);
  void appendAllUnique(const std::vector<std::string>& list);
  // Removes every equal text; the others keep their order.
  void remove(std::string_view text);
  void removeAll(const std::vector<std::string>& list);
  void clear() { items_.clear(); }
  // Drops the texts from index start on.
  void truncate(int start);

  bool contains(std::string_view text) const { return indexOf(text) >= 0; }
  // Index of the first equal text, -1 if none.
  int indexOf(std::string_view text) const;

  int count() const { return static_cast<int>(items_.size()); }
  const std::string& at(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// A text cut in two at a character; second is empty (no value) when the
// character does not occur, and first is then the whole text.
struct StringPair {
  std::string first;
  std::optional<std::string> second;
};

// The pieces of text[start..end] (end is the index of the range's last
// character; the range also ends at the text's terminating NUL), cut at every
// character of separators. Empty pieces are never produced; every character
// of strip (null for none) is left out of the pieces, so a piece made only of
// strip characters gives an empty text.
std::vector<std::string> splitText(const char* text, int start, int end, const char* separators, const char* strip);
// The same over a whole range given as a view (it need not end with a NUL).
std::vector<std::string> splitText(std::string_view range, std::string_view separators, std::string_view strip);

// The text before and after the first occurrence of c.
StringPair splitAtChar(std::string_view text, char c);

// "1" to "n", padded on the left with "0" to the digit count of n
// (n = 12 gives 01 to 12); empty for n <= 0.
std::vector<std::string> numberLabels(int n);

// x as "%.3e".
std::string realToText(double x);
// x as "%i".
std::string intToText(int x);
