#pragma once

#include <QSize>
#include <QStyledItemDelegate>

// Gives every row of the editor's lists and tables room for an entity icon
// and the line space below it; painting is the base class's.
class TesItemIconDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TesItemIconDelegate(const QSize& iconSize, int extraHeight, QObject* parent);
  ~TesItemIconDelegate() override;

  // The base hint, at least as high as the icon plus the extra height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QSize iconSize_;
  const int extraHeight_;
};
