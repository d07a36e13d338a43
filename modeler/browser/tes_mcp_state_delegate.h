#pragma once

#include "modeler/browser/tes_cpx_state_delegate.h"

// The state delegate of a molecule component tree: only the state rows
// under a row titled "States" get the drop-down; other cells cannot be
// edited.
class TesMcpStateDelegate : public TesCpxStateDelegate {
  Q_OBJECT

 public:
  explicit TesMcpStateDelegate(QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
