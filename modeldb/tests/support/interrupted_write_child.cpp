// The child of tes::test::leaveInterruptedWrite: adds molecules to the model
// file given as its argument in one transaction, through the model
// database's own statements, until SQLite has written some of them into the
// file itself; then says "inside" and waits to be killed.
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString path = QString::fromLocal8Bit(argv[1]);
  const qint64 sizeBefore = QFileInfo(path).size();
  TesDbSqliteModel db;
  db.openDbFile(path);
  if (!db.isOpen()) return 3;
  // A small page cache spills the write into the file long before a commit.
  QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA cache_size = 2"));
  tes::db::Transaction transaction(db.connection());
  if (!transaction.isActive()) return 4;
  const QString annotation(4000, QLatin1Char('x'));
  for (int i = 1; i <= 10000; ++i) {
    const QString id = QStringLiteral("mol-9%1").arg(i, 5, 10, QLatin1Char('0'));
    if (!db.insertMol(id, QStringLiteral("uncommitted%1").arg(i), QString(), QString(), QStringLiteral("100"),
                      QString(), QString(), annotation, QString(), QString()))
      return 5;
    if (QFileInfo(path).size() > sizeBefore + 64 * 1024) {
      std::printf("inside\n");
      std::fflush(stdout);
      for (;;) ::pause();
    }
  }
  return 6;
}
