#include "modeler/browser/long_text.h"

#include <QLocale>

namespace tes::long_text {

Excerpt plainExcerpt(const QString& text, int limit) {
  Excerpt excerpt;
  excerpt.length = text.size();
  excerpt.shortened = text.size() > limit;
  excerpt.shown = excerpt.shortened ? text.left(limit) : text;
  return excerpt;
}

QString shortName(const QString& name, int limit) {
  if (name.size() <= limit) return name;
  return name.left(limit) + QChar(0x2026);
}

QString shortenedNote(int shown, int length) {
  const QLocale english(QLocale::English);
  return QStringLiteral("Only the first %1 of the annotation's %2 characters are shown. "
                        "The whole annotation is kept in the model; it is too long to edit here.")
      .arg(english.toString(shown), english.toString(length));
}

}  // namespace tes::long_text
