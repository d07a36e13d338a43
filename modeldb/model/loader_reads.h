#pragma once
// The model loader's view of a model file: the operations of the model
// database it builds the in-memory model from, under their names, each
// reading only the columns the loader uses. What the loader reads is what
// Runwright checks of a file (ModelSchema's columns read by Runwright), so it
// reads no name of a rule, no annotation, colour or icon, and a complex's
// drawing only for the molecule a molecule row of an earlier version leaves
// to it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class TesDbSqliteModel;

namespace tes::model {

class LoaderReads {
 public:
  explicit LoaderReads(TesDbSqliteModel& db) : db_(db) {}

  TesDbSqliteModel& database() const { return db_; }

  QStringList getOrvixIdList(const QString& table) const;

  // Records keyed by TesDbField, with the id under TesDbField::orvixId;
  // empty for an id of no row.
  QHash<int, QString> bstHashInfo(const QString& orvixId) const;  // shortName, posIndex, mcpPosIndex
  QHash<int, QString> mcpHashInfo(const QString& orvixId) const;  // shortName, location
  QHash<int, QString> molHashInfo(const QString& orvixId) const;  // shortName, diffCoeff, category, memAssocStatus
  QHash<int, QString> cpxHashInfo(const QString& orvixId) const;  // shortName, states
  QHash<int, QString> cpaHashInfo(const QString& orvixId) const;  // alias, cpxOrvixId, cpxState, mcpStateCode
  // The rules without their names and annotations.
  QHash<int, QString> caiHashInfo(const QString& orvixId) const;
  QHash<int, QString> cadHashInfo(const QString& orvixId) const;
  QHash<int, QString> trnHashInfo(const QString& orvixId) const;
  // The interaction of the site pair: its id, orientation and rates.
  QHash<int, QString> mliHashInfoOfBstPair(const QString& bstA, const QString& bstB) const;
  // A complex's drawing, read where a molecule row names no molecule.
  QString cpxGraphicsInfo(const QString& orvixId) const;

  // As the model database reads them (they read only what they give).
  QStringList bstGetPartnerBstOrvixIds(const QString& bstOrvixId) const;
  QStringList mcpGetStateNames(const QString& mcpOrvixId) const;
  QStringList mcpGetBstOrvixIds(const QString& mcpOrvixId) const;
  QStringList molGetMcpOrvixIdsByIndex(const QString& molOrvixId) const;
  QList<QStringList> cpxGetMolRows(const QString& cpxOrvixId) const;
  // The bond rows as TesDbSqliteModel::cpxGetBstBstList gives them, with an
  // empty annotation.
  QList<QStringList> cpxGetBstBstList(const QString& cpxOrvixId) const;
  QStringList cpxGetBstPartners(const QString& cpxOrvixId, const QString& bstOrvixId, const QString& molPosIndex) const;
  QString getCpxOrvixIdFromAlias(const QString& orvixId) const;
  QString cpxMapMolPosIndexAcrossBond(const QString& sourceCpxOrvixId, const QString& bstOrvixId,
                                      const QString& molPosIndex, const QString& targetCpxOrvixId) const;
  QString cpxMapMolPosIndex(const QString& sourceCpxOrvixId, const QString& bstOrvixId, const QString& molPosIndex,
                            const QString& targetCpxOrvixId) const;

 private:
  // The row of the table with the id, its columns under their fields.
  QHash<int, QString> record(const char* table, const QString& orvixId,
                             std::initializer_list<std::pair<const char*, int>> columns) const;

  TesDbSqliteModel& db_;
};

}  // namespace tes::model
