#pragma once
// The box that tells what stood under a name the program keeps for its own
// files beside a model file (its journal, its save mark) without being a
// plain file, and was renamed: a link there would have sent the program's
// writes onto another file.

#include "modeldb/db/model_file_writer.h"

#include <QList>
#include <QString>

namespace tes::set_aside {

// Nothing when nothing was moved.
void tell(const QString& modelPath, const QList<tes::db::ModelFileWriter::SetAside>& moved);

// Tells what the open model's writes moved aside since this was last told.
void tellForOpenModel();

}  // namespace tes::set_aside
