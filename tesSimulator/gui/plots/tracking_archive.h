#pragma once
// The tracking archive: a Boost text archive of the per-cell traces that the
// main window rewrites at every GUI step and the time-trace window reads.
// Writer and reader live here so that both agree on the layout.

#include "tesSimulator/gui/plots/cell_trace.h"

#include <QString>

#include <memory>
#include <string>

class QTemporaryDir;

// Checks the text of a tracking archive before the archive library reads it:
// the header, then every count, class record, string, cell index and number
// in the order the library reads them, with counts and string lengths bounded
// by what the text still holds and every number finite. Answers an empty text
// when the library may read it, else what is wrong.
std::string findTrackingArchiveProblem(const std::string& text, unsigned newestLibraryVersion);

// The archive text of the records.
std::string trackingArchiveText(const TrackingRecords& records);

struct TrackingArchiveReading {
  TrackingRecords records;
  // Empty when the file was read, is missing or is empty; else what is wrong with it.
  QString problem;
};

// Reads the whole archive. A missing or empty file gives no records; a
// damaged one gives no records and the problem.
TrackingArchiveReading readTrackingArchive(const QString& path);

// The tracking file of one run: created exclusively, under a random name, in
// a private folder of its own in the temporary folder; rewritten whole and
// atomically at each append, so a reader never sees half a file; removed with
// its folder when the object goes or the process ends.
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

  // Appends one record and rewrites the file; false (with error()) when the
  // file could not be written, which leaves the previous file in place.
  bool append(const TrackingRecord& record);
  const TrackingRecords& records() const { return records_; }

 private:
  std::unique_ptr<QTemporaryDir> folder_;
  QString path_;
  QString error_;
  TrackingRecords records_;
};
