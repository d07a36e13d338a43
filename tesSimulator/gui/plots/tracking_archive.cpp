#include "tesSimulator/gui/plots/tracking_archive.h"

#include "common/c_numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// Archive versions before 4 lay collections out differently.
constexpr unsigned kOldestLibraryVersion = 4;
// The width of the record count in the header of a tracking file; the reader
// takes counts of up to nine digits.
constexpr int kCountWidth = 9;
constexpr std::size_t kMostRecords = 999999999;

struct TextProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Which class records the text has already passed; the library writes one
// before the first object of each type, so a reader that resumes inside a
// text carries them along.
using SeenClasses = std::set<int>;

// Walks the archive text in the order in which the library reads it.
class TrackingTextWalker {
 public:
  TrackingTextWalker(const std::string& text, SeenClasses& seen) : text_(text), seen_(seen) {}

  void readArchive(unsigned newestLibraryVersion) {
    readRecords(readHeader(newestLibraryVersion));
    readEnd();
  }

  // The archive header and the list's count; the position after them is where the records start.
  long long readHeader(unsigned newestLibraryVersion) {
    if (readCount("the signature length") != 22 || word() != "serialization::archive")
      fail("the text is not a serialization archive");
    const long long version = readCount("the archive version");
    if (version < kOldestLibraryVersion || version > newestLibraryVersion)
      fail("archive version " + std::to_string(version) + " is not supported");
    classInfo(List);
    countStart_ = pos_;
    return collection("tracking records");
  }

  void readRecords(long long count) {
    if (static_cast<unsigned long long>(count) > (text_.size() - pos_) / 2)
      fail("the count of tracking records exceeds the text");
    for (; count > 0; --count) {
      classInfo(Record);
      for (long long cells = collection("cells"); cells > 0; --cells) {
        classInfo(CellEntry);
        readInteger("a cell index");
        readTrace();
      }
    }
  }

  void readEnd() {
    skipSpace();
    if (pos_ != text_.size()) fail("text follows the end of the archive");
  }

  size_t position() const { return pos_; }
  // Where the count of the list's records begins (after its separator).
  size_t countStart() const { return countStart_; }

 private:
  // The class records that the library writes before the first object of each type.
  enum Type { List, Record, CellEntry, Trace, Amounts, KindEntry, SpeciesMap, SpeciesEntry };

  void readTrace() {
    classInfo(Trace);
    classInfo(Amounts);
    for (long long kinds = collection("kinds"); kinds > 0; --kinds) {
      classInfo(KindEntry);
      readString("a kind");
      classInfo(SpeciesMap);
      for (long long species = collection("species"); species > 0; --species) {
        classInfo(SpeciesEntry);
        readString("a species name");
        readNumber("an amount");
      }
    }
    readNumber("a time");
    readNumber("a cell volume");
  }

  // Our writer keeps no object ids (tracking 0) and every class is at version 0.
  void classInfo(Type type) {
    if (!seen_.insert(type).second) return;
    if (readCount("a tracking level") != 0) fail("unexpected object tracking");
    if (readCount("a class version") != 0) fail("unexpected class version");
  }

  long long collection(const char* what) {
    const long long count = readCount(what);
    if (readCount("an item version") != 0) fail("unexpected item version");
    // Every element takes at least two characters of text.
    if (static_cast<unsigned long long>(count) > (text_.size() - pos_) / 2)
      fail(std::string("the count of ") + what + " exceeds the text");
    return count;
  }

  void readString(const char* what) {
    const long long length = readCount(what);
    // The library skips one separator, then takes the characters as they are.
    if (pos_ >= text_.size() || static_cast<unsigned long long>(length) > text_.size() - pos_ - 1)
      fail(std::string("the text ends inside ") + what);
    pos_ += 1 + static_cast<size_t>(length);
  }

  long long readCount(const char* what) {
    const long long value = readInteger(what);
    if (value < 0) fail(std::string("negative ") + what);
    return value;
  }

  long long readInteger(const char* what) {
    const std::string token = word();
    size_t digits = token.size();
    const size_t first = !token.empty() && token[0] == '-' ? 1 : 0;
    if (token.size() == first || token.size() - first > 9) fail(std::string("bad ") + what + ": '" + token + "'");
    for (size_t i = first; i < digits; ++i)
      if (!std::isdigit(static_cast<unsigned char>(token[i]))) fail(std::string("bad ") + what + ": '" + token + "'");
    return std::stoll(token);
  }

  // Any finite number: the C library flags a subnormal result (below
  // 2.2e-308, which a decaying amount reaches) as out of range too, though
  // the writer writes it and the archive library reads it back exactly; a
  // text past the largest finite number gives infinity and is refused.
  void readNumber(const char* what) {
    const std::string token = word();
    char* end = nullptr;
    const double value = tes::cStrtod(token.c_str(), &end);
    if (token.empty() || end != token.c_str() + token.size() || !std::isfinite(value))
      fail(std::string("bad ") + what + ": '" + token + "'");
  }

  std::string word() {
    skipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (start == pos_) fail("the text ends early");
    if (pos_ - start > 64) fail("a word is too long");
    return text_.substr(start, pos_ - start);
  }

  void skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw TextProblem(what + " (at byte " + std::to_string(pos_) + ")");
  }

  const std::string& text_;
  SeenClasses& seen_;
  size_t pos_ = 0;
  size_t countStart_ = 0;
};

// Folders of tracking files still alive; removed at process exit too, since
// the program may end through exit() without running the owners' destructors.
class LiveFolders {
 public:
  static LiveFolders& instance() {
    static LiveFolders folders;
    return folders;
  }
  void add(const QString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.insert(path);
  }
  void remove(const QString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.remove(path);
  }
  ~LiveFolders() {
    for (const QString& path : paths_) QDir(path).removeRecursively();
  }

 private:
  std::mutex mutex_;
  QSet<QString> paths_;
};

// The header of a tracking file of `count` records: the library's own header
// of a list, with the count right-aligned in a field of fixed width so that
// a later count takes the same bytes. The last byte is a line end, and each
// record follows on a line of its own.
std::string trackingHeader(std::size_t count) {
  static const std::string emptyList = [] {
    std::string text = trackingArchiveText({});
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
  }();
  // The list ends with its count and the version of its items.
  const std::size_t itemVersion = emptyList.rfind(' ');
  const std::size_t countStart = emptyList.rfind(' ', itemVersion - 1) + 1;
  std::string field = std::to_string(count);
  field.insert(0, static_cast<std::size_t>(kCountWidth) - std::min<std::size_t>(field.size(), kCountWidth), ' ');
  return emptyList.substr(0, countStart) + field + emptyList.substr(itemVersion) + "\n";
}

// The text of an archive or of a record, without the space before its first token.
std::string takeText(std::ostringstream& stream) {
  std::string text = stream.str();
  stream.str(std::string());
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

std::string findTrackingArchiveProblem(const std::string& text, unsigned newestLibraryVersion) {
  try {
    SeenClasses seen;
    TrackingTextWalker(text, seen).readArchive(newestLibraryVersion);
  } catch (const TextProblem& problem) {
    return problem.what();
  }
  return {};
}

std::string trackingArchiveText(const TrackingRecords& records) {
  std::ostringstream text;
  {
    boost::archive::text_oarchive archive(text, 0);
    archive << records;
  }
  return text.str();
}

std::optional<TrackingValueNotFinite> findValueNotFinite(const TrackingRecord& record) {
  for (const auto& [cell, trace] : record) {
    if (!std::isfinite(trace.getTime()) || !std::isfinite(trace.getVolume()))
      return TrackingValueNotFinite{cell, {}, {}, trace.getTime()};
    for (const auto& [kind, amounts] : trace.getAmounts())
      for (const auto& [species, amount] : amounts)
        if (!std::isfinite(amount)) return TrackingValueNotFinite{cell, kind, species, trace.getTime()};
  }
  return std::nullopt;
}

TrackingArchiveReading readTrackingArchive(const QString& path) {
  TrackingArchiveReading reading;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return reading;
  const QByteArray bytes = file.readAll();
  if (bytes.trimmed().isEmpty()) return reading;
  const std::string text = bytes.toStdString();
  const std::string problem = findTrackingArchiveProblem(text, boost::archive::BOOST_ARCHIVE_VERSION());
  if (!problem.empty()) {
    reading.problem = QString::fromStdString(problem);
    return reading;
  }
  try {
    std::istringstream in(text);
    boost::archive::text_iarchive archive(in, 0);
    archive >> reading.records;
  } catch (const std::exception& error) {
    reading.records.clear();
    reading.problem = QString::fromLocal8Bit(error.what());
  }
  return reading;
}

// What the follower keeps between readings: the archive it reads the records
// through (which knows the class records already passed) and where the file
// stood when it was last read.
struct TrackingArchiveFollower::Parser {
  std::istringstream text;
  std::unique_ptr<boost::archive::text_iarchive> archive;
  SeenClasses seen;
  // The bytes before the record count, and where the records start.
  QByteArray beforeCount;
  qint64 recordsStart = 0;
  qint64 bytesRead = 0;
  long long count = 0;
};

TrackingArchiveFollower::TrackingArchiveFollower(QString path) : path_(std::move(path)) {}

TrackingArchiveFollower::~TrackingArchiveFollower() = default;

void TrackingArchiveFollower::forget() { parser_.reset(); }

const TrackingArchiveReading& TrackingArchiveFollower::read() {
  QFile file(path_);
  // Unbuffered, so that only the header and the new records are read.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    forget();
    reading_ = {};
    ++replacements_;
    return reading_;
  }
  if (!readAppended(file)) {
    file.seek(0);
    readWhole(file.readAll());
  }
  return reading_;
}

void TrackingArchiveFollower::readWhole(const QByteArray& bytes) {
  forget();
  reading_ = {};
  ++replacements_;
  if (bytes.trimmed().isEmpty()) return;
  auto parser = std::make_unique<Parser>();
  const std::string text = bytes.toStdString();
  try {
    TrackingTextWalker walker(text, parser->seen);
    parser->count = walker.readHeader(boost::archive::BOOST_ARCHIVE_VERSION());
    parser->beforeCount = bytes.left(static_cast<int>(walker.countStart()));
    parser->recordsStart = static_cast<qint64>(walker.position());
    walker.readRecords(parser->count);
    walker.readEnd();
  } catch (const TextProblem& problem) {
    reading_.problem = QString::fromStdString(problem.what());
    return;
  }
  try {
    parser->text.str(text);
    parser->archive = std::make_unique<boost::archive::text_iarchive>(parser->text, 0);
    // The list's own class record and count were checked above; its records are read one by one.
    parser->text.seekg(parser->recordsStart);
    for (long long i = 0; i < parser->count; ++i) {
      reading_.records.emplace_back();
      *parser->archive >> reading_.records.back();
    }
  } catch (const std::exception& error) {
    reading_.records.clear();
    reading_.problem = QString::fromLocal8Bit(error.what());
    return;
  }
  recordsParsed_ += static_cast<std::uint64_t>(parser->count);
  parser->text.str(std::string());
  parser->bytesRead = bytes.size();
  parser_ = std::move(parser);
}

bool TrackingArchiveFollower::readAppended(QFile& file) {
  if (!parser_) return false;
  Parser& parser = *parser_;
  const qint64 size = file.size();
  if (size < parser.bytesRead) return false;
  // The header must be the one read before, up to a new count in the same bytes.
  const QByteArray header = file.read(parser.recordsStart);
  if (header.size() != parser.recordsStart || !header.startsWith(parser.beforeCount)) return false;
  std::istringstream countText(header.mid(parser.beforeCount.size()).toStdString());
  std::string countWord;
  std::string itemVersion;
  std::string more;
  countText >> countWord >> itemVersion >> more;
  if (header.size() == parser.beforeCount.size() || !std::isspace(static_cast<unsigned char>(header[parser.beforeCount.size()])) ||
      countWord.empty() || countWord.size() > static_cast<std::size_t>(kCountWidth) || itemVersion != "0" || !more.empty() ||
      countWord.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long long count = std::stoll(countWord);
  if (count < parser.count) return false;
  if (count == parser.count && size == parser.bytesRead) return true;

  // The new records: checked with the class records already passed, then read.
  if (!file.seek(parser.bytesRead)) return false;
  const std::string tail = file.read(size - parser.bytesRead).toStdString();
  SeenClasses seen = parser.seen;
  try {
    TrackingTextWalker walker(tail, seen);
    walker.readRecords(count - parser.count);
    walker.readEnd();
  } catch (const TextProblem&) {
    return false;  // read whole, which names the problem as a reader of the whole file does
  }
  TrackingRecords added;
  try {
    parser.text.clear();
    parser.text.str(tail);
    for (long long i = parser.count; i < count; ++i) {
      added.emplace_back();
      *parser.archive >> added.back();
    }
  } catch (const std::exception&) {
    return false;
  }
  parser.text.str(std::string());
  recordsParsed_ += static_cast<std::uint64_t>(count - parser.count);
  reading_.records.splice(reading_.records.end(), added);
  parser.seen = std::move(seen);
  parser.count = count;
  parser.bytesRead = size;
  return true;
}

// Turns records into archive text one by one. The library writes a class
// record before the first object of each type in an archive, so all records
// of a file go through one archive, as they would through the list's.
class RecordEncoder {
 public:
  // An encoder that has already written these records (their text is dropped).
  explicit RecordEncoder(const TrackingRecords& written) {
    for (const TrackingRecord& record : written) archive_ << record;
    takeText(text_);
  }
  std::string text(const TrackingRecord& record) {
    archive_ << record;
    return takeText(text_);
  }

 private:
  std::ostringstream text_;
  boost::archive::text_oarchive archive_{text_, boost::archive::no_header};
};

struct TrackingFile::Writer {
  QFile file;
  std::unique_ptr<RecordEncoder> encoder;
  // The size of the file as this writer left it.
  qint64 size = 0;
};

namespace {

// Writes the whole text at the offset; false when any of it could not be written.
// Writes every byte, going on after a short write: the system names its
// reason (left in the file's error text) only at the write that takes nothing.
bool writeAt(QFile& file, qint64 offset, const std::string& text) {
  if (!file.seek(offset)) return false;
  qint64 done = 0;
  const auto size = static_cast<qint64>(text.size());
  while (done < size) {
    const qint64 written = file.write(text.data() + done, size - done);
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

TrackingFile::TrackingFile()
    : folder_(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessura-tracking-XXXXXX"))) {
  // QTemporaryDir makes the folder with a fresh random name, readable by its owner only.
  if (!folder_->isValid()) {
    error_ = folder_->errorString();
    return;
  }
  LiveFolders::instance().add(folder_->path());
  auto writer = std::make_unique<Writer>();
  writer->file.setFileName(folder_->filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
  // Unbuffered: what a failed write left behind must not be written later.
  if (!writer->file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
    error_ = writer->file.errorString();
    return;
  }
  writer->encoder = std::make_unique<RecordEncoder>(records_);
  path_ = writer->file.fileName();
  writer_ = std::move(writer);
}

TrackingFile::~TrackingFile() {
  if (folder_->isValid()) LiveFolders::instance().remove(folder_->path());
}

bool TrackingFile::append(const TrackingRecord& record) {
  if (!isValid()) return false;
  if (records_.size() >= kMostRecords) {
    error_ = QStringLiteral("the file holds as many records as it can count");
    return false;
  }
  if (const std::optional<TrackingValueNotFinite> beyond = findValueNotFinite(record)) {
    error_ = QStringLiteral("the record of cell %1 at t = %2 holds a number that is not finite (%3 %4)")
                 .arg(beyond->cell)
                 .arg(beyond->time)
                 .arg(QString::fromStdString(beyond->kind), QString::fromStdString(beyond->species));
    return false;
  }
  // A file changed from outside is written anew with every record; the
  // records are kept here, so the file is never read back.
  const QFileInfo onDisk(path_);
  if (!onDisk.exists() || onDisk.size() != writer_->size) return rewrite(record);

  QFile& file = writer_->file;
  const qint64 oldSize = writer_->size;
  const std::string recordText = writer_->encoder->text(record) + "\n";
  const std::string newHeader = trackingHeader(records_.size() + 1);
  // The record first, then the count that takes it in: a count never names a
  // record that is not there.
  const bool written = oldSize == 0 ? writeAt(file, 0, newHeader + recordText)
                                    : writeAt(file, oldSize, recordText) && writeAt(file, 0, newHeader);
  if (written) {
    records_.push_back(record);
    writer_->size = oldSize + static_cast<qint64>(oldSize == 0 ? newHeader.size() + recordText.size() : recordText.size());
    return true;
  }
  error_ = file.errorString();
  // Back to the file as it was, and to an archive that has not seen the record.
  file.resize(oldSize);
  if (oldSize > 0) writeAt(file, 0, trackingHeader(records_.size()));
  writer_->encoder = std::make_unique<RecordEncoder>(records_);
  return false;
}

bool TrackingFile::rewrite(const TrackingRecord& record) {
  QFile& file = writer_->file;
  file.close();
  file.setFileName(path_);
  // Whatever happens, the next append makes the file again unless this one does.
  writer_->size = -1;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    error_ = file.errorString();
    return false;
  }
  writer_->encoder = std::make_unique<RecordEncoder>(TrackingRecords());
  std::string text = trackingHeader(records_.size() + 1);
  for (const TrackingRecord& each : records_) text += writer_->encoder->text(each) + "\n";
  text += writer_->encoder->text(record) + "\n";
  if (!writeAt(file, 0, text)) {
    error_ = file.errorString();
    file.resize(0);  // read as no records, not as a damaged file
    return false;
  }
  records_.push_back(record);
  writer_->size = static_cast<qint64>(text.size());
  return true;
}
