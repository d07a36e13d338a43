#pragma once
// Rows of a model file holding values written over them as another program
// or SQL may write them: every column of the model file's declared table,
// walked from the table itself (tes::db::ModelSchema), given texts its kind
// may or may not take; every reference given the values that name no row it
// can; and the rules whose aliases name the alias of another of their roles.
// Each is a few SQL statements on a copy of a model file; the programs read
// the copy as the file declares it or refuse it, naming the row.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tes::test {

// What is written over a column.
enum class StoredSample {
  empty,                 // ''
  null,                  // NULL, where the file's table lets the column hold it
  word,                  // 'word'
  minusOne,              // '-1'
  pastTheLargestDouble,  // '1e400'
  notANumber,            // 'NaN'
  idOfNoRow,             // for a reference: '<table>-gone'
  idOfAnotherTable,      // for a reference: the id of the first row of another table
};

struct StoredValueCase {
  std::string name;  // a test name: "cxi_cpxAlias1OrvixId_empty"
  QString table;
  QString column;    // the column written
  QString rowId;     // the id of the row written, empty for a table without ids
  QString value;     // as a refusal names it: "\"\"", "NULL", "\"mcp-000002\""
  QStringList statements;
  StoredSample sample = StoredSample::empty;
};

// The rows that give examples/receptor_ligand.dbf a row in every table of
// the schema (a reference to a molecule, an initial assignment with its
// compartment and one concentration), as Netwright writes them.
QStringList rowsOfTheTablesTheExampleLeavesEmpty();

// For every reference column and the first row (by rowid) of its table in
// the model file: '' and NULL (where the file's table lets the column hold
// it), the id of no row, and the id of the first
// row of another table (the first of the schema's tables with ids that
// holds rows). The file must hold a row in every table.
std::vector<StoredValueCase> brokenReferences(const QString& modelFile);

// Every column of the table, in declared order, over the table's first row
// (by rowid) in the model file: each sample of StoredSample, the id of no
// row and the id of another table for references only, NULL where the
// file's table lets the column hold it. The file must hold a row in every
// table.
std::vector<StoredValueCase> valuesOverEveryColumn(const QString& modelFile, const QString& table);

// Rules of the example whose aliases name the alias of another of their
// roles: a dissociation with its source as a product or as both products,
// an association with its first partner as its result. The files give no
// such rule a network.
std::vector<StoredValueCase> selfReferencingRules();

}  // namespace tes::test
