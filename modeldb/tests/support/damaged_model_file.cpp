#include "modeldb/tests/support/damaged_model_file.h"

#include "modeldb/tests/support/temp_model_db.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tes::test {
namespace {

// The offset of the first byte of a page in the file.
qint64 pageStart(const QString& path, const QString& sqliteMasterName) {
  const int page = queryFile(path, "select rootpage from sqlite_master where name = '" + sqliteMasterName + "'")
                       .value(0)
                       .value(0)
                       .toInt();
  const int pageSize = queryFile(path, "pragma page_size").value(0).value(0).toInt();
  EXPECT_GT(page, 1) << sqliteMasterName.toStdString();
  return qint64(page - 1) * pageSize;
}

// Writes bytes in place; `kind` is the page-type byte the page must have.
void overwrite(const QString& path, qint64 page, char kind, qint64 offset, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek(page));
  char type = 0;
  ASSERT_TRUE(file.getChar(&type));
  ASSERT_EQ(type, kind) << "not the page expected";
  ASSERT_TRUE(file.seek(page + offset));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace

QString withRowPointerOutOfItsPage(const QString& path, const QString& table) {
  // A table leaf page (type 13) has a header of 8 bytes, then its row pointers.
  overwrite(path, pageStart(path, table), '\x0d', 8 + 2, QByteArray(2, '\0'));
  return path;
}

QString withEmptiedIdIndex(const QString& path, const QString& table) {
  // An index leaf page (type 10) counts its entries in bytes 3 and 4.
  overwrite(path, pageStart(path, QStringLiteral("sqlite_autoindex_%1_1").arg(table)), '\x0a', 3, QByteArray(2, '\0'));
  return path;
}

}  // namespace tes::test
