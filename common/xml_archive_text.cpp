/*
 * Walks the text of a boost_serialization XML archive token by token, turns the first departure
 * from the expected form into a message, and also reads and writes whole files as strings.
 * findXmlArchiveProblem sets the order: readProlog enters the archive, the caller's checkContent
 * asks for elements in the sequence it expects, and readEpilog makes sure nothing follows. Tags
 * push and pop open_, the stack that sibling numbers, declared paths and the places named in
 * messages come from. After declare, elements expected below the format's root must be known to
 * it, and their values are checked as they are read.
 */
#include "common/xml_archive_text.h"

#include "common/complete_file_writer.h"
#include "common/declared_values.h"

#include <QStringRef>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace tes {

namespace {

// Longer than any name an archive of ours holds; a name beyond it is damage,
// and the library copies every name it reads.
constexpr int kLongestName = 128;

// The attributes the library reads; it ignores others, so a file holding
// them was not written by it.
bool isLibraryAttribute(const QStringRef& name) {
  static const char* const names[] = {"class_id", "class_id_reference", "tracking_level",
                                      "version",  "object_id",          "object_id_reference"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* known) { return name == QLatin1String(known); });
}

// The text as Latin-1, so that every byte is one character: names and
// labels are stored byte for byte in whatever encoding the writer used.
// Control characters, which XML does not allow but the library reads in
// values, become a plain character; they cannot form markup.
QString readableText(const std::string& text) {
  std::string bytes = text;
  // Replaced one for one, never removed: line numbers and the offsets checkStartTag uses still fit
  // the file.
  for (char& c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
  }
  return QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// The reader is built from source_, so source_ must stay declared before xml_ in the class. It is
// kept afterwards because checkStartTag looks up single characters in it.
XmlArchiveWalker::XmlArchiveWalker(const std::string& text, std::string fileKind, int newestArchiveVersion)
    : source_(readableText(text)),
      xml_(source_),
      fileKind_(std::move(fileKind)),
      newestArchiveVersion_(newestArchiveVersion) {
  // Without namespace processing a colon is an ordinary character of a name, and no prefix has to
  // be declared.
  xml_.setNamespaceProcessing(false);
}

// Always throws, so code after a call is not reached; several switch cases here rely on that
// instead of a break. The line is the one the reader has got to, which for a long token is where
// it ends.
void XmlArchiveWalker::fail(const std::string& what) const {
  throw XmlArchiveTextError("line " + std::to_string(xml_.lineNumber()) + ": " + what);
}

void XmlArchiveWalker::failOnXmlError() const {
  if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) fail("the file ends early");
  fail("not well-formed XML: " + xml_.errorString().toStdString());
}

// Takes plain digits only: no plus sign, no blanks. At most 9 digits are read, so the largest
// value, 999999999, fits an int and the sum cannot overflow. With allowNegative "-12" gives the
// digits "12" and then -12, while "-" alone leaves no digits and gives none.
std::optional<int> XmlArchiveWalker::parseSmallInteger(const QString& text, bool allowNegative) {
  const bool negative = allowNegative && text.startsWith(QLatin1Char('-'));
  const QString digits = negative ? text.mid(1) : text;
  if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
  int value = 0;
  for (const QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  return negative ? -value : value;
}

std::string XmlArchiveWalker::shortened(const QString& text) {
  // The text holds the file's bytes one per character: the cut never falls
  // inside a character of a UTF-8 name, which would leave a broken one.
  int limit = 40;
  const auto continuesCharacter = [&text](int at) { return (text.at(at).unicode() & 0xC0) == 0x80; };
  // Steps back from the cut to the first byte of the character it would split. With 39 plain
  // letters followed by a two-byte character, position 40 holds its second byte, so the limit
  // drops to 39 and the whole character is left out. A text of 40 bytes or fewer keeps the limit
  // and gets no dots.
  if (text.size() > limit) {
    while (limit > 0 && continuesCharacter(limit)) --limit;
  }
  const std::string bytes = text.left(limit).toLatin1().toStdString();
  return text.size() > limit ? bytes + "..." : bytes;
}

// Reads up to the archive's start tag: "continue" goes on to the next token, and only a start
// element leaves the switch and then the loop.
void XmlArchiveWalker::readProlog() {
  while (true) {
    const auto token = xml_.readNext();
    switch (token) {
      case QXmlStreamReader::StartDocument:
        continue;
      case QXmlStreamReader::DTD:
        // A "[" opens an internal subset, where entities could be declared; only the bare document
        // type is taken.
        if (xml_.dtdName() != QLatin1String("boost_serialization") || xml_.text().contains(QLatin1Char('['))) {
          fail("the document type is not the one of " + fileKind_);
        }
        continue;
      case QXmlStreamReader::Characters:
        if (xml_.isWhitespace()) continue;
        fail("text before the archive");
      case QXmlStreamReader::StartElement:
        break;
      case QXmlStreamReader::Invalid:
        failOnXmlError();
      default:
        fail("the file does not start with an archive");
    }
    break;
  }
  if (xml_.qualifiedName() != QLatin1String("boost_serialization")) fail("the file does not hold an archive");
  const QXmlStreamAttributes attributes = xml_.attributes();
  const auto version = parseSmallInteger(attributes.value(QLatin1String("version")).toString(), false);
  // Two attributes in all, with both the signature and a readable version among them, leave no
  // room for a third. A missing version reads as an empty text, which parseSmallInteger refuses.
  if (attributes.size() != 2 ||
      attributes.value(QLatin1String("signature")) != QLatin1String("serialization::archive") || !version) {
    fail("the archive's start tag is not the one of " + fileKind_);
  }
  // The library reads any archive version; a newer one may lay the file out
  // in ways it cannot know.
  if (*version > newestArchiveVersion_) {
    fail("the archive version " + std::to_string(*version) + " is newer than this program reads");
  }
  archiveVersion_ = *version;
  // This tag did not come through nextTag, so it is checked and entered here. It becomes the
  // bottom of open_, which readEpilog's nextTag takes off again.
  checkStartTag();
  enterElement();
}

// Expects checkContent to have read everything up to, but not including, the archive's own end
// tag.
void XmlArchiveWalker::readEpilog() {
  if (nextTag() != QXmlStreamReader::EndElement) fail("an element follows the archive's content");
  while (!xml_.atEnd()) {
    const auto token = xml_.readNext();
    if (token == QXmlStreamReader::EndDocument) return;
    if (token == QXmlStreamReader::Invalid) failOnXmlError();
    if (token != QXmlStreamReader::Characters || !xml_.isWhitespace()) fail("content follows the archive");
  }
  // The reader is also at its end after an error, so leaving the loop does not yet mean that the
  // document was complete.
  if (xml_.hasError()) failOnXmlError();
}

// "<name/>" is one element for XML but a start tag without an end tag for the
// library; names are bounded; and the library reads class ids into a table
// in which only -1 (the empty pointer) stands below the first entry.
void XmlArchiveWalker::checkStartTag() const {
  // The offset lies just behind the tag's ">", so the character two before it is the "/" of an
  // empty element. In "<a/>" the offset is 4 and position 2 holds the slash.
  const qint64 end = xml_.characterOffset();
  if (end >= 2 && end <= source_.size() && source_.at(static_cast<int>(end - 2)) == QLatin1Char('/')) {
    fail("the element \"" + shortened(xml_.qualifiedName().toString()) + "\" has no end tag");
  }
  if (xml_.qualifiedName().size() > kLongestName) fail("an element name is too long");
  // The archive's own tag carries a signature, which is no library attribute; readProlog has
  // checked its attributes already.
  if (xml_.qualifiedName() == QLatin1String("boost_serialization")) return;
  for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
    if (!isLibraryAttribute(attribute.qualifiedName())) {
      fail("the element \"" + shortened(xml_.qualifiedName().toString()) + "\" has an unexpected attribute \"" +
           shortened(attribute.qualifiedName().toString()) + "\"");
    }
    // The prefix covers class_id and class_id_reference alike. "-1" passes, "-2" is parsed and
    // then refused, and an id of ten digits is refused by the parser.
    if (attribute.qualifiedName().startsWith(QLatin1String("class_id"))) {
      const auto id = parseSmallInteger(attribute.value().toString(), true);
      if (!id || *id < -1) {
        fail("the class id \"" + shortened(attribute.value().toString()) + "\" is out of range");
      }
    }
  }
}

QXmlStreamReader::TokenType XmlArchiveWalker::nextTag() {
  // A kept tag is handed out a second time without being checked, entered or left again, so open_
  // changes once per tag.
  if (tagKept_) {
    tagKept_ = false;
    return xml_.tokenType();
  }
  while (true) {
    const auto token = xml_.readNext();
    switch (token) {
      case QXmlStreamReader::Characters:
        if (xml_.isWhitespace() && !xml_.isCDATA()) continue;
        fail("text where elements belong");
      case QXmlStreamReader::StartElement:
        checkStartTag();
        enterElement();
        return token;
      case QXmlStreamReader::EndElement:
        leaveElement();
        return token;
      case QXmlStreamReader::Invalid:
        failOnXmlError();
      default:
        fail("comments, processing instructions and entities are not part of " + fileKind_);
    }
  }
}

void XmlArchiveWalker::expectStart(const char* name) {
  if (nextTag() != QXmlStreamReader::StartElement) fail(std::string("the element \"") + name + "\" is missing");
  if (xml_.qualifiedName() != QLatin1String(name)) {
    // For a start tag, nextTag has already pushed the element, so requireDeclared below sees its
    // full path.
    fail("found the element \"" + shortened(xml_.qualifiedName().toString()) + "\" where \"" + name +
         "\" belongs");
  }
  // Where the structure reads an element, the format must say what it holds.
  requireDeclared();
}

// The name serves the message only: in well-formed XML an end tag can only close the innermost
// open element. nextTag has already taken that element off open_ when this returns.
void XmlArchiveWalker::expectEnd(const char* name) {
  if (nextTag() != QXmlStreamReader::EndElement) {
    fail("found the element \"" + shortened(xml_.qualifiedName().toString()) + "\" where \"" + name + "\" ends");
  }
}

// Returns the text untrimmed, joined from however many pieces the reader delivers; an empty
// element gives an empty text, which is checked like any other.
QString XmlArchiveWalker::readValue(const char* name) {
  expectStart(name);
  if (!xml_.attributes().isEmpty()) fail(std::string("the element \"") + name + "\" has attributes");
  QString value;
  while (true) {
    const auto token = xml_.readNext();
    if (token == QXmlStreamReader::EndElement) {
      // Must come before leaveElement: the check takes the element's name and path from the top of
      // open_.
      checkDeclaredValue(value);
      leaveElement();
      return value;
    }
    if (token == QXmlStreamReader::Characters && !xml_.isCDATA()) {
      value += xml_.text();
      continue;
    }
    if (token == QXmlStreamReader::Invalid) failOnXmlError();
    fail(std::string("the element \"") + name + "\" holds more than a value");
  }
}

// Call it while the format's root element is the innermost open one. Only a pointer is kept, so
// the format must outlive the walk through that element. formatDepth_ counts the root itself, so
// declared paths start with its children.
void XmlArchiveWalker::declare(const DeclaredFormat& format) {
  if (open_.empty() || open_.back().name != QString::fromStdString(format.rootElement())) {
    fail("the element \"" + format.rootElement() + "\" is missing");
  }
  format_ = &format;
  formatDepth_ = open_.size();
  uniqueTexts_.clear();
}

void XmlArchiveWalker::enterElement() {
  OpenElement element;
  element.name = xml_.qualifiedName().toString();
  // Numbers siblings of the same name from 0: the third "item" of a parent gets index 2, whatever
  // other elements stand between.
  if (!open_.empty()) element.index = open_.back().children[element.name]++;
  open_.push_back(std::move(element));
}

void XmlArchiveWalker::requireDeclared() const {
  if (format_ == nullptr || open_.size() <= formatDepth_) return;
  const std::string path = declaredPath(open_.size());
  if (format_->find(path) == nullptr) {
    fail("the element \"" + shortened(QString::fromStdString(path)) + "\" is not part of " + fileKind_);
  }
}

void XmlArchiveWalker::leaveElement() {
  if (open_.empty()) return;
  open_.pop_back();
  // Fewer open elements than formatDepth_ means that the format's root has just closed; what
  // follows is no longer held against the format.
  if (open_.size() < formatDepth_) format_ = nullptr;
}

// Joins the names below the format's root down to the given depth. With formatDepth_ 2 and the
// open elements archive, root, a, b, depth 4 gives "a/b" and depth 3 gives "a".
std::string XmlArchiveWalker::declaredPath(std::size_t depth) const {
  std::string path;
  for (std::size_t n = formatDepth_; n < depth && n < open_.size(); ++n) {
    path += (path.empty() ? "" : "/") + open_[n].name.toStdString();
  }
  return path;
}

// Names the innermost entry around the current value, searching outwards from its parent; empty
// when no enclosing element is declared as an entry. Needs a format in force and an open element
// below its root.
QString XmlArchiveWalker::entryPlace() const {
  for (std::size_t depth = open_.size() - 1; depth > formatDepth_; --depth) {
    const DeclaredValue* declared = format_->find(declaredPath(depth));
    if (declared == nullptr || declared->entryWords.isEmpty()) continue;
    const OpenElement& entry = open_[depth - 1];
    QString place = declared->entryWords + QLatin1Char(' ') + QString::number(entry.index);
    // Only values read so far are known, so an entry whose name element comes after the refused
    // value is given by its number alone.
    const auto name = entry.values.find(declared->entryNameElement);
    if (!declared->entryNameElement.isEmpty() && name != entry.values.end() && !name->second.trimmed().isEmpty()) {
      place += QStringLiteral(" (") + QString::fromLatin1(shortened(name->second.trimmed()).c_str()) + QLatin1Char(')');
    }
    return place;
  }
  return QString();
}

void XmlArchiveWalker::checkDeclaredValue(const QString& text) {
  // Stored in the parent before any check, and with no format in force too, so that entryPlace can
  // find an entry's name. A later value of the same element name replaces it.
  if (open_.size() >= 2) open_[open_.size() - 2].values[open_.back().name] = text;
  if (format_ == nullptr || open_.size() <= formatDepth_) return;
  const std::string path = declaredPath(open_.size());
  // Not null here because readValue calls expectStart first, whose requireDeclared refuses a path
  // the format lacks. Another caller would have to do the same.
  const DeclaredValue& declared = *format_->find(path);
  const bool isText = declared.kind == DeclaredValue::Kind::Text || declared.kind == DeclaredValue::Kind::Id;
  const auto what = [&] {
    const QString place = entryPlace();
    const QString shown = QString::fromLatin1(shortened(text.trimmed()).c_str());
    return declared.meaning + QStringLiteral(" (") + open_.back().name + QLatin1Char(')') +
           (place.isEmpty() ? QString() : QStringLiteral(" of ") + place) + QStringLiteral(" is ") +
           (shown.isEmpty() ? QStringLiteral("empty") : isText ? QLatin1Char('"') + shown + QLatin1Char('"') : shown);
  };
  const QString refusal = declared.refusal(text);
  // toLatin1 turns the characters back into the file's own bytes, so a UTF-8 name comes out whole.
  // The format's own words must therefore keep to Latin-1 characters.
  if (!refusal.isEmpty()) fail((what() + QStringLiteral(", which ") + refusal).toLatin1().toStdString());
  // The path holds no entry numbers, so a text must be unique among all entries under the declared
  // root, not just within one parent. Blanks around it do not count: " 7" repeats "7".
  if (declared.unique && !uniqueTexts_[path].insert(text.trimmed()).second) {
    fail((what() + QStringLiteral(", which an entry before holds already: each one is unique")).toLatin1().toStdString());
  }
}

// The attributes must be exactly the required ones: the first loop refuses extra ones, the second
// missing ones.
QXmlStreamAttributes XmlArchiveWalker::checkedAttributes(std::initializer_list<const char*> required) const {
  const QXmlStreamAttributes attributes = xml_.attributes();
  for (const QXmlStreamAttribute& attribute : attributes) {
    const auto named = [&](const char* name) { return attribute.qualifiedName() == QLatin1String(name); };
    if (std::none_of(required.begin(), required.end(), named)) {
      fail("the element \"" + shortened(xml_.qualifiedName().toString()) + "\" has an unexpected attribute \"" +
           shortened(attribute.qualifiedName().toString()) + "\"");
    }
  }
  for (const char* name : required) {
    if (!attributes.hasAttribute(QLatin1String(name))) {
      fail("the element \"" + shortened(xml_.qualifiedName().toString()) + "\" lacks the attribute \"" + name + "\"");
    }
  }
  return attributes;
}

// An empty result means that no problem was found. Only XmlArchiveTextError becomes a message; any
// other exception from checkContent goes on to the caller. The size limit also keeps the
// conversion to int in readableText in range.
std::string findXmlArchiveProblem(const std::string& text, const std::string& fileKind, int newestArchiveVersion,
                                  const std::function<void(XmlArchiveWalker&)>& checkContent) {
  // Far beyond any file of ours, and within what one QString holds.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4)) return "the file is too large";
  try {
    XmlArchiveWalker walker(text, fileKind, newestArchiveVersion);
    walker.readProlog();
    checkContent(walker);
    walker.readEpilog();
  } catch (const XmlArchiveTextError& error) {
    return error.what();
  }
  return std::string();
}

// Returns an empty string on success, else the message. content is assigned last, so a file that
// cannot be opened leaves it as it was; an empty file is a success with empty content.
std::string readWholeFile(const std::string& path, std::string& content) {
  std::ifstream file(path);
  if (!file.is_open()) return "cannot open \"" + path + "\"";
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return "cannot read \"" + path + "\"";
  content = text.str();
  return std::string();
}

std::string writeWholeFile(const std::string& path, const std::string& text) {
  // Put in the old file's place only when complete, and synced with its folder.
  CompleteFileWriter file(QString::fromStdString(path));
  // The system's reason (a folder that cannot be written, a full disk) is what the user can act on.
  if (!file.open()) return "cannot open \"" + path + "\" for writing: " + file.errorString().toStdString();
  // commit runs only after a successful write, so a failed write never gets as far as replacing
  // the old file.
  if (!file.write(QByteArray(text.data(), static_cast<int>(text.size()))) || !file.commit())
    return "cannot write \"" + path + "\": " + file.errorString().toStdString();
  return std::string();
}

}  // namespace tes
