#include "modeldb/db/model_file_writer.h"

#include "common/diagnostics.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QVariant>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tes::db {
namespace {

// The image of a database that exists only in memory, as its file would hold it.
QByteArray databaseImage(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return {};
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(connection, "main", &size, 0);
  if (!bytes) return {};
  QByteArray image(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
  sqlite3_free(bytes);
  return image;
}

QByteArray buildInMemory(const QStringList& statements) {
  ScopedConnection build(QStringLiteral("tesNewDbFile"), QStringLiteral(":memory:"));
  if (!build.open()) return {};
  {
    Transaction transaction(build.db());
    bool succeeded = transaction.isActive();
    for (const QString& sql : statements) {
      if (Statement(build.db(), sql).runQuietly()) continue;
      tes::diag::line(QStringLiteral("Error in query: ") + sql);
      succeeded = false;
    }
    if (!succeeded || !transaction.commit()) return {};
  }
  return databaseImage(build.db());
}

// A journal beside the path belongs to the file about to be replaced: played
// back onto the new file, it would damage it. SQLite first rolls the old
// file back to its last commit (so a program dying before the replacement
// leaves that file whole); a journal it does not need is removed.
void settleJournalOfReplacedFile(const QString& path) {
  const QString journal = ModelFileWriter::journalPath(path);
  if (!QFileInfo::exists(journal)) return;
  if (QFileInfo(path).isFile()) {
    ScopedConnection replaced(QStringLiteral("tesReplacedDbFile"), path);
    if (replaced.open()) Statement(replaced.db(), QStringLiteral("select count(*) from sqlite_master")).runQuietly();
  }
  if (QFileInfo::exists(journal)) QFile::remove(journal);
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString partialPrefix(const QString& path) {
  const QFileInfo info(path);
  return QStringLiteral(".") + info.fileName() + QStringLiteral(".partial-");
}

constexpr int kPartialSuffixLength = 6;

QString partialName(const QString& path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString suffix;
  for (int i = 0; i < kPartialSuffixLength; ++i)
    suffix += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kLetters) - 1)]);
  return QFileInfo(path).absolutePath() + QLatin1Char('/') + partialPrefix(path) + suffix;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

ModelFileWriter::ModelFileWriter(const QString& path) : path_(path) {}

ModelFileWriter::~ModelFileWriter() { drop(); }

QString ModelFileWriter::journalPath(const QString& databasePath) { return databasePath + QStringLiteral("-journal"); }

void ModelFileWriter::removeLeftovers(const QString& path) {
  const QFileInfo info(path);
  const QString prefix = partialPrefix(path);
  const QDir folder = info.absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (name.size() == prefix.size() + kPartialSuffixLength && name.startsWith(prefix))
      QFile::remove(folder.filePath(name));
  }
}

bool ModelFileWriter::open() {
  drop();
  error_.clear();
  const QFileInfo info(path_);
  if (info.isDir()) return fail(QStringLiteral("a folder has the name"));
  fd_ = ::open(nativePath(info.absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without nameless files: the partial name from the start.
    partial_ = partialName(path_);
    fd_ = ::open(nativePath(partial_).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0) partial_.clear();
  }
  if (fd_ < 0) return fail(systemError());
  // A replacement keeps the permissions of the file it replaces.
  struct stat existing {};
  if (::stat(nativePath(path_).constData(), &existing) == 0) ::fchmod(fd_, existing.st_mode & 07777);
  return true;
}

bool ModelFileWriter::write(const QByteArray& bytes) {
  const char* data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(systemError());
    data += written;
    left -= written;
  }
  return true;
}

bool ModelFileWriter::writeNewDatabase(const QStringList& statements) {
  if (fd_ < 0) return false;
  const QByteArray image = buildInMemory(statements);
  return !image.isEmpty() && write(image);
}

bool ModelFileWriter::writeCopyOf(const QString& source) {
  if (fd_ < 0) return false;
  QFile from(source);
  if (!from.open(QIODevice::ReadOnly)) return fail(from.errorString());
  constexpr qint64 kChunk = 1 << 20;
  while (!from.atEnd()) {
    const QByteArray chunk = from.read(kChunk);
    if (chunk.isEmpty() && from.error() != QFileDevice::NoError) return fail(from.errorString());
    if (!write(chunk)) return false;
  }
  return true;
}

bool ModelFileWriter::commit() {
  if (fd_ < 0) return false;
  if (::fdatasync(fd_) != 0) return fail(systemError());
  removeLeftovers(path_);
  settleJournalOfReplacedFile(path_);
  const QByteArray target = nativePath(path_);
  if (partial_.isEmpty()) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
      drop();
      return true;
    }
    if (errno != EEXIST) return fail(systemError());
    // A file stands at the path: the new one takes a partial name for the
    // moment of the replacement.
    for (int attempt = 0; partial_.isEmpty() && attempt < 16; ++attempt) {
      const QString candidate = partialName(path_);
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, nativePath(candidate).constData(), AT_SYMLINK_FOLLOW) == 0)
        partial_ = candidate;
      else if (errno != EEXIST)
        return fail(systemError());
    }
    if (partial_.isEmpty()) return fail(QStringLiteral("no free partial name"));
  }
  if (::rename(nativePath(partial_).constData(), target.constData()) != 0) return fail(systemError());
  partial_.clear();
  drop();
  return true;
}

bool ModelFileWriter::fail(const QString& what) {
  error_ = what;
  return false;
}

void ModelFileWriter::drop() {
  if (!partial_.isEmpty()) ::unlink(nativePath(partial_).constData());
  partial_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tes::db
