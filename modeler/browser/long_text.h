#pragma once
// Long texts in Netwright's widgets. Laying out a text costs more than
// linear time in its longest word (the word is measured again for every line
// it wraps over), and measuring a name for a list row costs time in its
// length; a model may hold an annotation of megabytes or a name of millions
// of characters. The widgets therefore show such a text only in part, say
// so, and leave the text itself untouched: what is stored stays as it is.

#include <QString>

namespace tes::long_text {

// Annotations up to this many characters are shown (and edited) whole.
constexpr int kShownAnnotationLength = 20000;
// Names up to this many characters are shown whole in list and tree rows.
constexpr int kShownNameLength = 200;

// The beginning of a plain text, at most `limit` characters.
struct Excerpt {
  QString shown;
  bool shortened = false;
  int length = 0;  // of the whole text
};
Excerpt plainExcerpt(const QString& text, int limit = kShownAnnotationLength);

// The name, or its beginning followed by "…" when it is longer than `limit`.
QString shortName(const QString& name, int limit = kShownNameLength);

// The note under an annotation that is shown in part.
QString shortenedNote(int shown, int length);

}  // namespace tes::long_text
