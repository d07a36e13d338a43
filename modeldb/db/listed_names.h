#pragma once
// Names as a list reads them: their beginnings and their lengths. A model may
// hold a name of megabytes, and lists show every name shortened anyway;
// reading only the beginning spares converting and copying the whole for
// each row.

#include <QList>
#include <QString>
#include <QtGlobal>

class TesDbSqliteModel;

namespace tes::db {

// The SQL terms that read a name column's first `limit` characters and its
// length in characters ("?" binds the limit). A name stored as a blob (as
// another program may write it) is read as the UTF-8 text it holds, as every
// reader of whole names reads it: on a blob SQLite's substr() and length()
// count bytes, which would cut a character apart. `column` is a column name
// of the declared tables, never outside text.
QString nameBeginningTerm(const QString& column, const QString& limit = QStringLiteral("?"));
QString nameLengthTerm(const QString& column);

struct ListedName {
  QString beginning;  // at most as many characters as were asked for
  qint64 length = 0;  // characters of the whole name
};

// A row of an entity list: the id and the two names read so.
struct ListedEntity {
  QString orvixId;
  ListedName shortName;
  ListedName fullName;
};

// Every molecule in the file's order, each name read as its first
// `nameLimit` characters and its length.
QList<ListedEntity> listedMolecules(TesDbSqliteModel& db, int nameLimit);
// Every complex species, likewise.
QList<ListedEntity> listedComplexSpecies(TesDbSqliteModel& db, int nameLimit);
// The interactions a molecule takes part in (each once), likewise.
QList<ListedEntity> listedInteractionsOf(TesDbSqliteModel& db, const QString& molOrvixId, int nameLimit);
// One entity's name read so, by the id in its table: the alias of a complex
// alias ("cpxAlias"), the short name in "mol", "mcp", "bst", "mli", "cpx",
// "trn", "cxi" and "cad". Nothing else of the row is read (its annotation may
// be megabytes). An empty name for an unknown table or id.
ListedName listedNameOf(TesDbSqliteModel& db, const QString& table, const QString& orvixId, int nameLimit);
// The aliases of a complex species by ascending id (a repeated id keeps its
// last row), each alias name read so as the short name; no full name.
QList<ListedEntity> listedAliasesOf(TesDbSqliteModel& db, const QString& cpxOrvixId, int nameLimit);

}  // namespace tes::db
