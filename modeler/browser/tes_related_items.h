#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

class TesDbSqliteModel;

// The kinds of entity that depend on a molecule, an interaction, a complex
// species or a complex alias, and the queries that find them. The related-
// item tree, the detail tables and the deletion checks all read this one
// table, so that they agree on what "related" means.
namespace tes::related {

// In the order the views list them (top to bottom).
enum class Kind { mli, cpx, cpa, trn, cxi, cad };
inline constexpr std::array<Kind, 6> kAllKinds{Kind::mli, Kind::cpx, Kind::cpa, Kind::trn, Kind::cxi, Kind::cad};

// Entity type codes of the guarded entities.
enum GuardedType : int { molecule = 2, interaction = 3, complexSpecies = 4, complexAlias = 13 };

// The entity type code of a dependent kind: 3, 4, 13, 6, 15, 14.
int typeCode(Kind kind);

// The query that lists the dependents of that kind of an entity of the
// guarded type; null when the kind is not among its dependents.
using IdQuery = QStringList (TesDbSqliteModel::*)(const QString&);
IdQuery idQuery(int guardedType, Kind kind);

// Whether the kind depends on entities of the guarded type at all.
inline bool dependsOn(int guardedType, Kind kind) { return idQuery(guardedType, kind) != nullptr; }

// The field-key record of one entity of the kind.
QHash<int, QString> record(TesDbSqliteModel& db, Kind kind, const QString& orvixId);

// The name shown for an entity of the kind: its alias text for a complex
// alias, its short name otherwise.
QString displayName(TesDbSqliteModel& db, Kind kind, const QString& orvixId);

}  // namespace tes::related
