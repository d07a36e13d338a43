#pragma once

#include <QString>

namespace tes::db {

// Why the file is not a current model file, for the check codes of
// TesDbSqliteModel::checkModelFile from "missing" to "foreign", "damaged" and "pathTooLong", said after
// the file's name: "is not a Tessura model file: it is no SQLite database.".
// Netwright and Runwright both tell the user this, so the same file gets the
// same reason in either program. Empty for the other codes.
QString notAModelReason(int checkCode, const QString& fileName);

}  // namespace tes::db
