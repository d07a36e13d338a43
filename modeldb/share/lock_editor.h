#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace tes::lock {

// The editor process that holds a model file, as its lock names it, so that
// another editor can tell whether it still runs and name it to the user.
// A process id is given again once its process has ended; with its start
// (clock ticks after the boot) and the boot it names one process only, and
// only on its own machine: the machine is named by its id and host name.
struct Editor {
  QString pid;
  QString start;
  QString boot;     // "-" where the system does not tell
  QString machine;  // empty where the system does not tell
  QString host;     // empty in a line of an earlier version
  QString uid;
  QString user;  // the account's name; empty when the id has none

  // This process; its start is empty where the system does not tell it (no /proc).
  static Editor thisProcess();

  // The "key=value" fields that name the editor in a lock.
  QStringList fields() const;
  // The editor named by the fields; none unless they name a process and its host.
  static std::optional<Editor> fromFields(const QStringList& fields);
  // A line of an earlier version names its holder by three bare fields.
  static std::optional<Editor> fromEarlierFields(const QString& pid, const QString& start, const QString& boot);
  // True when the field is one of fields()'s ("pid=12").
  static bool isField(const QString& field);

  // Runs on this machine: in this boot (which no other machine shares)
  // whatever its host is called now, or, in another boot, under this host
  // name; and under this machine's id where both ids are known. A line of
  // an earlier version, which names no host, by the boot alone.
  bool isOnThisMachine() const;
  // On this machine, in this boot, and still running (a process that ended
  // and waits to be reaped by its parent counts as ended).
  bool isRunning() const;

  // "process 12 of user "ann" on host "lab-2"", for the boxes.
  QString description() const;
};

// "user "ann"", or "the user with id 1234" where the id names no account.
QString userDescription(uid_t uid);

}  // namespace tes::lock
