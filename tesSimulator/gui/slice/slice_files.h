#pragma once
// The data-stream files of the slice viewer: slice files, line and region
// series files and line-trace profile files (".ltp"). All are Qt data
// streams in the Qt 4.8 layout (big-endian, qint32, 8-byte doubles, QString
// as a byte count and UTF-16 code units), with no magic number and no record
// count: records run to the end of the file.
//
// Reading treats every file as outside input: a text whose byte count runs
// past the end of the file stops the read with a message instead of asking
// for gigabytes.

#include <QDataStream>
#include <QString>
#include <QVector>

class QIODevice;

namespace Tessura {

namespace SliceFiles {

constexpr double kMarker = -99999.0;

// Code texts of the headers.
QString speciesTypeText(int speciesType);  // "mol", "com", "commol", "pattern"; "commol" for other codes
QString dimensionText(int quantityMode);   // "2D", "3D", "none"
QString orientationText(int orientation);  // "XY", "XZ", "ZY" for any other code
QString exclusionText(int exclusion);      // "none", "orthogonal", a null text for other codes
int decodeSpeciesType(const QString& text);  // anything unknown is 0
// Unknown texts give 0 (orientation) and 1 (exclusion) with a console line.
int decodeOrientation(const QString& text);
int decodeExclusion(const QString& text);

// A data stream in the files' layout.
void prepare(QDataStream& stream);

// Reads from a data stream and remembers the first failure: a short file, or
// a text longer than the bytes left.
class StreamReader {
 public:
  explicit StreamReader(QIODevice* device);
  bool readString(QString& text);
  bool readDouble(double& value);
  bool readInt(qint32& value);
  bool atEnd() const;
  bool failed() const { return !error_.isEmpty(); }
  // Empty when everything read so far was whole.
  const QString& error() const { return error_; }

 private:
  bool fail(const QString& why);

  QIODevice* device_;
  QDataStream stream_;
  QString error_;
};

struct SliceHeader {
  QString species, type, dimension, orientation, exclusion;
  bool operator==(const SliceHeader& o) const {
    return species == o.species && type == o.type && dimension == o.dimension && orientation == o.orientation &&
           exclusion == o.exclusion;
  }
};

// One point of a slice record.
struct SliceRecordPoint {
  double posX = 0, posY = 0, posZ = 0, sizeX = 0, sizeY = 0, sizeZ = 0;
  double quantity = 0, volume = 0, meanFaceArea = 0;
  bool operator==(const SliceRecordPoint& o) const {
    return posX == o.posX && posY == o.posY && posZ == o.posZ && sizeX == o.sizeX && sizeY == o.sizeY &&
           sizeZ == o.sizeZ && quantity == o.quantity && volume == o.volume && meanFaceArea == o.meanFaceArea;
  }
};
using SliceRecord = QVector<SliceRecordPoint>;

void writeSliceHeader(QDataStream& out, const SliceHeader& header);
void writeSliceRecord(QDataStream& out, const SliceRecord& record);
// The five header texts (the marker after them is not read).
bool readSliceHeader(StreamReader& in, SliceHeader& header);
// The records that follow the header and its marker, each of `pointCount`
// points closed by the marker. False on a short or misshapen file.
bool readSliceRecords(StreamReader& in, int pointCount, QVector<SliceRecord>& records);

struct SeriesHeader {
  qint32 orientation = 0, exclusion = 0, speciesType = 0, quantityMode = 0;
  QString species;
  bool operator==(const SeriesHeader& o) const {
    return orientation == o.orientation && exclusion == o.exclusion && speciesType == o.speciesType &&
           quantityMode == o.quantityMode && species == o.species;
  }
};

void writeSeriesHeader(QDataStream& out, const SeriesHeader& header);
void writeSeriesValue(QDataStream& out, double time, double value);
bool readSeriesHeader(StreamReader& in, SeriesHeader& header);
// Doubles alternate into times and values up to the end; an odd count
// leaves the last time without a value.
bool readSeriesValues(StreamReader& in, QVector<double>& times, QVector<double>& values);

// The one header that the line-trace appender and reader share.
struct TraceHeader {
  QString species, type;
  double unusedValue = 0.0;
  qint32 unusedCount = 0;
  QString orientation, exclusion;
  bool operator==(const TraceHeader& o) const {
    return species == o.species && type == o.type && unusedValue == o.unusedValue && unusedCount == o.unusedCount &&
           orientation == o.orientation && exclusion == o.exclusion;
  }
};

struct TraceSample {
  double quantity = 0, volume = 0, meanFaceArea = 0;
};

void writeTraceHeader(QDataStream& out, const TraceHeader& header);
void writeTraceSample(QDataStream& out, const TraceSample& sample);
bool readTraceHeader(StreamReader& in, TraceHeader& header);
// Whole triples up to the end; a partial triple at the end fails.
bool readTraceSamples(StreamReader& in, QVector<TraceSample>& samples);

}  // namespace SliceFiles
}  // namespace Tessura
