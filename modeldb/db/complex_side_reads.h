#pragma once

#include <QString>
#include <QStringList>

class TesDbSqlite;

namespace tes::db {
class Statement;
}

// The few reads of molecule, component, interaction and rule rows that the
// complex, branch-code and alias-filter statements need. They read exactly the
// rows and give exactly the values of the entity getters of those kinds and are
// kept private to the complex side's sources.
namespace tes::db::complexside {

// Runs a lookup of one value: the first column of its first row; empty when
// the statement fails (after the query-error lines) or gives no row. A second
// row prints duplicateLine and gives the empty text.
QString singleValue(Statement& select, const QString& duplicateLine);

// "Error found at " followed by the signature, nothing more.
QString errorFoundAt(const char* signature);

// Site ids of a molecule in the order the database returns them, without
// empty ids, each once. An empty molecule id is looked up as well.
QStringList moleculeSiteIds(TesDbSqlite& db, const QString& molOrvixId);

// True when the molecule's single row has the status "Membrane Associated"
// (exact text).
bool moleculeIsMembraneAssociated(TesDbSqlite& db, const QString& molOrvixId);

// The interaction that binds the two sites: the direction asked for when it
// holds exactly one row, else the swapped direction on the same terms; empty
// when neither does.
QString interactionOfSitePair(TesDbSqlite& db, const QString& bstA, const QString& bstB);

// The component at a position of a molecule (the index as decimal text);
// empty when none or several stand there.
QString componentAtIndex(TesDbSqlite& db, const QString& molOrvixId, int index);

// Number of state names of a component: one per distinct numeric position
// (a later row at the same position replaces an earlier one).
int componentStateCount(TesDbSqlite& db, const QString& mcpOrvixId);

// A rule's alias and orientation texts, empty when the rule is not found
// exactly once.
struct AliasWithOrientation {
  QString aliasOrvixId;
  QString orientation;
};
// An association's result alias.
AliasWithOrientation associationResult(TesDbSqlite& db, const QString& caiOrvixId);
// A dissociation's source alias.
AliasWithOrientation dissociationSource(TesDbSqlite& db, const QString& cadOrvixId);

}  // namespace tes::db::complexside
