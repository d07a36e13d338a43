#pragma once

#include "modeldb/db/statement.h"

#include <QList>
#include <QString>
#include <QStringList>

class TesDbSqlite;

// What the rule statements (transformations, associations, dissociations)
// share: their lists of one complex, their single-id lookups and the chain
// from a rule's aliases to complexes, molecules and interactions.
namespace tes::db::rules {

// The texts in order, each kept at its first occurrence.
QStringList uniqueInOrder(const QStringList& texts);

// Runs a join whose rows begin with a rule id and keeps one row per id (a
// later row replaces an earlier one), ascending by id as text. A join
// through the aliases of one complex meets a rule once per alias that it
// names; the caller wants the rule once.
QList<QStringList> onePerIdAscending(Statement& join);

// The ids of the first two rows of a single-id lookup: none when nothing
// matched or the statement failed (after its query-error lines), two when the
// lookup is ambiguous.
QStringList firstTwoIds(Statement& lookup);

// The complex of an alias, read from cpxAlias; empty when none or several.
QString complexOfAlias(const TesDbSqlite& db, const QString& cpaOrvixId);
// The molecules of a complex in position order, each once.
QStringList moleculesOfComplex(const TesDbSqlite& db, const QString& cpxOrvixId);
// The interactions that the bonds of a complex realise, each once.
QStringList interactionsOfComplex(const TesDbSqlite& db, const QString& cpxOrvixId);

// The chain of a rule's relation queries; every step keeps first occurrences.
QStringList complexesOfAliases(const TesDbSqlite& db, const QStringList& cpaOrvixIds);
QStringList moleculesOfComplexes(const TesDbSqlite& db, const QStringList& cpxOrvixIds);
QStringList interactionsOfComplexes(const TesDbSqlite& db, const QStringList& cpxOrvixIds);

}  // namespace tes::db::rules
