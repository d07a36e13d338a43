#pragma once
// What each element of an archive file may hold, declared once per format:
// the kind of its value, its bounds, the words of a code, what an empty text
// means, whether a name may come twice. The file's text check reads every
// element through its format's declarations (XmlArchiveWalker::declare), so
// that no element is read without a meaning and a value outside it is
// refused where it is read, named by its element and the item it belongs to.

#include "common/number_range.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tes {

struct DeclaredValue {
  enum class Kind {
    Group,    // holds elements, no value
    Integer,  // a whole number within `range`
    Real,     // a number in the C form within `range`
    Single,   // a Real kept as a float: compared as the float it is read into
    Flag,     // 0 or 1
    Code,     // one of `codes`
    Text,     // any text; empty only where `emptyMeans` says what it stands for
    Id,       // an id in the form `idForm` checks, blanks around it aside
  };

  Kind kind = Kind::Group;
  // The value in the words of a refusal: "the organelle".
  QString meaning;
  NumberRange range;
  std::vector<std::pair<int, QString>> codes;
  QString emptyMeans;
  bool unique = false;
  std::function<bool(const std::string&)> idForm;
  // For a group that is one entry of a list: how a refusal names the entry
  // ("initial condition"), and the element of the entry whose text follows
  // in brackets ("Complex": "initial condition 2 (L)").
  QString entryWords;
  QString entryNameElement;

  static DeclaredValue group();
  static DeclaredValue entry(const QString& words, const QString& nameElement = QString());
  static DeclaredValue count(const QString& meaning);
  static DeclaredValue integer(const QString& meaning, const NumberRange& range);
  static DeclaredValue real(const QString& meaning, const NumberRange& range);
  static DeclaredValue single(const QString& meaning, const NumberRange& range);
  static DeclaredValue flag(const QString& meaning);
  static DeclaredValue code(const QString& meaning, std::vector<std::pair<int, QString>> codes);
  static DeclaredValue text(const QString& meaning, const QString& emptyMeans, bool unique = false);
  static DeclaredValue id(const QString& meaning, std::function<bool(const std::string&)> form,
                          bool unique = false);

  // Why the text is no value of this declaration, to follow the text:
  // "is negative: a time is zero or more", "is not one of 0 (cytosol), 1
  // (nucleus)"; empty when it is one. A name's repetition is the walker's.
  QString refusal(const QString& text) const;
};

// The declarations of one format, by the path of each element below the
// format's root element ("InitialConditions/item/Organelle").
class DeclaredFormat {
 public:
  DeclaredFormat(std::string rootElement, std::map<std::string, DeclaredValue> declarations);

  const std::string& rootElement() const { return rootElement_; }
  // None for an element the format does not declare.
  const DeclaredValue* find(const std::string& path) const;

  // The paths of every element below the root in an archive's text that have
  // no declaration, in the order met; the check that keeps the declarations
  // complete for what the format's writer emits.
  std::vector<std::string> undeclaredElements(const std::string& archiveText) const;

 private:
  std::string rootElement_;
  std::map<std::string, DeclaredValue> declarations_;
};

}  // namespace tes
