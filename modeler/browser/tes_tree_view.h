#pragma once

#include <QModelIndex>
#include <QTreeView>

// A tree that reports the item under the mouse pointer (invalid over empty
// space) and puts the arrow cursor back when the pointer leaves it.
class TesTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TesTreeView(QWidget* parent = nullptr);

 signals:
  void moveCursorIndex(QModelIndex index);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
};
