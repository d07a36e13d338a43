#pragma once
// Stored XML texts that a damaged or hostile model file may hold in place of
// an alias state code: each would take Qt's DOM parser down (its recursion
// per level overflows the stack) or make it expand a small text into a huge
// one. The readers of the model library must refuse them before parsing.

#include <QString>

#include <vector>

namespace tes::test {

struct HostileXml {
  const char* name;
  QString text;
};

// "<cpx>" around 29,999 nested "mol" elements: 30,000 levels, about 330 kB.
inline QString deeplyNestedStateCode() {
  constexpr int kLevels = 30000;
  return QStringLiteral("<cpx>") + QStringLiteral("<mol pos=\"1\">").repeated(kLevels - 1) +
         QStringLiteral("</mol>").repeated(kLevels - 1) + QStringLiteral("</cpx>");
}

// A 20 kB internal entity referenced 1,000 times in a states attribute: 20 M
// characters once expanded.
inline QString entityExpandingStateCode() {
  return QStringLiteral("<!DOCTYPE cpx [<!ENTITY big \"%1\">]><cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"%2\"/>"
                        "</mol></cpx>")
      .arg(QStringLiteral("x").repeated(20000), QStringLiteral("&big;").repeated(1000));
}

inline std::vector<HostileXml> hostileStateCodes() {
  return {{"nested 30,000 levels deep", deeplyNestedStateCode()},
          {"an entity expanded 1,000 times", entityExpandingStateCode()}};
}

}  // namespace tes::test
