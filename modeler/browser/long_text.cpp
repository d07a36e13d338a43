/*
 * Shortens long names and annotations for display while the full string stays available to the
 * caller. The free functions pick cut places that avoid splitting a grapheme, and build the
 * excerpts, notes and list rows from them. The two field classes wrap an edit widget: show()
 * records the state first and then fills the widget, so that text() answers correctly even for a
 * handler run by that change. A shortened field is read-only and text() returns the string given
 * to show(), not the excerpt. Name limits for display count surrogate pairs as one character,
 * while annotation and editing limits count UTF-16 units.
 */
#include "modeler/browser/long_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QStandardItem>
#include <QTextEdit>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <QWidget>

#include <algorithm>

namespace tes::long_text {

// Moves a cut back to the nearest grapheme boundary, never forward. For "e" followed by a
// combining accent, place 1 lies inside the grapheme, so the result is 0.
int cutPlace(const QString& text, int place) {
  if (place <= 0) return 0;
  if (place >= text.size()) return text.size();
  // Only the characters around the place decide it: the finder reads a
  // window of them, never a text of megabytes whole.
  constexpr int kContext = 32;
  const int start = std::max(0, place - kContext);
  // Two units past the place take in a whole surrogate pair that starts there.
  const int end = std::min(text.size(), place + 2);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + start, end - start);
  finder.setPosition(place - start);
  if (finder.isAtBoundary()) return place;
  const int before = finder.toPreviousBoundary();
  // With no earlier boundary in the window, the cut falls on the window's start.
  return before < 0 ? start : start + before;
}

// Returns a UTF-16 index, not a character count: in "a", an emoji of two units and "b", a count of
// 2 gives index 3. An unpaired surrogate counts as one character.
int placeAfterCharacters(const QString& text, int count) {
  int place = 0;
  for (int characters = 0; place < text.size() && characters < count; ++characters)
    place += text.at(place).isHighSurrogate() && place + 1 < text.size() && text.at(place + 1).isLowSurrogate() ? 2 : 1;
  return place;
}

qint64 characterCount(const QString& text) {
  qint64 count = text.size();
  for (int i = 1; i < text.size(); ++i)
    if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) --count;
  return count;
}

Excerpt plainExcerpt(const QString& text, int limit) {
  Excerpt excerpt;
  excerpt.length = text.size();
  excerpt.shortened = text.size() > limit;
  // The excerpt can be shorter than the limit, because cutPlace may step back.
  excerpt.shown = excerpt.shortened ? text.left(cutPlace(text, limit)) : text;
  return excerpt;
}

// The ellipsis comes on top of the limit, so a shortened name can be one character longer than it.
QString shortName(const QString& name, int limit) {
  const int end = placeAfterCharacters(name, limit);
  if (end >= name.size()) return name;
  return name.left(cutPlace(name, end)) + QChar(0x2026);
}

QString shortenedNote(int shown, int length) {
  const QLocale english(QLocale::English);
  return QStringLiteral("Only the first %1 of the annotation's %2 characters are shown. "
                        "The whole annotation is kept in the model; it is too long to edit here.")
      .arg(english.toString(shown), english.toString(length));
}

void setWrapFor(QTextEdit* edit, const QString& shown) {
  // Longer than any line of an annotation field.
  constexpr int kLongWord = 200;
  int run = 0;
  bool longWord = false;
  for (const QChar c : shown) {
    // Whitespace restarts the run: 200 characters without a space keep word wrapping, the 201st
    // switches it off.
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongWord) {
      longWord = true;
      break;
    }
  }
  edit->setWordWrapMode(longWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QString shortenedNameFieldNote(int length) {
  return QStringLiteral("The name has %1 characters; only its beginning is shown. "
                        "The whole name is kept in the model; it is too long to edit here.")
      .arg(QLocale(QLocale::English).toString(length));
}

QStandardItem* shortenedRow(const QString& name, const QString& prefix) {
  return shortenedRow(name, characterCount(name), prefix);
}

QStandardItem* shortenedRow(const QString& beginning, qint64 length, const QString& prefix) {
  const QString shown = shortName(beginning);
  auto* item = new QStandardItem(prefix + shown);
  // The test looks at the beginning, not at length: a caller that passes only part of a name must
  // pass more than kShownNameLength characters, or the tooltip is missing.
  if (placeAfterCharacters(beginning, kShownNameLength) < beginning.size())
    item->setToolTip(QStringLiteral("The name has %1 characters; it is shown shortened here and kept whole in the model.")
                         .arg(QLocale(QLocale::English).toString(length)));
  return item;
}

// ---------------------------------------------------------------- annotation field

AnnotationField::AnnotationField(QTextEdit* edit) : QObject(edit), edit_(edit) {
  note_ = new QLabel(edit->parentWidget());
  note_->setObjectName(edit->objectName() + QStringLiteral("_shortened"));
  note_->setWordWrap(true);
  note_->hide();
  // The edit and its note take the edit's place: whatever the layout, the
  // note stays right under the text it speaks of.
  QWidget* parent = edit->parentWidget();
  if (parent && parent->layout()) {
    auto* box = new QWidget(parent);
    box->setObjectName(edit->objectName() + QStringLiteral("_box"));
    box->setSizePolicy(edit->sizePolicy());
    QLayoutItem* replaced = parent->layout()->replaceWidget(edit, box);
    // Null when the layout does not hold the edit; then the box is dropped and the edit stays
    // where it was. Otherwise the returned layout item belongs to the caller and must be deleted.
    if (replaced) {
      delete replaced;
      auto* column = new QVBoxLayout(box);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(2);
      edit->setParent(box);
      note_->setParent(box);
      column->addWidget(edit);
      column->addWidget(note_);
      // setParent hides a widget, so the edit has to be shown again; the note stays hidden until
      // show() needs it.
      edit->show();
    } else {
      delete box;
    }
  }
}

AnnotationField::AnnotationField(QTextEdit* edit, QLabel* note) : QObject(edit), edit_(edit), note_(note) {
  note_->setWordWrap(true);
  note_->hide();
}

void AnnotationField::show(const QString& annotation) {
  if (!edit_) return;
  const Excerpt excerpt = plainExcerpt(annotation);
  // Set before the text: the text's change must not store the excerpt.
  shortened_ = excerpt.shortened;
  given_ = annotation;
  edit_->setReadOnly(readOnly_ || shortened_);
  setWrapFor(edit_, excerpt.shown);
  {
    // The text's change is not the user's: it stores the annotation as given.
    const QScopedValueRollback<bool> showing(showing_, true);
    edit_->setPlainText(excerpt.shown);
  }
  // Read back from the widget, since QTextEdit can change what it is given, such as "\r\n" to
  // "\n". Comparing with the annotation itself would report an edit nobody made.
  shownAs_ = edit_->toPlainText();
  note_->setText(excerpt.shortened ? shortenedNote(excerpt.shown.size(), excerpt.length) : QString());
  note_->setVisible(excerpt.shortened);
}

QString AnnotationField::text() const { return isEdited() ? edit_->toPlainText() : given_; }

// While show() fills the widget, shownAs_ still holds the previous text, so showing_ has to rule
// out an edit.
bool AnnotationField::isEdited() const {
  return !shortened_ && !showing_ && edit_ && edit_->toPlainText() != shownAs_;
}

void AnnotationField::setReadOnly(bool readOnly) {
  // Remembered apart from shortened_, so that a later short text becomes editable again if the
  // owner allows it.
  readOnly_ = readOnly;
  if (edit_) edit_->setReadOnly(readOnly_ || shortened_);
}

// ---------------------------------------------------------------- name field

NameField::NameField(QLineEdit* edit, int editableLength)
    : QObject(edit), edit_(edit), editableLength_(editableLength) {
  // One character more than a name may have, so that a name typed or
  // pasted past the limit is seen (and refused) instead of cut silently.
  edit->setMaxLength(editableLength_ + 1);
}

void NameField::show(const QString& name) {
  if (!edit_) return;
  shortened_ = name.size() > editableLength_;
  // Kept only for a shortened name; otherwise text() reads the edit directly.
  given_ = shortened_ ? name : QString();
  edit_->setReadOnly(readOnly_ || shortened_);
  edit_->setText(shortened_ ? shortName(name) : name);
  // Setting the text leaves the cursor at the end, which would scroll a long name's beginning out
  // of view.
  edit_->setCursorPosition(0);
  edit_->setToolTip(shortened_ ? shortenedNameFieldNote(name.size()) : QString());
}

QString NameField::text() const {
  if (shortened_) return given_;
  return edit_ ? edit_->text() : QString();
}

bool NameField::isTooLong() const { return !shortened_ && edit_ && edit_->text().size() > editableLength_; }

void NameField::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (edit_) edit_->setReadOnly(readOnly_ || shortened_);
}

}  // namespace tes::long_text
