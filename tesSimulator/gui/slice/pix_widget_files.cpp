// The slice, series and line-trace files of the slice pixel widget.
#include "tesSimulator/gui/slice/pix_widget.h"

#include "common/prompter.h"
#include "tesSimulator/gui/slice/series_file_writer.h"
#include "tesSimulator/gui/slice/slice_files.h"
#include "tesSimulator/gui/slice/slice_message.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tessura {

namespace {

// The two-argument arg fills both places in one pass, so a file name that itself contains
// something like %2 is left as it is. Callers show this text and read no further in the file.
QString damagedText(const QString& file, const SliceFiles::StreamReader& reader) {
  return QStringLiteral("The file %1 is damaged: %2. Nothing more was read.").arg(file, reader.error());
}

}  // namespace

// Takes a snapshot of the points now displayed, keeps it under the chosen file name, writes a
// fresh header and lets writeSlice add the first record. Later calls of saveSlices append one more
// record for the same snapshot.
void PixWidget::beginSavingSlice() {
  tes::Prompter::FileRequest request;
  request.parent = this;
  QString name = tes::Prompter::current().saveFileName(request);
  if (name.isEmpty()) return;
  // The save dialog's default suffix.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".slice");

  // The name is looked up among the snapshots this widget keeps, so the question below concerns a
  // slice file started here earlier.
  QVector<Point*>* snapshot = sliceFiles.value(name, nullptr);
  if (snapshot != nullptr) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::None;
    message.text = QStringLiteral("There is already a file with that name. To overwrite the file, click Save. To "
                                  "cancel, with no changes made, click Cancel.");
    message.buttons = tes::Prompter::Save | tes::Prompter::Cancel;
    message.parent = this;
    if (tes::Prompter::current().ask(message) != tes::Prompter::Save) return;
    // The snapshot owns its points, so they are deleted before the list is cleared. The vector
    // itself is reused and stays the one the map refers to.
    qDeleteAll(*snapshot);
    snapshot->clear();
  } else {
    snapshot = new QVector<Point*>;
  }
  // The points are copied, so the snapshot does not depend on the display point objects. The
  // element pointers are shared, so each later write reads the volumes and quantities those
  // elements have at that moment.
  for (const Point* p : qAsConst(displayPoints)) {
    auto* copy = new Point;
    copy->copyFrom(*p);
    copy->elements = p->elements;
    snapshot->append(copy);
  }
  sliceFiles.insert(name, snapshot);

  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    showSliceMessage(this, QStringLiteral("Writing slice to file: failure to open file ") + name);
    return;
  }
  QDataStream out(&file);
  SliceFiles::prepare(out);
  SliceFiles::writeSliceHeader(out, {speciesName, SliceFiles::speciesTypeText(speciesType),
                                     SliceFiles::dimensionText(quantityMode),
                                     SliceFiles::orientationText(orientation), SliceFiles::exclusionText(exclusion)});
  // The header must reach the file before writeSlice opens the same file again, first to read that
  // header and then to append.
  file.close();
  writeSlice(name);
}

void PixWidget::saveSlices() {
  for (auto it = sliceFiles.constBegin(); it != sliceFiles.constEnd(); ++it) writeSlice(it.key());
}

// Appends one record with an entry for each snapshot point, in snapshot order. Species, type,
// orientation and exclusion are read back from the file's header, so the file keeps the choice it
// was started with whatever the widget shows now. A name without a snapshot is ignored.
void PixWidget::writeSlice(const QString& name) {
  const QVector<Point*>* snapshot = sliceFiles.value(name, nullptr);
  if (snapshot == nullptr) return;
  SliceFiles::SliceHeader header;
  {
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
      showSliceMessage(this, QStringLiteral("Writing slice to file: failure to open file ") + name);
    } else {
      SliceFiles::StreamReader reader(&in);
      // A record added behind an unreadable header could not be interpreted later, so a damaged
      // file is left as it is.
      if (!SliceFiles::readSliceHeader(reader, header)) {
        showSliceMessage(this, damagedText(name, reader));
        return;
      }
    }
  }
  const int type = SliceFiles::decodeSpeciesType(header.type);
  const int sliceOrientation = SliceFiles::decodeOrientation(header.orientation);
  const int exclusionMode = SliceFiles::decodeExclusion(header.exclusion);

  QFile file(name);
  // Append mode keeps the header and the earlier records. The reading handle was closed at the end
  // of the block above.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  SliceQuantities* source = quantities();
  // The elements of all points are gathered before the first quantity is asked for, so
  // elementQuantity receives the complete set each time and not just the part visited so far.
  CountedElements counted;
  for (const Point* p : *snapshot)
    for (const VolumeElement* e : p->elements) counted.insert(e);
  MoleculeComplex* complex = source ? source->complexNamed(header.species) : nullptr;

  SliceFiles::SliceRecord record;
  for (const Point* p : *snapshot) {
    SliceFiles::SliceRecordPoint r;
    r.posX = p->posX;
    r.posY = p->posY;
    r.posZ = p->posZ;
    r.sizeX = p->sizeX;
    r.sizeY = p->sizeY;
    r.sizeZ = p->sizeZ;
    double areaSum = 0.0;
    int faces = 0;
    for (const VolumeElement* e : p->elements) {
      if (e == nullptr) continue;
      r.volume += e->volume;
      // Without a source the volume is still summed, but nothing is added to the quantity or the
      // face areas.
      if (source == nullptr) continue;
      r.quantity += source->elementQuantity(e, header.species, complex, type, sliceOrientation, exclusionMode,
                                            quantityMode, counted);
      for (int face = 0; face < 6; ++face) {
        const double area = source->faceArea(e, face);
        // A negative area marks a face that does not count, and the excluded faces are left out
        // too. Areas 2, 4 and -1 with no exclusion give a sum of 6 over 2 faces and a mean of 3.
        if (area < 0.0 || source->isFaceExcluded(sliceOrientation, face, exclusionMode)) continue;
        areaSum += area;
        ++faces;
      }
    }
    r.meanFaceArea = faces > 0 ? areaSum / faces : 0.0;
    record.append(r);
  }
  QDataStream out(&file);
  SliceFiles::prepare(out);
  SliceFiles::writeSliceRecord(out, record);
}

// Starts a series file with a header that records the widget's present species, type, orientation,
// exclusion and quantity mode. appendSeriesValue reads these back for each value, so a later
// change in the widget does not alter a running series.
void PixWidget::writeSeriesHeader(const QString& name) {
  QByteArray header;
  {
    QDataStream out(&header, QIODevice::WriteOnly);
    SliceFiles::prepare(out);
    SliceFiles::writeSeriesHeader(out, {orientation, exclusion, speciesType, quantityMode, speciesName});
  }
  // Both marks are removed before the file is started, because a failed start calls stopSeries,
  // which must be able to set the stopped mark again.
  headerlessWarned_.remove(name);
  // A new line or region begins a new series, which may run again.
  stoppedSeries_.remove(name);
  QString reason;
  if (!SeriesFileWriter::start(name, header, reason)) stopSeries(name, reason);
}

void PixWidget::saveCubeList() {
  if (!traceSavingOn) return;
  for (auto it = traceFiles.constBegin(); it != traceFiles.constEnd(); ++it) writeTraceProfileData(it.key());
}

// Appends one sample for each element list kept under the name. As in writeSlice, the header is
// read first and decides the species, type, orientation and exclusion used for the quantities.
void PixWidget::writeTraceProfileData(const QString& name) {
  SliceFiles::TraceHeader header;
  {
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
      showSliceMessage(this, QStringLiteral("Could not open file [") + name + QStringLiteral("] for saving; Returning."));
      return;
    }
    SliceFiles::StreamReader reader(&in);
    if (!SliceFiles::readTraceHeader(reader, header)) {
      showSliceMessage(this, damagedText(name, reader));
      return;
    }
  }
  const int sliceOrientation = SliceFiles::decodeOrientation(header.orientation);
  const int exclusionMode = SliceFiles::decodeExclusion(header.exclusion);
  const int type = SliceFiles::decodeSpeciesType(header.type);

  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  SliceQuantities* source = quantities();
  MoleculeComplex* complex = source ? source->complexNamed(header.species) : nullptr;
  const QList<QList<VolumeElement*>> samples = traceFiles.value(name);
  // Filled from all samples before the writing loop, so the set is the same for the first sample
  // and the last.
  CountedElements counted;
  for (const auto& sample : samples)
    for (const VolumeElement* e : sample) counted.insert(e);
  QDataStream out(&file);
  SliceFiles::prepare(out);
  for (const auto& sample : samples) {
    SliceFiles::TraceSample s;
    double areaSum = 0.0;
    int faces = 0;
    for (const VolumeElement* e : sample) {
      if (e == nullptr) continue;
      s.volume += e->volume;
      if (source == nullptr) continue;
      s.quantity += source->elementQuantity(e, header.species, complex, type, sliceOrientation, exclusionMode,
                                            quantityMode, counted);
      for (int face = 0; face < 6; ++face) {
        const double area = source->faceArea(e, face);
        // Here each face with an area of zero or more enters the mean; the exclusion mode is only
        // passed on to elementQuantity.
        if (area < 0.0) continue;
        areaSum += area;
        ++faces;
      }
    }
    s.meanFaceArea = faces > 0 ? areaSum / faces : 0.0;
    SliceFiles::writeTraceSample(out, s);
  }
}

void PixWidget::showTimeTraceProfile() {
  tes::Prompter::FileRequest request;
  request.caption = tr("Open File");
  request.directory = QDir::currentPath();
  request.filter = QStringLiteral("Line Trace (*.ltp)");
  request.parent = this;
  const QString name = tes::Prompter::current().openFileName(request);
  if (name.isEmpty()) return;
  // Cleared once a file is chosen, so a failed read leaves empty lists and not the previous
  // profile. A cancelled dialog keeps the old values.
  traceFirstValues.clear();
  traceSecondValues.clear();
  QFile file(name);
  const bool opened = file.open(QIODevice::ReadOnly);
  if (!opened || file.atEnd()) {
    showSliceMessage(this, QStringLiteral("Empty File - ") + name);
    return;
  }
  SliceFiles::StreamReader reader(&file);
  SliceFiles::TraceHeader header;
  if (!SliceFiles::readTraceHeader(reader, header)) {
    showSliceMessage(this, damagedText(name, reader));
    return;
  }
  // The header was readable but nothing follows it, which means the trace was started and never
  // received a sample.
  if (reader.atEnd()) {
    showSliceMessage(this, QStringLiteral("No data saved to File - ") + name);
    return;
  }
  QVector<SliceFiles::TraceSample> samples;
  // Samples read before a damaged place are still taken over; the damage is reported after them.
  const bool whole = SliceFiles::readTraceSamples(reader, samples);
  for (const SliceFiles::TraceSample& s : qAsConst(samples)) {
    traceFirstValues.append(s.quantity);
    traceSecondValues.append(s.volume);
  }
  if (!whole) showSliceMessage(this, damagedText(name, reader));
}

}  // namespace Tessura
