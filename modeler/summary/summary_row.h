#pragma once

#include "modeldb/db/listed_names.h"

#include <QHash>
#include <QString>

class TesDbSqliteModel;

// Texts of the model summary's rows. A row names an entity by its kind code
// ("mol", "mli", "cpx", "cpa", "trn", "cai", "cad") and orvix id.
namespace summary_row {

// Transformations, associations and dissociations.
bool isRule(const QString& kind);

// The rate of a rule with its unit, from its rateRecord: transformations
// and dissociations per second; associations per area and second ("2D"),
// per concentration and second ("3D") or per second (within one complex).
// Empty for kinds that are not rules.
QString rateText(const QString& kind, const QHash<int, QString>& record);

// "name (TessID:id, rate:r) [suffix]", the rate and suffix parts only when
// given.
QString rowText(const QString& name, const QString& orvixId, const QString& rate, const QString& suffix);

// What a row shows of its entity is read alone: the rest of the row, the
// annotation above all, may be megabytes, and the summary reads the rows of
// every entity each time it is shown.

// The rate columns of a rule (empty for other kinds).
QHash<int, QString> rateRecord(TesDbSqliteModel& db, const QString& kind, const QString& orvixId);

// The entity's own name, its first tes::long_text::kListedNameLength
// characters and its length: the alias of a complex alias, the short name of
// anything else (empty for an unknown kind).
tes::db::ListedName listedName(TesDbSqliteModel& db, const QString& kind, const QString& orvixId);

// The entity type code of the kind's icon, or -1 for kinds shown without one.
int iconType(const QString& kind);

// The tool tip of a row whose name is shown shortened.
QString shortenedNameNote(int length);

// The text a row carries under Qt::UserRole: kind ";" id.
QString rowData(const QString& kind, const QString& orvixId);

}  // namespace summary_row
