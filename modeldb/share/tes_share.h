#pragma once

#include <QString>

class TesDbSqliteModel;

// Static services shared by the editor's pages and the database code.
// Kept in one class so that every part of the model library finds them under
// the same name; each concern has its own source file.
class TesShare {
 public:
  TesShare() = delete;

  // Unit types of the texts shown beside rates, diffusion coefficients and
  // concentrations.
  enum UnitType : int {
    DiffusionCoefficientUnit = 0,
    SecondOrderRateUnit = 1,
    FirstOrderRateUnit = 2,
    SurfaceConcentrationUnit = 3,
    VolumeConcentrationUnit = 4,
  };

  // The unit text of a unit type; empty (with a debug line) for any other value.
  static QString getUnit(int unitType);

  // Model-file lock: every editor of a model file sees the lock beside it
  // (lock_beside_model.h), whoever and wherever it runs, and the lock on the
  // file itself, whatever name it opened the file by; besides, an
  // advisory list of the model files this user's editors have open, one per
  // line with the editor that holds it, so that two editors never change
  // one file.
  // Results of getLock.
  enum LockResult : int {
    LockTaken = 0,          // the path was added (or the list created with it)
    LockAlreadyListed = 1,  // another editor holds it, or a line or lock names no editor that can be judged
    LockUnreadable = 2,     // the list or the lock beside the file exists but cannot be read
    LockUnwritable = 3,     // the list or the lock cannot be created or rewritten (no temporary folder among it)
    LockTakenOver = 4,      // taken from the lock of an editor of this machine that no longer runs
  };
  static int getLock(const QString& modelFilePath);
  // True when the file was listed and the shortened list was written; the
  // lock beside the file is given up in any case.
  static bool releaseLock(const QString& modelFilePath);
  // getLock; any refusal is told to the user in a message box, then false.
  // A lock taken over from an editor that ended is told too, then true.
  static bool getLockOrWarn(const QString& modelFilePath);
  // After a new file was given the path under the lock (New, Save As, a new
  // model over the open one, a killed save rolled back on a copy): the lock
  // on the file moves to that file.
  static void keepLockOnReplacedFile(const QString& modelFilePath);
  // The list lives in a folder of the user's own inside the temporary folder.
  static QString getLockFilePath();
  // The lock beside the model file (the file's links resolved).
  static QString getModelLockPath(const QString& modelFilePath);

  // Entity ids: the prefix of the entity kind and the next number of its
  // counter in the model file, six digits ("mol-000012"). Empty for a type
  // code without an id, or when no number can be handed out safely.
  static QString getNewSdcOrvixId(int tesSdcType);
  static QString getNewSdcOrvixId(TesDbSqliteModel& db, int tesSdcType);
  // True when no other entity of the kind carries the short name; an empty
  // name is always unique. False for a type code without a table.
  static bool isUniqueShortName(int tesSdcType, const QString& shortName, const QString& orvixId);
  static bool isUniqueShortName(TesDbSqliteModel& db, int tesSdcType, const QString& shortName,
                                const QString& orvixId);

  // The model database the editor works on, for the operations above that
  // take none. The editor's application object sets it once at start.
  static void setModelDb(TesDbSqliteModel* db);
  static TesDbSqliteModel* modelDb();
};
