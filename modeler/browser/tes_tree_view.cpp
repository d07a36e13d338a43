/*
 * Passes each mouse move to QTreeView first, then emits the index under the pointer; leaving
 * resets the cursor.
 */
#include "modeler/browser/tes_tree_view.h"

#include <QMouseEvent>

TesTreeView::TesTreeView(QWidget* parent) : QTreeView(parent) {}

void TesTreeView::mouseMoveEvent(QMouseEvent* event) {
  QTreeView::mouseMoveEvent(event);
  emit moveCursorIndex(indexAt(event->pos()));
}

void TesTreeView::leaveEvent(QEvent* event) {
  setCursor(Qt::ArrowCursor);
  QTreeView::leaveEvent(event);
}
