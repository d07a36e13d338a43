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
// text), a drawing in comparable form, bytes as "0x" and their hex digits.
// Of the icons only those of sizes the program does not draw: the others
// are drawn anew when a model is closed.
using ColumnTexts = QMap<QString, QString>;

inline bool isRedrawnIcon(const QString& table, const QSqlQuery& row) {
  if (table != QLatin1String("iconImage")) return false;
  const QString size = row.value(QStringLiteral("size")).toString();
  return size == QLatin1String("20x15") || size == QLatin1String("40x30") || size == QLatin1String("80x60");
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
      QSqlQuery query(QStringLiteral("select * from ") + table, db);
      while (query.next()) {
        if (isRedrawnIcon(table, query)) continue;
        ColumnTexts row;
        for (int i = 0; i < query.record().count(); ++i) {
          const QVariant value = query.value(i);
          row.insert(query.record().fieldName(i),
                     value.isNull()                               ? QStringLiteral("(NULL)")
                     : value.userType() == QMetaType::QByteArray ? QStringLiteral("0x") + value.toByteArray().toHex()
                                                                  : comparableDrawing(value.toString()));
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
