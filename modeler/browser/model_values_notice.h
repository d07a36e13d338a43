#pragma once
// What Netwright says when it opens a model file: every stored value of the
// file that cannot be read, found by the one reading of the whole model that
// Runwright's load makes (StoredValueCheck, ModelReading), over every column
// Netwright reads, which holds what Runwright never reads (colours,
// drawings, the names of rules, the initial assignments). A row whose owner is missing belongs to no
// page, so the pages alone would never name it. The values are named as
// the pages name theirs (table, row, column and why), those a simulation
// reads first: a simulation refuses the model until they are mended.

#include "common/prompter.h"
#include "modeldb/db/stored_value_check.h"

#include <QList>
#include <QString>

#include <optional>

class TesDbSqliteModel;

namespace tes {

class ModelValuesNotice {
 public:
  // How many values the box's own text names; the others are listed behind
  // its details only, with every one.
  static constexpr int kNamedInText = 10;

  // The faults of every row of the open model, those Runwright reads first,
  // each group in the order of the schema's tables and their stored rows.
  static QList<db::StoredValueFault> faultsOf(TesDbSqliteModel& db);

  // The box for the file's faults (fileName as the user knows the file);
  // none when there is no fault.
  static std::optional<Prompter::Message> message(const QString& fileName, const QList<db::StoredValueFault>& faults);

  // Checks the open model and names its faults in one box.
  static void tellOnOpening(TesDbSqliteModel& db, const QString& path, QWidget* parent);
};

}  // namespace tes
