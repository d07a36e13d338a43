#pragma once
// Long texts in Netwright's widgets. Laying out a text costs more than
// linear time in its longest word (the word is measured again for every line
// it wraps over), and measuring a name for a list row costs time in its
// length; a model may hold an annotation of megabytes or a name of millions
// of characters. The widgets therefore show such a text only in part, say
// so, and leave the text itself untouched: what is stored stays as it is.

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QStandardItem;
class QLineEdit;
class QTextEdit;

namespace tes::long_text {

// Annotations up to this many characters are shown (and edited) whole.
constexpr int kShownAnnotationLength = 20000;
// Names up to this many characters are shown whole in list and tree rows.
constexpr int kShownNameLength = 200;
// The beginning of a name that a list or picture reads to show it: shortName
// shortens it exactly as it shortens the whole name.
constexpr int kListedNameLength = kShownNameLength + 1;
// Names up to this many characters are shown whole, and can be edited, in a
// name field (the most a line edit holds).
constexpr int kEditableNameLength = 32767;

// The last place at or before `place` (in UTF-16 units) where the text may
// be cut: between two characters as the user sees them, never inside a
// surrogate pair or between a letter and its combining accent.
int cutPlace(const QString& text, int place);
// The place (in UTF-16 units) after the text's first `count` characters
// (code points, as SQLite counts a text's length and takes its substr), or
// its end.
int placeAfterCharacters(const QString& text, int count);
// The number of characters (code points, as SQLite counts a text's length)
// of the text: a character outside the Basic Multilingual Plane is one.
qint64 characterCount(const QString& text);

// The beginning of a plain text, at most `limit` UTF-16 units, cut between
// characters.
struct Excerpt {
  QString shown;
  bool shortened = false;
  int length = 0;  // of the whole text
};
Excerpt plainExcerpt(const QString& text, int limit = kShownAnnotationLength);

// The name, or its beginning followed by "…" when it is longer than `limit`
// characters: at most `limit` of them, cut between characters.
QString shortName(const QString& name, int limit = kShownNameLength);

// The note under an annotation that is shown in part.
QString shortenedNote(int shown, int length);

// Lets `edit` wrap `shown` in time linear in its length: a word longer than
// a line is broken anywhere when the text has one (the end of such a word
// would be searched again for every line it wraps over); other texts wrap
// at word boundaries.
void setWrapFor(QTextEdit* edit, const QString& shown);

// The tool tip of a name field that shows its name shortened.
QString shortenedNameFieldNote(int length);

// A list or tree row of `prefix` and a name, the name shortened by
// shortName with its length in the tool tip when it is long. The row's text
// is for display: whoever needs the whole name reads the model.
QStandardItem* shortenedRow(const QString& name, const QString& prefix = QString());
// The same from the first kListedNameLength characters of a name (or more)
// and the number of characters of the whole.
QStandardItem* shortenedRow(const QString& beginning, qint64 length, const QString& prefix = QString());

// A plain-text annotation field of an editor page: the annotation whole, or
// its beginning, read-only, with the note of shortenedNote under the field.
// While the annotation is shown in part, the field's text is not the
// annotation: the page stores text(), and its change slot writes nothing
// when isShortened(). A text edit does not give back every text as it was
// given (carriage returns go, a missing annotation comes back empty), so
// text() answers the annotation as given until the user changes the
// field's text.
class AnnotationField : public QObject {
  Q_OBJECT

 public:
  // The note is placed under the edit, in the edit's place in its layout.
  explicit AnnotationField(QTextEdit* edit);
  // The same with a note the form already has in its place.
  AnnotationField(QTextEdit* edit, QLabel* note);

  void show(const QString& annotation);
  bool isShortened() const { return shortened_; }
  // The annotation to store.
  QString text() const;
  // True when the user changed the field's text from the annotation shown.
  bool isEdited() const;
  // A field shown in part stays read-only.
  void setReadOnly(bool readOnly);
  QLabel* note() const { return note_; }

 private:
  QPointer<QTextEdit> edit_;
  QLabel* note_ = nullptr;
  bool readOnly_ = false;
  bool shortened_ = false;
  bool showing_ = false;
  QString given_;
  QString shownAs_;  // the field's text for given_
};

// A name field of an editor page: names a line edit can hold are shown whole;
// a longer one is shown shortened, read-only, with its length in the tool
// tip, and text() answers it whole. The page's edit slots write nothing
// while isShortened() (setText sends textChanged).
class NameField : public QObject {
  Q_OBJECT

 public:
  explicit NameField(QLineEdit* edit, int editableLength = kEditableNameLength);

  void show(const QString& name);
  bool isShortened() const { return shortened_; }
  // The name to store.
  QString text() const;
  // True when the user put more characters into the field than a name of it may have.
  bool isTooLong() const;
  void setReadOnly(bool readOnly);
  int editableLength() const { return editableLength_; }

 private:
  QPointer<QLineEdit> edit_;
  int editableLength_;
  bool readOnly_ = false;
  bool shortened_ = false;
  QString given_;
};

}  // namespace tes::long_text
