#pragma once
// What the model-file lock's tests share: how a line or a lock names its
// editor, a second editor in a process of its own (under another user,
// another temporary folder), and a folder of the test's own.

#include "modeldb/share/tes_share.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <grp.h>
#include <sched.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tes::test::lock {

// What /proc tells of a process: its start (field 22 of its stat, after
// the command's name in parentheses) and its state (field 3).
inline QStringList statFields(qint64 pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return {};
  return QString::fromStdString(stat.substr(nameEnd + 2)).split(' ');
}
inline QString ownStart() { return statFields(::getpid()).value(19); }
inline QString bootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return QString::fromStdString(id);
}
inline QString machineId() { return QString::fromLatin1(QSysInfo::machineUniqueId()); }
inline QString hostName() { return QSysInfo::machineHostName(); }
inline QString userName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// An editor as a lock names it.
struct Named {
  qint64 pid;
  QString start;
  QString boot = bootId();
  QString machine = machineId();
  QString host = hostName();
  uid_t uid = ::getuid();

  QStringList fields() const {
    return {"pid=" + QString::number(pid), "start=" + start,      "boot=" + boot,
            "machine=" + machine,          "host=" + host,        "uid=" + QString::number(uid),
            "user=" + userName(uid)};
  }
  // As the boxes name it.
  QString description() const {
    const QString user = userName(uid);
    return "process " + QString::number(pid) +
           (user.isEmpty() ? " of the user with id " + QString::number(uid) : " of user \"" + user + "\"") +
           " on host \"" + host + "\"";
  }
};
inline Named thisProcess() { return Named{::getpid(), ownStart()}; }

// The list's line of a file held by the editor.
inline QString heldLine(const QString& path, const Named& editor) {
  return (QStringList{path} + editor.fields()).join('\t');
}
// The line this process writes for a file it holds.
inline QString ownLine(const QString& path) { return heldLine(path, thisProcess()); }
// The content of the lock beside a model file that the editor holds.
inline QByteArray besideContent(const Named& editor) { return (editor.fields().join('\n') + '\n').toUtf8(); }

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The boxes' words for a file another editor of this machine has open,
// and for one whose lock an editor that ended left.
inline std::string heldBox(const QString& given, const QString& holder, const QString& lockFile) {
  return ("The file is locked.\n\n\"" + given + "\"\n\nIt is open in another editor: " + holder +
         ". Close the file in that editor first and then try again.\n\nLock file:    \"" + lockFile + "\"")
      .toStdString();
}
inline std::string takenOverBox(const QString& given, const QString& ended, const QStringList& lockFiles) {
  QStringList lines;
  for (const QString& lockFile : lockFiles) lines << "Lock file:    \"" + lockFile + "\"";
  return ("The file was left open by a program that ended.\n\n\"" + given +
         "\"\n\nThe program that had the file open (" + ended +
         ") ended without closing it, so the lock it left has been replaced by this program's.\n\n" +
          lines.join('\n'))
      .toStdString();
}

// How a second editor is started: its way of taking the lock (see
// lock_holder.cpp), the user it runs as, its environment beside the test's.
struct SecondEditor {
  QString mode = "hold";
  std::optional<uid_t> user;
  QMap<QString, QString> environment;
  // A host name of its own (in a namespace of its own), as after the host
  // was renamed; empty for this host's.
  QByteArray hostName;
};

// Whether a child may be given a host name of its own; the reason where it
// may not (it needs the right to make namespaces), for the test's skip.
inline QString whyNoHostNameOfItsOwn() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::unshare(CLONE_NEWUTS) == 0 && ::sethostname("probe", 5) == 0 ? 0 : 1);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return QStringLiteral("test machinery: fork failed");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return QString();
  return QStringLiteral("a child cannot be given a host name of its own here (making a namespace needs root)");
}

// A second editor in a process of its own, holding a model file until it
// is ended.
class LockHolder : public QProcess {
 public:
  explicit LockHolder(const QString& path, SecondEditor setup = {})
      : user_(setup.user), hostName_(std::move(setup.hostName)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A null value removes the setting.
    for (auto it = setup.environment.begin(); it != setup.environment.end(); ++it) {
      if (it.value().isNull())
        environment.remove(it.key());
      else
        environment.insert(it.key(), it.value());
    }
    setProcessEnvironment(environment);
    start(QStringLiteral(TES_LOCK_HOLDER), {QCoreApplication::applicationName(), path, setup.mode});
  }
  ~LockHolder() override {
    kill();
    waitForFinished(30000);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // The result of its getLock (modes hold and exit); -1 where the test's
  // helper program did not start or wrote none (the machinery's failure,
  // named by why()).
  int result() {
    const std::optional<QString> line = nextLine();
    return line ? line->toInt() : -1;
  }
  // Mode warn: "taken" or "refused", and the box shown (empty for none);
  // none where the helper wrote no such report (why() says why).
  struct Warned {
    std::string outcome;
    std::string box;
  };
  std::optional<Warned> warned() {
    QStringList lines;
    for (;;) {
      const std::optional<QString> line = nextLine();
      if (!line) return std::nullopt;
      if (*line == "--end--") break;
      lines << *line;
    }
    if (lines.isEmpty()) {
      why_ = "the test's helper program wrote no outcome";
      return std::nullopt;
    }
    const QString outcome = lines.takeLast();
    return Warned{outcome.toStdString(), lines.join('\n').toStdString()};
  }
  const std::string& why() const { return why_; }
  qint64 pid() const { return processId(); }
  // Ends it by the signal, as a kill or a crash ends an editor; true when
  // the signal ended it.
  bool end(int signal) {
    ::kill(static_cast<pid_t>(processId()), signal);
    return waitForFinished(30000) && exitStatus() == QProcess::CrashExit;
  }

 protected:
  // In the child, between fork and exec: only async-signal-safe calls. A
  // child that cannot become the user ends with exit code 90; one that
  // cannot take its host name, with 91.
  void setupChildProcess() override {
    if (!hostName_.isEmpty() &&
        (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(hostName_.constData(), static_cast<size_t>(hostName_.size())) != 0))
      ::_exit(91);
    if (!user_) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(*user_)) != 0 || ::setuid(*user_) != 0)
      ::_exit(90);
  }

 private:
  std::optional<QString> nextLine() {
    if (state() == QProcess::Starting && !waitForStarted(30000)) {
      why_ = "the test's helper program did not start: " + errorString().toStdString();
      return std::nullopt;
    }
    while (!canReadLine())
      if (!waitForReadyRead(60000)) {
        why_ = "the test's helper program wrote no result (" +
               (state() == QProcess::NotRunning ? "exit code " + std::to_string(exitCode()) : std::string("running")) +
               "): " + QString::fromLocal8Bit(readAllStandardError()).toStdString();
        return std::nullopt;
      }
    return QString::fromUtf8(readLine()).chopped(1);
  }

  std::optional<uid_t> user_;
  QByteArray hostName_;
  std::string why_;
};

// Every test gets its own temporary folder, so the lock list starts absent,
// and a folder of models in it.
class LockTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    savedTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp_.path().toUtf8());
    models_ = tmp_.path() + "/models";
    QDir().mkpath(models_);
  }
  void TearDown() override { qputenv("TMPDIR", savedTmp_); }

  QString model(const QString& name, bool create = true) {
    const QString path = models_ + "/" + name;
    if (create) {
      QFile f(path);
      f.open(QIODevice::WriteOnly);
    }
    return path;
  }
  QByteArray lockText() { return readAll(TesShare::getLockFilePath()); }
  void writeLockText(const QByteArray& text) {
    QDir().mkpath(QFileInfo(TesShare::getLockFilePath()).path());
    ASSERT_TRUE(writeAll(TesShare::getLockFilePath(), text));
  }
  // The lock beside the model file, as the boxes name it.
  static QString beside(const QString& model) { return TesShare::getModelLockPath(model); }

  QTemporaryDir tmp_;
  QByteArray savedTmp_;
  QString models_;
};

}  // namespace tes::test::lock
