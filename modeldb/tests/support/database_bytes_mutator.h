#pragma once
// Damages the bytes of SQLite files (a database, a rollback journal) at
// random, for loops that read damaged files: a fixed seed repeats a run
// exactly.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <random>

namespace tes::test {

// Edits of the kinds that damage an SQLite file: bytes, bits and runs of
// bytes changed, big-endian numbers (page numbers, counts, sizes, offsets)
// set to edge values, fields of the file's first 100 bytes or of a page's
// header, pages zeroed or copied over others, ranges copied elsewhere, and
// early ends.
class DatabaseBytesMutator {
 public:
  explicit DatabaseBytesMutator(unsigned seed) : random_(seed) {}

  // The page size a database file's header gives (4096 when it gives none).
  static int pageSizeOfDatabase(const QByteArray& bytes) {
    if (bytes.size() < 100) return 4096;
    const int size = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    return size == 1 ? 65536 : (size >= 512 ? size : 4096);
  }

  // One to four edits; `pageSize` places the page-wise ones.
  QByteArray mutate(QByteArray bytes, int pageSize) {
    const int edits = below(3) == 0 ? 2 + below(3) : 1;
    for (int n = 0; n < edits && !bytes.isEmpty(); ++n) edit(bytes, std::max(pageSize, 1));
    return bytes;
  }

 private:
  int below(int limit) { return limit <= 0 ? 0 : std::uniform_int_distribution<int>(0, limit - 1)(random_); }

  static void putNumber(QByteArray& bytes, int at, quint32 value, int width) {
    for (int i = 0; i < width && at + i < bytes.size(); ++i)
      bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xff);
  }

  quint32 edgeValue(int pages) {
    const std::array<quint32, 12> values = {0u,     1u,     2u,      quint32(pages), quint32(pages + 1), 0x7fu,
                                            0x80u,  0xffu,  0xffffu, 0x7fffffffu,    0xffffffffu,        0u};
    const std::size_t pick = std::size_t(below(int(values.size())));
    return pick + 1 == values.size() ? quint32(below(1 << 16)) : values[pick];
  }

  void edit(QByteArray& bytes, int pageSize) {
    const int pages = std::max(1, bytes.size() / pageSize);
    switch (below(9)) {
      case 0:  // one byte
        bytes[below(bytes.size())] = char(below(256));
        break;
      case 1: {  // one bit
        const int at = below(bytes.size());
        bytes[at] = char(bytes[at] ^ (1 << below(8)));
        break;
      }
      case 2: {  // a run of bytes
        const int at = below(bytes.size());
        const int length = std::min(1 + below(64), bytes.size() - at);
        const char fill = below(3) == 0 ? char(below(256)) : (below(2) == 0 ? '\0' : '\xff');
        for (int i = 0; i < length; ++i) bytes[at + i] = below(2) == 0 ? fill : char(below(256));
        break;
      }
      case 3:  // a number anywhere
        putNumber(bytes, below(bytes.size()), edgeValue(pages), below(2) == 0 ? 2 : 4);
        break;
      case 4: {  // a field of the file's header, or of a page's own header
        const bool fileHeader = below(2) == 0;
        const int page = fileHeader ? 0 : below(pages);
        const int at = fileHeader ? below(100) : page * pageSize + (page == 0 ? 100 : 0) + below(12);
        putNumber(bytes, at, edgeValue(pages), below(3) == 0 ? 1 : (below(2) == 0 ? 2 : 4));
        break;
      }
      case 5: {  // a page zeroed
        const int page = below(pages);
        bytes.replace(page * pageSize, pageSize, QByteArray(pageSize, '\0'));
        break;
      }
      case 6: {  // a page copied over another
        const QByteArray copy = bytes.mid(below(pages) * pageSize, pageSize);
        bytes.replace(below(pages) * pageSize, copy.size(), copy);
        break;
      }
      case 7:  // an early end, on a page boundary or not
        bytes.truncate(below(2) == 0 ? below(pages) * pageSize : below(bytes.size()));
        break;
      default: {  // bytes copied from elsewhere in the file
        const QByteArray range = bytes.mid(below(bytes.size()), 1 + below(256));
        const int to = below(bytes.size());
        bytes.replace(to, std::min(range.size(), bytes.size() - to), range.left(bytes.size() - to));
        break;
      }
    }
  }

  std::mt19937 random_;
};

// The file's bytes (empty when it cannot be read), and the file replaced
// by `bytes` (false when it cannot be written whole): the loops' damaged copies.
inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace tes::test
