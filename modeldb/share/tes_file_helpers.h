#pragma once

#include <QString>

namespace tes {

// Appends the message and a line break to the error log named by the
// property data_log_error (relative to the working folder; its folder is not
// created). Failures print a debug line.
void addErrorLog(const QString& errorMsg);

// Removes a folder and everything in it. True when the path is empty or does
// not exist, or when all is removed; false at the first entry that cannot be
// removed (the rest stays). Symbolic links are removed as links: their
// targets are never entered, so nothing outside the folder is touched.
bool removeDir(const QString& path);

}  // namespace tes
