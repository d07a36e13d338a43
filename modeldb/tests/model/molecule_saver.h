#pragma once
// The molecule that the concurrent-load test's second program saves over and
// over: save n names the molecule "save-n" and gives it 1 + n % 3 components
// named "save-n.c<i>", so that a load which mixed two saves shows it.

#include <QString>
#include <QStringList>

namespace tes::test::saver {

inline const QString kMoleculeId = QStringLiteral("mol-000001");

inline QString moleculeName(int save) { return QStringLiteral("save-%1").arg(save); }

inline QStringList componentNames(int save) {
  QStringList names;
  for (int i = 0; i < 1 + save % 3; ++i) names << QStringLiteral("%1.c%2").arg(moleculeName(save)).arg(i);
  return names;
}

// The save number in a molecule name; -1 when the name is none of ours.
inline int saveOf(const QString& moleculeName) {
  bool ok = false;
  const int save = moleculeName.startsWith(QLatin1String("save-")) ? moleculeName.mid(5).toInt(&ok) : -1;
  return ok ? save : -1;
}

}  // namespace tes::test::saver
