#include "modeler/shell/tes_model_file_access.h"

#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>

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
  // Asked while the model is open, and maybe inside a write: the file is
  // not opened here again (closing a second descriptor would drop the
  // locks SQLite holds on it); the connection tells.
  const QSqlDatabase model = QSqlDatabase::database(TesDbSqliteModel().getConnectionName(), false);
  const bool readAsItStands = model.isValid() && model.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI")) &&
                              QFileInfo(QUrl(model.databaseName()).toLocalFile()) == file;
  if (readAsItStands)
    return QStringLiteral("The file \"%1\" beside it is not the journal of its interrupted save and could not be set "
                          "aside; until it is moved, the model file is read as it stands and cannot be written.")
        .arg(QDir::toNativeSeparators(tes::db::ModelFileWriter::journalPath(file.absoluteFilePath())));
  return QString();
}
