/*
 * Moves whole files to and from strings through C stdio; a failure gives one warning with the path
 * and the errno text, and no value or false.
 */
#include "modeldb/network/text_files.h"

#include "common/diagnostics.h"
#include "common/fatal.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void reportFileError(const char* path) {
  tes::diag::warningLine(
      QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

void abortWithMessage(const char* text) { tes::fatalExit(QString::fromLocal8Bit(text), 1); }

std::optional<std::string> readTextFile(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    reportFileError(path);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread returns 0 both at the end and on an error; this flag tells a complete text from a cut
  // one.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    reportFileError(path);
    return std::nullopt;
  }
  return text;
}

bool writeTextFile(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    reportFileError(path);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes what stdio still buffers, so a full disk may show up only here, after fwrite
  // counted every byte.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) reportFileError(path);
  return written && closed;
}
