#pragma once
// The rows of a model file read with plain SQL, for tests that compare a
// file before and after a save.

#include "modeler/tests/comparable_drawing.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace tes::test {

// Every row of every table, read with plain SQL, by table: each row as
// column name -> text, "(NULL)" for a missing value (apart from an empty
// text), a drawing in comparable form, bytes as "0x" and their hex digits,
// a number with its type ("(integer) 5"), and a text whose bytes are no
// UTF-8 as it reads beside its bytes, so that a text read alike but stored
// otherwise differs. Of the icons only those of sizes the program does not
// draw: the others are drawn anew when a model is closed.
using ColumnTexts = QMap<QString, QString>;

inline bool isRedrawnIcon(const QString& table, const QString& size) {
  if (table != QLatin1String("iconImage")) return false;
  return size == QLatin1String("20x15") || size == QLatin1String("40x30") || size == QLatin1String("80x60");
}

// A value as the test compares it, from its text as Qt reads it, its type
// and its bytes as SQL's hex() gives them.
inline QString comparableValue(const QVariant& value, const QString& type, const QByteArray& hex) {
  if (type == QLatin1String("null")) return QStringLiteral("(NULL)");
  if (type == QLatin1String("blob")) return QStringLiteral("0x") + QByteArray::fromHex(hex).toHex();
  if (type != QLatin1String("text")) return QStringLiteral("(%1) %2").arg(type, value.toString());
  const QString text = value.toString();
  if (text.toUtf8() != QByteArray::fromHex(hex))
    return text + QStringLiteral(" (bytes 0x") + QString::fromLatin1(hex) + QLatin1Char(')');
  return comparableDrawing(text);
}

inline QMap<QString, QList<ColumnTexts>> storedRows(const QString& path) {
  QMap<QString, QList<ColumnTexts>> tables;
  const QString connection = QStringLiteral("storedRowsRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) return tables;
    for (const QString& table : db.tables()) {
      QList<ColumnTexts>& rows = tables[table];
      const QSqlRecord fields = db.record(table);
      QStringList selected;
      for (int i = 0; i < fields.count(); ++i)
        selected << QStringLiteral("\"%1\", typeof(\"%1\"), hex(\"%1\")").arg(fields.fieldName(i));
      QSqlQuery query(QStringLiteral("select %1 from %2").arg(selected.join(QStringLiteral(", ")), table), db);
      const int size = fields.indexOf(QStringLiteral("size"));
      while (query.next()) {
        if (size >= 0 && isRedrawnIcon(table, query.value(3 * size).toString())) continue;
        ColumnTexts row;
        for (int i = 0; i < fields.count(); ++i) {
          const QByteArray hex = query.value(3 * i + 2).toString().toLatin1();
          row.insert(fields.fieldName(i), comparableValue(query.value(3 * i), query.value(3 * i + 1).toString(), hex));
        }
        rows << row;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return tables;
}

// The same, each table as its rows in sorted order, a row as "name=value"
// joined by " | ": rows that repeat stay repeated, the order a save writes
// rows in is not compared.
using StoredTables = QMap<QString, QStringList>;

inline StoredTables storedTables(const QString& path) {
  StoredTables tables;
  const QMap<QString, QList<ColumnTexts>> rows = storedRows(path);
  for (auto table = rows.cbegin(); table != rows.cend(); ++table) {
    QStringList& texts = tables[table.key()];
    for (const ColumnTexts& row : table.value()) {
      QStringList columns;
      for (auto column = row.cbegin(); column != row.cend(); ++column) columns << column.key() + '=' + column.value();
      texts << columns.join(QStringLiteral(" | "));
    }
    texts.sort();
  }
  return tables;
}

// The rows one file has and the other not, table by table: "-" for a row
// only before, "+" for one only after (a row that repeats counts each time).
inline QStringList changedRows(const StoredTables& before, const StoredTables& after) {
  QStringList changes;
  QStringList names = before.keys() + after.keys();
  names.removeDuplicates();
  for (const QString& table : names) {
    QStringList gone = before.value(table), added = after.value(table);
    for (int i = gone.size() - 1; i >= 0; --i)
      if (added.removeOne(gone.at(i))) gone.removeAt(i);
    for (const QString& row : gone) changes << table + QStringLiteral(" - ") + row;
    for (const QString& row : added) changes << table + QStringLiteral(" + ") + row;
  }
  return changes;
}

}  // namespace tes::test
