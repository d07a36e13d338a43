#include "modeler/browser/model_values_notice.h"

#include "modeldb/db/model_schema.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace tes {

namespace {

bool readBySimulations(const db::StoredValueFault& fault) {
  const db::ColumnRule* rule = db::ModelSchema::rule(fault.table, fault.column);
  return rule && db::ModelSchema::reads(db::Program::runwright, *rule);
}

QStringList reasons(const QList<db::StoredValueFault>& faults) {
  QStringList texts;
  for (const db::StoredValueFault& fault : faults) texts << fault.reason();
  return texts;
}

// What follows from the faults: whether a simulation refuses the model, and
// what becomes of the values.
QString consequence(int count, int readBySimulation) {
  QString text;
  if (readBySimulation == count)
    text = QStringLiteral("A simulation reads them and refuses the model until they are mended.");
  else if (readBySimulation > 0)
    text = QStringLiteral("A simulation reads %1 of them (named first) and refuses the model until those are "
                          "mended; only this editor reads the others.")
               .arg(readBySimulation);
  else
    text = QStringLiteral("A simulation reads none of them; only this editor does.");
  return text + QStringLiteral(" They are kept in the model as stored.");
}

}  // namespace

QList<db::StoredValueFault> ModelValuesNotice::faultsOf(TesDbSqliteModel& db) {
  QList<db::StoredValueFault> faults = db::StoredValueCheck(db).faultsOfModel(db::Program::netwright);
  std::stable_partition(faults.begin(), faults.end(), readBySimulations);
  return faults;
}

std::optional<Prompter::Message> ModelValuesNotice::message(const QString& fileName,
                                                            const QList<db::StoredValueFault>& faults) {
  if (faults.isEmpty()) return std::nullopt;
  const int simulated = static_cast<int>(std::count_if(faults.cbegin(), faults.cend(), readBySimulations));
  const QStringList all = reasons(faults);
  QString named = all.mid(0, kNamedInText).join(QStringLiteral("; "));
  if (all.size() > kNamedInText)
    named += QStringLiteral("; and %1 more, listed under the details").arg(all.size() - kNamedInText);
  Prompter::Message message;
  message.icon = simulated > 0 ? Prompter::Icon::Warning : Prompter::Icon::Information;
  message.plainText = true;
  message.text =
      QStringLiteral("The stored value(s) of the model file '%1' cannot be read: %2.").arg(fileName, named);
  message.informativeText = consequence(static_cast<int>(faults.size()), simulated);
  if (all.size() > kNamedInText) message.detailedText = all.join(QStringLiteral(".\n")) + QLatin1Char('.');
  return message;
}

void ModelValuesNotice::tellOnOpening(TesDbSqliteModel& db, const QString& path, QWidget* parent) {
  std::optional<Prompter::Message> box = message(QFileInfo(path).fileName(), faultsOf(db));
  if (!box) return;
  box->parent = parent;
  Prompter::current().ask(*box);
}

}  // namespace tes
