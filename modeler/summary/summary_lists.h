#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TesDbSqliteModel;

// The seven entity lists of a model summary, each row as the model
// database's list operation returns it (orvix id first, then the name and
// the ids of the entities it is made of), in the database's order.
struct SummaryLists {
  QList<QStringList> molecules;        // orvixId, shortName
  QList<QStringList> interactions;     // orvixId, shortName, mol1, bst1, mol2, bst2
  QList<QStringList> complexSpecies;   // orvixId, shortName
  QList<QStringList> complexAliases;   // orvixId, alias
  QList<QStringList> transformations;  // orvixId, shortName, from alias, to alias
  QList<QStringList> associations;     // orvixId, shortName, alias 1, alias 2, result alias
  QList<QStringList> dissociations;    // orvixId, shortName, source alias, fragment 1, fragment 2

  static SummaryLists read(TesDbSqliteModel& db);
};

// The entity kinds a summary can be narrowed to, as the filter's kind combo
// box lists them.
enum SummaryFilterKind : int {
  NoFilterKind = 0,
  MoleculeFilter = 1,
  InteractionFilter = 2,
  ComplexSpeciesFilter = 3,
  ComplexAliasFilter = 4,
  TransformationFilter = 5,
  AssociationFilter = 6,
  DissociationFilter = 7,
};

// The rows of the full lists that the model database relates to one entity
// of the kind; for an unknown kind the full lists unchanged. Complex aliases
// have no group of their own, so their list is passed through.
SummaryLists filterSummaryLists(const SummaryLists& full, int kind, const QString& orvixId, TesDbSqliteModel& db);

// The orvix id in a filter entry "name (TessID:id)"; a null text when the
// entry has no such part.
QString filterEntryOrvixId(const QString& entry);

// The entry of one list row in the filter's name combo box.
QString filterEntryText(const QStringList& row);
