#pragma once
// The stored values of a model file checked as the declared table of the
// file says (model_schema.h): every kind of value has its check here, which
// Runwright's loader reaches for every row of the file in the columns it
// reads (it refuses a file with a value outside its column's kind there),
// Netwright for every row and column when it opens a model, and Netwright's
// pages for the rows of the entity they open, with the same words.

#include "modeldb/db/model_schema.h"

#include <QList>
#include <QString>

#include <optional>

class TesDbSqliteModel;

namespace tes::db {

// A stored text its column cannot hold, named as the user finds it in the
// file.
struct StoredValueFault {
  QString table;
  QString row;  // "row mcp-000003", "the row of complex cps-000003 for molecule mol-000002"
  QString column;
  QString problem;     // the text and why it is refused
  bool isRate = false;  // a rate or coefficient, which a page may let the user type anew
  bool isName = false;  // a name another row has too, which the page lets the user type anew
  // A name that cannot be read as the text it is (bytes that are no UTF-8,
  // a control character: stored_name.h), which the page shows as it can,
  // writes back as stored and lets the user type anew.
  bool isNameText = false;
  // A row it names is not there (a reference, or a position naming no part):
  // no page writes over it, also one that writes back what it does not show.
  bool namesNoRow = false;
  bool isPicture = false;  // an icon's bytes, which no page shows: each draws the entity from the model
  bool isColour = false;   // a colour, which a page keeps as stored until the user picks one

  // "table mcp, row mcp-000003, column posIndex: \"0x1\" is no whole number from 0 to 2147483647"
  QString reason() const;
};

class StoredValueCheck {
 public:
  explicit StoredValueCheck(TesDbSqliteModel& db) : db_(db) {}

  // Whether the kind has its check here; every kind the declared table can
  // give a column has one (a test walks the kinds).
  static bool hasCheck(ValueKind kind);

  // The first fault among every row of the file in the columns the program
  // reads (ModelSchema::reads), table by table in the schema's order and
  // each in stored order; none when every value the program reads reads.
  // Runwright's loader refuses a file with one.
  std::optional<StoredValueFault> firstFaultOfModel(Program program);
  // Every such fault, in the same order: what Netwright names when it opens
  // a model, Runwright's among them.
  QList<StoredValueFault> faultsOfModel(Program program);

  // The faults of the rows an entity's page reads, in stored order. A page
  // that names some rows in its own words (a site at no component's
  // position, a complex's molecule and bond rows its drawing cannot place, a
  // state named twice, a drawing it cannot show) is not given them again.
  QList<StoredValueFault> ofMolecule(const QString& molOrvixId);  // its row, components, states, sites, neighbours, icons
  QList<StoredValueFault> ofInteraction(const QString& mliOrvixId);
  QList<StoredValueFault> ofComplex(const QString& cpxOrvixId);  // its row, its molecule and bond rows, icons
  QList<StoredValueFault> ofAlias(const QString& cpaOrvixId);    // its row, icons
  QList<StoredValueFault> ofAssociation(const QString& cxiOrvixId);
  QList<StoredValueFault> ofDissociation(const QString& cadOrvixId);
  QList<StoredValueFault> ofTransformation(const QString& trnOrvixId);

 private:
  QList<StoredValueFault> faultsOfModel(Program program, int limit);

  TesDbSqliteModel& db_;
};

}  // namespace tes::db
