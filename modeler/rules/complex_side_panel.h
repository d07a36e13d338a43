#pragma once

#include <QHash>
#include <QString>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class Sdc;
class SdcCpx;
class SdcMcp;

namespace tes {
// Shows the text from its first character: a long id in a narrow field keeps
// its start in view.
void setTextAtStart(QLineEdit* edit, const QString& text);
}  // namespace tes

// The alias fields and the component-state tree of one complex on a rule
// page (a side of an association, a dissociation or a transformation). The
// page's form owns the widgets; this only keeps them in step with the
// complex and its stored alias.
class ComplexSidePanel {
 public:
  // The widgets and the complex of one side; the pages extend it with their
  // own parts.
  struct Parts {
    SdcCpx* cpx = nullptr;
    QStandardItemModel* model = nullptr;
    // The tree's rows of the complex, its molecules and components.
    QHash<QStandardItem*, Sdc*>* items = nullptr;
    QTreeView* tree = nullptr;
    QLineEdit* aliasId = nullptr;
    QLineEdit* aliasName = nullptr;
    QPushButton* saveAlias = nullptr;
    QPushButton* selectAlias = nullptr;
  };

  static constexpr int kStateColumn = 1;

  // `unnamedTitle` follows "Complex: " in the tree's root while the alias
  // has no name.
  explicit ComplexSidePanel(const Parts& parts, QString unnamedTitle = QStringLiteral("undefined"));

  // Takes the stored alias (none when empty) into the complex and the fields.
  void showAlias(const QString& cpaOrvixId) const;
  // Shows the alias the complex holds now.
  void showComplexAlias() const;
  // A stored alias keeps its name and cannot be saved again; a new one can.
  void setAliasStored(bool stored) const;
  // The tree's root: "Complex: " and the alias name.
  void setTitle(const QString& aliasName) const;
  // Aliases can be chosen only where the complex species has some.
  void updateSelectButton() const;

  // The state cells show the modes the drawing holds.
  void refreshStateCells() const;
  // Gives a component state the mode its edited cell names; the component,
  // or null when the item is no state cell.
  SdcMcp* applyStateCell(QStandardItem* cell) const;

  // The tree's two columns, and a cell the user cannot edit (every cell but
  // the states).
  static void setTreeHeaders(QStandardItemModel* model);
  static QStandardItem* fixedItem(const QString& text);

  // The state column always shows its texts; the component column takes the
  // rest, and rows without a state span both columns. Texts shorten in the
  // middle only where even that is too narrow.
  static void fitColumnsToPanel(QTreeView* view);
  void fitTree() const;

  // The cell texts of the state modes (active, inactive, don't care).
  static QString modeText(int mode);
  static int modeOfText(const QString& text);

 private:
  static void spanRowsWithoutState(QTreeView* view, const QModelIndex& parent);

  Parts parts;
  QString unnamedTitle;
};
