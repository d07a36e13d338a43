/*
 * Translates the viewer's codes to header texts and back, and writes and reads its data-stream
 * files field by field. The bytes do not name their fields, so each write function and its read
 * counterpart must keep the same order and types and change together. Writers take a stream that
 * the caller has already passed through prepare, while readers go through StreamReader, which does
 * that itself. Once a StreamReader has failed, its later reads return false, so the read functions
 * can chain them with &&. On one stream the header comes before the records.
 */
#include "tesSimulator/gui/slice/slice_files.h"

#include "common/diagnostics.h"

#include <QIODevice>


namespace Tessura::SliceFiles {

namespace {

void printLine(const QString& text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(text.trimmed());
}

}  // namespace

// Code 2 has no case of its own and reaches "commol" through the default, so an unknown code such
// as 7 comes back from decodeSpeciesType as 2.
QString speciesTypeText(int speciesType) {
  switch (speciesType) {
    case 0: return QStringLiteral("mol");
    case 1: return QStringLiteral("com");
    case 3: return QStringLiteral("pattern");
    default: return QStringLiteral("commol");
  }
}

QString dimensionText(int quantityMode) {
  switch (quantityMode) {
    case 0: return QStringLiteral("2D");
    case 1: return QStringLiteral("3D");
    default: return QStringLiteral("none");
  }
}

QString orientationText(int orientation) {
  switch (orientation) {
    case 0: return QStringLiteral("XY");
    case 2: return QStringLiteral("XZ");
    default: return QStringLiteral("ZY");
  }
}

// A code other than 0 or 1 gives a null text, which decodeExclusion reports and turns into 1.
QString exclusionText(int exclusion) {
  switch (exclusion) {
    case 1: return QStringLiteral("none");
    case 0: return QStringLiteral("orthogonal");
    default: return QString();
  }
}

int decodeSpeciesType(const QString& text) {
  if (text == QLatin1String("commol")) return 2;
  if (text == QLatin1String("com")) return 1;
  if (text == QLatin1String("mol")) return 0;
  if (text == QLatin1String("pattern")) return 3;
  return 0;
}

int decodeOrientation(const QString& text) {
  if (text == QLatin1String("XY")) return 0;
  if (text == QLatin1String("ZY")) return 1;
  if (text == QLatin1String("XZ")) return 2;
  printLine(QStringLiteral("error in writeTraceProfileData - orientationString not recognized: ") + text);
  return 0;
}

int decodeExclusion(const QString& text) {
  if (text == QLatin1String("none")) return 1;
  if (text == QLatin1String("orthogonal")) return 0;
  printLine(QStringLiteral("error in writeTraceProfileData - exclusionString not recognized: ") + text);
  return 1;
}

// Pinning the version keeps the encoding the same whichever Qt library runs the program. Streams
// used for writing need this call too, or StreamReader cannot rely on their layout.
void prepare(QDataStream& stream) {
  stream.setVersion(QDataStream::Qt_4_8);
  stream.setByteOrder(QDataStream::BigEndian);
  stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// The device is not owned and must outlive the reader.
StreamReader::StreamReader(QIODevice* device) : device_(device), stream_(device) { prepare(stream_); }

// Keeps the first reason, since later ones would only follow from it. The reason must not be
// empty, because failed() tests the text itself; returning false lets callers fail and return in
// one statement.
bool StreamReader::fail(const QString& why) {
  if (error_.isEmpty()) error_ = why;
  return false;
}

// A failed read does not by itself bring the end, so loops on atEnd must also stop when a read
// returns false.
bool StreamReader::atEnd() const { return device_ == nullptr || stream_.atEnd(); }

bool StreamReader::readString(QString& text) {
  if (failed()) return false;
  quint32 bytes = 0;
  stream_ >> bytes;
  if (stream_.status() != QDataStream::Ok) return fail(QStringLiteral("the file ends inside a text"));
  // This count is Qt's mark for a null string and has no bytes after it; it must be tested before
  // the size check, which would reject it.
  if (bytes == 0xFFFFFFFFu) {
    text = QString();
    return true;
  }
  // Check the count against what is left before allocating anything.
  if (bytes % 2 != 0 || static_cast<qint64>(bytes) > device_->bytesAvailable())
    return fail(QStringLiteral("a text runs past the end of the file"));
  // The code units are put together by hand, high byte first. "XY" has count 4 and bytes 00 58 00
  // 59, giving two characters; the casts to uchar keep bytes from 0x80 up from turning negative.
  QByteArray raw(static_cast<int>(bytes), Qt::Uninitialized);
  if (stream_.readRawData(raw.data(), raw.size()) != raw.size())
    return fail(QStringLiteral("the file ends inside a text"));
  text.resize(raw.size() / 2);
  for (int i = 0; i < text.size(); ++i)
    text[i] = QChar(static_cast<ushort>((static_cast<uchar>(raw[2 * i]) << 8) | static_cast<uchar>(raw[2 * i + 1])));
  return true;
}

bool StreamReader::readDouble(double& value) {
  if (failed()) return false;
  stream_ >> value;
  if (stream_.status() != QDataStream::Ok) return fail(QStringLiteral("the file ends inside a number"));
  return true;
}

bool StreamReader::readInt(qint32& value) {
  if (failed()) return false;
  stream_ >> value;
  if (stream_.status() != QDataStream::Ok) return fail(QStringLiteral("the file ends inside a number"));
  return true;
}

void writeSliceHeader(QDataStream& out, const SliceHeader& header) {
  out << header.species << header.type << header.dimension << header.orientation << header.exclusion << kMarker;
}

void writeSliceRecord(QDataStream& out, const SliceRecord& record) {
  for (const SliceRecordPoint& p : record)
    out << p.posX << p.posY << p.posZ << p.sizeX << p.sizeY << p.sizeZ << p.quantity << p.volume << p.meanFaceArea;
  out << kMarker;
}

bool readSliceHeader(StreamReader& in, SliceHeader& header) {
  return in.readString(header.species) && in.readString(header.type) && in.readString(header.dimension) &&
         in.readString(header.orientation) && in.readString(header.exclusion);
}

// Takes up the stream where readSliceHeader left it, at the marker that closes the header. The
// exact comparison works because the marker is a whole number that a double holds exactly. A wrong
// marker returns false without setting an error text, so callers must check the result and not
// just error().
bool readSliceRecords(StreamReader& in, int pointCount, QVector<SliceRecord>& records) {
  double marker = 0.0;
  if (!in.readDouble(marker) || marker != kMarker) return false;
  while (!in.atEnd()) {
    // The file does not store pointCount, so it must match the count used in writing. Two points
    // take 18 doubles and a marker, 152 bytes; reading them as three would take the marker for a
    // posX.
    SliceRecord record(pointCount);
    for (SliceRecordPoint& p : record) {
      if (!(in.readDouble(p.posX) && in.readDouble(p.posY) && in.readDouble(p.posZ) && in.readDouble(p.sizeX) &&
            in.readDouble(p.sizeY) && in.readDouble(p.sizeZ) && in.readDouble(p.quantity) &&
            in.readDouble(p.volume) && in.readDouble(p.meanFaceArea)))
        return false;
    }
    if (!in.readDouble(marker) || marker != kMarker) return false;
    // Only whole records are added, and those read before a failure stay in the list.
    records.append(record);
  }
  return true;
}

void writeSeriesHeader(QDataStream& out, const SeriesHeader& header) {
  out << header.orientation << header.exclusion << header.speciesType << header.quantityMode << header.species;
}

void writeSeriesValue(QDataStream& out, double time, double value) { out << time << value; }

bool readSeriesHeader(StreamReader& in, SeriesHeader& header) {
  return in.readInt(header.orientation) && in.readInt(header.exclusion) && in.readInt(header.speciesType) &&
         in.readInt(header.quantityMode) && in.readString(header.species);
}

// Adds to the vectors without clearing them. The doubles 0, 5, 1, 7 give times 0 and 1 and values
// 5 and 7.
bool readSeriesValues(StreamReader& in, QVector<double>& times, QVector<double>& values) {
  bool isTime = true;
  while (!in.atEnd()) {
    double v = 0.0;
    if (!in.readDouble(v)) return false;
    (isTime ? times : values).append(v);
    isTime = !isTime;
  }
  return true;
}

// The two unused fields still take up 12 bytes in the file; leaving them out would shift the texts
// that follow.
void writeTraceHeader(QDataStream& out, const TraceHeader& header) {
  out << header.species << header.type << header.unusedValue << header.unusedCount << header.orientation
      << header.exclusion;
}

void writeTraceSample(QDataStream& out, const TraceSample& sample) {
  out << sample.quantity << sample.volume << sample.meanFaceArea;
}

bool readTraceHeader(StreamReader& in, TraceHeader& header) {
  return in.readString(header.species) && in.readString(header.type) && in.readDouble(header.unusedValue) &&
         in.readInt(header.unusedCount) && in.readString(header.orientation) && in.readString(header.exclusion);
}

// Each sample is 24 bytes with no marker between them, so a file cut at a sample boundary reads as
// a shorter but whole one.
bool readTraceSamples(StreamReader& in, QVector<TraceSample>& samples) {
  while (!in.atEnd()) {
    TraceSample s;
    if (!(in.readDouble(s.quantity) && in.readDouble(s.volume) && in.readDouble(s.meanFaceArea))) return false;
    samples.append(s);
  }
  return true;
}

}  // namespace Tessura::SliceFiles
