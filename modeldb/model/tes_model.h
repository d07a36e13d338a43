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
#include <optional>

class TesDbSqliteModel;

// Records of one kind by orvixId. Ordered by id, so that every list and the
// self-report come out the same in every run. The model owns the records.
template <typename Record>
using ModelTable = QMap<QString, Record*>;

// Why a load stopped before the model was complete: the diagnostic line it
// wrote and the exit code with which the simulator's start-up ends
// (tes::fatalExit). The model editor reports it and goes on.
struct ModelLoadFailure {
  QString message;
  int exitCode = 1;
  // What is wrong with the file, in words for the user.
  QString reason;
};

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

  // --- loading (tes_model_loader.cpp)
  // Loads a current model file (TesDbSqliteModel::checkModelFile gives 1) on
  // a database object of the model's own and returns the check code; for any
  // other code the model is left as it was (a journal beside the file that
  // does not fit it gives code 8, and file and journal are left as they
  // are). A current file whose content
  // stops the load answers LoadFailed (the model is then empty and
  // loadFailure() tells why), so that a caller checking for 1 does not go on.
  // Model database objects share one connection: when it was open on another
  // file before, it is put back on that file once the model is read, so the
  // program's other database objects keep their file.
  int loadFromFile(const QString& path);
  // Below every file-check code (they are all positive), so that no caller
  // takes a damaged file for one the check found something else in.
  static constexpr int LoadFailed = -1;
  // Loads from a database object the caller keeps (the editor's
  // application-wide one): the model neither closes nor destroys it. False
  // when the load stopped; loadFailure() tells why.
  bool loadFromDb(TesDbSqliteModel* database);
  // Reads the whole model from `db`, replacing every record. On a failure
  // the diagnostic line is written, the model is left empty and false is
  // returned. With no database object it does nothing.
  bool loadDataFromSqlite();
  // The failure of the last load; empty after a complete one.
  const std::optional<ModelLoadFailure>& loadFailure() const { return loadFailure_; }
  // What keeps a model file from loading when loadFromFile answered check
  // code 6, 7 or 8 (an interrupted save that cannot be completed here, or a
  // journal that does not fit the file), as the user is told it; empty
  // otherwise.
  const QString& fileCheckText() const { return fileCheckText_; }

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
  std::optional<ModelLoadFailure> loadFailure_;
  QString fileCheckText_;
};
