#include "modeldb/db/stored_value_check.h"

#include <algorithm>

namespace tes::db {

bool StoredValueCheck::hasCheck(ValueKind kind) {
  // Each kind and the reading of a row's value that judges it (RowReading).
  switch (kind) {
    case ValueKind::rowId:            // id()
    case ValueKind::reference:        // reference()
    case ValueKind::tableName:        // tableName()
    case ValueKind::counterKey:       // counterKey()
    case ValueKind::name:             // name()
    case ValueKind::rate:             // rate()
    case ValueKind::interactionRate:  // rate()
    case ValueKind::position:         // position(), and the places of the rows that name parts
    case ValueKind::mapCode:          // mapCode(), and the placement of the rules' maps
    case ValueKind::code:             // code()
    case ValueKind::stateName:        // stateName()
    case ValueKind::complexStates:    // complexStates()
    case ValueKind::complexState:     // the reading of an alias
    case ValueKind::stateCode:        // the reading of an alias
    case ValueKind::drawing:          // drawing()
    case ValueKind::colour:           // colour()
    case ValueKind::counter:          // counter()
    case ValueKind::metaKey:          // metaKey()
    // Every text is a value of these kinds; an icon's bytes no program reads.
    case ValueKind::text:
    case ValueKind::derived:
    case ValueKind::image:
      return true;
    case ValueKind::kindCount:
      return false;
  }
  return false;
}

std::optional<StoredValueFault> StoredValueCheck::firstFaultOfModel(Program program) {
  const QList<StoredValueFault> faults = ModelReading(db_, program).refusals();
  if (faults.isEmpty()) return std::nullopt;
  return faults.first();
}

QList<StoredValueFault> StoredValueCheck::faultsOfModel(Program program) {
  return ModelReading(db_, program).refusals();
}

QList<StoredValueFault> StoredValueCheck::ofEntity(ModelReading::Scope::Of of, const QString& id,
                                                   bool (*namedByThePage)(const StoredValueFault&)) {
  // Every page shows its entity's drawing through its own reader, which
  // names what it cannot show when the entity opens.
  QList<StoredValueFault> faults =
      ModelReading(db_, Program::netwright, ModelReading::Scope{of, id}, false).refusals();
  if (namedByThePage)
    faults.erase(std::remove_if(faults.begin(), faults.end(), namedByThePage), faults.end());
  return faults;
}

QList<StoredValueFault> StoredValueCheck::ofMolecule(const QString& molOrvixId) {
  // The page names a site at no component's position (it cannot draw it)
  // and a state named twice (at its Save).
  return ofEntity(ModelReading::Scope::Of::molecule, molOrvixId, [](const StoredValueFault& fault) {
    return fault.facet == Facet::place || (fault.table == QLatin1String("mcpState") && fault.column == QLatin1String("state"));
  });
}

QList<StoredValueFault> StoredValueCheck::ofInteraction(const QString& mliOrvixId) {
  return ofEntity(ModelReading::Scope::Of::interaction, mliOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofComplex(const QString& cpxOrvixId) {
  // The page pairs the molecule and bond rows with its drawing and names
  // those it cannot place in its own words.
  return ofEntity(ModelReading::Scope::Of::complex, cpxOrvixId, [](const StoredValueFault& fault) {
    if (fault.facet == Facet::place) return true;
    if (fault.table != QLatin1String("cpxMol") && fault.table != QLatin1String("cpxBstBst")) return false;
    const ColumnRule* rule = ModelSchema::rule(fault.table, fault.column);
    return rule && rule->kind == ValueKind::reference;
  });
}

QList<StoredValueFault> StoredValueCheck::ofAlias(const QString& cpaOrvixId) {
  return ofEntity(ModelReading::Scope::Of::alias, cpaOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofAssociation(const QString& cxiOrvixId) {
  return ofEntity(ModelReading::Scope::Of::association, cxiOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofDissociation(const QString& cadOrvixId) {
  return ofEntity(ModelReading::Scope::Of::dissociation, cadOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofTransformation(const QString& trnOrvixId) {
  return ofEntity(ModelReading::Scope::Of::transformation, trnOrvixId);
}

}  // namespace tes::db
