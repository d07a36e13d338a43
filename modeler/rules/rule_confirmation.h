#pragma once

#include "modeler/rules/confirmation_form.h"

#include <QHash>
#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class QTableView;
class Sdc;
class TesDbSqliteModel;

namespace tes::rules {

// One value of a rule that the confirmation compares and writes back.
struct ConfirmationField {
  int propertyKey;   // of the rule entity
  int storedKey;     // TesDbField key of the stored row; -1: never taken from it
  QString rowLabel;  // the table row that shows it; empty: not shown
};

// What tells one kind of rule from another in its save confirmation.
struct RuleConfirmationKind {
  QString noun;        // in the messages: "association"
  QString headerNoun;  // in the column headers: "Association"
  QString overwriteQuestion;  // the note of the overwrite mode
  int tesSdcType;      // of new ids and of the short-name test
  QList<ConfirmationField> fields;  // in the order "OK" writes them back
  QStringList rowLabels;            // the shown rows, top down
  int ratePropertyKey;              // its row carries a unit; the columns are fitted after it
  int typePropertyKey;              // the type that chooses the unit ...
  int typeStoredKey;                // ... and its stored column
  QString (*rateUnit)(const QString& type);
  QHash<int, QString> (TesDbSqliteModel::*readStored)(const QString& orvixId);
};

// The comparison and the choices of a save confirmation of an association or
// a dissociation: the rule's values beside those of a stored rule, and what
// each option and "OK" do to the working values. Nothing reaches the rule
// before accept(), and nothing is deleted here: the rule given up is named by
// idToRemove(), and the editor removes it together with its own write, so a
// save that fails later loses no rule.
class RuleConfirmation {
 public:
  RuleConfirmation(const RuleConfirmationKind& kind, Sdc* item, const QString& savedId, int mode, QTableView* view);

  ModeTexts modeTexts() const;
  // Reads the stored row and shows both rules side by side.
  void fillTable();
  // The first option: the rule's own values.
  void chooseFirst();
  // The second option: a new rule (mode 2), or the stored rule's values.
  void chooseSecond();
  // Settles the choice and writes the working values into the rule.
  void accept(bool secondChosen);

  // After accept(): the stored rule the user gave up (mode 3), else empty.
  QString idToRemove() const { return removedId; }
  QStandardItemModel& tableModel() { return model; }

 private:
  void loadFromItem();
  void setDefaultHeaders();
  QString rateCell(const QString& rate, const QString& type) const;
  void restoreCell(int row, int propertyKey);

  const RuleConfirmationKind& kind;
  Sdc* item;
  const QString savedId;
  const int mode;
  QTableView* view;
  QStandardItemModel model;
  QHash<int, QString> savedRecord;
  QHash<int, QString> working;  // by property key
  QString removedId;
};

}  // namespace tes::rules
