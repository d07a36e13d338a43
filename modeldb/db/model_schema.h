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
  rowId,            // the row's own id, as the program hands it out: no other row of the table has it
  reference,        // the id of a row of the table the rule names (ColumnRule::target; what '' and NULL mean)
  tableName,        // the name of a table of the schema whose rows have ids
  counterKey,       // with the row's other key column, the name of one id counter: no other row has the pair
  name,             // a name the user gives: any text, '' and NULL for none
  text,             // free text (full names, annotations, the model's texts)
  rate,             // a rate or diffusion coefficient of the network (stored_rate.h)
  interactionRate,  // an interaction's rate, "-1" for not set, '' and NULL 0 (stored_rate.h)
  position,         // a whole number from 0 (stored_position.h); '' and NULL 0; a place of its part (Place)
  mapCode,          // positions joined by ';' (stored_position.h), one per molecule of an alias (MoleculeMap)
  code,             // one of the column's words; '' and NULL as the words say
  stateName,        // a component's state as its rows list it: no other state of the component has the name
  complexStates,    // the names of a complex's states joined by ';', none of them twice
  complexState,     // one of the names of the complex's states; '' and NULL none
  stateCode,        // a complex alias's state selection (XML, TesModelXml), one entry per state at its place
  drawing,          // a drawing's parts and places (XML, the drawings' readers)
  colour,           // a colour name such as "#c0c0c0"; '' and NULL the default
  image,            // the bytes of a picture; '' and NULL none
  counter,          // the last number handed out for ids (a position's numbers)
  metaKey,          // the key of a model text (a position's numbers), no key twice
  derived,          // written from the other columns and read to find them again
  kindCount         // not a kind: the number of kinds
};

// Whether the texts of a column of the kind are names, which the check of a
// stored name judges (stored_name.h) and a page refuses where one is typed.
bool isNameKind(ValueKind kind);

// The words a column of codes holds, and what '' and NULL stand for.
struct CodeWords {
  const char* what;  // "the orientations"; empty when the words say it
  std::vector<const char*> words;
  const char* empty;  // what an empty text stands for; null where a row must hold one of the words
};

// The programs that read a model file. Netwright reads every column but
// an icon's bytes (its pages, lists, drawings and colours; it draws every
// icon from the model); Runwright's loader reads the columns it builds the
// network and the run from, and no other. A stored value is refused only by
// a program that reads it.
enum class Program { netwright, runwright };

// Where a name must be unique: nowhere, or among the non-empty names of its
// table (compared exactly, as Netwright's save compares them).
enum class Unique { no, inTable };

// The place a position names beside being a whole number: one of the parts
// of the row's molecule or complex, found as every reader finds it
// (stored_position.h).
struct Place {
  enum class Of {
    componentOfMolecule,  // a component of the molecule `owner` names at that position
    moleculeOfComplex,    // a molecule of the complex `owner` names, by position or index
    moleculeOfAlias,      // a molecule of the complex of the alias `owner` names, by position or index
  };
  Of of;
  const char* owner;  // the row's column that names the molecule, complex or alias
  const char* site;   // the row's column that names a site of the molecule found; null for none
};

// A rule's map of molecules between two of its aliases, as the in-memory
// rules read it: one entry per molecule of the complex of the alias the
// column `listed` names, each the place of a molecule of the complex of the
// alias the column `named` names.
struct MoleculeMap {
  const char* listed;
  const char* named;
  const char* role;  // how the rule names the alias of `named`: "the result alias"
};

struct ColumnRule {
  const char* column;
  ValueKind kind;
  const CodeWords* words = nullptr;  // for ValueKind::code
  Unique unique = Unique::no;
  // For ValueKind::reference: the table whose ids it names, or, from "@",
  // the row's column that names the table ("@tableName"; "@tesType" names it
  // by its words, kIconTypeWords).
  const char* target = nullptr;
  // For ValueKind::reference: what '' and NULL stand for; null where the row
  // must name a row.
  const char* emptyMeans = nullptr;
  // For ValueKind::reference: what an id of no row stands for; null where it
  // is refused.
  const char* goneMeans = nullptr;
  const Place* place = nullptr;  // for ValueKind::position
  // For a reference of a complex's molecule row: an empty one names the
  // molecule the complex's drawing places at the row's position.
  bool emptyNamedByDrawing = false;
  const MoleculeMap* map = nullptr;  // for ValueKind::mapCode
  // Runwright's loader reads the column (a test compares this with the
  // columns its statements read).
  bool readByRunwright = false;
  // Netwright reads the column: every one but what no program reads.
  bool readByNetwright = true;
};

// One id counter of the model file (a row of tableKey): the table and column
// whose ids it numbers. Not every name is a table of the schema.
struct IdCounter {
  const char* table;
  const char* column;
};

// One key of the model's texts (a row of modelMeta).
struct MetaKey {
  int key;
  const char* what;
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
  // Whether the program reads the column.
  static bool reads(Program program, const ColumnRule& rule);
  // Every column the program reads, as "table.column" in declared order:
  // those it reads for themselves, and the drawing of a complex, which
  // Runwright reads where a molecule row of the complex names no molecule.
  static QStringList columnsReadBy(Program program);

  // The id counters the programs hand ids out from, and the keys of the
  // model's texts they write. A file may hold others (an earlier version's),
  // which no program reads.
  static const std::vector<IdCounter>& counters();
  static const IdCounter* counter(const QString& table, const QString& column);
  static const std::vector<MetaKey>& metaKeys();
  static const MetaKey* metaKey(int key);
  // The table the words of an icon's type name ("cpa" names cpxAlias);
  // empty for any other text.
  static QString tableOfIconType(const QString& type);
};

// The words of the coded columns.
extern const CodeWords kOrientationWords;
extern const CodeWords kCategoryWords;
extern const CodeWords kAssocTypeWords;
extern const CodeWords kDissocTypeWords;
extern const CodeWords kSameSpeciesWords;
extern const CodeWords kMembraneStatusWords;
extern const CodeWords kLocationWords;
extern const CodeWords kIconTypeWords;

}  // namespace tes::db
