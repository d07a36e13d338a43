#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// The editor of a component-state cell (column 1 of the state trees of the
// alias, association, dissociation and transformation editors): a
// drop-down of "Active", "Inactive" and "Don't Care" that writes a pick
// back at once, so the page's itemChanged handler sees every change.
class TesCpxStateDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TesCpxStateDelegate(QObject* parent = nullptr);

  // The three settings, in the order of their state codes 0, 1, 2.
  static const QStringList& stateTexts();

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 public slots:
  void responseToComboIndexChanged(int index);

 protected:
  // The three-item combo, child of parent.
  static QWidget* createStateCombo(QWidget* parent);
};
