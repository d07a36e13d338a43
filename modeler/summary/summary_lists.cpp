/*
 * Reads the seven entity lists from the model database and narrows six of them to the rows related
 * to one chosen entity. Narrowing first turns a kind and an id into one id list per group, then
 * picks rows from lists already in memory, so it queries relations but does not read the lists
 * again. The two text functions at the end are a pair: one writes a row's id into a combo box
 * entry, the other takes it back out.
 */
#include "modeler/summary/summary_lists.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_row_helpers.h"
#include "modeler/browser/long_text.h"

#include <QRegularExpression>

SummaryLists SummaryLists::read(TesDbSqliteModel& db) {
  SummaryLists lists;
  lists.molecules = db.molGetList();
  lists.interactions = db.mliGetList();
  lists.complexSpecies = db.cpxGetList();
  lists.complexAliases = db.cpaGetList();
  lists.transformations = db.trnGetList();
  lists.associations = db.caiGetList();
  lists.dissociations = db.cadGetList();
  return lists;
}

namespace {

// The related ids of every group for one chosen entity.
struct RelatedIds {
  QStringList molecules, interactions, complexSpecies, transformations, associations, dissociations;
};

// Returns false for a kind without a case and leaves ids untouched. Each brace list must follow
// the field order of RelatedIds: the fields share one type, so two swapped entries would still
// compile and narrow the wrong groups.
bool relatedIds(int kind, const QString& id, TesDbSqliteModel& db, RelatedIds& ids) {
  const QStringList itself{id};
  switch (kind) {
    case MoleculeFilter:
      ids = {itself, db.molGetMliOrvixIds(id), db.molGetCpxOrvixIds(id), db.molGetTrnOrvixIds(id),
             db.molGetCaiOrvixIds(id), db.molGetCadOrvixIds(id)};
      return true;
    case InteractionFilter:
      ids = {db.mliGetMolOrvixIds(id), itself, db.mliGetCpxOrvixIds(id), db.mliGetTrnOrvixIds(id),
             db.mliGetCaiOrvixIds(id), db.mliGetCadOrvixIds(id)};
      return true;
    case ComplexSpeciesFilter:
      ids = {db.cpxGetMolOrvixIds(id), db.cpxGetMliOrvixIds(id), itself, db.cpxGetTrnOrvixIds(id),
             db.cpxGetCaiOrvixIds(id), db.cpxGetCadOrvixIds(id)};
      return true;
    case ComplexAliasFilter: {
      // The alias's species stands in for it; only the rules use the alias itself.
      const QString species = db.getCpxOrvixIdFromAlias(id);
      ids = {db.cpxGetMolOrvixIds(species), db.cpxGetMliOrvixIds(species), QStringList{species},
             db.cpaGetTrnOrvixIds(id), db.cpaGetCaiOrvixIds(id), db.cpaGetCadOrvixIds(id)};
      return true;
    }
    case TransformationFilter:
      // For a rule kind, only its own id goes into the three rule groups; the other two get empty
      // id lists.
      ids = {db.trnGetMolOrvixIds(id), db.trnGetMliOrvixIds(id), db.trnGetCpxOrvixIds(id), itself, {}, {}};
      return true;
    case AssociationFilter:
      ids = {db.caiGetMolOrvixIds(id), db.caiGetMliOrvixIds(id), db.caiGetCpxOrvixIds(id), {}, itself, {}};
      return true;
    case DissociationFilter:
      ids = {db.cadGetMolOrvixIds(id), db.cadGetMliOrvixIds(id), db.cadGetCpxOrvixIds(id), {}, {}, itself};
      return true;
    default:
      return false;
  }
}

}  // namespace

SummaryLists filterSummaryLists(const SummaryLists& full, int kind, const QString& orvixId, TesDbSqliteModel& db) {
  RelatedIds ids;
  // NoFilterKind has no case in relatedIds, so it ends here too.
  if (!relatedIds(kind, orvixId, db, ids)) return full;
  SummaryLists shown = full;
  shown.molecules = tes::filterRows(full.molecules, ids.molecules, 0);
  shown.interactions = tes::filterRows(full.interactions, ids.interactions, 0);
  shown.complexSpecies = tes::filterRows(full.complexSpecies, ids.complexSpecies, 0);
  shown.transformations = tes::filterRows(full.transformations, ids.transformations, 0);
  shown.associations = tes::filterRows(full.associations, ids.associations, 0);
  shown.dissociations = tes::filterRows(full.dissociations, ids.dissociations, 0);
  return shown;
}

QString filterEntryOrvixId(const QString& entry) {
  // The greedy middle group runs to the last closing bracket, so an id may contain brackets
  // itself: "A (TessID:x(1))" gives x(1). It needs at least one character, so "A (TessID:)" does
  // not match.
  static const QRegularExpression pattern(QStringLiteral("(TessID:)(.+)(\\))"));
  const QRegularExpressionMatch match = pattern.match(entry);
  return match.hasMatch() ? match.captured(2) : QString();
}

// Only the name is shortened; the id is written whole because filterEntryOrvixId has to read it
// back. A column missing from the row counts as an empty text.
QString filterEntryText(const QStringList& row) {
  // A combo box measures every entry: a name of millions of characters is shortened.
  return tes::long_text::shortName(row.value(1)) + QStringLiteral(" (TessID:") + row.value(0) + QLatin1Char(')');
}
