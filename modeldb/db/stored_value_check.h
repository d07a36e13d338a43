#pragma once
// The stored rates, positions and codes (orientations, types, categories) of
// a model file checked as both programs read them (stored_rate.h,
// stored_position.h, the words Netwright writes): Runwright's loader refuses
// a file with one it cannot read, Netwright's pages name those of the entity
// they open, with the same words.

#include <QList>
#include <QString>

#include <optional>

class TesDbSqlite;

namespace tes::db {

// A stored text its column cannot hold, named as the user finds it in the
// file.
struct StoredValueFault {
  QString table;
  QString row;  // "row mcp-000003", "the row of complex cps-000003 for molecule mol-000002"
  QString column;
  QString problem;     // the text and why it is refused
  bool isRate = false;  // a rate or coefficient, which a page may let the user type anew

  // "table mcp, row mcp-000003, column posIndex: \"0x1\" is no whole number from 0 to 2147483647"
  QString reason() const;
};

class StoredValueCheck {
 public:
  explicit StoredValueCheck(TesDbSqlite& db) : db_(db) {}

  // The first fault among the rows Runwright's loader reads, table by table
  // in stored order; none when every rate, position and code reads.
  std::optional<StoredValueFault> firstFaultOfModel();

  // The faults of the rows an entity's page reads, in stored order.
  QList<StoredValueFault> ofMolecule(const QString& molOrvixId);  // its row, components, states, sites, neighbours
  QList<StoredValueFault> ofInteraction(const QString& mliOrvixId);
  QList<StoredValueFault> ofComplex(const QString& cpxOrvixId);  // its molecule and bond rows
  QList<StoredValueFault> ofAssociation(const QString& cxiOrvixId);
  QList<StoredValueFault> ofDissociation(const QString& cadOrvixId);
  QList<StoredValueFault> ofTransformation(const QString& trnOrvixId);

 private:
  TesDbSqlite& db_;
};

}  // namespace tes::db
