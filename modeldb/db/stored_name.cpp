#include "modeldb/db/stored_name.h"

#include <algorithm>

namespace tes::db {

namespace {

// The longest beginning of a name a message quotes.
constexpr int kQuotedCharacters = 40;

bool isLineEnd(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || isLineEnd(c); }

// What the character is, for the message: "a line end (U+000A)".
QString controlWords(char32_t c) {
  const QString code = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
  if (c == 0) return QStringLiteral("a NUL (%1)").arg(code);
  if (isLineEnd(c)) return QStringLiteral("a line end (%1)").arg(code);
  if (c == 0x09) return QStringLiteral("a tab (%1)").arg(code);
  return QStringLiteral("the control character %1").arg(code);
}

// The name's beginning as a message quotes it, at most kQuotedCharacters
// characters, cut between characters.
QString quotedBeginning(const QString& name) {
  auto end = name.cbegin();
  for (int characters = 0; end != name.cend() && characters < kQuotedCharacters; ++characters)
    end += end->isHighSurrogate() && end + 1 != name.cend() && (end + 1)->isLowSurrogate() ? 2 : 1;
  const QString shown = textWithControlPictures(QString(name.cbegin(), static_cast<int>(end - name.cbegin())));
  return QLatin1Char('"') + shown + (end != name.cend() ? QString(QChar(0x2026)) : QString()) + QLatin1Char('"');
}

}  // namespace

QString storedNameProblem(const QByteArray& bytes, const QString& shown) {
  // All of the bytes: a NUL is a character of the text, not its end.
  const QString name = QString::fromUtf8(bytes.constData(), bytes.size());
  // Bytes that are UTF-8 come back from their text unchanged; the first one
  // that does not is where the UTF-8 ends.
  const QByteArray again = name.toUtf8();
  if (again != bytes) {
    const auto [at, unused] = std::mismatch(bytes.cbegin(), bytes.cend(), again.cbegin(), again.cend());
    const int offset = static_cast<int>(at - bytes.cbegin());
    return QStringLiteral("%1 holds the byte 0x%2 at byte %3, where no character of UTF-8 begins, and a name is a "
                          "text in UTF-8")
        .arg(quotedBeginning(shown))
        .arg(QString::number(static_cast<uchar>(bytes.at(offset)), 16).toUpper().rightJustified(2, QLatin1Char('0')))
        .arg(offset + 1);
  }
  return nameTextProblem(name);
}

QString nameTextProblem(const QString& name) {
  int character = 0;
  for (auto it = name.cbegin(); it != name.cend(); ++it, ++character) {
    if (it->isHighSurrogate() && it + 1 != name.cend()) {
      ++it;  // a character beyond the first plane is no control character
      continue;
    }
    if (!isControl(it->unicode())) continue;
    return QStringLiteral("%1 holds %2 at character %3, and a name holds no line end or other control character")
        .arg(quotedBeginning(name), controlWords(it->unicode()))
        .arg(character + 1);
  }
  return QString();
}

QString textWithControlPictures(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20)
      shown += QChar(static_cast<char16_t>(0x2400 + u));
    else if (u == 0x7F)
      shown += QChar(0x2421);
    else if (isControl(u))
      shown += QChar(0xFFFD);
    else
      shown += c;
  }
  return shown;
}

QString notPlainAsciiTest(const QString& column) {
  // GLOB reads the text as characters up to a NUL (bytes that are no UTF-8
  // read as characters beyond ASCII); length() counts the characters before
  // a NUL, which a NUL or any character beyond ASCII makes fewer than the
  // bytes.
  return QStringLiteral("(%1 glob '*[^ -~]*' or length(%1) <> length(cast(%1 as blob)))").arg(column);
}

}  // namespace tes::db
