#include "tesSimulator/gui/plots/tracking_archive.h"

#include <QDir>
#include <QFile>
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

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// Archive versions before 4 lay collections out differently.
constexpr unsigned kOldestLibraryVersion = 4;

struct TextProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Walks the archive text in the order in which the library reads it.
class TrackingTextWalker {
 public:
  explicit TrackingTextWalker(const std::string& text) : text_(text) {}

  void readArchive(unsigned newestLibraryVersion) {
    if (readCount("the signature length") != 22 || word() != "serialization::archive")
      fail("the text is not a serialization archive");
    const long long version = readCount("the archive version");
    if (version < kOldestLibraryVersion || version > newestLibraryVersion)
      fail("archive version " + std::to_string(version) + " is not supported");
    readList();
    skipSpace();
    if (pos_ != text_.size()) fail("text follows the end of the archive");
  }

 private:
  // The class records that the library writes before the first object of each type.
  enum Type { List, Record, CellEntry, Trace, Amounts, KindEntry, SpeciesMap, SpeciesEntry };

  void readList() {
    classInfo(List);
    for (long long n = collection("tracking records"); n > 0; --n) {
      classInfo(Record);
      for (long long cells = collection("cells"); cells > 0; --cells) {
        classInfo(CellEntry);
        readInteger("a cell index");
        readTrace();
      }
    }
  }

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

  void readNumber(const char* what) {
    const std::string token = word();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(token.c_str(), &end);
    if (token.empty() || end != token.c_str() + token.size() || !std::isfinite(value) || errno == ERANGE)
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
  size_t pos_ = 0;
  std::set<Type> seen_;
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

}  // namespace

std::string findTrackingArchiveProblem(const std::string& text, unsigned newestLibraryVersion) {
  try {
    TrackingTextWalker(text).readArchive(newestLibraryVersion);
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

TrackingFile::TrackingFile()
    : folder_(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessura-tracking-XXXXXX"))) {
  // QTemporaryDir makes the folder with a fresh random name, readable by its owner only.
  if (!folder_->isValid()) {
    error_ = folder_->errorString();
    return;
  }
  LiveFolders::instance().add(folder_->path());
  QFile file(folder_->filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    error_ = file.errorString();
    return;
  }
  path_ = file.fileName();
}

TrackingFile::~TrackingFile() {
  if (folder_->isValid()) LiveFolders::instance().remove(folder_->path());
}

bool TrackingFile::append(const TrackingRecord& record) {
  if (!isValid()) return false;
  records_.push_back(record);
  const std::string text = trackingArchiveText(records_);
  // Written beside the file and renamed over it, so a reader sees the old or the new file whole.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    error_ = file.errorString();
    return false;
  }
  return true;
}
