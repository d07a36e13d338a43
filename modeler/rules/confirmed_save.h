#pragma once

#include <QString>

#include <functional>

class TesDbSqliteModel;

namespace tes::rules {

// Writes a rule after its save confirmation: the stored rule the user gave
// up (none when idToRemove is empty) is deleted and the kept rule written in
// one transaction, so a write that fails loses neither. True when both took
// effect.
bool storeConfirmedRule(TesDbSqliteModel& db, const QString& idToRemove,
                        const std::function<bool(const QString&)>& deleteRule, const std::function<bool()>& writeRule);

}  // namespace tes::rules
