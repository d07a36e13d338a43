#include "modeldb/db/model_file_journal.h"

#include "common/complete_file_writer.h"
#include "common/own_file_names.h"
#include "modeldb/db/database_path_limit.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/save_mark.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/sqlite_lock_bytes.h"
#include "modeldb/db/statement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tes::db {
namespace {

using Outcome = JournalSettlement::Outcome;

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// An open descriptor of the model file, which keeps other settlers of the
// same file out (flock, which SQLite's own locks do not see) and tells
// whether a program holds the file in SQLite.
class FileHold {
 public:
  explicit FileHold(const QString& path) : fd_(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHold() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;

  bool isOpen() const { return fd_ >= 0; }

  // Waits a little for another program settling the same journal.
  bool takeExclusively() {
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (waited.elapsed() > 5000) return false;
      QThread::msleep(20);
    }
    return true;
  }

  // Keeps every SQLite writer of the file from beginning a save while the
  // journal is looked at (a writer takes the reserved byte for writing, and
  // a reader takes a journal for one to play back only while nobody holds
  // that byte): without it a save begun in between would be judged by a
  // journal half written. False when a writer holds the file already: its
  // journal is live. Released with the descriptor.
  bool keepWritersOut() {
    struct flock reserved {};
    reserved.l_type = F_RDLCK;
    reserved.l_whence = SEEK_SET;
    reserved.l_start = kSqliteReservedByte;
    reserved.l_len = 1;
    return ::fcntl(fd_, F_SETLK, &reserved) == 0;
  }

  // A journal is live, not left behind, while a program holds a lock on
  // the file in SQLite (a lock of this program is not seen: it has none on
  // a file it settles).
  bool heldInSqliteElsewhere() const {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSqliteLockStart;
    probe.l_len = kSqliteLockLength;
    if (::fcntl(fd_, F_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
  }

  int fd() const { return fd_; }

 private:
  int fd_;
};

// The bytes of a file as they are; reads through the descriptor given, so
// that no other descriptor of the model file is opened and closed (closing
// one would drop every POSIX lock this program holds on it). A refused
// write is named by its cause ("no space left on the device").
bool copyBytes(int fromFd, const QString& to, QString* error) {
  const int target = ::open(nativePath(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (target < 0) {
    *error = writeRefusalText(errno);
    return false;
  }
  QByteArray chunk(1 << 20, Qt::Uninitialized);
  off_t offset = 0;
  bool copied = true;
  while (copied) {
    const ssize_t got = ::pread(fromFd, chunk.data(), static_cast<size_t>(chunk.size()), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = systemError();
      copied = false;
      break;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = ::write(target, chunk.constData() + done, static_cast<size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        *error = writeRefusalText(written < 0 ? errno : ENOSPC);
        copied = false;
        break;
      }
      done += written;
    }
    offset += got;
  }
  ::close(target);
  return copied;
}

bool copyFile(const QString& from, const QString& to, QString* error) {
  const int fd = ::open(nativePath(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = systemError();
    return false;
  }
  const bool copied = copyBytes(fd, to, error);
  ::close(fd);
  return copied;
}

// Writing past the file size limit would end this program (SIGXFSZ) or
// fail half-way; a file this program may not write whole is not copied.
bool withinFileSizeLimit(qint64 size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(size) <= limit.rlim_cur;
}

bool isWritableWithItsFolder(const QString& fileName) {
  const QFileInfo file(fileName);
  return ::access(nativePath(file.absoluteFilePath()).constData(), W_OK) == 0 &&
         ::access(nativePath(file.absolutePath()).constData(), W_OK) == 0;
}

// Plays the copy's journal back (SQLite does that on the first read of a
// connection that may write) and checks the result.
enum class CopyResult { sound, damaged, notRolledBack };
CopyResult rollBackAndCheck(const QString& copy, const std::function<bool(const QString&)>& isModel) {
  bool intact = false;
  {
    ScopedConnection connection(QStringLiteral("tesJournalRollback"), copy);
    if (connection.open()) {
      Statement integrity(connection.db(), QStringLiteral("PRAGMA integrity_check"));
      if (integrity.runQuietly()) {
        QList<QStringList> rows;
        while (integrity.next()) rows << integrity.row();
        intact = rows == QList<QStringList>{{QStringLiteral("ok")}};
      }
    }
  }
  // A journal still hot was not played back (an error of this machine, not
  // of the file): nothing can be judged.
  if (isHotJournal(ModelFileWriter::journalPath(copy))) return CopyResult::notRolledBack;
  return intact && isModel(copy) ? CopyResult::sound : CopyResult::damaged;
}

QString freeSetAsideName(const QString& modelFile) {
  const QString base = modelFile + QStringLiteral(".unapplied-journal");
  if (!QFileInfo::exists(base) && !QFileInfo(base).isSymLink()) return base;
  for (int n = 2;; ++n) {
    const QString candidate = base + QStringLiteral("-%1").arg(n);
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
  }
}

// Renames the journal without replacing a file of the new name.
bool setAside(const QString& journal, const QString& modelFile, QString* newName) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString candidate = freeSetAsideName(modelFile);
    if (::link(nativePath(journal).constData(), nativePath(candidate).constData()) == 0) {
      ::unlink(nativePath(journal).constData());
      CompleteFileWriter::syncFolder(QFileInfo(modelFile).absolutePath());
      *newName = candidate;
      return true;
    }
    // A folder under the journal's name takes no second name: it is moved.
    if (errno == EPERM && ::renameat2(AT_FDCWD, nativePath(journal).constData(), AT_FDCWD,
                                      nativePath(candidate).constData(), RENAME_NOREPLACE) == 0) {
      CompleteFileWriter::syncFolder(QFileInfo(modelFile).absolutePath());
      *newName = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

quint32 bigEndian32(const QByteArray& bytes, qint64 at) {
  if (at < 0 || at + 4 > bytes.size()) return 0;
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// What identifies a journal: the nonce of its first header and its copy of
// the database's first page, the state before the interrupted write (empty
// when it holds none). The journal is read in SQLite's format: segments of
// a header (magic, record count, nonce, initial page count, sector size,
// page size) padded to a sector, then records of a page number, the page
// and a checksum. Until SQLite syncs the journal, before it changes the
// file, the first header has neither magic nor count ("cold": SQLite
// ignores the journal), but the rest.
struct JournalIdentity {
  QString unreadable;  // why the journal cannot be read; empty when it was read
  bool hasHeader = false;
  bool noRecord = false;  // a header, and no whole record after it
  quint32 nonce = 0;
  QByteArray firstPage;
  qint64 largestSizeBefore = 0;  // bytes: the largest database size a header says the save started from
};

bool isPowerOfTwoIn(quint32 value, quint32 lowest, quint32 highest) {
  return value >= lowest && value <= highest && (value & (value - 1)) == 0;
}

JournalIdentity readJournalIdentity(const QString& journal) {
  static const QByteArray kMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  JournalIdentity identity;
  QFile file(journal);
  if (!file.open(QIODevice::ReadOnly)) {
    identity.unreadable = file.errorString().toLower();
    return identity;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    identity.unreadable = file.errorString().toLower();
    return identity;
  }
  const quint32 pageSize = bigEndian32(bytes, 24);
  const bool cold = bytes.left(12) == QByteArray(12, '\0');
  if (bytes.size() < 28 || !(cold || bytes.startsWith(kMagic)) || !isPowerOfTwoIn(bigEndian32(bytes, 20), 32, 65536) ||
      !isPowerOfTwoIn(pageSize, 512, 65536))
    return identity;
  identity.hasHeader = true;
  identity.nonce = bigEndian32(bytes, 12);
  const qint64 recordSize = qint64(pageSize) + 8;
  identity.noRecord = bytes.size() < qint64(bigEndian32(bytes, 20)) + recordSize;
  qint64 segment = 0;
  while (segment + 28 <= bytes.size() && (segment == 0 || bytes.mid(segment, 8) == kMagic)) {
    const quint32 records = bigEndian32(bytes, segment + 8);
    const quint32 sectorSize = bigEndian32(bytes, segment + 20);
    if (!isPowerOfTwoIn(sectorSize, 32, 65536)) return identity;
    identity.largestSizeBefore =
        std::max(identity.largestSizeBefore, qint64(bigEndian32(bytes, segment + 16)) * qint64(pageSize));
    qint64 at = segment + sectorSize;
    // A segment whose count was never written runs to the end.
    const bool toTheEnd = records == 0 || records == 0xffffffffu;
    const qint64 count = toTheEnd ? (bytes.size() - at) / recordSize : records;
    for (qint64 n = 0; n < count && at + recordSize <= bytes.size(); ++n, at += recordSize) {
      if (bigEndian32(bytes, at) != 1) continue;
      identity.firstPage = bytes.mid(at + 4, pageSize);
      return identity;
    }
    if (toTheEnd) break;
    segment = (at + sectorSize - 1) / sectorSize * sectorSize;
  }
  return identity;
}

// A journal belongs to the file's own interrupted save only when that is
// proven. Either the file's first page is still the one the journal holds:
// the file has the token of the save the journal started from, and nothing
// the journal restores changes a file at that save. Or the file already
// holds the first page of the save the mark beside it names, the mark is
// the one of this journal (its nonce) and that save started from the
// journal's first page. A journal without a first page, or of another copy
// of the model, whose saves have tokens of their own, fits neither.
enum class JournalKind {
  nothing,  // a header without a whole record, never synced: SQLite's leftover of a write that changed nothing
  own,
  ownCold,  // the file's own, of a save stopped before it changed the file
  notOwn,
  unreadable,  // nothing can be told: it may well be the file's own
};

// `whyUnreadable` receives the reason of the kind `unreadable`.
JournalKind kindOfJournal(int fileFd, const QString& file, const QString& journal, QString* whyUnreadable = nullptr) {
  // A link under the journal's name is no journal of the file, and what it
  // points to is not read as one; nor a fifo, a folder, ...
  if (whatNameHolds(journal) != NameHolds::plainFile) return JournalKind::notOwn;
  const JournalIdentity identity = readJournalIdentity(journal);
  if (!identity.unreadable.isEmpty()) {
    if (whyUnreadable) *whyUnreadable = identity.unreadable;
    return JournalKind::unreadable;
  }
  const bool hot = isHotJournal(journal);
  // SQLite writes a record in parts; stopped before the first was whole
  // (and before the journal was synced, which a change of the file needs),
  // a write leaves this.
  if (identity.hasHeader && identity.noRecord && !hot) return JournalKind::nothing;
  if (!identity.hasHeader || identity.firstPage.isEmpty()) return JournalKind::notOwn;
  // A save's journal holds every page it changed or cut off, so the file it
  // started from was never larger than the file and the journal together.
  // A header that says otherwise would make the playback grow the file to
  // that size (gigabytes for a damaged header), filled with nothing.
  struct stat fileStatus {};
  if (::fstat(fileFd, &fileStatus) != 0 ||
      identity.largestSizeBefore > qint64(fileStatus.st_size) + QFileInfo(journal).size())
    return JournalKind::notOwn;
  const QByteArray& before = identity.firstPage;
  QByteArray now(before.size(), '\0');
  if (::pread(fileFd, now.data(), static_cast<size_t>(now.size()), 0) != static_cast<ssize_t>(now.size()))
    return JournalKind::notOwn;
  if (now == before) return hot ? JournalKind::own : JournalKind::ownCold;
  if (!hot) return JournalKind::notOwn;
  const std::optional<SaveMark> mark = readSaveMark(file);
  if (!mark || mark->journalNonce != identity.nonce || mark->tokenBefore != fileTokenOf(before))
    return JournalKind::notOwn;
  // A page cache that spilled may have written the first page before the
  // commit counted the change.
  const quint32 counter = changeCounterOf(now);
  const bool counted = counter == changeCounterOf(before) || counter == changeCounterOf(before) + 1;
  return fileTokenOf(now) == mark->tokenAfter && counted ? JournalKind::own : JournalKind::notOwn;
}

// Whether the file as it stands passes SQLite's integrity check; the
// journal beside it is not looked at (the file is opened as immutable).
bool isIntactAsItStands(const QString& file) {
  static int serial = 0;
  const QString name = QStringLiteral("tesFileAsItStands%1").arg(++serial);
  ScopedConnection connection(name, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
                                        QStringLiteral("?immutable=1"),
                              ScopedConnection::Mode::readOnlyUri);
  if (!connection.open()) return false;
  Statement integrity(connection.db(), QStringLiteral("PRAGMA integrity_check"));
  if (!integrity.runQuietly()) return false;
  QList<QStringList> rows;
  while (integrity.next()) rows << integrity.row();
  return rows == QList<QStringList>{{QStringLiteral("ok")}};
}

bool isDatabaseFile(int fileFd) {
  static const QByteArray kHeader("SQLite format 3", 16);
  QByteArray start(kHeader.size(), '\0');
  return ::pread(fileFd, start.data(), static_cast<size_t>(start.size()), 0) == start.size() && start == kHeader;
}

// The copies a settle works on lie beside the file, in a folder of this
// name, so that a full temporary folder does not stop it; a settle holds
// the file exclusively, so every such folder it finds was left by a
// settle that was stopped.
QString settleFolderPrefix(const QString& file) {
  return QStringLiteral(".") + QFileInfo(file).fileName() + QStringLiteral(".settle-");
}

// The copy of the file a settle rolls back, in its folder; SQLite keeps the
// copy's journal beside it.
const char kSettleCopy[] = "rollback.dbf";
const char kSettleCopyJournal[] = "rollback.dbf-journal";

// The folders of the settle's name beside the file (never a link to one).
QStringList stoppedSettleFolders(const QString& file) {
  const QString prefix = settleFolderPrefix(file);
  const QDir folder = QFileInfo(file).absoluteDir();
  QStringList found;
  for (const QString& name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    if (name.size() == prefix.size() + 6 && name.startsWith(prefix)) found << folder.filePath(name);
  }
  return found;
}

// Removes the settle's files from the folder, each only when it is a
// regular file, then the folder, only when nothing else is left in it:
// whatever else lies there is not the settle's and stays.
void removeSettleFolder(const QString& path) {
  const int folder = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  for (const char* name : {kSettleCopyJournal, kSettleCopy}) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
      ::unlinkat(folder, name, 0);
  }
  ::close(folder);
  ::rmdir(nativePath(path).constData());
}

void removeStoppedSettleCopies(const QString& file) {
  for (const QString& folder : stoppedSettleFolders(file)) removeSettleFolder(folder);
}

// Nothing, or an empty file, under the journal's name: nothing to settle.
// (An entry that is no plain file is never taken for an empty journal.)
bool holdsNoJournal(const QString& journal) {
  switch (whatNameHolds(journal)) {
    case NameHolds::nothing: return true;
    case NameHolds::plainFile: return QFileInfo(journal).size() == 0;
    case NameHolds::somethingElse: return false;
  }
  return false;
}

JournalSettlement settled(Outcome outcome, const QString& journal, const QString& reason = QString()) {
  JournalSettlement result;
  result.outcome = outcome;
  result.journal = journal;
  result.reason = reason;
  return result;
}

}  // namespace

bool isHotJournal(const QString& journal) {
  const std::optional<QByteArray> first = readPlainFile(journal, 1);
  return first && first->size() == 1 && first->at(0) != 0;
}

bool setJournalAside(const QString& modelFile, QString* newName) {
  const QString file = QFileInfo(CompleteFileWriter::targetOf(modelFile)).absoluteFilePath();
  return setAside(ModelFileWriter::journalPath(file), file, newName);
}

bool isJournalInTheWay(const QString& modelFile) {
  const QString file = QFileInfo(CompleteFileWriter::targetOf(modelFile)).absoluteFilePath();
  const QString journal = ModelFileWriter::journalPath(file);
  if (holdsNoJournal(journal) || QFileInfo(file).size() == 0 || !QFileInfo(file).isFile()) return false;
  FileHold hold(file);
  if (!hold.isOpen() || !hold.keepWritersOut() || hold.heldInSqliteElsewhere()) return false;
  // A save that ended before the look removed its journal.
  if (holdsNoJournal(journal)) return false;
  return kindOfJournal(hold.fd(), file, journal) == JournalKind::notOwn;
}

void removeStoppedSettles(const QString& modelFile) {
  const QString file = QFileInfo(CompleteFileWriter::targetOf(modelFile)).absoluteFilePath();
  // The file is not even opened where no settle was stopped.
  if (stoppedSettleFolders(file).isEmpty()) return;
  FileHold hold(file);
  if (hold.isOpen() && ::flock(hold.fd(), LOCK_EX | LOCK_NB) == 0) removeStoppedSettleCopies(file);
}

JournalSettlement settleRollbackJournal(const QString& modelFile, UnfitJournal unfit,
                                        const std::function<bool(const QString&)>& isModel) {
  const QString file = QFileInfo(CompleteFileWriter::targetOf(modelFile)).absoluteFilePath();
  const QString journal = ModelFileWriter::journalPath(file);
  // An empty journal holds nothing (SQLite leaves one when stopped right
  // after creating it); beside an empty file SQLite ignores any journal.
  if (holdsNoJournal(journal) || QFileInfo(file).size() == 0 || !QFileInfo(file).isFile())
    return settled(Outcome::none, journal);

  FileHold hold(file);
  if (!hold.isOpen()) return settled(Outcome::cannotComplete, journal, systemError());
  if (!hold.takeExclusively() || !hold.keepWritersOut() || hold.heldInSqliteElsewhere())
    return settled(Outcome::inUse, journal);
  // Another program may have settled it while this one waited.
  if (holdsNoJournal(journal)) return settled(Outcome::none, journal);
  const bool writable = isWritableWithItsFolder(file);
  if (writable) removeStoppedSettleCopies(file);

  QString whyUnreadable;
  const JournalKind kind = kindOfJournal(hold.fd(), file, journal, &whyUnreadable);
  // SQLite ignores these, and the file's next write reuses them.
  if (kind == JournalKind::nothing || kind == JournalKind::ownCold) return settled(Outcome::none, journal);
  // A journal nobody can read may be the only way back to the last save.
  if (kind == JournalKind::unreadable) return settled(Outcome::unreadable, journal, whyUnreadable);
  // Whatever else lies under the journal's name (another copy's journal,
  // a journal whose header was lost, bytes of no journal) is never played
  // back and never deleted.
  if (kind == JournalKind::notOwn) {
    // A link, a folder, a fifo there is named as what it is.
    const QString what = entryDescription(journal);
    const auto named = [&what](JournalSettlement settlement) {
      settlement.what = what;
      return settlement;
    };
    // Without its own journal, a half-written file stays damaged. (A file
    // that is no database at all is left to the check that follows.)
    if (isDatabaseFile(hold.fd()) && !isIntactAsItStands(file)) return named(settled(Outcome::damaged, journal));
    if (unfit == UnfitJournal::leave) return named(settled(Outcome::unfit, journal));
    JournalSettlement setAsideJournal = named(settled(Outcome::setAside, journal));
    if (!writable || !setAside(journal, file, &setAsideJournal.setAsideAs))
      return named(settled(Outcome::cannotSetAside, journal,
                           writable ? systemError() : QStringLiteral("the folder is read-only")));
    // A mark serves only the journal under the journal's name.
    removePlainFile(saveMarkPath(file));
    return setAsideJournal;
  }
  if (!writable) return settled(Outcome::readOnly, journal);

  const qint64 fileSize = QFileInfo(file).size();
  if (!withinFileSizeLimit(fileSize) || !withinFileSizeLimit(QFileInfo(journal).size()))
    return settled(Outcome::cannotComplete, journal,
                   QStringLiteral("the file is larger than this program may write here"));

  QTemporaryDir work(QFileInfo(file).absolutePath() + QLatin1Char('/') + settleFolderPrefix(file) +
                     QStringLiteral("XXXXXX"));
  if (!work.isValid())
    return settled(Outcome::cannotComplete, journal,
                   QStringLiteral("no folder for a copy beside the file: ") + work.errorString());
  const QString copy = work.filePath(QLatin1String(kSettleCopy));
  // The copy's folder makes its path longer than the file's: SQLite may open
  // the file and not the copy.
  const QString copyPathProblem = databasePathProblem(copy);
  if (!copyPathProblem.isEmpty()) {
    const int excess = databasePathBytes(copy) - longestDatabasePathBytes();
    return settled(Outcome::cannotComplete, journal,
                   QStringLiteral("the copy it is restored on, in a folder beside the file, cannot be opened: %1; "
                                  "move the file to a folder whose path is at least %2 shorter")
                       .arg(copyPathProblem,
                            excess == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(excess)));
  }
  QString error;
  if (!copyBytes(hold.fd(), copy, &error) || !copyFile(journal, ModelFileWriter::journalPath(copy), &error))
    return settled(Outcome::cannotComplete, journal, QStringLiteral("copying it beside the file: ") + error);

  switch (rollBackAndCheck(copy, isModel)) {
    case CopyResult::notRolledBack:
      return settled(Outcome::cannotComplete, journal,
                     QStringLiteral("the interrupted save could not be undone on a copy of the file"));
    case CopyResult::damaged: {
      // The file's own journal, cut short or damaged, beside the file its
      // save half wrote: neither holds the last save, and the journal is
      // kept with the file, as what is left of it.
      if (!isIntactAsItStands(file)) return settled(Outcome::incomplete, journal);
      if (unfit == UnfitJournal::leave) return settled(Outcome::unfit, journal);
      JournalSettlement setAsideJournal = settled(Outcome::setAside, journal);
      if (!setAside(journal, file, &setAsideJournal.setAsideAs))
        return settled(Outcome::cannotComplete, journal,
                       QStringLiteral("the journal could not be renamed: ") + systemError());
      return setAsideJournal;
    }
    case CopyResult::sound:
      break;
  }

  // The file is replaced first, and the replacement reaches the storage
  // with its folder before the journal goes: a program or machine stopped
  // in between leaves the journal beside the file it restores, which
  // playing it back changes no more.
  CompleteFileWriter replacement(file);
  if (!replacement.open()) return settled(Outcome::cannotComplete, journal, replacement.errorString());
  QFile rolledBack(copy);
  if (!rolledBack.open(QIODevice::ReadOnly))
    return settled(Outcome::cannotComplete, journal, rolledBack.errorString());
  while (!rolledBack.atEnd()) {
    const QByteArray chunk = rolledBack.read(1 << 20);
    if (chunk.isEmpty() && rolledBack.error() != QFileDevice::NoError)
      return settled(Outcome::cannotComplete, journal, rolledBack.errorString());
    if (!replacement.write(chunk)) return settled(Outcome::cannotComplete, journal, replacement.errorString());
  }
  if (!replacement.commit()) return settled(Outcome::cannotComplete, journal, replacement.errorString());
  removePlainFile(journal);
  CompleteFileWriter::syncFolder(QFileInfo(file).absolutePath());
  removePlainFile(saveMarkPath(file));
  return settled(Outcome::rolledBack, journal);
}

}  // namespace tes::db
