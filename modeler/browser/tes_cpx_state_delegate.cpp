#include "modeler/browser/tes_cpx_state_delegate.h"

#include <QComboBox>

namespace {

constexpr int kStateColumn = 1;

// The item that shows a cell's text: exact first; a setting spelt with
// other capitals (some trees write "Don't care") is the same setting.
int itemFor(const QComboBox& combo, const QString& text) {
  const int exact = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (exact >= 0) return exact;
  const int sameSetting = combo.findText(text, Qt::MatchFixedString);
  return sameSetting >= 0 ? sameSetting : 0;
}

}  // namespace

TesCpxStateDelegate::TesCpxStateDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QStringList& TesCpxStateDelegate::stateTexts() {
  static const QStringList texts{QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("Don't Care")};
  return texts;
}

QWidget* TesCpxStateDelegate::createStateCombo(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->addItems(stateTexts());
  return combo;
}

QWidget* TesCpxStateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                           const QModelIndex& /*index*/) const {
  return createStateCombo(parent);
}

void TesCpxStateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo || index.column() != kStateColumn) return;
  combo->setCurrentIndex(itemFor(*combo, index.data(Qt::EditRole).toString()));
  // Connected only now, so that preparing the editor commits nothing.
  connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &TesCpxStateDelegate::responseToComboIndexChanged, Qt::UniqueConnection);
}

void TesCpxStateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo || !model || index.column() != kStateColumn) return;
  const QString shown = combo->currentText();
  // A cell left on the setting it had keeps its text as it was written.
  if (QString::compare(shown, index.data(Qt::EditRole).toString(), Qt::CaseInsensitive) == 0) return;
  model->setData(index, shown, Qt::EditRole);
}

void TesCpxStateDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
  if (editor && index.column() == kStateColumn) editor->setGeometry(option.rect);
}

void TesCpxStateDelegate::responseToComboIndexChanged(int /*index*/) {
  if (auto* combo = qobject_cast<QComboBox*>(sender())) emit commitData(combo);
}
