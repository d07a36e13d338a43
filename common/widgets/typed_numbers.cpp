#include "common/widgets/typed_numbers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tes {

namespace {

// The separators the C form would read as another number than the user
// meant: a comma is its group separator ("1,5" as 15, "1,500" as 1500); a
// whole-number field would drop a point ("1.5" as 15).
bool holdsRefusedSeparator(const QString& text, NumberForm form) {
  return text.contains(QLatin1Char(',')) || (form == NumberForm::whole && text.contains(QLatin1Char('.')));
}

// A minus sign before a number that is never below a bottom of 0 or more:
// refused as a comma is, so that a typed or pasted "-1" is shown with the
// hint rather than dropped without a word.
bool holdsRefusedSign(const QString& text, double bottom) {
  return bottom >= 0 && text.trimmed().startsWith(QLatin1Char('-'));
}

// A text with a refused separator stays in the field as typed, so that the
// next key cannot turn it into another number; one with characters no
// number has is refused as any validator refuses it.
QValidator::State refusalState(const QString& text, NumberForm form) {
  const QString allowed = form == NumberForm::whole ? QStringLiteral("0123456789+-.,") : QStringLiteral("0123456789+-.,eE");
  for (const QChar c : text) {
    if (!allowed.contains(c)) return QValidator::Invalid;
  }
  return QValidator::Intermediate;
}

bool endsTyping(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

// The spin boxes' part of a refusal: the value before the typing began is
// noted at its first key and given back when the typing ends on a refused
// text (with keyboard tracking the box has taken the digits before the
// separator by then).
// True when the typing ended on a refused text.
template <class Box, class Value, class BaseCall>
bool handleTypingEnd(Box& box, std::optional<Value>& before, NumberForm form, BaseCall baseCall) {
  const bool refused = holdsRefusedSeparator(box.text(), form);
  baseCall();
  if (refused && before) box.setValue(*before);
  before.reset();
  return refused;
}

}  // namespace

std::optional<double> typedNumber(const QString& text) { return finiteCNumber(text); }

std::optional<int> typedWholeNumber(const QString& text) {
  bool ok = false;
  const int value = typedNumberLocale().toInt(text, &ok);
  if (!ok) return std::nullopt;
  return value;
}

QString numberFormHint(const QString& text, NumberForm form, double bottom) {
  if (holdsRefusedSign(text, bottom))
    return QStringLiteral("Never below %1: type a number of %1 or more").arg(QString::number(bottom));
  if (!holdsRefusedSeparator(text, form)) return {};
  return form == NumberForm::whole ? QStringLiteral("A whole number, without a point or comma: type 2")
                                   : QStringLiteral("A number takes a point, never a comma: type 1.5");
}

TypedNumberValidator::TypedNumberValidator(QObject* parent, double bottom, double top, int decimals)
    : TypedNumberValidator(parent, NumberRange{QStringLiteral("the value"), bottom, true, top}, decimals) {}

TypedNumberValidator::TypedNumberValidator(QObject* parent, const NumberRange& range, int decimals)
    : QDoubleValidator(range.bottom, range.top, decimals, parent), range_(range) {
  setNotation(QDoubleValidator::ScientificNotation);
  setLocale(typedNumberLocale());
}

QValidator::State TypedNumberValidator::validate(QString& input, int& pos) const {
  if (holdsRefusedSeparator(input, NumberForm::decimal) || holdsRefusedSign(input, bottom()))
    return refusalState(input, NumberForm::decimal);
  const State state = QDoubleValidator::validate(input, pos);
  // Text such as "1e999" passes the range test but converts to no finite
  // number; a bottom the range does not take passes it too.
  if (state == Acceptable) {
    const std::optional<double> value = typedNumber(input);
    if (!value || !range_.holds(*value)) return Intermediate;
  }
  return state;
}

QString TypedNumberValidator::refusal(const QString& text) const {
  QString copy = text;
  int pos = 0;
  if (validate(copy, pos) == Acceptable) return {};
  const QString form = numberFormHint(text, NumberForm::decimal);
  if (!form.isEmpty()) return form;
  if (text.isEmpty()) return QStringLiteral("An empty field holds no number: type 1.5");
  // The reader ignores blanks around a number; a field takes none.
  const std::optional<double> value = text.trimmed() == text ? typedNumber(text) : std::nullopt;
  if (value && !range_.holds(*value)) return QLatin1Char('"') + text + QStringLiteral("\" ") + range_.refusal(*value);
  return unheldNumberNote(text);
}

void TypedNumberValidator::fixup(QString& /*input*/) const {
  // A refused text is never made into a number.
}

NumberFormHint::NumberFormHint(QWidget* field, NumberForm form, double bottom)
    : QObject(field), field_(field), form_(form), bottom_(bottom), label_(new QLabel(field)) {
  // A window of its own, as a tool tip is, so that no layout moves and
  // nothing of the field's window is covered for good.
  label_->setObjectName(QStringLiteral("numberFormHint"));
  label_->setWindowFlags(Qt::ToolTip);
  label_->setAttribute(Qt::WA_ShowWithoutActivating);
  label_->setForegroundRole(QPalette::ToolTipText);
  label_->setBackgroundRole(QPalette::ToolTipBase);
  label_->setAutoFillBackground(true);
  label_->setFrameStyle(QFrame::Box | QFrame::Plain);
  label_->setMargin(3);
  label_->hide();
  field->installEventFilter(this);
}

void NumberFormHint::showFor(const QString& text) {
  const QString hint = numberFormHint(text, form_, bottom_);
  if (hint.isEmpty() || !field_->isVisible()) {
    label_->hide();
    return;
  }
  label_->setText(hint);
  label_->adjustSize();
  label_->move(field_->mapToGlobal(QPoint(0, field_->height())));
  label_->show();
}

void NumberFormHint::showNote(const QString& note) {
  if (!field_->isVisible()) return;
  label_->setText(note);
  label_->adjustSize();
  label_->move(field_->mapToGlobal(QPoint(0, field_->height())));
  label_->show();
}

bool NumberFormHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return false;
  if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) label_->hide();
  // Return on a text the field does not take sends nothing; the note says why.
  auto* edit = qobject_cast<QLineEdit*>(field_);
  if (edit != nullptr && event->type() == QEvent::KeyPress && endsTyping(static_cast<QKeyEvent*>(event))) {
    noteRefusedText(edit, edit->text());
  }
  return false;
}

TypedNumberValidator* takeTypedNumbers(QLineEdit* edit, double bottom, double top, int decimals) {
  return takeTypedNumbers(edit, NumberRange{QStringLiteral("the value"), bottom, true, top}, decimals);
}

TypedNumberValidator* takeTypedNumbers(QLineEdit* edit, const NumberRange& range, int decimals) {
  auto* validator = new TypedNumberValidator(edit, range, decimals);
  edit->setValidator(validator);
  auto* hint = new NumberFormHint(edit, NumberForm::decimal, range.bottom);
  QObject::connect(edit, &QLineEdit::textChanged, hint, &NumberFormHint::showFor);
  return validator;
}

bool noteRefusedText(QLineEdit* edit, const QString& text) {
  const auto* validator = qobject_cast<const TypedNumberValidator*>(edit->validator());
  if (validator == nullptr) return false;
  const QString refusal = validator->refusal(text);
  if (refusal.isEmpty()) return false;
  showFieldNote(edit, refusal);
  return true;
}

QString unheldNumberNote(const QString& text) {
  return QLatin1Char('"') + text + QStringLiteral("\" is not a number the field can hold: type 1.5");
}

void showFieldNote(QLineEdit* edit, const QString& note) {
  if (auto* hint = edit->findChild<NumberFormHint*>(QString(), Qt::FindDirectChildrenOnly)) hint->showNote(note);
}

QWidget* TypedNumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    takeTypedNumbers(edit);
    connect(edit, &QLineEdit::textChanged, this, &TypedNumberDelegate::editorTextChanged);
  }
  return editor;
}

// A spin box sets its own text with the edit's signals blocked: the hint
// follows the keys and the value instead.
WholeNumberSpinBox::WholeNumberSpinBox(QWidget* parent)
    : QSpinBox(parent), hint_(new NumberFormHint(this, NumberForm::whole)) {
  setLocale(typedNumberLocale());
  connect(lineEdit(), &QLineEdit::textChanged, hint_, &NumberFormHint::showFor);
  connect(this, QOverload<int>::of(&QSpinBox::valueChanged), hint_, [this] { hint_->showFor(text()); });
}

QValidator::State WholeNumberSpinBox::validate(QString& input, int& pos) const {
  if (holdsRefusedSeparator(input, NumberForm::whole)) return refusalState(input, NumberForm::whole);
  return QSpinBox::validate(input, pos);
}

void WholeNumberSpinBox::fixup(QString& input) const {
  // Qt's fixup drops the group separator, which would read "1,5" as 15.
  if (!holdsRefusedSeparator(input, NumberForm::whole)) QSpinBox::fixup(input);
}

void WholeNumberSpinBox::keyPressEvent(QKeyEvent* event) {
  if (!endsTyping(event)) {
    if (!valueBeforeTyping_) valueBeforeTyping_ = value();
    QSpinBox::keyPressEvent(event);
    return;
  }
  // Return on a refused text is no request: a dialog's default button does
  // not take the value given back.
  if (handleTypingEnd(*this, valueBeforeTyping_, NumberForm::whole, [&] { QSpinBox::keyPressEvent(event); }))
    event->accept();
  hint_->showFor(text());
}

void WholeNumberSpinBox::focusOutEvent(QFocusEvent* event) {
  handleTypingEnd(*this, valueBeforeTyping_, NumberForm::whole, [&] { QSpinBox::focusOutEvent(event); });
}

DecimalSpinBox::DecimalSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent), hint_(new NumberFormHint(this, NumberForm::decimal)) {
  setLocale(typedNumberLocale());
  connect(lineEdit(), &QLineEdit::textChanged, hint_, &NumberFormHint::showFor);
  connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), hint_, [this] { hint_->showFor(text()); });
}

QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const {
  if (holdsRefusedSeparator(input, NumberForm::decimal)) return refusalState(input, NumberForm::decimal);
  return QDoubleSpinBox::validate(input, pos);
}

void DecimalSpinBox::fixup(QString& input) const {
  if (!holdsRefusedSeparator(input, NumberForm::decimal)) QDoubleSpinBox::fixup(input);
}

void DecimalSpinBox::keyPressEvent(QKeyEvent* event) {
  if (!endsTyping(event)) {
    if (!valueBeforeTyping_) valueBeforeTyping_ = value();
    QDoubleSpinBox::keyPressEvent(event);
    return;
  }
  if (handleTypingEnd(*this, valueBeforeTyping_, NumberForm::decimal, [&] { QDoubleSpinBox::keyPressEvent(event); }))
    event->accept();
  hint_->showFor(text());
}

void DecimalSpinBox::focusOutEvent(QFocusEvent* event) {
  handleTypingEnd(*this, valueBeforeTyping_, NumberForm::decimal, [&] { QDoubleSpinBox::focusOutEvent(event); });
}

}  // namespace tes
