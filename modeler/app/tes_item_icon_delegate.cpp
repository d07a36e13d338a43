/*
 * Raises a row's height hint to the icon's height plus the extra height where the base hint is
 * lower; a taller hint and the width stay as they are.
 */
#include "modeler/app/tes_item_icon_delegate.h"

TesItemIconDelegate::TesItemIconDelegate(const QSize& iconSize, int extraHeight, QObject* parent)
    : QStyledItemDelegate(parent), iconSize_(iconSize), extraHeight_(extraHeight) {}

TesItemIconDelegate::~TesItemIconDelegate() = default;

QSize TesItemIconDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize hint = QStyledItemDelegate::sizeHint(option, index);
  const int minimum = iconSize_.height() + extraHeight_;
  if (hint.height() < minimum) hint.setHeight(minimum);
  return hint;
}
