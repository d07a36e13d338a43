/*
 * Settles the short name before the full one, so a rule with both names emptied is stored with its
 * id as both.
 */
#include "modeler/entities/rule_names.h"

#include "modeler/entities/sdc.h"

namespace tes {

RuleNames ruleNamesToStore(Sdc& rule, const QString& orvixId) {
  RuleNames names{rule.valueToStore(SdcKey::shortName), rule.valueToStore(SdcKey::fullName)};
  if (names.shortName.isEmpty() && !rule.isAsRead(SdcKey::shortName)) names.shortName = orvixId;
  if (names.fullName.isEmpty() && !rule.isAsRead(SdcKey::fullName)) names.fullName = names.shortName;
  return names;
}

}  // namespace tes
