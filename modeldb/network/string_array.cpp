/*
 * Keeps an ordered list of byte strings, with set-like adding and removing by exact byte
 * comparison, and cuts text into such lists. The constructor for C text goes through the pointer
 * form of splitText, which checks and clamps the range before the view form does the cutting.
 * QString input is turned into bytes first, so that it meets the same duplicate test as other
 * text.
 */
#include "modeldb/network/string_array.h"

#include "common/c_numbers.h"
#include "modeldb/model/model_records.h"

#include <QByteArray>
#include <algorithm>
#include <climits>
#include <cstring>

// Only reserves room: the array starts empty, and a negative n counts as 0.
StringArray::StringArray(int n) { items_.reserve(static_cast<std::size_t>(std::max(n, 0)) + 1); }

StringArray::StringArray(const std::vector<std::string>& list) : items_(list) {}

// A negative end means up to the end of the text; INT_MAX is later clamped to the last character.
StringArray::StringArray(const char* text, int start, int end, const char* separators, const char* strip)
    : items_(splitText(text, start, end < 0 ? INT_MAX : end, separators, strip)) {}

void StringArray::append(std::string_view text) { items_.emplace_back(text); }

void StringArray::appendAll(const std::vector<std::string>& list) {
  items_.insert(items_.end(), list.begin(), list.end());
}

bool StringArray::appendUnique(std::string_view text) {
  if (contains(text)) return false;
  append(text);
  return true;
}

bool StringArray::appendUnique(const QString& text) {
  // The bytes need a named owner here, because the view passed on only points into them.
  const QByteArray bytes = modelTextBytes(text);
  return appendUnique(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void StringArray::appendAllUnique(const std::vector<std::string>& list) {
  // Each text is tested after the earlier ones went in, so repeats within the list itself also
  // collapse.
  for (const std::string& text : list) appendUnique(text);
}

void StringArray::remove(std::string_view text) {
  items_.erase(std::remove(items_.begin(), items_.end(), text), items_.end());
}

void StringArray::removeAll(const std::vector<std::string>& list) {
  for (const std::string& text : list) remove(text);
}

// Start becomes the new count: 0 or less empties the array, a value past the end changes nothing.
void StringArray::truncate(int start) {
  if (start < 0) start = 0;
  if (start < count()) items_.resize(static_cast<std::size_t>(start));
}

int StringArray::indexOf(std::string_view text) const {
  const auto found = std::find(items_.begin(), items_.end(), text);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

std::vector<std::string> splitText(const char* text, int start, int end, const char* separators, const char* strip) {
  if (text == nullptr || start < 0 || end < start) return {};
  // The range never reaches past the text's terminating NUL, whatever end says.
  const std::size_t length = std::strlen(text);
  if (static_cast<std::size_t>(start) >= length) return {};
  // End is inclusive: "abcdef" with start 2 and end 3 gives "cd". The check above ensures length
  // is at least 1, so length - 1 can't wrap.
  const std::size_t last = std::min(static_cast<std::size_t>(end), length - 1);
  return splitText(std::string_view(text + start, last - static_cast<std::size_t>(start) + 1),
                   separators ? separators : "", strip ? strip : "");
}

std::vector<std::string> splitText(std::string_view range, std::string_view separators, std::string_view strip) {
  std::vector<std::string> pieces;
  auto addPiece = [&](std::size_t from, std::size_t to) {  // [from, to)
    std::string piece;
    piece.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
      // Strip characters vanish anywhere in a piece, not just at its ends. A piece made only of
      // them stays as an empty string: "a b, ,c" cut at commas and stripped of spaces gives "ab",
      // "" and "c".
      if (strip.find(range[i]) == std::string_view::npos) piece.push_back(range[i]);
    }
    pieces.push_back(std::move(piece));
  };

  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i < range.size(); ++i) {
    if (separators.find(range[i]) == std::string_view::npos) continue;
    // Two separators in a row, or one at the start, make no empty piece.
    if (i > pieceStart) addPiece(pieceStart, i);
    pieceStart = i + 1;
  }
  // The last piece has no separator behind it; after a trailing separator nothing is left to add.
  if (pieceStart < range.size()) addPiece(pieceStart, range.size());
  return pieces;
}

StringPair splitAtChar(std::string_view text, char c) {
  const std::size_t at = text.find(c);
  // A missing second part differs from an empty one: at '=', "a" gives nullopt, "a=" an empty
  // string and "a=b=c" the rest "b=c".
  if (at == std::string_view::npos) return {std::string(text), std::nullopt};
  return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

std::vector<std::string> numberLabels(int n) {
  std::vector<std::string> labels;
  if (n <= 0) return labels;
  // The width of the largest number pads them all, so for n = 10 the labels run from "01" to "10"
  // and sort as text in numeric order.
  const int width = static_cast<int>(std::to_string(n).size());
  labels.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    std::string label = std::to_string(i);
    label.insert(0, static_cast<std::size_t>(width) - label.size(), '0');
    labels.push_back(std::move(label));
  }
  return labels;
}

std::string realToText(double x) { return tes::cFormat("%.3e", x); }

std::string intToText(int x) { return std::to_string(x); }
