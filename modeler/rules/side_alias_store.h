#pragma once

#include <QString>

class TesDbSqliteModel;

namespace tes::rules {

// The complex alias of one side of a rule page, as its Save Alias button or
// the rule's own Save stores it.
struct SideAlias {
  QString orvixId;  // empty for a new alias, whose TessID is drawn with the write
  QString name;     // a new alias without one is named by its TessID
  QString cpxOrvixId;
  QString cpxState;
  QString mcpStateCode;
};

// Writes the alias; a stored alias keeps its annotation. The TessID drawn for
// a new alias and its row take effect together or not at all, so a write the
// storage refuses leaves the model file as it was; it is told (unless
// silent) with the storage's cause. The alias's TessID, empty when nothing
// was written.
QString storeSideAlias(TesDbSqliteModel& db, SideAlias alias, bool silent);

}  // namespace tes::rules
