#include "modeldb/db/model_file_journal.h"

#include "common/complete_file_writer.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/statement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tes::db {
namespace {

using Outcome = JournalSettlement::Outcome;

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// SQLite's locks are POSIX locks on bytes past the first GiB of the file:
// the pending byte, the reserved byte and the shared range.
constexpr off_t kSqliteLockStart = 0x40000000;
constexpr off_t kSqliteLockLength = 2 + 510;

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
// one would drop every POSIX lock this program holds on it).
bool copyBytes(int fromFd, const QString& to, QString* error) {
  QFile target(to);
  if (!target.open(QIODevice::WriteOnly)) {
    *error = target.errorString();
    return false;
  }
  QByteArray chunk(1 << 20, Qt::Uninitialized);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fromFd, chunk.data(), static_cast<size_t>(chunk.size()), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = systemError();
      return false;
    }
    if (got == 0) break;
    if (target.write(chunk.constData(), got) != got) {
      *error = target.errorString();
      return false;
    }
    offset += got;
  }
  if (!target.flush()) {
    *error = target.errorString();
    return false;
  }
  return true;
}

bool copyFile(const QString& from, const QString& to, QString* error) {
  const int fd = ::open(nativePath(from).constData(), O_RDONLY | O_CLOEXEC);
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

// The first page of the database as a journal holds it, the state before
// the interrupted write; empty when the journal holds no copy of it. The
// journal is read in SQLite's format: segments of a header (magic, record
// count, nonce, initial page count, sector size, page size) padded to a
// sector, then records of a page number, the page and a checksum.
QByteArray journalFirstPage(const QString& journal) {
  static const QByteArray kMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  QFile file(journal);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  qint64 segment = 0;
  quint32 pageSize = 0;
  while (segment + 28 <= bytes.size() && bytes.mid(segment, 8) == kMagic) {
    const quint32 records = bigEndian32(bytes, segment + 8);
    const quint32 sectorSize = bigEndian32(bytes, segment + 20);
    if (pageSize == 0) pageSize = bigEndian32(bytes, segment + 24);
    if (sectorSize < 32 || sectorSize > 65536 || pageSize < 512 || pageSize > 65536) return {};
    const qint64 recordSize = qint64(pageSize) + 8;
    qint64 at = segment + sectorSize;
    // A segment whose count was never written runs to the end.
    const bool toTheEnd = records == 0 || records == 0xffffffffu;
    const qint64 count = toTheEnd ? (bytes.size() - at) / recordSize : records;
    for (qint64 n = 0; n < count && at + recordSize <= bytes.size(); ++n, at += recordSize)
      if (bigEndian32(bytes, at) == 1) return bytes.mid(at + 4, pageSize);
    if (toTheEnd) break;
    segment = (at + sectorSize - 1) / sectorSize * sectorSize;
  }
  return {};
}

// Until a write puts the first page into the file, the file's first page
// is the one its journal holds; the write that puts it there increments
// the change counter (offset 24) by one. A first page of another kind says
// the journal was made for another database, or for the file before a copy
// was put back over it.
bool firstPageFits(int fileFd, const QString& journal) {
  const QByteArray before = journalFirstPage(journal);
  if (before.isEmpty()) return true;
  QByteArray now(before.size(), '\0');
  if (::pread(fileFd, now.data(), static_cast<size_t>(now.size()), 0) != static_cast<ssize_t>(now.size()))
    return false;
  return now == before || bigEndian32(now, 24) == bigEndian32(before, 24) + 1;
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
  QFile file(journal);
  if (!file.open(QIODevice::ReadOnly)) return false;
  char first = 0;
  return file.read(&first, 1) == 1 && first != 0;
}

JournalSettlement settleRollbackJournal(const QString& modelFile, UnfitJournal unfit,
                                        const std::function<bool(const QString&)>& isModel) {
  const QString file = QFileInfo(CompleteFileWriter::targetOf(modelFile)).absoluteFilePath();
  const QString journal = ModelFileWriter::journalPath(file);
  // SQLite ignores a journal without a header, or beside an empty file.
  if (!isHotJournal(journal) || QFileInfo(file).size() == 0 || !QFileInfo(file).isFile())
    return settled(Outcome::none, journal);
  if (!isWritableWithItsFolder(file)) return settled(Outcome::readOnly, journal);

  FileHold hold(file);
  if (!hold.isOpen()) return settled(Outcome::cannotComplete, journal, systemError());
  if (!hold.takeExclusively() || hold.heldInSqliteElsewhere()) return settled(Outcome::inUse, journal);
  // Another program may have settled it while this one waited.
  if (!isHotJournal(journal)) return settled(Outcome::none, journal);

  const qint64 fileSize = QFileInfo(file).size();
  if (!withinFileSizeLimit(fileSize) || !withinFileSizeLimit(QFileInfo(journal).size()))
    return settled(Outcome::cannotComplete, journal,
                   QStringLiteral("the file is larger than this program may write here"));

  QTemporaryDir work;
  if (!work.isValid()) return settled(Outcome::cannotComplete, journal, work.errorString());
  const QString copy = work.filePath(QStringLiteral("rollback.dbf"));
  QString error;
  if (!copyBytes(hold.fd(), copy, &error) || !copyFile(journal, ModelFileWriter::journalPath(copy), &error))
    return settled(Outcome::cannotComplete, journal, error);

  const CopyResult result =
      firstPageFits(hold.fd(), journal) ? rollBackAndCheck(copy, isModel) : CopyResult::damaged;
  switch (result) {
    case CopyResult::notRolledBack:
      return settled(Outcome::cannotComplete, journal,
                     QStringLiteral("the interrupted save could not be undone on a copy of the file"));
    case CopyResult::damaged: {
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

  // The file is replaced first: a program stopped before the journal is
  // removed leaves the journal beside the file it restores, which playing
  // it back changes no more.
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
  QFile::remove(journal);
  return settled(Outcome::rolledBack, journal);
}

}  // namespace tes::db
