#pragma once
// The threads of a process without a name of their own, by number: a
// thread started without one shows the process's name, as its main thread
// and the workers of its pools do (Qt's and the GL driver's named threads
// do not count). Two looks that find the same set saw no such thread end
// and none start between them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <set>

namespace Tessura::test {

inline std::set<QString> unnamedThreads(qint64 pid) {
  const QString process = QStringLiteral("/proc/%1").arg(pid);
  const auto nameIn = [](const QString& path) {
    QFile comm(path + QStringLiteral("/comm"));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
  };
  const QByteArray processName = nameIn(process);
  std::set<QString> threads;
  for (const QString& task : QDir(process + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (nameIn(process + QStringLiteral("/task/") + task) == processName) threads.insert(task);
  return threads;
}

}  // namespace Tessura::test
