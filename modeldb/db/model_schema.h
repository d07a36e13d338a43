#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tes::db {

// What a column of the model file may hold. Every program reads a stored
// value as its column's kind says (StoredValueCheck names each value
// outside it by table, row and column); a column without a kind cannot be
// declared, so a new column cannot be read without a meaning.
enum class ValueKind {
  rowId,            // the row's own id, as the program hands it out
  reference,        // the id of a row of another table; '' and NULL name none
  tableName,        // the name of a table of the schema
  columnName,       // the name of a column of that table
  name,             // a name the user gives: any text, '' and NULL for none
  text,             // free text (full names, annotations, the model's texts)
  rate,             // a rate or diffusion coefficient of the network (stored_rate.h)
  interactionRate,  // an interaction's rate, "-1" for not set, '' and NULL 0 (stored_rate.h)
  position,         // a whole number from 0 (stored_position.h); '' and NULL 0
  mapCode,          // positions joined by ';' (stored_position.h)
  code,             // one of the column's words; '' and NULL as the words say
  stateName,        // a component's state as its rows list it
  complexStates,    // the names of a complex's states joined by ';'
  complexState,     // one of the names of the complex's states; '' and NULL none
  stateCode,        // a complex alias's state selection (XML, TesModelXml)
  drawing,          // a drawing's parts and places (XML, the drawings' readers)
  colour,           // a colour name such as "#c0c0c0"; '' and NULL the default
  image,            // the bytes of a picture
  counter,          // the last number handed out for ids (a position's numbers)
  metaKey,          // the key of a model text (a position's numbers)
  derived,          // written from the other columns and read to find them again
};

// The words a column of codes holds, and what '' and NULL stand for.
struct CodeWords {
  const char* what;  // "the orientations"; empty when the words say it
  std::vector<const char*> words;
  const char* empty;  // what an empty text stands for
};

// Where a name must be unique: nowhere, or among the non-empty names of its
// table (compared exactly, as Netwright's save compares them).
enum class Unique { no, inTable };

struct ColumnRule {
  const char* column;
  ValueKind kind;
  const CodeWords* words = nullptr;  // for ValueKind::code
  Unique unique = Unique::no;
};

// The declared table of the model file: its tables and columns in the order
// of the schema script, with what each column may hold. Statements that take
// a table or column name from their caller (the generic insert, update,
// select and delete of TesDbSqlite) accept only these names, so no outside
// text ever becomes part of an SQL statement. SQLite compares names without
// regard to case; so do these lookups.
class ModelSchema {
 public:
  // The twenty tables in the order of the schema script.
  static const QStringList& tableNames();
  // The columns of a table in declared order; empty for an unknown table.
  static QStringList columnNames(const QString& table);
  // The table's name as the schema spells it; empty when unknown.
  static QString table(const QString& name);
  // The column's name as the schema spells it; empty when the table or the
  // column is unknown.
  static QString column(const QString& table, const QString& name);
  // What the column may hold; null when the table or the column is unknown.
  static const ColumnRule* rule(const QString& table, const QString& column);
  // The rules of a table's columns in declared order.
  static const std::vector<ColumnRule>& rules(const QString& table);
};

// The words of the coded columns.
extern const CodeWords kOrientationWords;
extern const CodeWords kCategoryWords;
extern const CodeWords kAssocTypeWords;
extern const CodeWords kDissocTypeWords;
extern const CodeWords kSameSpeciesWords;
extern const CodeWords kMembraneStatusWords;
extern const CodeWords kLocationWords;

}  // namespace tes::db
