#pragma once

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class QPixmap;
class QSize;

namespace tes::db {
struct JournalSettlement;
}

// Keys of the model metadata (table modelMeta, stored as decimal text).
namespace TesDbModKey {
enum : int {
  modName = 0,        // the model's name, plain text
  modAnnotation = 1,  // the model's annotation, rich text
};
}  // namespace TesDbModKey

// Codes of TesDbSqliteModel::checkModelFile.
namespace TesModelFileCheck {
enum : int {
  current = 1,      // exactly the tables of the model schema
  missing = 2,      // no file at the path
  unreadable = 3,   // not a database, its table list cannot be read, or it has no table
  older = 4,        // a subset of the schema's tables: can be upgraded
  foreign = 5,      // holds a table the model schema does not define
  // A write to the file was interrupted and its journal cannot be played
  // back, because the file or its folder is read-only.
  interruptedReadOnly = 6,
  // A write to the file was interrupted and its journal cannot be played
  // back here (a file size limit, a full disk): nothing was changed.
  interruptedCannotComplete = 7,
  // A write to the file was interrupted, or so its journal claims, but
  // played back the journal damages the file: it belongs to another
  // database, or the file was put back from a copy. File and journal were
  // left as they are (Runwright's load; Netwright sets the journal aside).
  unfitJournal = 8,
  // Something lies under the journal's name that is not the journal of the
  // file's own interrupted save, and the file fails SQLite's integrity
  // check: damaged. File and journal were left as they are.
  damagedBesideJournal = 9,
  // A sound file beside a journal that is not its own, which cannot be set
  // aside (a read-only folder, a name that cannot be changed).
  journalInTheWay = 10,
  // The tables of a model, but SQLite's integrity check of the file fails:
  // its rows cannot be trusted (a bad disk, a cut copy, a hand edit).
  damaged = 11,
  // Something lies under the journal's name that cannot be read (its
  // permissions, a read error): whether it would restore the file is not
  // known. File and journal were left as they are.
  journalUnreadable = 12,
  // The file's own journal, cut short or damaged, beside the file its
  // interrupted save half wrote: played back it gives no sound model, and
  // the file fails SQLite's integrity check. The last save cannot be
  // restored; file and journal were left as they are.
  journalIncomplete = 13,
  // A path longer than SQLite opens (see tes::db::databasePathProblem):
  // nothing is known of the file, which may well be a model.
  pathTooLong = 14,
};
}  // namespace TesModelFileCheck

// The model database: connection "sqlite_modeler", created from the model
// schema. The per-entity statements are members of this class, one source
// file per entity kind, written with statement() and bound values; writes
// that span several statements hold a tes::db::Transaction.
class TesDbSqliteModel : public TesDbSqlite {
 public:
  TesDbSqliteModel() = default;
  ~TesDbSqliteModel() override = default;

  TesDbSqliteModel* getSqliteModelDb() override;
  int getDbType() const override;

  // --- model file check and upgrade (tes_db_sqlite_model_file_check.cpp)
  // A file whose write was interrupted (a program killed or a machine
  // stopped) is first rolled back to its last commit, on a copy that
  // replaces the file only when it is a sound model (see
  // tes::db::settleRollbackJournal), which needs the file and its folder
  // writable; the Netwright caller holds the file's lock then
  // (hasRollbackJournal tells it to take it first). A journal whose
  // playback damages the file is set aside (Netwright, which tells the
  // user what `settlement` holds, and then classifies the file as it is) or
  // left with the file (Runwright's load: code 8). A journal that cannot be
  // read (code 12), and the file's own journal that restores no sound model
  // beside a damaged file (code 13), are left with the file by both.
  enum class UnfitJournalPolicy { setAside, refuse };
  static int checkModelFile(const QString& fileName, UnfitJournalPolicy policy = UnfitJournalPolicy::refuse,
                            tes::db::JournalSettlement* settlement = nullptr);
  // Whether SQLite's rollback journal lies beside the file: a write to it was
  // interrupted, or runs in another program right now.
  static bool hasRollbackJournal(const QString& fileName);
  // What the programs tell the user about a file of check code 6.
  static QString interruptedReadOnlyText();
  // ... of check code 7: `reason` says what failed.
  static QString interruptedCannotCompleteText(const QString& reason);
  // ... of check code 8.
  static QString unfitJournalText();
  // ... of check code 8 when what stands under the journal's name, `journal`,
  // is no plain file: `what` names it (see tes::entryDescription).
  static QString entryUnderJournalNameText(const QString& journal, const QString& what);
  // ... of check code 9; `journal` is the path of what lies under the journal's name.
  static QString damagedBesideJournalText(const QString& journal);
  // ... of check code 10: `reason` says why the journal could not be set aside.
  static QString journalInTheWayText(const QString& journal, const QString& reason);
  // ... of check code 12; `reason` says why the journal cannot be read.
  static QString unreadableJournalText(const QString& journal, const QString& reason);
  // ... of check code 13.
  static QString incompleteJournalText(const QString& journal);
  // What Netwright tells when it set a journal aside as `setAsideAs`.
  static QString journalSetAsideText(const QString& setAsideAs);
  // Creates the tables an older model file lacks, all or none: on any
  // failure the file is left as it was.
  static bool upgradeModelFile(const QString& fileName);

  // --- model metadata (tes_db_sqlite_model_meta.cpp)
  QHash<int, QString> modHashInfo();
  QString modGetInfo(int key);
  bool modSetInfo(int key, const QString& value);
  // The rowids of the model texts whose key reads as `key`; `unreadKey` is
  // set when a row's key is no whole number of 0 or more.
  QStringList metaRowsOfKey(int key, bool* unreadKey = nullptr);
  bool modUpdateInfo(int key, const QString& value);

  // --- database references
  bool dbrInsert(const QString& tableName, const QString& orvixId, const QString& referenceType,
                 const QString& referenceText);
  bool dbrDelete(const QString& tableName, const QString& orvixId);
  QHash<int, QString> dbrHashInfo(const QString& tableName, const QString& orvixId);
  // The accession a molecule or complex shows: the text of the entity's
  // last "Accession" row (row 0 and an empty text when it has none).
  struct StoredAccession {
    qint64 row = 0;
    QString text;
  };
  StoredAccession dbrAccession(const QString& tableName, const QString& orvixId);
  // Puts `text` into the entity's accession row `row` (an empty text deletes
  // it), or into a new row when `row` is 0 (none for an empty text). The row
  // that now holds the text (0 for none); -1 when a statement failed.
  qint64 dbrSetAccession(const QString& tableName, const QString& orvixId, qint64 row, const QString& text);

  // --- icon images, table iconImage (modeler/app/tes_db_sqlite_model_ici.cpp;
  // built with the editor, which links Qt Gui). The icon goes in as PNG bytes
  // under the size text "<width>x<height>"; rows are never replaced, so one
  // entity, kind and size may hold several.
  bool iciInsert(const QString& orvixId, const QString& tesType, const QSize& size, const QPixmap& pixmap);
  // The first stored icon; a null pixmap when none was found.
  QPixmap iciGetPixmap(const QString& orvixId, const QString& tesType, const QSize& size);
  // Removes the entity's icons of the kind at every size.
  bool iciDelete(const QString& orvixId, const QString& tesType);
  // Stores the entity's pictures of the kind at their sizes: every row of
  // such a size takes its picture, and only where its bytes differ (so a
  // picture drawn as before writes nothing); a row keeps its other columns,
  // those this program does not declare among them. A size no row has gets
  // a row; rows of other sizes stay as stored.
  bool iciReplaceSizes(const QString& orvixId, const QString& tesType, const QList<QPair<QSize, QPixmap>>& icons);
  // The size text an icon is stored under: "<width>x<height>".
  static QString iciSizeText(const QSize& size);

  // ===== molecules, components, states, neighbours, binding sites, interactions
  // Positions are stored as decimal text counted from 0; every list "in
  // position order" sorts them as numbers. Deletes that touch several rows or
  // tables run in one transaction and report whether they took effect.

  // --- molecules (tes_db_sqlite_model_mol.cpp)
  bool insertMol(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& category, const QString& diffCoeff, const QString& type,
                 const QString& memAssocStatus, const QString& annotation, const QString& color,
                 const QString& graphicsInfo);
  bool molUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& category, const QString& diffCoeff, const QString& type,
                 const QString& memAssocStatus, const QString& annotation, const QString& color,
                 const QString& graphicsInfo);
  QHash<int, QString> molHashInfo(const QString& orvixId);
  bool molIsMembraneAssociated(const QString& orvixId);
  QList<QStringList> molGetList();
  // A new model without parent; the caller owns it. (The elaborated name
  // declares the Qt class at namespace scope.)
  class QSqlQueryModel* molGetQueryModel();
  QStringList molGetBstOrvixIds(const QString& orvixId);
  QStringList molGetMliOrvixIds(const QString& orvixId);
  QStringList molGetCpxOrvixIds(const QString& orvixId);
  QStringList molGetCpaOrvixIds(const QString& orvixId);
  QStringList molGetTrnOrvixIds(const QString& orvixId);
  QStringList molGetCaiOrvixIds(const QString& orvixId);
  QStringList molGetCadOrvixIds(const QString& orvixId);
  bool molIsUsed(const QString& orvixId);
  QList<QStringList> molGetMliDetailList(const QString& orvixId);
  bool molDeleteBsts(const QString& orvixId);
  // The same but for the rows of the sites named, which stay as stored.
  bool molDeleteBstsExcept(const QString& orvixId, const QStringList& keptBstOrvixIds);
  bool molDeleteMcpMcps(const QString& orvixId);
  bool molDeleteMcpStates(const QString& orvixId);
  bool molDeleteMcps(const QString& orvixId);
  // The ids of the molecule's components ("mcp") or sites ("bst") stored
  // without an annotation (NULL, as files of an earlier version hold it),
  // and the step after their rows were written anew: those written with an
  // empty annotation get their missing one back.
  QStringList molPartsWithoutAnnotation(const QString& table, const QString& orvixId);
  bool keepAnnotationsMissing(const QString& table, const QStringList& orvixIds);
  // The same for positions: the molecule's states and sites stored without
  // one, each as its table and key ("mcpState", component id, state name;
  // "bst", site id), and the step that gives those written with an empty
  // position their missing one back.
  QList<QStringList> molPartsWithoutPosition(const QString& orvixId);
  bool keepPositionsMissing(const QList<QStringList>& parts);
  // Sites, neighbour pairs, states, components, the molecule and its
  // references, all or none.
  bool molDelete(const QString& orvixId);

  // --- components, states and neighbour pairs (tes_db_sqlite_model_mcp.cpp)
  bool mcpInsert(const QString& orvixId, const QString& molOrvixId, const QString& posIndex,
                 const QString& shortName, const QString& fullName, const QString& location,
                 const QString& annotation);
  bool mcpUpdate(const QString& orvixId, const QString& molOrvixId, const QString& posIndex,
                 const QString& shortName, const QString& fullName, const QString& location,
                 const QString& annotation);
  QHash<int, QString> mcpHashInfo(const QString& orvixId);
  QStringList molGetMcpOrvixIdsByIndex(const QString& molOrvixId);
  QString molGetMcpOrvixIdAtIndex(const QString& molOrvixId, int index);
  QStringList mcpGetBstOrvixIds(const QString& mcpOrvixId);
  bool mcpStateExists(const QString& mcpOrvixId, const QString& state);
  bool mcpStateInsert(const QString& mcpOrvixId, const QString& state, const QString& posIndex,
                      const QString& color);
  QList<QStringList> mcpGetStateList(const QString& mcpOrvixId);
  // The names in position order, read without their colours.
  QStringList mcpGetStateNames(const QString& mcpOrvixId);
  bool mcpDeleteStates(const QString& mcpOrvixId);
  bool mcpMcpInsert(const QString& molOrvixId, int mcp1PosIndex, int mcp2PosIndex);
  // A pair of positions as texts, as read from a row or as the components
  // are stored.
  bool mcpMcpInsert(const QString& molOrvixId, const QString& mcp1PosIndex, const QString& mcp2PosIndex);
  QMultiHash<int, int> molGetMcpMcpPairs(const QString& molOrvixId);
  // Every neighbour pair of the molecule as its two position texts, in row order.
  QList<QStringList> molGetMcpMcpRows(const QString& molOrvixId);

  // --- binding sites (tes_db_sqlite_model_bst.cpp)
  bool bstInsert(const QString& orvixId, const QString& molOrvixId, const QString& mcpPosIndex,
                 const QString& posIndex, const QString& shortName, const QString& fullName,
                 const QString& annotation);
  bool bstUpdate(const QString& orvixId, const QString& molOrvixId, const QString& mcpPosIndex,
                 const QString& posIndex, const QString& shortName, const QString& fullName,
                 const QString& annotation);
  QHash<int, QString> bstHashInfo(const QString& orvixId);
  // The component's sites in position order, sites of one position in row
  // order; a gap in the positions is reported.
  QStringList bstGetOrvixIdsOfMcpIndex(const QString& molOrvixId, const QString& mcpPosIndex);

  // --- molecule interactions (tes_db_sqlite_model_mli.cpp)
  QHash<int, QString> mliHashInfo(const QString& orvixId);
  QStringList mliGetCpxOrvixIds(const QString& orvixId);
  QStringList mliGetCpaOrvixIds(const QString& orvixId);
  QStringList mliGetTrnOrvixIds(const QString& orvixId);
  QStringList mliGetCaiOrvixIds(const QString& orvixId);
  QStringList mliGetCadOrvixIds(const QString& orvixId);
  QStringList mliGetMolOrvixIds(const QString& orvixId);
  bool mliIsUsed(const QString& orvixId);
  bool mliDelete(const QString& orvixId);
  bool mliDeleteList(const QStringList& orvixIds);
  bool mliInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& mol1OrvixId, const QString& bst1OrvixId, const QString& mol2OrvixId,
                 const QString& bst2OrvixId, const QString& orientation, const QString& assocRate,
                 const QString& dissocRate, const QString& annotation, const QString& graphicsInfo);
  bool mliUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& mol1OrvixId, const QString& bst1OrvixId, const QString& mol2OrvixId,
                 const QString& bst2OrvixId, const QString& orientation, const QString& assocRate,
                 const QString& dissocRate, const QString& annotation, const QString& graphicsInfo);
  bool mliExistsOfBstPair(const QString& bstA, const QString& bstB);
  QString mliGetOrvixIdOfBstPair(const QString& bstA, const QString& bstB);
  QHash<int, QString> mliHashInfoOfBstPair(const QString& bstA, const QString& bstB);
  QList<QStringList> molGetMliList(const QString& molOrvixId);
  QList<QStringList> mliGetList();
  QStringList bstGetPartnerBstOrvixIds(const QString& bstOrvixId);
  QList<QStringList> mliGetBstBstList(const QString& orvixId);

  // ===== end of molecule side

  // ===== complexes, branch codes, complex aliases, alias filters

  // --- complexes: the cpx row, its cpxMol and cpxBstBst rows (tes_db_sqlite_model_cpx.cpp)
  // Insert of a new id, update of an existing one; the molecule and bond rows are left alone.
  bool cpxInsert(const QString& orvixId, const QString& shortName, const QString& fullName, const QString& states,
                 const QString& annotation, const QString& fingerPrint, const QString& graphicsInfo,
                 const QString& molCode, const QString& ringType);
  bool cpxUpdate(const QString& orvixId, const QString& shortName, const QString& fullName, const QString& states,
                 const QString& annotation, const QString& fingerPrint, const QString& graphicsInfo,
                 const QString& molCode, const QString& ringType);
  // The whole complex as one transaction: its row (cpxInsert), then its old
  // molecule and bond rows replaced by molOrvixIds (position = the entry of
  // molPositions, the index in the list where it has none) and bonds (each:
  // bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId, annotation);
  // rows that already say that (cpxPartsAreStored) are left as stored.
  // False, and the model as it was, on any failure.
  bool cpxSave(const QString& orvixId, const QString& shortName, const QString& fullName, const QString& states,
               const QString& annotation, const QString& fingerPrint, const QString& graphicsInfo,
               const QString& molCode, const QString& ringType, const QStringList& molOrvixIds,
               const QList<QStringList>& bonds, const QStringList& molPositions = {});
  QHash<int, QString> cpxHashInfo(const QString& orvixId);
  // Whether the complex's stored molecule and bond rows say what is given:
  // the molecules in position order, each bond (its ends in either order,
  // positions as numbers) with its annotation, a bond stored twice once.
  bool cpxPartsAreStored(const QString& orvixId, const QStringList& molOrvixIds, const QList<QStringList>& bonds);
  // Molecule rows, bond rows and the complex row, all or none.
  // The delete services answer whether every statement took effect; a list
  // stops at its first failure, so that a caller's transaction can undo it.
  bool cpxDelete(const QString& orvixId);
  bool cpxDeleteList(const QStringList& orvixIds);
  bool cpxFingerPrintExists(const QString& fingerPrint);
  QString getCpxOrvixIdFromFingerPrint(const QString& fingerPrint);
  bool cpxIsUniqueFingerPrint(const QString& orvixId, const QString& fingerPrint);
  QString cpxGetFingerPrint(const QString& orvixId);
  QStringList cpxGetOrvixIdsOfMolCode(const QString& molCode);
  QStringList cpxGetOrvixIdsOfSameMolCode(const QString& orvixId, bool includeSelf);
  QList<QStringList> cpxGetList();
  // A new model; the caller owns it. (The elaborated type declares the Qt
  // class without touching the shared includes.)
  class QSqlQueryModel* cpxGetQueryModel();

  bool cpxMolInsert(const QString& cpxOrvixId, const QString& molOrvixId, const QString& molPosIndex);
  void cpxMolDelete(const QString& cpxOrvixId);
  bool cpxBstBstInsert(const QString& cpxOrvixId, const QString& bst1MolPosIndex, const QString& bst1OrvixId,
                       const QString& bst2MolPosIndex, const QString& bst2OrvixId, const QString& annotation);
  void cpxBstBstDelete(const QString& cpxOrvixId);
  // Every molecule row of the complex as (molOrvixId, molPosIndex as
  // stored), by position as a number, rows of one position in stored order.
  QList<QStringList> cpxGetMolRows(const QString& cpxOrvixId);
  // Molecule ids in numeric order of their positions.
  QStringList cpxGetMolOrvixIdsByPosIndex(const QString& cpxOrvixId);
  QStringList cpxGetMolOrvixIds(const QString& cpxOrvixId);
  QString cpxGetMolOrvixIdAtIndex(const QString& cpxOrvixId, int index);
  QString getMolOrvixIdFromMolPosIndex_Cpx(const QString& cpxOrvixId, const QString& molPosIndex);
  QString cpxGetCpxOrvixIdOfSingleMol(const QString& molOrvixId);
  // Rows: the complex id as passed, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId, annotation.
  QList<QStringList> cpxGetBstBstList(const QString& cpxOrvixId);

  QStringList cpxGetCpaOrvixIds(const QString& cpxOrvixId);
  bool cpxHasCpa(const QString& cpxOrvixId);
  QStringList cpxGetTrnOrvixIds(const QString& cpxOrvixId);
  QStringList cpxGetCaiOrvixIds(const QString& cpxOrvixId);
  QStringList cpxGetCadOrvixIds(const QString& cpxOrvixId);
  QStringList cpxGetMliOrvixIds(const QString& cpxOrvixId);
  bool cpxIsMembraneAssociated(const QString& cpxOrvixId);

  // --- complex aliases (tes_db_sqlite_model_cpa.cpp)
  QString cpaGetOrvixId(const QString& cpxOrvixId, const QString& cpxState, const QString& mcpStateCode);
  // Whether the alias of that id (stored once) stands for the pattern, as
  // cpaGetOrvixId compares it.
  bool cpaHasPattern(const QString& orvixId, const QString& cpxOrvixId, const QString& cpxState,
                     const QString& mcpStateCode);
  bool cpaInsert(const QString& orvixId, const QString& alias, const QString& cpxOrvixId, const QString& cpxState,
                 const QString& mcpStateCode, const QString& annotation);
  bool cpaUpdate(const QString& orvixId, const QString& alias, const QString& annotation);
  QHash<int, QString> cpaHashInfo(const QString& orvixId);
  QStringList cpaGetTrnOrvixIds(const QString& orvixId);
  QStringList cpaGetCaiOrvixIds(const QString& orvixId);
  QStringList cpaGetCadOrvixIds(const QString& orvixId);
  bool cpaIsUsed(const QString& orvixId);
  bool cpaDelete(const QString& orvixId);
  bool cpaDeleteList(const QStringList& orvixIds);
  // Rows: orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation; ascending ids.
  QList<QStringList> cpxGetCpaList(const QString& cpxOrvixId);
  // The alias text is unique when no other alias id carries it (compared as
  // canonicalNameLookup compares names).
  using TesDbSqlite::isUniqueShortName;
  bool isUniqueShortName(const QString& alias, const QString& orvixId);
  QStringList cpaGetOrvixIds();
  QString getCpxOrvixIdFromAlias(const QString& orvixId);
  QString getCpxAliasAnnotation(const QString& orvixId);
  QString getCpxAlias(const QString& orvixId);
  bool cpaIsMembraneAssociated(const QString& orvixId);
  QList<QStringList> cpaGetList();

  // --- alias filters (tes_db_sqlite_model_cpa_filter.cpp)
  // Result aliases of associations and source aliases of dissociations of
  // one orientation (1 none, 2 cis, 3 trans; -1 gives nothing).
  QStringList cpaGetListOrvixIdOfOrientation(int tesBindingOrientationType);
  // Aliases without a bond of the orientation whose state code shows no
  // component state of the type (0 active, 1 inactive, 2 don't care; -1 no filter).
  // With a state filter, an alias whose code cannot be read is left out: it
  // cannot be shown to be free of the state.
  QStringList cpaGetListOrvixId_except(int tesMcpStateType, int tesBindingOrientationType);

  // ===== end of complex side

  // ===== transformations, associations, dissociations, initial assignments

  // --- transformations, table trn (tes_db_sqlite_model_trn.cpp)
  bool trnInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId,
                 const QString& toCpxMolMapCode, const QString& transformationRate,
                 const QString& isSameCpxSpecies, const QString& orientation, const QString& annotation);
  bool trnUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId,
                 const QString& toCpxMolMapCode, const QString& transformationRate,
                 const QString& isSameCpxSpecies, const QString& orientation, const QString& annotation);
  QHash<int, QString> trnHashInfo(const QString& orvixId);
  // The transformation from the first alias to the second (the pair is ordered).
  QString trnGetOrvixId(const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId);
  QList<QStringList> trnGetListOfFromCpa(const QString& cpaOrvixId);
  QList<QStringList> trnGetListOfToCpa(const QString& cpaOrvixId);
  QList<QStringList> trnGetListOfFromCpx(const QString& cpxOrvixId);
  QList<QStringList> trnGetListOfToCpx(const QString& cpxOrvixId);
  QList<QStringList> trnGetList();
  // Transformations with the complex of their from-alias; all of them for an
  // empty id. A new model that the caller owns and deletes.
  class QSqlQueryModel* trnGetQueryModel(const QString& cpxOrvixId);
  bool trnDelete(const QString& orvixId);
  bool trnDeleteList(const QStringList& orvixIds);
  QStringList trnGetCpaOrvixIds(const QString& orvixId);
  QStringList trnGetCpxOrvixIds(const QString& orvixId);
  QStringList trnGetMolOrvixIds(const QString& orvixId);
  QStringList trnGetMliOrvixIds(const QString& orvixId);

  // --- associations, table cxi (tes_db_sqlite_model_cai.cpp)
  bool caiInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAlias1OrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpx1MolMapCode, const QString& cpxAlias2OrvixId, const QString& bst2OrvixId,
                 const QString& bst2MolPosIndex, const QString& cpx2MolMapCode, const QString& assocRate,
                 const QString& assocType, const QString& cpxAliasResultOrvixId, const QString& orientation,
                 const QString& annotation, const QString& graphicsInfo);
  bool caiUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAlias1OrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpx1MolMapCode, const QString& cpxAlias2OrvixId, const QString& bst2OrvixId,
                 const QString& bst2MolPosIndex, const QString& cpx2MolMapCode, const QString& assocRate,
                 const QString& assocType, const QString& cpxAliasResultOrvixId, const QString& orientation,
                 const QString& annotation, const QString& graphicsInfo);
  QHash<int, QString> caiHashInfo(const QString& orvixId);
  // The association of two partners at two sites, the partners in either
  // order; with ignoreDimension a "2D" and a "3D" rule are the same rule.
  QString caiGetOrvixId(const QString& cpxAlias1OrvixId, const QString& bst1OrvixId,
                        const QString& bst1MolPosIndex, const QString& cpxAlias2OrvixId,
                        const QString& bst2OrvixId, const QString& bst2MolPosIndex, const QString& assocType,
                        const QString& orientation, bool ignoreDimension);
  // The dissociation that splits the association's result into its partners.
  QString caiGetReverseCadOrvixId(const QString& caiOrvixId);
  QList<QStringList> caiGetListOfCpa(const QString& cpaOrvixId);
  QList<QStringList> caiGetListOfResultCpa(const QString& cpaOrvixId);
  QList<QStringList> caiGetListOfCpx(const QString& cpxOrvixId);
  QList<QStringList> caiGetListOfResultCpx(const QString& cpxOrvixId);
  QList<QStringList> caiGetList();
  bool caiDelete(const QString& orvixId);
  bool caiDeleteList(const QStringList& orvixIds);
  QStringList caiGetCpaOrvixIds(const QString& orvixId);
  QStringList caiGetCpxOrvixIds(const QString& orvixId);
  QStringList caiGetMolOrvixIds(const QString& orvixId);
  QStringList caiGetMliOrvixIds(const QString& orvixId);

  // --- dissociations, table cad (tes_db_sqlite_model_cad.cpp)
  bool cadInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAliasSrcOrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpxAliasR1OrvixId, const QString& cpx1MolMapCode,
                 const QString& cpxAliasR2OrvixId, const QString& cpx2MolMapCode, const QString& dissocRate,
                 const QString& dissocType, const QString& orientation, const QString& annotation);
  bool cadUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                 const QString& cpxAliasSrcOrvixId, const QString& bst1OrvixId, const QString& bst1MolPosIndex,
                 const QString& cpxAliasR1OrvixId, const QString& cpx1MolMapCode,
                 const QString& cpxAliasR2OrvixId, const QString& cpx2MolMapCode, const QString& dissocRate,
                 const QString& dissocType, const QString& orientation, const QString& annotation);
  QHash<int, QString> cadHashInfo(const QString& orvixId);
  // A stored dissociation of the source into the two products (either order).
  QString cadGetOrvixId(const QString& cpxAliasSrcOrvixId, const QString& cpxAliasR1OrvixId,
                        const QString& cpxAliasR2OrvixId, const QString& dissocType, const QString& orientation);
  // The association whose partners bind into the dissociation's source.
  QString cadGetReverseCaiOrvixId(const QString& cadOrvixId);
  QList<QStringList> cadGetListOfSrcCpa(const QString& cpaOrvixId);
  QList<QStringList> cadGetListOfSrcCpx(const QString& cpxOrvixId);
  QList<QStringList> cadGetListOfProductCpa(const QString& cpaOrvixId);
  QList<QStringList> cadGetListOfProductCpx(const QString& cpxOrvixId);
  QList<QStringList> cadGetList();
  bool cadDelete(const QString& orvixId);
  bool cadDeleteList(const QStringList& orvixIds);
  QStringList cadGetCpaOrvixIds(const QString& orvixId);
  QStringList cadGetCpxOrvixIds(const QString& orvixId);
  QStringList cadGetMolOrvixIds(const QString& orvixId);
  QStringList cadGetMliOrvixIds(const QString& orvixId);

  // --- initial assignments, tables ina, inaCpt, inaCpa (tes_db_sqlite_model_ina.cpp)
  // A compartment and a concentration of an initial assignment, as inaReplace stores them.
  struct InaCompartment {
    QString cptOrvixId, name, annotation;
  };
  struct InaConcentration {
    QString cpaOrvixId, concentration, unitType, annotation;
  };
  // Inserts only: false, writing nothing, when the id is stored already.
  bool inaInsert(const QString& orvixId, const QString& name, const QString& maxComplexSize,
                 const QString& annotation);
  // Saves an initial assignment with its compartments and concentrations in
  // place of the stored one (oldOrvixId; empty when there is none), all or
  // nothing: when any part cannot be written the old record stays. Saved
  // under its own id, the record keeps its stored concentrations of the
  // unshown complex aliases (those the caller cannot show) as they are.
  bool inaReplace(const QString& oldOrvixId, const QString& orvixId, const QString& name,
                  const QString& maxComplexSize, const QString& annotation,
                  const QList<InaCompartment>& compartments, const QList<InaConcentration>& concentrations,
                  const QStringList& unshownCpaOrvixIds = {});
  QStringList inaGetOrvixIds();
  QHash<int, QString> inaGetName(const QString& orvixId);
  // Removes the assignment from all three tables, all or nothing.
  bool inaDelete(const QString& orvixId);
  bool inaCpaDelete(const QString& inaOrvixId);
  bool inaCptDelete(const QString& inaOrvixId);
  bool inaCpaInsert(const QString& inaOrvixId, const QString& cpaOrvixId, const QString& concentration,
                    const QString& unitType, const QString& annotation);
  QStringList inaGetCpaOrvixIds(const QString& inaOrvixId);
  QHash<int, QString> inaCpaHashInfo(const QString& inaOrvixId, const QString& cpaOrvixId);
  bool inaCptInsert(const QString& inaOrvixId, const QString& cptOrvixId, const QString& name,
                    const QString& annotation);
  QHash<int, QString> inaCptHashInfo(const QString& inaOrvixId, const QString& cptOrvixId);
  QStringList inaGetCptOrvixIds(const QString& inaOrvixId);


 private:
  // The chain of a rule's relation queries, from its aliases to their
  // complexes, their molecules and their interactions; each id once, in the
  // order met (tes_db_sqlite_model_rule_chain.cpp).
  QStringList complexesOfAliases(const QStringList& cpaOrvixIds);
  QStringList moleculesOfComplexes(const QStringList& cpxOrvixIds);
  QStringList interactionsOfComplexes(const QStringList& cpxOrvixIds);

  // ===== end of rules
};
