/*
 * Compares a rule with a stored one in a table and carries the user's choice back into the rule.
 * The constructor copies the rule's properties into the working values, fillTable reads the stored
 * row, the choose methods change the working values, and accept alone writes them to the rule.
 * fillTable has to run before chooseSecond, which outside the update-or-create mode copies from
 * the stored row. What differs between kinds of rule comes from the kind's fields, labels and
 * function pointers.
 */
#include "modeler/rules/rule_confirmation.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc.h"

#include <QTableView>

namespace tes::rules {

namespace {
constexpr int kIdKey = SdcKey::orvixId;
constexpr int kShortNameKey = SdcKey::shortName;
constexpr int kFullNameKey = SdcKey::fullName;
}  // namespace

// kind is kept as a reference and item and view as plain pointers, so all three must outlive their
// use here.
RuleConfirmation::RuleConfirmation(const RuleConfirmationKind& kind, Sdc* item, const QString& savedId, int mode,
                                   QTableView* view)
    : kind(kind), item(item), savedId(savedId), mode(mode), view(view) {
  view->setModel(&model);
  loadFromItem();
  setDefaultHeaders();
}

ModeTexts RuleConfirmation::modeTexts() const {
  ModeTexts texts;
  // Taken from the working values, which the second option may replace, so the texts fit the
  // moment of the call.
  const QString currentId = working.value(kIdKey);
  switch (mode) {
    case SaveConfirmationMode::Overwrite:
      texts.note1 = kind.overwriteQuestion;
      break;
    case SaveConfirmationMode::UpdateOrCreate:
      texts.option1 = QStringLiteral("Update current %1").arg(kind.noun);
      texts.option2 = QStringLiteral("Create a new %1").arg(kind.noun);
      break;
    case SaveConfirmationMode::KeepOne:
      texts.option1 = QStringLiteral("Keep current %1 %2 and remove %3").arg(kind.noun, currentId, savedId);
      texts.option2 = QStringLiteral("Keep %1 %2 and remove %3").arg(kind.noun, savedId, currentId);
      texts.note1 = QStringLiteral("Conflicting %1 IDs found, select one to keep, ").arg(kind.noun);
      texts.note2 = QStringLiteral("remove the other and update the properties");
      break;
    default:
      break;
  }
  return texts;
}

void RuleConfirmation::fillTable() {
  TesDbSqliteModel* db = Tes::dbModel;
  // Without a database the record is empty, and so is each value looked up in it.
  savedRecord = db ? (db->*kind.readStored)(savedId) : QHash<int, QString>();
  // The labels drive the outer loop, so the rows follow rowLabels and not the write-back order of
  // the fields. Rows are appended: a second call would repeat them.
  for (const QString& label : kind.rowLabels) {
    for (const ConfirmationField& field : kind.fields) {
      if (field.rowLabel != label) continue;
      QString current = working.value(field.propertyKey);
      QString saved = savedRecord.value(field.storedKey);
      const bool isRate = field.propertyKey == kind.ratePropertyKey;
      if (isRate) {
        // Each side takes its unit from its own type, so the two cells of the row can show
        // different units.
        current = rateCell(current, working.value(kind.typePropertyKey));
        saved = rateCell(saved, savedRecord.value(kind.typeStoredKey));
      }
      appendComparisonRow(model, label, current, saved);
      // Fitted before the annotation, so a long one does not widen them.
      if (isRate) view->resizeColumnsToContents();
    }
  }
}

void RuleConfirmation::chooseFirst() {
  setDefaultHeaders();
  // Must come before restoreCell, which refills the cells from the working values.
  loadFromItem();
  // Rows 0 and 1 are taken to be the id and the short name, so rowLabels has to begin with these
  // two.
  restoreCell(0, kIdKey);
  restoreCell(1, kShortNameKey);
}

void RuleConfirmation::chooseSecond() {
  setDefaultHeaders();
  if (mode == SaveConfirmationMode::UpdateOrCreate) {
    loadFromItem();
    setComparisonHeaders(model, QStringLiteral("New %1").arg(kind.headerNoun),
                         QStringLiteral("Saved %1").arg(kind.headerNoun));
    model.setItem(0, 1, new QStandardItem(kToBeDetermined));
    // The name may be the edited rule's own: a new rule cannot share it.
    if (!Tes::isUniqueShortName(kind.tesSdcType, working.value(kShortNameKey), QString())) {
      // The empty name tells accept() to name the new rule by its new id.
      working[kShortNameKey].clear();
      model.setItem(1, 1, new QStandardItem(kToBeDetermined));
    }
    return;
  }
  for (const ConfirmationField& field : kind.fields)
    if (field.storedKey >= 0) working[field.propertyKey] = savedRecord.value(field.storedKey);
}

void RuleConfirmation::accept(bool secondChosen) {
  // Read before the loop below can overwrite the rule's id, because the keep-one mode may have to
  // name it as the removed rule.
  const QString currentId = item->getProperty(kIdKey);
  if (mode == SaveConfirmationMode::Overwrite) working[kIdKey] = savedId;
  if (mode == SaveConfirmationMode::UpdateOrCreate && secondChosen) {
    const QString newId = TesShare::getNewSdcOrvixId(kind.tesSdcType);
    working[kIdKey] = newId;
    const QString shortName = working.value(kShortNameKey);
    // With an old id of R7 and a new id of R9, a short name that is empty or "R7" becomes "R9",
    // while "binding" stays. The full name follows below and takes the short name settled here if
    // it is empty or unchanged.
    if (shortName.isEmpty() || shortName == currentId) working[kShortNameKey] = newId;
    const QString fullName = working.value(kFullNameKey);
    if (fullName.isEmpty() || fullName == item->getProperty(kFullNameKey))
      working[kFullNameKey] = working.value(kShortNameKey);
  }
  // With current rule R7 and stored rule R3, the first option gives up R3 and the second R7. In
  // the other modes removedId stays empty.
  if (mode == SaveConfirmationMode::KeepOne) removedId = secondChosen ? currentId : savedId;
  for (const ConfirmationField& field : kind.fields) item->setProperty(field.propertyKey, working.value(field.propertyKey));
}

void RuleConfirmation::loadFromItem() {
  for (const ConfirmationField& field : kind.fields) working[field.propertyKey] = item->getProperty(field.propertyKey);
}

void RuleConfirmation::setDefaultHeaders() {
  setComparisonHeaders(model, QStringLiteral("Current %1").arg(kind.headerNoun),
                       QStringLiteral("Saved %1").arg(kind.headerNoun));
}

QString RuleConfirmation::rateCell(const QString& rate, const QString& type) const { return rate + kind.rateUnit(type); }

void RuleConfirmation::restoreCell(int row, int propertyKey) {
  const QStandardItem* cell = model.item(row, 1);
  // The model deletes the item that setItem replaces, so cell must not be used after this call.
  if (cell && cell->text() == kToBeDetermined) model.setItem(row, 1, new QStandardItem(working.value(propertyKey)));
}

}  // namespace tes::rules
