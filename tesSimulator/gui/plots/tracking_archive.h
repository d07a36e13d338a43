#pragma once
// The tracking archive: a Boost text archive of the per-cell traces that the
// main window rewrites at every GUI step and the time-trace window reads.
// Writer and reader live here so that both agree on the layout.

#include "tesSimulator/gui/plots/cell_trace.h"

#include <QString>

#include <cstdint>

#include <memory>
#include <optional>
#include <string>

class QFile;
class QTemporaryDir;

// Checks the text of a tracking archive before the archive library reads it:
// the header, then every count, class record, string, cell index and number
// in the order the library reads them, with counts and string lengths bounded
// by what the text still holds and every number finite. Answers an empty text
// when the library may read it, else what is wrong.
std::string findTrackingArchiveProblem(const std::string& text, unsigned newestLibraryVersion);

// The archive text of the records.
std::string trackingArchiveText(const TrackingRecords& records);

// The first number of a record that is not finite, which the archive's
// reader refuses: no writer writes it. The cell's index in the record, the
// kind and species of an amount (both empty for the time or the volume), and
// the trace's time.
struct TrackingValueNotFinite {
  int cell = 0;
  std::string kind;
  std::string species;
  double time = 0.0;
};
std::optional<TrackingValueNotFinite> findValueNotFinite(const TrackingRecord& record);

struct TrackingArchiveReading {
  TrackingRecords records;
  // Empty when the file was read, is missing or is empty; else what is wrong with it.
  QString problem;
};

// Reads the whole archive. A missing or empty file gives no records; a
// damaged one gives no records and the problem.
TrackingArchiveReading readTrackingArchive(const QString& path);

// Reads a tracking file again and again as its writer (TrackingFile) appends
// to it: after the first reading, each one parses only the records added
// since, so following a run costs the same at every step. Gives the same
// records and problems as readTrackingArchive. A file that is replaced,
// shortened or whose header changed is read whole again.
class TrackingArchiveFollower {
 public:
  explicit TrackingArchiveFollower(QString path);
  ~TrackingArchiveFollower();
  TrackingArchiveFollower(const TrackingArchiveFollower&) = delete;
  TrackingArchiveFollower& operator=(const TrackingArchiveFollower&) = delete;

  const TrackingArchiveReading& read();
  // Records parsed since the follower was made: the measure of its cost.
  std::uint64_t recordsParsed() const { return recordsParsed_; }
  // How often the records were replaced rather than extended: a reader that
  // keeps values taken from them starts again when this changes.
  std::uint64_t replacements() const { return replacements_; }

 private:
  struct Parser;
  void readWhole(const QByteArray& bytes);
  bool readAppended(QFile& file);
  void forget();

  QString path_;
  TrackingArchiveReading reading_;
  std::unique_ptr<Parser> parser_;
  std::uint64_t recordsParsed_ = 0;
  std::uint64_t replacements_ = 0;
};

// The tracking file of one run: created exclusively, under a random name, in
// a private folder of its own in the temporary folder; removed with its folder
// when the object goes or the process ends. Each append writes only the new
// record at the end and the new count in the header, so a step costs the same
// however long the run; the count has a field of fixed width for that, which
// the archive library reads as it reads any count. Between two appends the
// file holds a whole archive of every record so far.
class TrackingFile {
 public:
  TrackingFile();
  ~TrackingFile();
  TrackingFile(const TrackingFile&) = delete;
  TrackingFile& operator=(const TrackingFile&) = delete;

  // False when the folder or the file could not be made (see error()).
  bool isValid() const { return !path_.isEmpty(); }
  const QString& path() const { return path_; }
  const QString& error() const { return error_; }

  // Appends one record to the file; false (with error()) when the file could
  // not be written or the record holds a number that is not finite
  // (findValueNotFinite), which leaves the file as it was before the call.
  bool append(const TrackingRecord& record);
  const TrackingRecords& records() const { return records_; }

 private:
  struct Writer;
  // Writes the file anew with every record and this one.
  bool rewrite(const TrackingRecord& record);

  std::unique_ptr<QTemporaryDir> folder_;
  QString path_;
  QString error_;
  TrackingRecords records_;
  std::unique_ptr<Writer> writer_;
};
