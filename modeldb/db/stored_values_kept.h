#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <vector>

class TesDbSqlite;

namespace tes::db {

// A save writes only what the user changed. The pages show a stored value
// as Qt reads it and hand back what they show: a missing value (NULL) comes
// back as an empty text, bytes that are no UTF-8 with U+FFFD in their place,
// a number or bytes in a column of texts as their text. And a row that a
// save deletes and writes anew loses the columns this program does not
// declare (a file of a later version, a column a lab added). A save
// therefore reads the rows it is about to write before its first write;
// after its writes (inside their transaction) every value written back as
// it was shown holds what it held, byte for byte, and so does every column
// the program does not declare, whether the save updated the row or deleted
// and inserted it anew. A value written as another text stays as written.
//
//   tes::db::StoredValuesKept kept(db, {{"mcp", "molOrvixId = ?", {id}, {"orvixId"}}});
//   ... the save's writes ...
//   if (!kept.restore()) return false;
class StoredValuesKept {
 public:
  // The rows of one table the save may write: those the condition selects
  // (bound to `values`), before and after. A row written is the stored row
  // of the same key columns (all declared columns when none are named);
  // rows of one key pair off in the order stored.
  struct Rows {
    QString table;
    QString condition;
    QStringList values;
    QStringList keyColumns;
  };

  StoredValuesKept(TesDbSqlite& db, const QList<Rows>& rows);

  // False when a statement failed (after its error lines).
  bool isRead() const { return read_; }
  bool restore();

  // A value as stored: its type as SQLite names it ("null", "text",
  // "integer", "real", "blob") and its bytes or number.
  struct Value {
    QString type;
    QVariant value;  // a text's and a blob's bytes, a number, nothing for NULL
    bool operator==(const Value& other) const {
      return type == other.type && (type == QLatin1String("null") || value == other.value);
    }
  };

 private:
  // One value the save may have to put back: the value as stored and as the
  // page was shown it (a missing one as the empty text). Only values whose
  // stored form a page cannot give back are read (never a whole text that
  // Qt reads as it is: a row may hold an annotation of megabytes).
  struct Kept {
    bool held = false;
    Value stored;
    QString shown;
  };
  struct RowFacts {
    qint64 rowId = 0;
    QStringList key;
    std::vector<Kept> columns;  // per column of the table, declared first
  };
  struct Stored {
    Rows rows;
    QStringList declared;    // as the schema spells them
    QStringList undeclared;  // the file's other columns
    QStringList keys;
    QList<RowFacts> read;  // before the save
  };

  bool readBefore(Stored* stored);
  bool restore(const Stored& stored);

  TesDbSqlite& db_;
  QList<Stored> stored_;
  bool read_ = true;
};

}  // namespace tes::db
