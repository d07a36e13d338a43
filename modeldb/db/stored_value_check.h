#pragma once
// The stored values of a model file checked as the declared table of the
// file says (model_schema.h: rates, positions, map codes, the words of each
// coded column, names unique in their table, the state lists of complex
// aliases): Runwright's loader refuses a file with one it cannot read,
// Netwright's pages name those of the entity they open, with the same words.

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

  // "table mcp, row mcp-000003, column posIndex: \"0x1\" is no whole number from 0 to 2147483647"
  QString reason() const;
};

class StoredValueCheck {
 public:
  explicit StoredValueCheck(TesDbSqliteModel& db) : db_(db) {}

  // The first fault among the rows Runwright's loader reads, table by table
  // in stored order; none when every checked value reads.
  std::optional<StoredValueFault> firstFaultOfModel();

  // The faults of the rows an entity's page reads, in stored order.
  QList<StoredValueFault> ofMolecule(const QString& molOrvixId);  // its row, components, states, sites, neighbours
  QList<StoredValueFault> ofInteraction(const QString& mliOrvixId);
  QList<StoredValueFault> ofComplex(const QString& cpxOrvixId);  // its row, its molecule and bond rows
  QList<StoredValueFault> ofAlias(const QString& cpaOrvixId);
  QList<StoredValueFault> ofAssociation(const QString& cxiOrvixId);
  QList<StoredValueFault> ofDissociation(const QString& cadOrvixId);
  QList<StoredValueFault> ofTransformation(const QString& trnOrvixId);

 private:
  TesDbSqliteModel& db_;
};

}  // namespace tes::db
