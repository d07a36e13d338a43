#pragma once

#include "modeler/app/tes.h"
#include "modeler/browser/stored_value_notice.h"
#include "modeler/browser/tes_plain_message.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QHash>

#include <QString>

// The boxes of the transformation page: no parent, no title, one OK button.
// Their texts splice in names from the model file, so they are shown as typed.
namespace trn {

inline const QString kSameSidesMessage =
    QStringLiteral("\"From\" complex is the same as \"To\" complex. Can't save transformation.");

inline void showBox(tes::Prompter::Icon icon, const QString& text) { tes::plain::ask(icon, text); }

inline void warn(const QString& text) { showBox(tes::Prompter::Icon::Warning, text); }
inline void inform(const QString& text) { showBox(tes::Prompter::Icon::Information, text); }

// What the page says of the stored transformation's map code it cannot read
// (it refuses the Save) and of its rate (typed anew).
inline tes::StoredValueNotice storedValueNotice(const QString& trnOrvixId, const QString& shortName) {
  return tes::StoredValueNotice::of(Tes::dbModel, &tes::db::StoredValueCheck::ofTransformation, trnOrvixId,
                                    QStringLiteral("transformation"), shortName,
                                    tes::StoredValueNotice::Rates::typedAnew);
}

// Said once the page shows the stored transformation of the row.
inline void tellStoredValues(const QHash<int, QString>& row) {
  const QString notice =
      storedValueNotice(row.value(TesDbField::orvixId), row.value(TesDbField::shortName)).onOpening();
  if (!notice.isEmpty()) inform(notice);
}

}  // namespace trn
