/*
 * Maps a state code onto two check boxes and back, with Don't Care taking precedence over
 * Activate.
 */
#include "modeler/browser/tes_mcp_delegate_widget.h"

#include <QCheckBox>
#include <QVBoxLayout>

TesMcpDelegateWidget::TesMcpDelegateWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  dontCare_ = new QCheckBox(QStringLiteral("Don't Care"), this);
  activate_ = new QCheckBox(QStringLiteral("Activate"), this);
  layout->addWidget(dontCare_);
  layout->addWidget(activate_);
}

void TesMcpDelegateWidget::setState(int stateCode) {
  if (stateCode == 2) {
    dontCare_->setChecked(true);
    activate_->setEnabled(false);
    return;
  }
  // A code other than 0 or 2 ends up as inactive.
  dontCare_->setChecked(false);
  activate_->setEnabled(true);
  activate_->setChecked(stateCode == 0);
}

int TesMcpDelegateWidget::state() const {
  // Tested first because setState(2) leaves the old tick in the disabled Activate box.
  if (dontCare_->isChecked()) return 2;
  return activate_->isChecked() ? 0 : 1;
}
