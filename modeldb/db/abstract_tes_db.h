#pragma once

class TesDbSqlite;
class TesDbSqliteModel;

// The interface of every database object: down-casts, open state, close and
// the kind of database (TesDbType). The destructor is virtual from here on so
// that a database object may be deleted through any class of the chain.
class AbstractTesDb {
 public:
  virtual ~AbstractTesDb() = default;
  virtual TesDbSqlite* getSqliteDb();
  virtual TesDbSqliteModel* getSqliteModelDb();
  // No results-database class exists yet; the slot is kept for one.
  virtual AbstractTesDb* getSqliteResultsDb();
  virtual bool isOpen();
  virtual bool openDb();
  virtual void close();
  virtual int getDbType() const;
};
