#pragma once

#include "modeler/browser/tes_related_items.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
namespace Ui {
class MolRelatedItemCheckClass;
class MliRelatedItemCheckClass;
class CpxRelatedItemCheckClass;
class CpaRelatedItemCheckClass;
}  // namespace Ui

// The check that guards deleting (or editing) an entity that others use:
// per dependent kind a count and a "Details" button, then "Yes" or "No".
// "Yes" deletes every dependent (never the entity itself, which is the
// caller's) and accepts; "No", Escape and closing reject and change nothing.
// A cascade that fails also rejects, with the model as it was.
class RelatedItemCheck : public QDialog {
  Q_OBJECT

 public:
  // Fills the lists, the count fields and the buttons' states; once per dialog.
  void loadData(const QString& id);
  const QStringList& ids(tes::related::Kind kind) const;

 public slots:
  void on_pushButton_yes_clicked();

 protected:
  RelatedItemCheck(int guardedType, QWidget* parent);
  // The rows of the form, top to bottom; called once the form is set up.
  void addRow(tes::related::Kind kind, QLineEdit* count, QPushButton* details);
  // The row's "Details": the table of its entities, modally over the check.
  void showDetails(tes::related::Kind kind);

 private:
  bool deleteRelatedItems();
  QStringList& idsOf(tes::related::Kind kind);
  // The list of the kind, for a constant check or not.
  template <typename Check>
  static auto& listOf(Check& check, tes::related::Kind kind);

  struct Row {
    tes::related::Kind kind;
    QLineEdit* count;
    QPushButton* details;
  };
  int guardedType_;
  std::vector<Row> rows_;
  QStringList mliIds, cpxIds, cpaIds, trnIds, cxiIds, cadIds;
};

// A molecule's interactions and everything on the complex species holding it.
class MolRelatedItemCheck : public RelatedItemCheck {
  Q_OBJECT

 public:
  explicit MolRelatedItemCheck(const QString& molId, QWidget* parent = nullptr);
  ~MolRelatedItemCheck() override;

 public slots:
  void on_pushButton_mliDetails_clicked();
  void on_pushButton_cpxDetails_clicked();
  void on_pushButton_cpaDetails_clicked();
  void on_pushButton_trnDetails_clicked();
  void on_pushButton_cxiDetails_clicked();
  void on_pushButton_cadDetails_clicked();

 private:
  std::unique_ptr<Ui::MolRelatedItemCheckClass> ui;
};

// The complex species that bond an interaction's two sites, and what hangs on them.
class MliRelatedItemCheck : public RelatedItemCheck {
  Q_OBJECT

 public:
  explicit MliRelatedItemCheck(const QString& mliId, QWidget* parent = nullptr);
  ~MliRelatedItemCheck() override;

 public slots:
  void on_pushButton_cpxDetails_clicked();
  void on_pushButton_cpaDetails_clicked();
  void on_pushButton_trnDetails_clicked();
  void on_pushButton_cxiDetails_clicked();
  void on_pushButton_cadDetails_clicked();

 private:
  std::unique_ptr<Ui::MliRelatedItemCheckClass> ui;
};

// A complex species' aliases and the rules that use them.
class CpxRelatedItemCheck : public RelatedItemCheck {
  Q_OBJECT

 public:
  explicit CpxRelatedItemCheck(const QString& cpxId, QWidget* parent = nullptr);
  ~CpxRelatedItemCheck() override;

 public slots:
  void on_pushButton_cpaDetails_clicked();
  void on_pushButton_trnDetails_clicked();
  void on_pushButton_cxiDetails_clicked();
  void on_pushButton_cadDetails_clicked();

 private:
  std::unique_ptr<Ui::CpxRelatedItemCheckClass> ui;
};

// The rules that use a complex alias. Loads nothing itself: the caller
// calls loadData with the alias id before running it.
class CpaRelatedItemCheck : public RelatedItemCheck {
  Q_OBJECT

 public:
  explicit CpaRelatedItemCheck(QWidget* parent = nullptr);
  ~CpaRelatedItemCheck() override;

 public slots:
  void on_pushButton_trnDetails_clicked();
  void on_pushButton_cxiDetails_clicked();
  void on_pushButton_cadDetails_clicked();

 private:
  std::unique_ptr<Ui::CpaRelatedItemCheckClass> ui;
};
