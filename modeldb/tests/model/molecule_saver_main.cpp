// A second program for the concurrent-load test: saves one molecule into a
// model file over and over, each save in one transaction as the editor's
// molecule page does, until the stop file appears (or a bound is reached).
// Prints "saving" after its first save and the number of saves at the end.
//
//   molecule_saver <model file> <stop file>
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"
#include "modeldb/tests/model/molecule_saver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

namespace {

using namespace tes::test::saver;

constexpr int kMaxSaves = 200000;
constexpr unsigned long kPauseMs = 2;

bool save(TesDbSqliteModel& db, int n) {
  tes::db::Transaction transaction(db.connection());
  if (!transaction.isActive() || !db.molDeleteMcps(kMoleculeId)) return false;
  if (!db.insertMol(kMoleculeId, moleculeName(n), "", "Receptor", "1", "", "", "", "", "")) return false;
  const QStringList components = componentNames(n);
  for (int i = 0; i < components.size(); ++i) {
    if (!db.mcpInsert(QStringLiteral("mcp-%1").arg(i + 1, 6, 10, QLatin1Char('0')), kMoleculeId, QString::number(i),
                      components[i], "", "", ""))
      return false;
  }
  return transaction.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) return 2;
  TesDbSqliteModel db;
  db.openDbFile(args[1]);
  if (!db.isOpen()) return 3;
  QTextStream out(stdout);
  int saves = 0;
  int failed = 0;
  while (saves < kMaxSaves && failed < kMaxSaves && !QFileInfo::exists(args[2])) {
    // A save that could not get the file in time is undone whole; the next one tries again.
    if (!save(db, saves)) {
      ++failed;
      continue;
    }
    if (saves++ == 0) out << "saving" << Qt::endl;
    // A short pause, as between two saves of a user: a writer that never
    // lets go of the file would keep every reader out, consistent or not.
    QThread::msleep(kPauseMs);
  }
  out << saves << " saves, " << failed << " undone" << Qt::endl;
  return 0;
}
