#pragma once

#include <QHash>
#include <QString>

class TesDbSqliteModel;

// Texts of the model summary's rows. A row names an entity by its kind code
// ("mol", "mli", "cpx", "cpa", "trn", "cai", "cad") and orvix id.
namespace summary_row {

// Transformations, associations and dissociations.
bool isRule(const QString& kind);

// The rate of a rule with its unit, from the rule's record: transformations
// and dissociations per second; associations per area and second ("2D"),
// per concentration and second ("3D") or per second (within one complex).
// Empty for kinds that are not rules.
QString rateText(const QString& kind, const QHash<int, QString>& record);

// "name (TessID:id, rate:r) [suffix]", the rate and suffix parts only when
// given.
QString rowText(const QString& name, const QString& orvixId, const QString& rate, const QString& suffix);

// The entity's record in the model database (empty for an unknown kind).
QHash<int, QString> record(TesDbSqliteModel& db, const QString& kind, const QString& orvixId);

// The entity's own name in its record: the alias of a complex alias, the
// short name of anything else.
QString nameOf(const QString& kind, const QHash<int, QString>& record);

// The entity type code of the kind's icon, or -1 for kinds shown without one.
int iconType(const QString& kind);

// The tool tip of a row whose name is shown shortened.
QString shortenedNameNote(int length);

// The text a row carries under Qt::UserRole: kind ";" id.
QString rowData(const QString& kind, const QString& orvixId);

}  // namespace summary_row
