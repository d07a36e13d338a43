#pragma once
// Numbers typed into the programs' fields are in the C form, whatever the
// user's locale: a point before the decimals, no group separators, an
// optional exponent ("1.5", "2e-3"). A comma, which many locales type as the
// decimal separator and the C form knows only as a group separator, is never
// read as part of a number, and a whole-number field never drops a typed
// point: the field refuses such a text at once (it stays as typed, is never
// taken, and editing that ends on it brings the stored value back) and shows
// the form to type beside the field. Every field, spin boxes and table cells
// included, and every reading of a typed text goes through this file.

#include "common/c_numbers.h"
#include "common/number_range.h"

#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLocale>
#include <QObject>
#include <QSpinBox>
#include <QString>
#include <QStyledItemDelegate>

#include <limits>
#include <optional>

class QLabel;
class QLineEdit;

namespace tes {

enum class NumberForm { decimal, whole };

// The finite number a text holds in the C form; none for any other text.
std::optional<double> typedNumber(const QString& text);
// The whole number a text holds ("15", "-3"); none for "1.5", "1,5", "1e3".
std::optional<int> typedWholeNumber(const QString& text);

// What a field shows while its text holds a separator the C form would read
// as another number (a comma; a point in a whole-number field) or, in a field
// whose numbers are never below a `bottom` of 0 or more (a rate), a minus
// sign before the number; empty when the text holds neither.
QString numberFormHint(const QString& text, NumberForm form,
                       double bottom = -std::numeric_limits<double>::infinity());

// A double validator in the C form: numbers with a point, bounds, at most
// `decimals` decimals; a text holding a comma is Intermediate (never taken,
// and never changed by a fixup), and so is a number outside the range (a
// bottom the range does not take) and one with a minus sign where `bottom` is
// 0 or more (shown with the hint rather than dropped).
class TypedNumberValidator final : public QDoubleValidator {
  Q_OBJECT
 public:
  explicit TypedNumberValidator(QObject* parent, double bottom = -std::numeric_limits<double>::infinity(),
                                double top = std::numeric_limits<double>::infinity(), int decimals = 1000);
  TypedNumberValidator(QObject* parent, const NumberRange& range, int decimals = 1000);

  State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

  // Why the field does not take `text`, as its note says it; empty when it
  // takes it.
  QString refusal(const QString& text) const;

 private:
  NumberRange range_;
};

// The hint beside a field (a line edit or a spin box): shown while the
// field's text holds a refused separator, gone once it holds none or the
// field loses the focus. Owned by the field; its label is the field's child
// named "numberFormHint".
class NumberFormHint final : public QObject {
  Q_OBJECT
 public:
  NumberFormHint(QWidget* field, NumberForm form, double bottom = -std::numeric_limits<double>::infinity());

  // Shows or hides the hint for the field's current text.
  void showFor(const QString& text);
  // Shows a note under the field until its text changes or it loses the
  // focus: why the text the typing ended on was not taken.
  void showNote(const QString& note);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* field_;
  NumberForm form_;
  double bottom_;
  QLabel* label_;
};

// Puts a TypedNumberValidator and the hint on a line edit (a rate's field
// gives a bottom of 0: "-1" stays in it with the hint, never taken). Typing
// that ends (Return) on a text the field does not take shows why under the
// field ("\"-1\" is negative: a concentration is zero or more"), and so does
// noteRefusedText, for a button that would take the field's text.
TypedNumberValidator* takeTypedNumbers(QLineEdit* edit, double bottom = -std::numeric_limits<double>::infinity(),
                                       double top = std::numeric_limits<double>::infinity(), int decimals = 1000);
TypedNumberValidator* takeTypedNumbers(QLineEdit* edit, const NumberRange& range, int decimals = 1000);

// Shows under a field of takeTypedNumbers why it does not take `text`; true
// when it does not (nothing is shown when it does).
bool noteRefusedText(QLineEdit* edit, const QString& text);

// The note for a text that is no number the field can hold: one that is not
// finite, or one its owner cannot store ("1e-400"; a grid constant that is
// zero once held as a float in metres).
QString unheldNumberNote(const QString& text);
// Shows `note` under a field of takeTypedNumbers, for a refusal its owner
// finds after the validator took the text.
void showFieldNote(QLineEdit* edit, const QString& note);

// The editors of a table's number cells: line edits with the validator and
// the hint of takeTypedNumbers. A cell takes only a text its editor accepts;
// editing that ends on a refused text ("1,5") leaves the cell as it was.
// editorTextChanged comes with every key, so that what would use the cell
// can wait while a refused text stands in its editor.
class TypedNumberDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 signals:
  void editorTextChanged();
};

// Spin boxes that read and show the C form and refuse a comma (and, for
// whole numbers, a point) with the hint instead of dropping it or reading it
// as a group separator. Typing that ends (Return, the focus leaving) on a
// refused text brings back the value the box had before the typing began,
// not the digits typed before the separator ("1" of "1.5").
class WholeNumberSpinBox : public QSpinBox {
  Q_OBJECT
 public:
  explicit WholeNumberSpinBox(QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  NumberFormHint* hint_;
  std::optional<int> valueBeforeTyping_;
};

class DecimalSpinBox : public QDoubleSpinBox {
  Q_OBJECT
 public:
  explicit DecimalSpinBox(QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  NumberFormHint* hint_;
  std::optional<double> valueBeforeTyping_;
};

}  // namespace tes
