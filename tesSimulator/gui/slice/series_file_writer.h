#pragma once
// Writes to the line and region series files that leave whole records only.
// The bytes go in entirely or the file is cut back to where it was, so a
// reader never meets half a value; the writes are unbuffered, so a refusal is
// seen at the write and none waits for a later flush that nobody checks.

#include <QByteArray>
#include <QString>

namespace Tessura::SeriesFileWriter {

// Starts the file anew with its header. False with the system's reason when
// the file refused it; then no file is left under the name.
bool start(const QString& path, const QByteArray& header, QString& reason);

// Appends one record at the end. False with the system's reason when the
// file refused any of it; then the file is as it was.
bool append(const QString& path, const QByteArray& record, QString& reason);

}  // namespace Tessura::SeriesFileWriter
