#include "modeldb/share/lock_beside_model.h"

#include "common/complete_file_writer.h"
#include "modeldb/share/file_descriptor.h"
#include "modeldb/share/lock_on_model_file.h"

#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <map>
#include <utility>


#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tes::lock {
namespace {

constexpr char kSuffix[] = ".netwright-lock";
// Every editor reads the lock to name its holder; its content is what any
// user may see of a process anyway.
constexpr mode_t kLockMode = 0644;
constexpr qint64 kLargestLock = 64 * 1024;
// Each round either takes the lock, refuses, or finds it changed by
// another editor in between (placed, or removed as left over).
constexpr int kRounds = 8;

QString systemReason(int errorNumber) { return tes::writeRefusalText(errorNumber); }

// The open file is the one under the name (not removed or replaced since).
bool isStillNamed(int folder, const QByteArray& name, int file) {
  struct stat opened {}, named {};
  return ::fstat(file, &opened) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The lock this process holds: its folder (so that it is found even when
// the folder is renamed while the model is open), its name, the open file
// that carries the flock, and the lock on the model file itself.
struct HeldLock {
  FileDescriptor folder;
  FileDescriptor file;
  QByteArray name;
  pid_t owner = 0;
  ModelFileLock model;
};

std::map<QString, HeldLock>& heldLocks() {
  static std::map<QString, HeldLock> locks;
  return locks;
}

// ".<file name>.netwright-lock"; where that is longer than a name in a
// folder may be, the file name is cut (between characters) and told apart
// from other names cut alike by a digest of the whole name, so that every
// editor finds the same lock.
QByteArray lockName(const QString& modelPath) {
  QString name = QFileInfo(modelPath).fileName();
  const QByteArray whole = QFile::encodeName(QLatin1Char('.') + name + QLatin1String(kSuffix));
  if (whole.size() <= NAME_MAX) return whole;
  const QString digest = QString::fromLatin1(
      QCryptographicHash::hash(QFile::encodeName(name), QCryptographicHash::Sha256).toHex().left(16));
  const auto cutName = [&] {
    return QFile::encodeName(QLatin1Char('.') + name + QLatin1Char('-') + digest + QLatin1String(kSuffix));
  };
  while (!name.isEmpty() && cutName().size() > NAME_MAX) {
    name.chop(1);
    if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate()) name.chop(1);
  }
  return cutName();
}

QByteArray contentOf(const Editor& editor) { return (editor.fields().join(QLatin1Char('\n')) + '\n').toUtf8(); }

std::optional<Editor> editorIn(int fd) {
  QByteArray bytes(static_cast<int>(kLargestLock), Qt::Uninitialized);
  qint64 length = 0;
  while (length < kLargestLock) {
    const ssize_t got = ::pread(fd, bytes.data() + length, static_cast<size_t>(kLargestLock - length), length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += got;
  }
  bytes.truncate(static_cast<int>(length));
  QStringList lines;
  for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) lines << line.trimmed();
  return Editor::fromFields(lines);
}

bool writeWhole(int fd, const QByteArray& bytes) {
  qint64 written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    written += put;
  }
  return true;
}

// This editor's lock, written whole, synced and flocked before any other
// editor can see it: a file without a name where the file system has such
// files (so that a kill leaves nothing behind), else one under a temporary
// name of its own beside the lock's.
struct Draft {
  FileDescriptor file;
  QByteArray temporary;  // empty for a file without a name
  int error = 0;
};

Draft nameless(int folder) {
  Draft draft;
  draft.file = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kLockMode));
  if (!draft.file.isOpen()) draft.error = errno;
  return draft;
}

Draft named(int folder) {
  Draft draft;
  for (int attempt = 0; attempt < 16 && !draft.file.isOpen(); ++attempt) {
    draft.temporary = QByteArray(kSuffix) + '-' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    draft.file = FileDescriptor(::openat(folder, draft.temporary.constData(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockMode));
    if (!draft.file.isOpen() && errno != EEXIST) break;
  }
  if (!draft.file.isOpen()) draft.error = errno;
  return draft;
}

// Gives the draft the lock's name, never replacing anything there: 0, or
// the system's error (EEXIST: another lock stands there).
int giveName(int folder, Draft& draft, const QByteArray& name) {
  if (draft.temporary.isEmpty()) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(draft.file.get());
    return ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  int error = ::linkat(folder, draft.temporary.constData(), folder, name.constData(), 0) == 0 ? 0 : errno;
  if (error != 0 && error != EEXIST) {
    // No hard links on this file system (EPERM, EOPNOTSUPP, ...).
    error = ::renameat2(folder, draft.temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                                : errno;
    if (error == 0) draft.temporary.clear();
  }
  if (!draft.temporary.isEmpty()) ::unlinkat(folder, draft.temporary.constData(), 0);
  draft.temporary.clear();
  return error;
}

bool fill(const Draft& draft) {
  if (::fchmod(draft.file.get(), kLockMode) != 0 || !writeWhole(draft.file.get(), contentOf(Editor::thisProcess())) ||
      ::fdatasync(draft.file.get()) != 0)
    return false;
  // Where the file system keeps no such locks (ENOLCK), what the lock names
  // decides alone.
  ::flock(draft.file.get(), LOCK_EX | LOCK_NB);
  return true;
}

// Placing this editor's lock under the lock's name.
struct Placing {
  FileDescriptor file;          // open and flocked when placed
  bool exists = false;      // another lock stands under the name
  bool noNewFiles = false;  // the folder takes no new files
  QString failure;
};

// Another editor finds the lock complete and held, or not at all.
Placing placeLock(int folder, const QByteArray& name) {
  Placing placing;
  for (const bool withoutName : {true, false}) {
    Draft draft = withoutName ? nameless(folder) : named(folder);
    // A file system without nameless files, or one that cannot name them here.
    if (withoutName && !draft.file.isOpen() && draft.error != EACCES && draft.error != EPERM && draft.error != EROFS)
      continue;
    if (!draft.file.isOpen()) {
      placing.noNewFiles = draft.error == EACCES || draft.error == EPERM || draft.error == EROFS;
      placing.failure = QStringLiteral("it cannot be created: ") + systemReason(draft.error);
      return placing;
    }
    if (!fill(draft)) {
      const int error = errno;
      if (!draft.temporary.isEmpty()) ::unlinkat(folder, draft.temporary.constData(), 0);
      placing.failure = QStringLiteral("it cannot be written: ") + systemReason(error);
      return placing;
    }
    const int error = giveName(folder, draft, name);
    if (error == 0) {
      placing.file = std::move(draft.file);
      return placing;
    }
    if (error == EEXIST) {
      placing.exists = true;
      return placing;
    }
    if (withoutName) continue;  // no /proc to name it by
    placing.failure = QStringLiteral("it cannot be created: ") + systemReason(error);
    return placing;
  }
  return placing;
}

// What stands under the lock's name.
struct Judgement {
  enum class Kind { missing, changed, leftOver, decided };
  Kind kind = Kind::decided;
  BesideOutcome outcome;  // decided
  FileDescriptor file;        // leftOver: open and flocked
  std::optional<Editor> holder;
};

const QString& noPlainFile() {
  static const QString reason = QStringLiteral("it is a link, a folder or another entry that is no plain file");
  return reason;
}

Judgement judged(BesideOutcome::Kind kind, std::optional<Editor> holder = std::nullopt, QString reason = QString()) {
  Judgement judgement;
  judgement.outcome.kind = kind;
  judgement.outcome.holder = std::move(holder);
  judgement.outcome.reason = std::move(reason);
  return judgement;
}

Judgement judgeExisting(int folder, const QByteArray& name) {
  Judgement judgement;
  FileDescriptor file(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.isOpen()) {
    if (errno == ENOENT) {
      judgement.kind = Judgement::Kind::missing;
      return judgement;
    }
    if (errno == ELOOP) return judged(BesideOutcome::Kind::inTheWay, std::nullopt, noPlainFile());
    return judged(BesideOutcome::Kind::unreadable, std::nullopt, systemReason(errno));
  }
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0)
    return judged(BesideOutcome::Kind::unreadable, std::nullopt, systemReason(errno));
  if (!S_ISREG(opened.st_mode)) return judged(BesideOutcome::Kind::inTheWay, std::nullopt, noPlainFile());
  const std::optional<Editor> holder = editorIn(file.get());
  // Where the file system keeps no such locks, what the lock names decides alone.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    return judged(BesideOutcome::Kind::held, holder);
  // Removed or replaced by another editor while it was opened here.
  if (!isStillNamed(folder, name, file.get())) {
    judgement.kind = Judgement::Kind::changed;
    return judgement;
  }
  if (!holder) return judged(BesideOutcome::Kind::unnamed);
  if (!holder->isOnThisMachine()) return judged(BesideOutcome::Kind::heldElsewhere, holder);
  // Its flock is free, yet its process runs: a file system whose locks this
  // machine does not share with it; the process decides.
  if (holder->isRunning()) return judged(BesideOutcome::Kind::held, holder);
  judgement.kind = Judgement::Kind::leftOver;
  judgement.file = std::move(file);
  judgement.holder = holder;
  return judgement;
}

BesideOutcome outcome(BesideOutcome::Kind kind, const QString& path, QString reason = QString()) {
  BesideOutcome result;
  result.kind = kind;
  result.path = path;
  result.reason = std::move(reason);
  return result;
}

// No editor's lock stands beside this name; an editor that opened the file
// under another name may hold the file all the same.
BesideOutcome notHeldUnlessTheFileIs(const QString& modelPath, const QString& path) {
  ModelFileLock::Look look = ModelFileLock::Look::free;
  ModelFileLock::take(modelPath, false, &look);
  return outcome(look == ModelFileLock::Look::held ? BesideOutcome::Kind::heldUnderAnotherName
                                                   : BesideOutcome::Kind::notHeld,
                 path);
}

// Where this editor cannot make a lock, it still honours the lock of an
// editor that could.
BesideOutcome lookWithoutTaking(int folder, const QByteArray& name, const QString& modelPath, const QString& path) {
  Judgement judgement = judgeExisting(folder, name);
  switch (judgement.kind) {
    case Judgement::Kind::missing:
    case Judgement::Kind::changed:
    case Judgement::Kind::leftOver:
      return notHeldUnlessTheFileIs(modelPath, path);
    case Judgement::Kind::decided:
      break;
  }
  if (judgement.outcome.kind == BesideOutcome::Kind::unnamed) return notHeldUnlessTheFileIs(modelPath, path);
  judgement.outcome.path = path;
  return judgement.outcome;
}

// A left-over lock that the folder's sticky bit keeps this user from
// removing: in such a folder only the file's owner, the folder's owner or
// an administrator may remove a file. None where something else refused.
std::optional<BesideOutcome> leftInStickyFolder(int folder, const Judgement& leftOver, int error) {
  struct stat folderStatus {}, lockStatus {};
  if ((error != EPERM && error != EACCES) || ::fstat(folder, &folderStatus) != 0 ||
      (folderStatus.st_mode & S_ISVTX) == 0 || ::fstat(leftOver.file.get(), &lockStatus) != 0)
    return std::nullopt;
  const uid_t self = ::geteuid();
  if (lockStatus.st_uid == self || folderStatus.st_uid == self) return std::nullopt;
  BesideOutcome refusal;
  refusal.kind = BesideOutcome::Kind::leftInStickyFolder;
  refusal.holder = leftOver.holder;
  refusal.lockOwner = lockStatus.st_uid;
  refusal.folderOwner = folderStatus.st_uid;
  return refusal;
}

// The name under which this process holds the file at the path (this one
// or another name of the same file), if it does.
std::optional<QString> nameHeldHere(const QString& modelPath) {
  const std::optional<FileIdentity> file = identityOf(modelPath);
  if (!file) return std::nullopt;
  for (const auto& [heldPath, held] : heldLocks())
    if (held.owner == ::getpid() && held.model.holds() && held.model.identity() == *file) return heldPath;
  return std::nullopt;
}

}  // namespace

QString lockBesidePath(const QString& modelPath) {
  return QFileInfo(modelPath).absolutePath() + QLatin1Char('/') + QFile::decodeName(lockName(modelPath));
}

BesideOutcome takeLockBeside(const QString& modelPath) {
  const QString path = lockBesidePath(modelPath);
  const QByteArray name = lockName(modelPath);
  const FileDescriptor folder(::open(QFile::encodeName(QFileInfo(modelPath).absolutePath()).constData(),
                                 O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.isOpen())
    return outcome(BesideOutcome::Kind::failed, path, QStringLiteral("it cannot be created: ") + systemReason(errno));
  // Its file is open here already, under this name or another: no second
  // descriptor of it is opened (closing one would drop SQLite's locks).
  if (const std::optional<QString> heldAs = nameHeldHere(modelPath)) {
    BesideOutcome held = outcome(BesideOutcome::Kind::held, lockBesidePath(*heldAs));
    held.holder = Editor::thisProcess();
    return held;
  }
  std::optional<Editor> replaced;
  for (int round = 0; round < kRounds; ++round) {
    Placing placing = placeLock(folder.get(), name);
    if (placing.file.isOpen()) {
      ModelFileLock::Look look = ModelFileLock::Look::free;
      ModelFileLock model = ModelFileLock::take(modelPath, true, &look);
      if (look == ModelFileLock::Look::held) {
        if (isStillNamed(folder.get(), name, placing.file.get())) ::unlinkat(folder.get(), name.constData(), 0);
        return outcome(BesideOutcome::Kind::heldUnderAnotherName, path);
      }
      HeldLock& held = heldLocks()[modelPath];
      held.folder = FileDescriptor(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
      held.file = std::move(placing.file);
      held.name = name;
      held.owner = ::getpid();
      held.model = std::move(model);
      BesideOutcome taken = outcome(BesideOutcome::Kind::taken, path);
      taken.holder = replaced;
      return taken;
    }
    if (placing.noNewFiles) return lookWithoutTaking(folder.get(), name, modelPath, path);
    if (!placing.exists) return outcome(BesideOutcome::Kind::failed, path, placing.failure);
    Judgement judgement = judgeExisting(folder.get(), name);
    switch (judgement.kind) {
      case Judgement::Kind::missing:
      case Judgement::Kind::changed:
        continue;
      case Judgement::Kind::leftOver:
        // Removed while its flock is held here, so that no other editor
        // takes it in between; one that opened it meanwhile finds it gone.
        if (!isStillNamed(folder.get(), name, judgement.file.get())) continue;
        if (::unlinkat(folder.get(), name.constData(), 0) != 0) {
          const int error = errno;
          if (std::optional<BesideOutcome> sticky = leftInStickyFolder(folder.get(), judgement, error)) {
            sticky->path = path;
            return *sticky;
          }
          return outcome(BesideOutcome::Kind::failed, path,
                         QStringLiteral("it was left by ") + judgement.holder->description() +
                             QStringLiteral(", which ended, and cannot be removed: ") + systemReason(error));
        }
        replaced = judgement.holder;
        continue;
      case Judgement::Kind::decided:
        judgement.outcome.path = path;
        return judgement.outcome;
    }
  }
  return outcome(BesideOutcome::Kind::failed, path,
                 QStringLiteral("other editors kept changing it while it was being taken"));
}

void releaseLockBeside(const QString& modelPath) {
  auto held = heldLocks().find(modelPath);
  if (held == heldLocks().end()) return;
  HeldLock& lock = held->second;
  // A child of this process (forked) never removes its parent's lock.
  if (lock.owner == ::getpid()) {
    // Only the lock this process placed goes: whatever stands under the
    // name now, if anything else, stays.
    if (isStillNamed(lock.folder.get(), lock.name, lock.file.get()))
      ::unlinkat(lock.folder.get(), lock.name.constData(), 0);
  }
  heldLocks().erase(held);
}

void followReplacedModelFile(const QString& modelPath) {
  auto held = heldLocks().find(modelPath);
  if (held == heldLocks().end() || held->second.owner != ::getpid()) return;
  const std::optional<FileIdentity> file = identityOf(modelPath);
  if (!file || (held->second.model.holds() && held->second.model.identity() == *file)) return;
  // Only a name given after this one reaches the new file: where another
  // editor took it in between, the lock beside this name still stands.
  ModelFileLock::Look look = ModelFileLock::Look::free;
  held->second.model = ModelFileLock::take(modelPath, true, &look);
}

}  // namespace tes::lock
