#pragma once
// A number typed into a field as a user types it (the field's text selected,
// then key by key, then Return), and the form hint the field shows.
//
//   const QString hint = tes::test::typeNumber(field, "1,5");
//   EXPECT_TRUE(hint.endsWith("type 1.5"));

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace tes::test {

// The hint the field shows now; empty when it shows none.
inline QString shownNumberHint(const QWidget* field) {
  const auto* label = field->findChild<QLabel*>(QStringLiteral("numberFormHint"));
  return label != nullptr && label->isVisible() ? label->text() : QString();
}

// Types `text` over the field's text and ends with `finish`; the hint the
// field showed once the text was typed. The field's window must be shown.
inline QString typeNumber(QWidget* field, const QString& text, Qt::Key finish = Qt::Key_Return) {
  field->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) box->selectAll();
  QTest::keyClicks(field, text);
  const QString hint = shownNumberHint(field);
  QTest::keyClick(field, finish);
  return hint;
}

// Types `text` over the field's text and presses Return; the note the field
// shows then (why a refused text was not taken), empty when it shows none.
inline QString noteAfterTyping(QWidget* field, const QString& text) {
  typeNumber(field, text);
  return shownNumberHint(field);
}

// The note under a field for a text that is no finite number ("1e400", "nan").
inline QString notANumberNote(const char* text) {
  return QStringLiteral("\"%1\" is not a number the field can hold: type 1.5").arg(QString::fromLatin1(text));
}

// The hints the fields show, for the tables of typed cases.
inline const QString kDecimalHint = QStringLiteral("A number takes a point, never a comma: type 1.5");
inline const QString kWholeHint = QStringLiteral("A whole number, without a point or comma: type 2");
// A rate's field, whose numbers are never below 0.
inline const QString kBelowZeroHint = QStringLiteral("Never below 0: type a number of 0 or more");

}  // namespace tes::test
