#pragma once
// Folders whose path has a given length, for what a long path does to the
// programs: the length is counted in bytes of UTF-8 with the folder under
// which they are made resolved (a temporary folder may be a link, or hold
// letters of more than one byte), as the system sees the path.

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace tes::test {

// Makes folders under `base` so that the path of `fileName` in the deepest
// is `bytes` long, and answers that folder; empty where `base` is already
// too long for that or the folders cannot be made. The folders' names are
// made of `letter` as far as its bytes go ("é" takes 2, "漢" 3), the rest of
// "d": a path of letters of more than one byte has fewer letters than bytes.
inline QString folderForPathOfBytes(const QString& base, const QString& fileName, int bytes,
                                    QChar letter = QLatin1Char('d')) {
  const int letterBytes = static_cast<int>(QString(letter).toUtf8().size());
  auto nameOfBytes = [&](int nameBytes) {
    return QString(nameBytes / letterBytes, letter) + QString(nameBytes % letterBytes, QLatin1Char('d'));
  };
  constexpr int kLongestName = 200;  // well within a file system's 255 bytes
  QString folder = QFileInfo(base).canonicalFilePath();
  auto length = [&] { return static_cast<int>((folder + QLatin1Char('/') + fileName).toUtf8().size()); };
  if (folder.isEmpty() || length() > bytes) return QString();
  // Each folder adds a slash and its name, of one letter at least.
  for (int left = bytes - length(); left > 0; left = bytes - length()) {
    if (left == 1) return QString();
    int name = std::min(kLongestName, left - 1);
    if (left - (name + 1) == 1) --name;
    folder += QLatin1Char('/') + nameOfBytes(name);
  }
  if (length() != bytes || !QDir().mkpath(folder)) return QString();
  return folder;
}

}  // namespace tes::test
