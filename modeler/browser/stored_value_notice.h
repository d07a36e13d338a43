#pragma once
// What an editor page says of the stored values of the entity it shows that
// cannot be read, in the words Runwright's loader refuses the file with
// (tes::db::StoredValueCheck). A position a page cannot read gives a part no
// place, a code none of the page's choices shows another one, and a row
// named that is not there shows nothing: the entity shown is not the one
// stored, so the page keeps the rows as stored and refuses to save over
// them. A rate, a name another row of its table has too and a name that
// cannot be read as the text it is (bytes that are no UTF-8, a control
// character) is kept as stored until the user types one in its place (the
// page's own checks refuse a name that is not unique, and one typed with a
// control character: typed_name.h). A page that shows none of the values
// it checks writes each back as read, but for a row named that is not there.
// A colour is kept as stored until the user picks one.

#include "modeldb/db/stored_value_check.h"

#include <QList>
#include <QString>

namespace tes {

class StoredValueNotice {
 public:
  // How the page treats a stored rate: its field takes a new one, or it is
  // hidden and saved as read (as is every value such a page checks).
  enum class Rates { typedAnew, savedAsRead };

  // `kind` as the user names the entity ("molecule"), `name` its short name.
  StoredValueNotice(QString kind, QString name, QList<db::StoredValueFault> faults, Rates rates);

  // The faults of the stored entity with the id, found by one of
  // StoredValueCheck's functions on `db`; none for an entity not stored yet
  // (an empty id) or without a model.
  using Finder = QList<db::StoredValueFault> (db::StoredValueCheck::*)(const QString&);
  static StoredValueNotice of(TesDbSqliteModel* db, Finder finder, const QString& id, QString kind, QString name,
                              Rates rates);

  // Said once when the page opens the entity; empty when every value reads.
  QString onOpening() const;
  // Why the page's Save is refused: a position it cannot read; empty when
  // the page may save.
  QString saveRefusal() const;

 private:
  QString cannotBeRead(const QList<db::StoredValueFault>& faults) const;
  // The faults that refuse the Save: none where every value is saved as read.
  QList<db::StoredValueFault> unsaveable() const;

  QString kind_;
  QString name_;
  QList<db::StoredValueFault> faults_;
  Rates rates_;
};

}  // namespace tes
