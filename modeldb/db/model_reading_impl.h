#pragma once
// The inside of ModelReading, shared by its source files: the stored rows
// as read (each table once, in the columns the program reads), the
// refusals, and the typed records, each row read once on first use.
// model_reading.cpp holds the tables and the values of each kind of column,
// model_reading_molecules.cpp the molecule side, model_reading_complexes.cpp
// the complexes and aliases, model_reading_rules.cpp the rules and
// model_reading_editor.cpp the tables only Netwright reads.

#include "modeldb/db/complex_branches.h"
#include "modeldb/db/model_reading.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QVector>

#include <array>

namespace tes::db {

// The tables of the model file, in the schema's order.
enum class Table {
  tableKey,
  modelMeta,
  iconImage,
  dbReference,
  mol,
  mcp,
  mcpState,
  mcpMcp,
  bst,
  mli,
  cpx,
  cpxMol,
  cpxBstBst,
  cpxAlias,
  cxi,
  cad,
  trn,
  ina,
  inaCpt,
  inaCpa,
  count
};
constexpr int kTableCount = static_cast<int>(Table::count);

// One stored value: its text (SQL's NULL reads as an empty text), whether it
// was NULL, and for a name its bytes, which are judged as they are stored,
// and whether another row of a table of unique names has it too. A name
// Netwright does not show is read only where it must be judged (it may be
// megabytes, and the page that shows it reads it once).
struct StoredCell {
  QString text;
  bool isNull = false;
  QByteArray bytes;
  bool shared = false;
};

// A table's rows as read, in stored order: the declared columns the program
// reads, nothing else.
struct StoredTable {
  QString name;
  std::vector<const ColumnRule*> rules;  // the columns read, in declared order
  std::vector<qint64> rowids;
  std::vector<std::vector<StoredCell>> rows;
  int size() const { return static_cast<int>(rows.size()); }
  // The column's place among those read; -1 when it is not read.
  int columnOf(const char* column) const;
};

struct ComplexRows;

// Where a row is: its table and its index among the table's rows.
struct RowAt {
  Table table;
  int row;
};

class ModelReading::Impl {
 public:
  Impl(TesDbSqliteModel& db, Program program, Scope scope, bool drawings);

  // Reads every row of the scope; fills the records of the whole model.
  void run();

  // --- the stored rows
  const StoredTable& table(Table which);
  bool reads(Table which, const char* column);
  const StoredCell& cell(RowAt at, const char* column);
  // The rows of the table whose column holds the text, in stored order.
  const std::vector<int>& rowsWhere(Table which, const char* column, const QString& text);
  // The first row of the table with the id; -1 for none.
  int rowOfId(Table which, const QString& id);
  bool hasRow(Table which, const QString& id) { return rowOfId(which, id) >= 0; }
  // A complex's drawing, read where the reading needs it.
  QString complexDrawing(int cpxRow);

  // --- refusals
  // Names the value of the row's column as refused.
  void refuse(RowAt at, const char* column, const QString& problem, Facet facet);
  bool isRefused(RowAt at, const char* column = nullptr) const;
  bool anyRefused(RowAt at, std::initializer_list<const char*> columns) const;

  // --- the typed records, each read once on first use; null where the
  // entity's rows are refused (their refusals named on them) or absent
  const reading::Component* component(const QString& id);
  const reading::Complex* complex(const QString& id);
  // The complex of the alias stored with the id, where it reads; null
  // otherwise.
  const reading::Complex* complexOfAlias(const QString& aliasId);
  // The molecule and bond rows of the complex stored with the id; null for
  // none.
  const ComplexRows* complexRows(const QString& id);
  // The sites of a molecule, each once, in stored order; its components in
  // position order; a component's states in position order.
  QStringList sitesOfMolecule(const QString& moleculeId);
  QStringList componentsOfMolecule(const QString& moleculeId);
  QStringList statesOfComponent(const QString& componentId);

  // --- the readings of each kind of table: the row's record, or null after
  // naming its refusals
  std::unique_ptr<reading::Molecule> readMolecule(int row);
  std::unique_ptr<reading::Component> readComponent(int row);
  void readComponentState(int row);
  void readNeighbours(int row);
  std::unique_ptr<reading::Site> readSite(int row);
  std::unique_ptr<reading::Interaction> readInteraction(int row);
  std::unique_ptr<reading::Complex> readComplex(int row);
  void readComplexMolecule(int row, const ComplexRows* rows);
  void readBond(int row, const ComplexRows* rows);
  std::unique_ptr<reading::Alias> readAlias(int row);
  std::unique_ptr<reading::Association> readAssociation(int row);
  std::unique_ptr<reading::Dissociation> readDissociation(int row);
  std::unique_ptr<reading::Transformation> readTransformation(int row);
  void readCounter(int row);
  void readModelText(int row);
  void readIcon(int row);
  void readDatabaseReference(int row);
  void readInitialAssignment(int row);
  void readAssignedCompartment(int row);
  void readAssignedConcentration(int row);

  // The reading of a row of any table, once.
  void readRow(RowAt at);

  TesDbSqliteModel& db;
  const Program program;
  const Scope scope;
  const bool drawings;

  QList<StoredValueFault> faults;
  std::map<QString, reading::Molecule> molecules;
  std::map<QString, reading::Component> components;
  std::map<QString, reading::Site> sites;
  std::map<QString, reading::Interaction> interactions;
  std::map<QString, reading::Complex> complexes;
  std::map<QString, reading::Alias> aliases;
  std::map<QString, reading::Association> associations;
  std::map<QString, reading::Dissociation> dissociations;
  std::map<QString, reading::Transformation> transformations;

 private:
  bool inScope(RowAt at);
  template <typename Record>
  const Record* record(Table which, const QString& id, std::vector<std::unique_ptr<Record>>& read,
                       std::unique_ptr<Record> (Impl::*reader)(int));

  std::vector<std::array<qint64, 3>> faultOrder_;  // per refusal: table, rowid, column
  std::array<std::unique_ptr<StoredTable>, kTableCount> tables_;
  std::array<std::vector<char>, kTableCount> read_;                      // per row: read already
  std::array<std::vector<QSet<int>>, kTableCount> refusedColumns_;       // per row: the refused columns
  std::array<QHash<QString, int>, kTableCount> firstRowOfId_;
  std::array<bool, kTableCount> idsIndexed_{};
  QHash<QString, QHash<QString, std::vector<int>>> rowsWhere_;  // "table.column": the rows of each text
  QHash<int, QString> complexDrawings_;
  std::map<QString, std::unique_ptr<ComplexRows>> complexRows_;
  std::vector<std::unique_ptr<reading::Molecule>> molRecords_;
  std::vector<std::unique_ptr<reading::Component>> mcpRecords_;
  std::vector<std::unique_ptr<reading::Site>> bstRecords_;
  std::vector<std::unique_ptr<reading::Interaction>> mliRecords_;
  std::vector<std::unique_ptr<reading::Complex>> cpxRecords_;
  std::vector<std::unique_ptr<reading::Alias>> cpaRecords_;
  std::vector<std::unique_ptr<reading::Association>> cxiRecords_;
  std::vector<std::unique_ptr<reading::Dissociation>> cadRecords_;
  std::vector<std::unique_ptr<reading::Transformation>> trnRecords_;
};

// The reading of one row: each column's declared value, or none after
// naming the refusal. A column the program does not read gives its text
// unjudged (its row is read for other columns).
class RowReading {
 public:
  RowReading(ModelReading::Impl& impl, RowAt at) : impl_(impl), at_(at) {}

  RowAt at() const { return at_; }
  bool reads(const char* column) const { return impl_.reads(at_.table, column); }
  const StoredCell& cell(const char* column) const { return impl_.cell(at_, column); }
  QString text(const char* column) const { return cell(column).text; }
  void refuse(const char* column, const QString& problem, Facet facet) const {
    impl_.refuse(at_, column, problem, facet);
  }
  bool isRefused(const char* column) const { return impl_.isRefused(at_, column); }
  // Whether none of the columns is refused: a rule that reads them beside
  // its own judges only then (else they are named on their own columns).
  bool readAsDeclared(std::initializer_list<const char*> columns) const { return !impl_.anyRefused(at_, columns); }
  bool anyRefused() const { return impl_.isRefused(at_); }

  // The values of the kinds (model_schema.h).
  std::optional<QString> id(const char* column) const;
  std::optional<QString> reference(const char* column) const;  // an empty text where empty has a meaning
  std::optional<QString> name(const char* column) const;
  std::optional<QString> stateName(const char* column) const;
  std::optional<double> rate(const char* column) const;
  std::optional<int> position(const char* column) const;
  std::optional<int> code(const char* column) const;  // reading::kNoWord for an empty text
  std::optional<QVector<int>> mapCode(const char* column) const;
  std::optional<QStringList> complexStates(const char* column) const;
  void tableName(const char* column) const;
  void drawing(const char* column) const;
  void colour(const char* column) const;
  void counter(const char* column) const;
  void counterKey(const char* column) const;
  void metaKey(const char* column) const;

 private:
  // Why the name cannot be read as the text it is; empty when it can.
  bool nameText(const char* column) const;

  ModelReading::Impl& impl_;
  RowAt at_;
};

// The molecule and bond rows of a complex, for the rules that relate them.
struct ComplexRows {
  QString id;
  std::vector<int> moleculeRows;  // cpxMol rows in position order
  QStringList positions;          // their stored positions
  QStringList molecules;          // the molecule at each index (an earlier version's row: the drawing's)
  std::vector<int> bondRows;      // cpxBstBst rows in stored order
  // The partners of each bond end, from every bond row.
  QHash<QPair<int, QString>, QSet<QPair<int, QString>>> partners;
};

// "\"a\", \"b\" and \"c\""
QString quotedList(const QStringList& texts);
// The id, or "(no <what> id)" for an empty one.
QString orNone(const QString& id, const char* what);

// The index a stored position names among a complex's molecules
// (indexAtPosition); -1 for a text that is no position.
int moleculeIndex(const QStringList& positions, const QString& position);

// A row names the molecule of a site by its stored position in a complex
// (a bond in its own complex, a rule in the complex of its alias; `ofWhat`
// says which, after the complex's id): the index of the molecule there, which
// holds the site. None, refused on the position's column, where no molecule
// is stored there or the site is on another. Where the molecule or the site
// is not known (named on their own rows), the index.
std::optional<int> moleculeHoldingSite(ModelReading::Impl& impl, const RowReading& r, const char* positionColumn,
                                       const ComplexRows& rows, const QString& site, const QString& ofWhat);

}  // namespace tes::db
