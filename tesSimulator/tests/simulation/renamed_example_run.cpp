/*
 * Builds a runnable copy of an example in an existing folder. The description is loaded, changed
 * in memory and saved under its own file name; then the geometry and the model are placed beside
 * it. With `renamed`, the description and the model both go through the same alias mapping, so
 * that their complex names still match. A step that fails stops the work with a reason in `error`,
 * and files already written stay in the folder.
 */
#include "tesSimulator/tests/simulation/renamed_example_run.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/tes_description.h"

#include <QDir>
#include <QFile>

namespace Tessura::test {

namespace {

QString examplePath(const QString& name) { return QStringLiteral(TES_EXAMPLES_DIR "/") + name; }

bool copyExample(const QString& name, const QDir& folder, QString* error) {
  const QString target = folder.filePath(name);
  // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
  QFile::remove(target);
  // A copy takes over the permissions of its source, so the owner's write right is set explicitly
  // for examples kept read-only.
  if (QFile::copy(examplePath(name), target) && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
    return true;
  *error = QStringLiteral("cannot copy %1 into %2").arg(name, folder.path());
  return false;
}

}  // namespace

QString writeExampleRunCopy(const QString& folderPath, const tes::test::RenamedExample& example, bool renamed,
                            QString* error) {
  const QDir folder(folderPath);
  const QString modelFile = QString::fromLatin1(example.modelFile);
  const QString descriptionFile = QString::fromLatin1(example.description);
  TesDescription description;
  if (!description.load(examplePath(descriptionFile).toLocal8Bit().constData())) {
    *error = QStringLiteral("cannot read ") + examplePath(descriptionFile);
    return QString();
  }
  description.ThePottsParameters.doPottsUpdate = false;
  if (renamed) {
    for (InitialBiochemistry& entry : description.InitialConditions)
      entry.Complex = example.alias(QString::fromStdString(entry.Complex)).toStdString();
    for (auto& [when, event] : description.Protocol)
      if (auto* setting = dynamic_cast<SetConcentrationEvent*>(event))
        setting->setComplexName(example.alias(QString::fromStdString(setting->getComplexName())).toStdString());
  }
  const QString path = folder.filePath(descriptionFile);
  const bool saved = description.save(path.toLocal8Bit().constData());
  // Runs before `saved` is examined, so that both outcomes pass through it.
  description.deleteUntakenProtocol();
  if (!saved) {
    *error = QStringLiteral("cannot write ") + path;
    return QString();
  }
  if (!copyExample(QString::fromStdString(description.GeometryName), folder, error)) return QString();
  if (!renamed) return copyExample(modelFile, folder, error) ? path : QString();
  return tes::test::writeRenamedModel(examplePath(modelFile), folder.filePath(modelFile), example, error) ? path
                                                                                                           : QString();
}

}  // namespace Tessura::test
