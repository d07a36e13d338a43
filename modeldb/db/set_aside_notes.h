#pragma once

#include "modeldb/db/model_file_writer.h"

#include <QList>
#include <QSqlDatabase>

namespace tes::db {

// An entry that is no plain file under the journal's or the save mark's
// name is moved aside by the statement that meets it, deep inside a page's
// write; the user is told once that write is over (a box while the write
// runs would keep the file locked). The entries wait on the connection.
void noteSetAside(const QSqlDatabase& connection, const ModelFileWriter::SetAside& entry);
// The entries noted since the last call, oldest first; they are forgotten.
QList<ModelFileWriter::SetAside> takeSetAside(const QSqlDatabase& connection);

}  // namespace tes::db
