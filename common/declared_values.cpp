/*
 * Turns declarations of an archive's elements into checks on the text they hold. The static makers
 * fill in a kind and the fields that kind needs; refusal() then switches on the kind, tests the
 * form of the text first and its range or list second, and answers with the reason or with an
 * empty string for an accepted text. DeclaredFormat keeps such declarations by path, and
 * undeclaredElements() walks an XML text with a stack of open elements to find the paths that have
 * none.
 */
#include "common/declared_values.h"

#include "common/c_numbers.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace tes {

namespace {

// A whole number as the archive writes it: an optional minus sign and
// digits, blanks around them aside; none for anything else or beyond 64 bits.
std::optional<long long> wholeNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  const bool negative = trimmed.startsWith(QLatin1Char('-'));
  const QString digits = negative ? trimmed.mid(1) : trimmed;
  // Eighteen nines are below 2^63 (about 9.22e18), so the sum below cannot overflow. Leading zeros
  // count towards the eighteen, and a lone "-" leaves no digits and is refused.
  if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
  long long value = 0;
  for (const QChar c : digits) {
    // Compared with '0' and '9' because QChar::isDigit() also accepts the digits of other scripts,
    // for which subtracting '0' gives a wrong value.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  return negative ? -value : value;
}

QString codeList(const std::vector<std::pair<int, QString>>& codes) {
  QStringList words;
  // The word goes in last, so a "%1" within it is not taken for a place by a later arg().
  for (const auto& [number, word] : codes) words << QStringLiteral("%1 (%2)").arg(number).arg(word);
  return words.join(QStringLiteral(", "));
}

}  // namespace

DeclaredValue DeclaredValue::group() { return {}; }

// The kind stays Group, so refusal() treats an entry like any other group.
DeclaredValue DeclaredValue::entry(const QString& words, const QString& nameElement) {
  DeclaredValue value;
  value.entryWords = words;
  value.entryNameElement = nameElement;
  return value;
}

DeclaredValue DeclaredValue::count(const QString& meaning) {
  // The archive's sizes are as wide as the machine's; the structure's check
  // holds a list's count to its entries.
  DeclaredValue value = integer(meaning, NumberRange::zeroOrMore(QStringLiteral("a count")));
  // Set after integer(), which cuts the top to INT_MAX: a count of 3000000000 would lie above
  // that.
  value.range.top = 1e18;
  return value;
}

DeclaredValue DeclaredValue::integer(const QString& meaning, const NumberRange& range) {
  DeclaredValue value;
  value.kind = Kind::Integer;
  value.meaning = meaning;
  value.range = range;
  // No whole number of the files is wider than an int.
  if (value.range.bottom < INT_MIN) value.range.bottom = INT_MIN;
  // Only a wider range is cut: bounds of 0 and 1e12 become 0 and 2147483647, while 0 and 10 stay.
  if (value.range.top > INT_MAX) value.range.top = INT_MAX;
  return value;
}

DeclaredValue DeclaredValue::real(const QString& meaning, const NumberRange& range) {
  DeclaredValue value;
  value.kind = Kind::Real;
  value.meaning = meaning;
  value.range = range;
  return value;
}

DeclaredValue DeclaredValue::single(const QString& meaning, const NumberRange& range) {
  DeclaredValue value = real(meaning, range);
  value.kind = Kind::Single;
  return value;
}

DeclaredValue DeclaredValue::flag(const QString& meaning) {
  DeclaredValue value;
  value.kind = Kind::Flag;
  value.meaning = meaning;
  return value;
}

DeclaredValue DeclaredValue::code(const QString& meaning, std::vector<std::pair<int, QString>> codes) {
  DeclaredValue value;
  value.kind = Kind::Code;
  value.meaning = meaning;
  value.codes = std::move(codes);
  return value;
}

// An empty `emptyMeans` makes an empty text a refusal. `unique` is only stored here; refusal()
// does not look at it.
DeclaredValue DeclaredValue::text(const QString& meaning, const QString& emptyMeans, bool unique) {
  DeclaredValue value;
  value.kind = Kind::Text;
  value.meaning = meaning;
  value.emptyMeans = emptyMeans;
  value.unique = unique;
  return value;
}

DeclaredValue DeclaredValue::id(const QString& meaning, std::function<bool(const std::string&)> form, bool unique) {
  DeclaredValue value;
  value.kind = Kind::Id;
  value.meaning = meaning;
  value.idForm = std::move(form);
  value.unique = unique;
  return value;
}

// An empty result means accepted, so each path that refuses must return words.
QString DeclaredValue::refusal(const QString& text) const {
  switch (kind) {
    case Kind::Group:
      return QStringLiteral("holds a value where elements belong");
    case Kind::Integer: {
      const std::optional<long long> number = wholeNumber(text);
      if (!number) return QStringLiteral("is not a whole number");
      // A double holds whole numbers exactly up to 2^53, far beyond the int bounds integer() sets,
      // so the rounding of a longer number cannot bring it within them.
      return range.refusal(static_cast<double>(*number));
    }
    case Kind::Real:
    case Kind::Single: {
      const std::optional<double> number = finiteCNumber(text);
      if (!number) return QStringLiteral("is not a finite number in the C form (such as 0.5 or 1e-6)");
      if (kind == Kind::Real) return range.refusal(*number);
      // The program keeps the value as a float and compares it so; the
      // words keep the declared bounds.
      const float kept = static_cast<float>(*number);
      // 1e39 is finite as a double but infinite as a float, whose largest value is about 3.4e38.
      if (!std::isfinite(kept)) return QStringLiteral("is beyond what a single-precision number holds");
      NumberRange asKept = range;
      // The bounds are rounded as the value is. With a top of 0.1, the text "0.1" is kept as about
      // 0.1000000015, which is above the double 0.1 but equal to the rounded top.
      asKept.bottom = static_cast<float>(range.bottom);
      asKept.top = static_cast<float>(range.top);
      if (asKept.holds(kept)) return QString();
      const QString words = range.refusal(*number);
      // The words are empty when the number as written lies within the declared bounds and only
      // its float does not. The rounded range then gives the reason, as an empty answer would
      // accept the value.
      return words.isEmpty() ? asKept.refusal(kept) : words;
    }
    case Kind::Flag: {
      const QString trimmed = text.trimmed();
      // The text is compared, not its number, so "01" and "true" are refused.
      if (trimmed == QLatin1String("0") || trimmed == QLatin1String("1")) return QString();
      return QStringLiteral("is neither 0 (no) nor 1 (yes)");
    }
    case Kind::Code: {
      const std::optional<long long> number = wholeNumber(text);
      // A text that is no whole number matches no code and gets the same refusal as an unknown
      // number; an empty list refuses everything.
      for (const auto& known : codes) {
        if (number && *number == known.first) return QString();
      }
      return QStringLiteral("is not one of ") + codeList(codes);
    }
    case Kind::Text:
      // The text is not trimmed, so one of blanks alone counts as a name.
      if (text.isEmpty() && emptyMeans.isEmpty()) return QStringLiteral("is empty, which names nothing");
      return QString();
    case Kind::Id:
      // Without a form every text is refused; calling an empty std::function would throw.
      if (idForm && idForm(text.trimmed().toStdString())) return QString();
      return QStringLiteral("is not an id");
  }
  return QString();
}

DeclaredFormat::DeclaredFormat(std::string rootElement, std::map<std::string, DeclaredValue> declarations)
    : rootElement_(std::move(rootElement)), declarations_(std::move(declarations)) {}

// The pointer leads into the format's own map, so it must not outlive the format.
const DeclaredValue* DeclaredFormat::find(const std::string& path) const {
  const auto found = declarations_.find(path);
  return found == declarations_.end() ? nullptr : &found->second;
}

// The reader also stops at malformed XML; the paths met before the error are then returned, with
// no sign of the error itself.
std::vector<std::string> DeclaredFormat::undeclaredElements(const std::string& archiveText) const {
  std::vector<std::string> undeclared;
  QXmlStreamReader xml(QString::fromStdString(archiveText));
  std::vector<std::string> open;
  // -1 until the root element is met, then its depth counted from 1, and -2 once it has closed, so
  // that a second element of that name does not start the search again.
  int rootDepth = -1;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      open.push_back(xml.name().toString().toStdString());
      if (rootDepth == -1 && open.back() == rootElement_) {
        rootDepth = static_cast<int>(open.size());
        continue;
      }
      if (rootDepth < 0) continue;
      std::string path;
      // The depth of the root is also the index of the first element below it: with a, root, list
      // and item open, the depth is 2 and the path "list/item".
      for (std::size_t n = static_cast<std::size_t>(rootDepth); n < open.size(); ++n) {
        path += (path.empty() ? "" : "/") + open[n];
      }
      // The search keeps the order met and names a path once, however many items of a list share
      // it.
      if (find(path) == nullptr && std::find(undeclared.begin(), undeclared.end(), path) == undeclared.end()) {
        undeclared.push_back(path);
      }
    } else if (token == QXmlStreamReader::EndElement) {
      // Tested before the pop, while the closing element is still on the stack. After it, the end
      // of a direct child would already match the root's depth.
      if (static_cast<int>(open.size()) == rootDepth) rootDepth = -2;
      open.pop_back();
    }
  }
  return undeclared;
}

}  // namespace tes
