#pragma once
// The threads of a process without a name of their own, by number: a
// thread started without one shows the process's name, as its main thread
// and the workers of its pools do (Qt's and the GL driver's named threads
// do not count). A thread number a second look finds that the first did
// not is a thread started between them (the kernel does not hand a number
// out again so soon); one the second look misses ended between them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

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

// What changed between two looks of unnamedThreads.
struct UnnamedThreadChanges {
  std::set<QString> started;  // found by the second look only
  std::set<QString> ended;    // found by the first look only

  static std::string listed(const std::set<QString>& threads) {
    QStringList numbers(threads.begin(), threads.end());
    return numbers.join(QStringLiteral(", ")).toStdString();
  }
};

inline UnnamedThreadChanges unnamedThreadChanges(const std::set<QString>& first, const std::set<QString>& second) {
  UnnamedThreadChanges changes;
  std::set_difference(second.begin(), second.end(), first.begin(), first.end(),
                      std::inserter(changes.started, changes.started.end()));
  std::set_difference(first.begin(), first.end(), second.begin(), second.end(),
                      std::inserter(changes.ended, changes.ended.end()));
  return changes;
}

}  // namespace Tessura::test
