#pragma once
// What the reading of a model file (model_reading.h) refuses, as the
// programs ask for it: Runwright's loader the first refusal of the columns
// it reads, Netwright every refusal of the file when it opens a model, and
// Netwright's pages the refusals of the rows of the entity they open, with
// the same words.

#include "modeldb/db/model_reading.h"

#include <QList>
#include <QString>

#include <optional>

class TesDbSqliteModel;

namespace tes::db {

class StoredValueCheck {
 public:
  explicit StoredValueCheck(TesDbSqliteModel& db) : db_(db) {}

  // Whether the kind has its reading; every kind the declared table can give
  // a column has one (a test walks the kinds).
  static bool hasCheck(ValueKind kind);

  // The first refusal among every row of the file in the columns the program
  // reads (ModelSchema::reads), table by table in the schema's order and
  // each in stored order; none when every value the program reads reads.
  // Runwright's loader refuses a file with one.
  std::optional<StoredValueFault> firstFaultOfModel(Program program);
  // Every such refusal, in the same order: what Netwright names when it
  // opens a model, Runwright's among them.
  QList<StoredValueFault> faultsOfModel(Program program);

  // The refusals of the rows a page reads, in stored order. A page that
  // names some in its own words (a site at no component's position, a
  // complex's molecule and bond rows its drawing cannot place, a state named
  // twice, a drawing it cannot show) is not given them again.
  QList<StoredValueFault> ofMolecule(const QString& molOrvixId);  // its row, components, states, sites, neighbours
  QList<StoredValueFault> ofInteraction(const QString& mliOrvixId);
  QList<StoredValueFault> ofComplex(const QString& cpxOrvixId);  // its row, its molecule and bond rows
  QList<StoredValueFault> ofAlias(const QString& cpaOrvixId);
  QList<StoredValueFault> ofAssociation(const QString& cxiOrvixId);
  QList<StoredValueFault> ofDissociation(const QString& cadOrvixId);
  QList<StoredValueFault> ofTransformation(const QString& trnOrvixId);

 private:
  // The refusals of the entity's rows, but those the page names itself.
  QList<StoredValueFault> ofEntity(ModelReading::Scope::Of of, const QString& id,
                                   bool (*namedByThePage)(const StoredValueFault&) = nullptr);

  TesDbSqliteModel& db_;
};

}  // namespace tes::db
