#pragma once
// Damages the text of XML archives at random, for loops that load damaged
// files: a fixed seed repeats a run exactly.

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tes::test {

// The value of an environment variable that is a number of at least 0, else
// the fallback.
int environmentNumber(const char* name, int fallback);

// Edits of the kinds that damage XML archives: stray bytes, cut and copied
// ranges and lines, other attribute values and element texts, missing
// attributes, changed and overlong tag names, early ends.
class XmlArchiveMutator {
 public:
  explicit XmlArchiveMutator(unsigned seed) : random_(seed) {}

  std::string mutate(std::string text) {
    const std::size_t edits = below(3) == 0 ? 2 + below(2) : 1;
    for (std::size_t n = 0; n < edits && !text.empty(); ++n) edit(text);
    return text;
  }

 private:
  std::size_t below(std::size_t limit) {
    return limit == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, limit - 1)(random_);
  }

  template <std::size_t N>
  const char* pick(const std::array<const char*, N>& choices) {
    return choices[below(N)];
  }

  // Positions just after each occurrence of the pattern.
  static std::vector<std::size_t> after(const std::string& text, const std::string& pattern) {
    std::vector<std::size_t> found;
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
      found.push_back(at + pattern.size());
    }
    return found;
  }

  // Start and length of the text of every element that holds a value.
  static std::vector<std::pair<std::size_t, std::size_t>> values(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const std::size_t start : after(text, ">")) {
      const auto end = text.find('<', start);
      if (end != std::string::npos && end > start && text.compare(end, 2, "</") == 0) {
        found.emplace_back(start, end - start);
      }
    }
    return found;
  }

  static std::vector<std::pair<std::size_t, std::size_t>> lineRanges(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const auto end = text.find('\n', start);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
      lines.emplace_back(start, stop - start);
      start = stop;
    }
    return lines;
  }

  void edit(std::string& text) {
    static const std::array<const char*, 19> attributeValues = {
        "-1", "0", "1", "2", "3", "5", "6", "7", "8", "-7", "40000", "_0", "_1", "_2", "_3", "_5", "_99", "", "x"};
    static const std::array<const char*, 12> elementTexts = {
        "nan", "inf", "-1", "0", "1e999", "4000000000", "-2147483649", "99999999999999999999", "", " 1 ", "x", "&amp;"};
    static const std::string markup = "<>/\"=_-0123456789 &;!?x\t\r\n";
    const auto lines = lineRanges(text);
    switch (below(12)) {
      case 0: {  // one byte
        const char c = below(2) == 0 ? markup[below(markup.size())] : static_cast<char>(below(256));
        text[below(text.size())] = c;
        break;
      }
      case 1:  // a range cut out
        text.erase(below(text.size()), 1 + below(16));
        break;
      case 2: {  // a range copied elsewhere
        const std::size_t from = below(text.size());
        const std::string range = text.substr(from, 1 + below(64));
        text.insert(below(text.size() + 1), range);
        break;
      }
      case 3: {  // a line removed
        const auto line = lines[below(lines.size())];
        text.erase(line.first, line.second);
        break;
      }
      case 4: {  // a line copied elsewhere
        const auto line = lines[below(lines.size())];
        const std::string copy = text.substr(line.first, line.second);
        text.insert(lines[below(lines.size())].first, copy);
        break;
      }
      case 5: {  // two lines swapped
        auto a = lines[below(lines.size())];
        auto b = lines[below(lines.size())];
        if (a.first > b.first) std::swap(a, b);
        if (a.first == b.first) break;
        const std::string first = text.substr(a.first, a.second);
        const std::string second = text.substr(b.first, b.second);
        text.replace(b.first, b.second, first);
        text.replace(a.first, a.second, second);
        break;
      }
      case 6: {  // another attribute value
        const auto values = after(text, "=\"");
        if (values.empty()) break;
        const std::size_t start = values[below(values.size())];
        const auto end = text.find('"', start);
        if (end != std::string::npos) text.replace(start, end - start, pick(attributeValues));
        break;
      }
      case 7: {  // an attribute removed
        const auto values = after(text, "=\"");
        if (values.empty()) break;
        const std::size_t value = values[below(values.size())];
        const auto start = text.rfind(' ', value);
        const auto end = text.find('"', value);
        if (start != std::string::npos && end != std::string::npos) text.erase(start, end + 1 - start);
        break;
      }
      case 8:
      case 9: {  // another value
        const auto texts = values(text);
        if (texts.empty()) break;
        const auto value = texts[below(texts.size())];
        text.replace(value.first, value.second, pick(elementTexts));
        break;
      }
      case 10: {  // a tag name changed or made long
        const auto tags = after(text, "<");
        const std::size_t start = tags[below(tags.size())] + (below(2) == 0 ? 1 : 0);
        const std::size_t length = below(4) == 0 ? 1000 + below(20000) : 1 + below(3);
        text.insert(std::min(start, text.size()), std::string(length, below(2) == 0 ? 'x' : '_'));
        break;
      }
      default:  // an early end
        text.resize(below(text.size()));
        break;
    }
  }

  std::mt19937 random_;
};

}  // namespace tes::test
