#pragma once
// The rows of a model file read with plain SQL, for tests that compare a
// file before and after a save.

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>

namespace tes::test {

// A stored drawing compared as its elements with their attributes in name
// order: the writer's attribute order depends on the process. The tests keep
// their own comparison rather than tes::comparableDrawing, which the saves
// use to decide what to write: a fault there must not blind the check.
inline QString comparableDrawing(const QString& value) {
  if (!value.startsWith(QLatin1String("<!DOCTYPE doc>"))) return value;
  QDomDocument document;
  if (!document.setContent(value)) return value;
  QStringList lines;
  std::function<void(const QDomElement&, int)> add = [&](const QDomElement& element, int depth) {
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes << map.item(i).toAttr().name() + QLatin1Char('=') + map.item(i).toAttr().value();
    attributes.sort();
    lines << QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
      add(child, depth + 1);
  };
  add(document.documentElement(), 0);
  return lines.join(QLatin1Char('\n'));
}

// Every table but the icons (a save draws those anew), each as its rows in
// sorted order: a row is its columns as "name=value" joined by " | ", a NULL
// apart from an empty text, a drawing in comparable form. Rows that repeat
// stay repeated; the order a save writes rows in is not compared.
using StoredTables = QMap<QString, QStringList>;

inline StoredTables storedTables(const QString& path) {
  StoredTables tables;
  const QString connection = QStringLiteral("storedTablesRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) return tables;
    for (const QString& table : db.tables()) {
      if (table == QLatin1String("iconImage")) continue;
      QStringList& rows = tables[table];
      QSqlQuery query(QStringLiteral("select * from ") + table, db);
      while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
          columns << query.record().fieldName(i) + QLatin1Char('=') +
                         (query.value(i).isNull() ? QStringLiteral("(NULL)")
                                                  : comparableDrawing(query.value(i).toString()));
        rows << columns.join(QStringLiteral(" | "));
      }
      rows.sort();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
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
