#pragma once
// The text of a Boost XML archive, checked before the archive library reads
// it. The library trusts what it reads: it compares an end tag with the name
// it expects beyond the end of that name, indexes its class table with any
// class id, takes any archive version and reads the archive's end tag in a
// destructor. A loader therefore walks the whole text with an
// XmlArchiveWalker first, element by element in the order in which the library
// will read them, and gives the library only text that has passed.
//
// The walker knows the archive's frame (declaration, document type, the
// "boost_serialization" element with its signature and version, nothing after
// it) and the rules every element follows (well-formed, no comments,
// processing instructions, character data sections or empty-element tags,
// names of bounded length, only the attributes the library reads, class ids
// of at least -1). What lies inside the archive is for each file kind's own
// check, written with the walker's steps.

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tes {

class DeclaredFormat;
struct DeclaredValue;

// What is wrong with a text, with its line.
class XmlArchiveTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XmlArchiveWalker {
 public:
  // `fileKind` names the kind of file in messages ("a geometry file").
  // `newestArchiveVersion` is the archive version of the library in use.
  XmlArchiveWalker(const std::string& text, std::string fileKind, int newestArchiveVersion);
  XmlArchiveWalker(const XmlArchiveWalker&) = delete;
  XmlArchiveWalker& operator=(const XmlArchiveWalker&) = delete;

  // The declaration, the document type and the archive's start tag.
  void readProlog();
  // The archive's end tag and nothing but white space after it.
  void readEpilog();

  // The next start or end tag; white space between them is skipped.
  QXmlStreamReader::TokenType nextTag();
  // Makes the next nextTag() answer the current tag again, for a check that
  // looks at a tag before it knows which step reads it.
  void keepTag() { tagKept_ = true; }
  void expectStart(const char* name);
  void expectEnd(const char* name);
  // An element without attributes that holds a value; answers its text.
  QString readValue(const char* name);
  // From here to the end of the current element, which must be the format's
  // root, every element is read through the format's declarations: one it
  // does not declare, a value outside its declaration and a unique name
  // given twice are refused, named by the element and the entry it is in.
  void declare(const DeclaredFormat& format);

  // The current start tag's attributes, which must be exactly the given ones.
  QXmlStreamAttributes checkedAttributes(std::initializer_list<const char*> required) const;

  QStringRef elementName() const { return xml_.qualifiedName(); }
  QXmlStreamAttributes attributes() const { return xml_.attributes(); }
  int archiveVersion() const { return archiveVersion_; }
  const std::string& fileKind() const { return fileKind_; }

  [[noreturn]] void fail(const std::string& what) const;

  // A decimal number of at most nine digits, optionally negative.
  static std::optional<int> parseSmallInteger(const QString& text, bool allowNegative);
  // A text cut for a message.
  static std::string shortened(const QString& text);

 private:
  [[noreturn]] void failOnXmlError() const;
  void checkStartTag() const;
  void enterElement();
  void leaveElement();
  // Fails where the declared format does not declare the current element.
  void requireDeclared() const;
  // The path of the open element at `depth` below the declared root.
  std::string declaredPath(std::size_t depth) const;
  // The entry of a list the current value belongs to: "initial condition 2 (L)".
  QString entryPlace() const;
  void checkDeclaredValue(const QString& text);

  // An element being read, with what a refusal inside it names.
  struct OpenElement {
    QString name;
    int index = 0;                      // among its parent's children of that name
    std::map<QString, int> children;    // by name, so far
    std::map<QString, QString> values;  // the texts of its value children
  };

  QString source_;
  QXmlStreamReader xml_;
  std::string fileKind_;
  int newestArchiveVersion_;
  int archiveVersion_ = 0;
  bool tagKept_ = false;
  std::vector<OpenElement> open_;
  const DeclaredFormat* format_ = nullptr;
  std::size_t formatDepth_ = 0;  // the number of open elements at the format's root
  std::map<std::string, std::set<QString>> uniqueTexts_;
};

// Runs a check of the archive's content between the prolog and the epilog;
// answers an empty text when the whole text may be given to the library,
// else what is wrong and on which line.
std::string findXmlArchiveProblem(const std::string& text, const std::string& fileKind, int newestArchiveVersion,
                                  const std::function<void(XmlArchiveWalker&)>& checkContent);

// Reads the whole file into `content`. Answers an empty text, or what went
// wrong.
std::string readWholeFile(const std::string& path, std::string& content);

// Writes the complete text of a file; a file that cannot be opened is left as
// it was. Answers an empty text, or what went wrong.
std::string writeWholeFile(const std::string& path, const std::string& text);

}  // namespace tes
