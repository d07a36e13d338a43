#pragma once
// The in-memory model: every molecule type, component, binding site, complex,
// complex alias and rule of one model database as linked plain records
// (model_records.h). Filled once by the loader and read-only afterwards,
// except for the fields that the network generator writes.

#include "modeldb/model/model_records.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class TesDbSqliteModel;

// Records of one kind by orvixId. Ordered by id, so that every list and the
// self-report come out the same in every run. The model owns the records.
template <typename Record>
using ModelTable = QMap<QString, Record*>;

class TesModel {
 public:
  // A database object the model opened for itself; the deleter is given by
  // whoever creates it, so this header needs only the class's name.
  using OwnedDb = std::unique_ptr<TesDbSqliteModel, void (*)(TesDbSqliteModel*)>;

  TesModel();
  virtual ~TesModel();
  TesModel(const TesModel&) = delete;
  TesModel& operator=(const TesModel&) = delete;

  // Destroys every record (aliases and complexes before the molecules and
  // components that size them) and empties the tables.
  void freeRecords();

  // Puts a record into its table under its own orvixId; the model owns it from now on.
  void addRecord(ModelMol* record);
  void addRecord(ModelMcp* record);
  void addRecord(ModelBst* record);
  void addRecord(ModelCpx* record);
  void addRecord(ModelCpa* record);
  void addRecord(ModelCai* record);
  void addRecord(ModelCad* record);
  void addRecord(ModelTrn* record);

  // Makes `owned` the model's database object and destroys it with the model.
  // A database object set in `db` directly (the editor's application-wide one)
  // stays its owner's.
  void adoptDb(OwnedDb owned);
  bool ownsDb() const { return ownedDb && ownedDb.get() == db; }

  // Queries for the network generator and the simulator. Every array is
  // null-terminated, made with new[] and released by the caller with delete[];
  // the records stay the model's, except the pairs of getBindingBetweenMolecules.
  ModelCpa** getCpaList() const;
  ModelCpa** getCpaList_except(int stateValue, int orientation) const;
  QStringList getCpaOrvixIdsByOrientation(int orientation) const;
  ModelCpa** getCpaListByOrientation(int orientation) const;
  ModelTrn** getTrnList() const;
  ModelCai** getCaiList() const;
  ModelCad** getCadList() const;
  ModelBindingPair** getBindingBetweenMolecules(int orientation) const;
  static bool isCpaMembraneAssociated(const ModelCpa* alias);

  ModelCpx** getCpxList() const;
  ModelCpx* getCpxByName(const char* name) const;
  ModelTrn** getTrnListOfFromCpx(const ModelCpx* complex) const;
  ModelTrn** getTrnListOfToCpx(const ModelCpx* complex) const;
  ModelCai* getCaiOfCpaPair(const ModelCpa* a, const ModelCpa* b) const;
  ModelCad** getCadListOfSrcCpa(const ModelCpa* alias) const;

  // Self-report: the whole model as text, record by record.
  QString getTestReport();
  void runModelTest();

  TesDbSqliteModel* db = nullptr;  // the database the model was loaded from
  ModelTable<ModelMol> molHash;
  ModelTable<ModelMcp> mcpHash;
  ModelTable<ModelBst> bstHash;
  ModelTable<ModelCpx> cpxHash;
  ModelTable<ModelCpa> cpaHash;
  ModelTable<ModelCai> caiHash;  // associations (table cxi)
  ModelTable<ModelCad> cadHash;
  ModelTable<ModelTrn> trnHash;
  QStringList testReport;

 private:
  OwnedDb ownedDb{nullptr, nullptr};
};
