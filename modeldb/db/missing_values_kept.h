#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class TesDbSqlite;

namespace tes::db {

// Files of an earlier version or written by SQL hold a missing value (NULL)
// where this program writes an empty text, and the pages show both as an
// empty field and hand both back as an empty text. A save reads the rows it
// is about to write before its first write; after its writes (inside their
// transaction) every value that was missing and was written back empty is
// missing again, whether the save updated the row or deleted and inserted it
// anew. A value written as another text stays as written.
//
//   tes::db::MissingValuesKept kept(db, {{"mcp", "molOrvixId = ?", {id}, {"orvixId"}}});
//   ... the save's writes ...
//   if (!kept.restore()) return false;
class MissingValuesKept {
 public:
  // The rows of one table the save may write: those the condition selects
  // (bound to `values`), before and after. A row written is the stored row
  // of the same key columns (all columns when none are named); rows of one
  // key pair off in the order stored.
  struct Rows {
    QString table;
    QString condition;
    QStringList values;
    QStringList keyColumns;
  };

  MissingValuesKept(TesDbSqlite& db, const QList<Rows>& rows);

  // False when a statement failed (after its error lines).
  bool isRead() const { return read_; }
  bool restore();

 private:
  // Per row: its rowid, its key, and per column whether a test holds (the
  // value missing before the writes, an empty text after them).
  struct RowFacts {
    qint64 rowId = 0;
    QStringList key;
    std::vector<bool> holds;
  };
  struct Stored {
    Rows rows;
    QStringList columns;  // as the schema spells them
    QStringList keys;
    QList<RowFacts> read;  // before the save
  };

  static bool readFacts(TesDbSqlite& db, const Stored& stored, const QString& test, QList<RowFacts>* facts);
  bool restore(const Stored& stored);

  TesDbSqlite& db_;
  QList<Stored> stored_;
  bool read_ = true;
};

}  // namespace tes::db
