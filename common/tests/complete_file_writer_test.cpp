// Files written whole: nothing at the path (nor beside it) before commit,
// the replaced file's permissions kept, and what cannot be written said.
#include "common/complete_file_writer.h"
#include "common/testsupport/storage_limits.h"
#include "common/xml_archive_text.h"
#include "common/testsupport/system_message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using tes::CompleteFileWriter;

QStringList entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(CompleteFileWriter, ShowsNothingBeforeItsCommitAndReplacesKeepingThePermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath("text.xml");
  {
    CompleteFileWriter file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("dropped"));
    EXPECT_TRUE(entries(dir).isEmpty());
  }
  EXPECT_TRUE(entries(dir).isEmpty());

  CompleteFileWriter first(path);
  ASSERT_TRUE(first.open() && first.write("first") && first.commit());
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  CompleteFileWriter second(path);
  ASSERT_TRUE(second.open() && second.write("second"));
  EXPECT_EQ(bytesOf(path), "first");
  ASSERT_TRUE(second.commit());
  EXPECT_EQ(bytesOf(path), "second");
  // Not the group and world reading of a new file (umask 022): the replaced file's.
  const QFileDevice::Permissions kept = QFile::permissions(path);
  EXPECT_TRUE(kept.testFlag(QFileDevice::WriteOwner));
  EXPECT_FALSE(kept & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
  EXPECT_EQ(entries(dir), QStringList{"text.xml"});
}

TEST(CompleteFileWriter, WritesTheFileALinkPointsToAndKeepsTheLink) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  struct Case {
    const char* link;
    const char* target;  // relative to the link's folder
    bool targetExists;
  };
  const Case cases[] = {{"to_file.xml", "real/file.xml", true},
                        {"to_link.xml", "to_file.xml", true},  // a chain of links
                        {"dangling.xml", "real/new.xml", false}};
  {
    QFile existing(dir.filePath("real/file.xml"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const QString link = dir.filePath(c.link);
    ASSERT_TRUE(QFile::link(c.target, link));
    CompleteFileWriter file(link);
    ASSERT_TRUE(file.open() && file.write(c.link) && file.commit()) << file.errorString().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(dir.filePath(c.target)).absoluteFilePath());
    EXPECT_EQ(bytesOf(link), QByteArray(c.link));
    EXPECT_EQ(QFileInfo(dir.filePath(c.target)).exists(), true);
    EXPECT_EQ(file.path(), dir.filePath(c.targetExists && QString(c.link) == "to_link.xml" ? "real/file.xml"
                                                                                             : c.target));
  }
  EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"file.xml", "new.xml"}));
  EXPECT_EQ(CompleteFileWriter::targetOf(dir.filePath("real/file.xml")), dir.filePath("real/file.xml"));
}

// A new name is lost in a power cut until the folder holding it is synced:
// data, then name, then folder, for a new file and a replacement alike, and
// for the texts of geometries and descriptions.
TEST(CompleteFileWriter, SyncsTheDataThenNamesTheFileThenSyncsItsFolder) {
  QTemporaryDir dir;
  const QString path = dir.filePath("saved.txt");
  QStringList steps;
  CompleteFileWriter::watchStorageSteps([&](CompleteFileWriter::StorageStep step, const QString& where) {
    const QString name = where == dir.path() ? QString("folder") : QFileInfo(where).fileName();
    switch (step) {
      case CompleteFileWriter::StorageStep::dataSynced: steps << "data " + name; break;
      case CompleteFileWriter::StorageStep::named: steps << "named " + name; break;
      case CompleteFileWriter::StorageStep::folderSynced: steps << "synced " + name; break;
    }
  });
  for (const char* round : {"new", "replacement"}) {
    SCOPED_TRACE(round);
    steps.clear();
    CompleteFileWriter file(path);
    ASSERT_TRUE(file.open() && file.write(round) && file.commit());
    EXPECT_EQ(steps, (QStringList{"data saved.txt", "named saved.txt", "synced folder"}));
  }
  steps.clear();
  EXPECT_EQ(tes::writeWholeFile(path.toStdString(), "<text/>"), "");
  EXPECT_EQ(steps, (QStringList{"data saved.txt", "named saved.txt", "synced folder"}));
  CompleteFileWriter::watchStorageSteps({});
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "<text/>");
}

TEST(CompleteFileWriter, SaysWhyWhereNoFileCanBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  for (const QString& path : {dir.filePath("no/such/folder/x.xml"), dir.filePath("folder")}) {
    SCOPED_TRACE(path.toStdString());
    CompleteFileWriter file(path);
    EXPECT_FALSE(file.open());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"folder"});
}

}  // namespace

// A full file system and the file-size limit refuse the write: the writer
// keeps the system's error number, names it in the user's words, and leaves
// nothing behind.
TEST(CompleteFileWriter, NamesAFullDiskAndTheFileSizeLimit) {
  const QByteArray bytes(512 * 1024, 'x');
  QTemporaryDir dir;
  {
    tes::test::FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.isActive());
    CompleteFileWriter file(dir.filePath("big.xml"));
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(file.write(bytes));
    EXPECT_EQ(file.errorNumber(), EFBIG);
    EXPECT_EQ(tes::writeRefusalText(file.errorNumber()), "the file would exceed the size limit");
  }
  EXPECT_TRUE(entries(dir).isEmpty());
  // Within the limit again, the same writer succeeds and forgets the cause.
  CompleteFileWriter file(dir.filePath("big.xml"));
  ASSERT_TRUE(file.open() && file.write(bytes) && file.commit());
  EXPECT_EQ(file.errorNumber(), 0);

  tes::test::FullDisk disk(256 * 1024);
  if (!disk.isActive()) GTEST_SKIP() << "no file system of the test's own: " << disk.why().toStdString();
  CompleteFileWriter onDisk(disk.path() + "/big.xml");
  ASSERT_TRUE(onDisk.open());
  EXPECT_FALSE(onDisk.write(bytes));
  EXPECT_EQ(onDisk.errorNumber(), ENOSPC);
  EXPECT_EQ(tes::writeRefusalText(onDisk.errorNumber()), "no space left on the device");
  onDisk.cancel();
  EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

TEST(CompleteFileWriter, RefusalTextsFollowAColon) {
  EXPECT_EQ(tes::writeRefusalText(0), "");
  EXPECT_EQ(tes::writeRefusalText(EACCES), "no permission to write there");
  EXPECT_EQ(tes::writeRefusalText(EROFS), "the file system is read-only");
  EXPECT_EQ(tes::writeRefusalText(ENOENT), "the folder does not exist");
  // Others in the system's words, in the user's language, starting in lower
  // case ("input/output error").
  const QString words = tes::test::systemMessage(EIO);
  EXPECT_EQ(tes::writeRefusalText(EIO), words.left(1).toLower() + words.mid(1));
}
