#pragma once
// The texts a user cannot read whole: labels and buttons under a widget
// that are shown narrower than their text needs, or that a scroll area,
// splitter pane or window cuts off at the side. (A panel that scrolls up and
// down shows each text whole when scrolled to it.)

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tes::test {

// The width of the widget that its ancestors up to the window leave
// visible side to side.
inline int visibleWidth(const QWidget* widget) {
  int left = 0;
  int right = widget->width();
  for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (!parent) break;
    const int parentLeft = widget->mapFrom(parent, QPoint(0, 0)).x();
    left = qMax(left, parentLeft);
    right = qMin(right, parentLeft + parent->width());
  }
  return qMax(0, right - left);
}

// "text (shown/needed)" for every visible label and button under root whose
// text is cut.
inline QStringList clippedTexts(const QWidget* root) {
  QStringList clipped;
  auto check = [&](const QWidget* widget, const QString& text) {
    if (!widget->isVisible() || text.isEmpty()) return;
    const int needed = widget->minimumSizeHint().width();
    const int shown = visibleWidth(widget);
    if (shown < needed) clipped << QStringLiteral("%1 (%2/%3)").arg(text).arg(shown).arg(needed);
  };
  for (const QLabel* label : root->findChildren<QLabel*>())
    if (!label->wordWrap()) check(label, label->text());
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) check(button, button->text());
  return clipped;
}

// "name: text (shown/needed)" for every visible line edit under root whose
// text is wider than the field. (A field in a panel that scrolls sideways
// shows its text whole when scrolled to it.)
inline QStringList cutFields(const QWidget* root) {
  // QLineEdit keeps this margin on each side of its text.
  constexpr int kTextMargin = 2;
  QStringList cut;
  for (const QLineEdit* field : root->findChildren<QLineEdit*>()) {
    const QString text = field->displayText();
    if (!field->isVisible() || text.isEmpty()) continue;
    const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
    const QMargins margins = field->textMargins();
    const int room = field->width() - 2 * frame - 2 * kTextMargin - margins.left() - margins.right();
    const int needed = field->fontMetrics().horizontalAdvance(text);
    if (room < needed)
      cut << QStringLiteral("%1: %2 (%3/%4)").arg(field->objectName(), text).arg(room).arg(needed);
  }
  return cut;
}

// The scroll areas under root that scroll sideways.
inline QStringList sidewaysScrollAreas(const QWidget* root) {
  QStringList names;
  for (const QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>())
    if (area->isVisible() && area->horizontalScrollBar()->isVisible() && area->horizontalScrollBar()->maximum() > 0)
      names << area->objectName();
  return names;
}

}  // namespace tes::test
