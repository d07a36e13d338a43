#include "modeler/shell/tes_model_file_access.h"

#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_writer.h"

#include <QDir>
#include <QFileInfo>

QString modelFileWriteProblem(const QString& path) {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.exists() || !file.isReadable()) return QString();
  if (!file.isWritable())
    return QStringLiteral("The model file \"%1\" cannot be written.")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
  const QFileInfo folder(file.absolutePath());
  if (!folder.isWritable())
    return QStringLiteral("The folder \"%1\" does not allow new files, and every save of a model needs one beside the "
                          "model file for a moment.")
        .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
  if (tes::db::isJournalInTheWay(path))
    return QStringLiteral("The file \"%1\" beside it is not the journal of its interrupted save and could not be set "
                          "aside; until it is moved, the model file is read as it stands and cannot be written.")
        .arg(QDir::toNativeSeparators(tes::db::ModelFileWriter::journalPath(file.absoluteFilePath())));
  return QString();
}
