#pragma once
// The short and full name a rule's save writes (association, dissociation,
// transformation).

#include <QString>

class Sdc;

namespace tes {

struct RuleNames {
  QString shortName;
  QString fullName;
};

// Each name as read while unchanged, so that a stored rule without names (a
// NULL another program left) keeps none; otherwise an empty short name is
// the rule's id and an empty full name the short name.
RuleNames ruleNamesToStore(Sdc& rule, const QString& orvixId);

}  // namespace tes
