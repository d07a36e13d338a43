/*
 * Narrows the inherited drop-down to cells whose parent row shows exactly "States"; for other
 * cells the null answer makes the view open no editor.
 */
#include "modeler/browser/tes_mcp_state_delegate.h"

TesMcpStateDelegate::TesMcpStateDelegate(QObject* parent) : TesCpxStateDelegate(parent) {}

QWidget* TesMcpStateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                           const QModelIndex& index) const {
  const QModelIndex row = index.parent();
  if (!row.isValid() || row.data(Qt::DisplayRole).toString() != QLatin1String("States")) return nullptr;
  return createStateCombo(parent);
}
