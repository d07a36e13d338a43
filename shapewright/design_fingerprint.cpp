/*
 * Turns a compartment into a byte string that can be compared for equality. The overloaded write()
 * helpers append single values to one QDataStream, writeAll() appends a list of source terms, and
 * designFingerprint() calls them in a fixed order. Nothing reads the bytes back, so the order only
 * has to stay the same between two calls within a run.
 */
#include "shapewright/design_fingerprint.h"

#include "geometry/compartment.h"

#include <QDataStream>

#include <string>

namespace tes {
namespace {

void write(QDataStream& out, const Vector3D<float>& v) { out << v.x() << v.y() << v.z(); }

// QDataStream puts a length before a QByteArray, so the neighbouring texts "ab", "c" and "a", "bc"
// give different bytes.
void write(QDataStream& out, const std::string& text) { out << QByteArray::fromStdString(text); }

void write(QDataStream& out, const GeometryId& id) {
  out.writeRawData(reinterpret_cast<const char*>(id.data), static_cast<int>(id.size()));
}

void write(QDataStream& out, const SourceTerm& source) {
  write(out, source.getPosition());
  out << source.getRadius();
  write(out, source.getId());
}

template <class Sources>
void writeAll(QDataStream& out, const Sources& sources) {
  // The count marks where a list ends: two protrusions and one nucleus source cannot look like one
  // and two.
  out << static_cast<quint64>(sources.size());
  for (const auto* source : sources) write(out, *source);
}

}  // namespace

QByteArray designFingerprint(const Compartment& compartment) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // Floats go out as their own four bytes: no change is rounded away.
  out.setFloatingPointPrecision(QDataStream::SinglePrecision);
  out << compartment.getWidth() << compartment.getLength() << compartment.getHeight() << compartment.getThreshold()
      << compartment.getGridConstantMeters();
  out << static_cast<quint64>(compartment.getCells().size());
  for (const Cell* cell : compartment.getCells()) {
    out << cell->getColorIndex();
    write(out, cell->getPosition());
    write(out, cell->getName());
    writeAll(out, cell->getProtrusions());
    out << static_cast<quint64>(cell->getRegions().size());
    for (const LabeledSourceTerm* region : cell->getRegions()) {
      // This writes the part a region shares with other source terms; its label has to follow
      // separately.
      write(out, *region);
      write(out, region->getLabel());
    }
    out << cell->getRegionThreshold() << cell->getRelativeRelaxedSurface() << cell->getRelativeRelaxedVolume()
        << cell->getNuclearThreshold();
    writeAll(out, cell->getNucleusSources());
    write(out, cell->getId());
  }
  return bytes;
}

}  // namespace tes
