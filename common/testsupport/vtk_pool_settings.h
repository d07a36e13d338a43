#pragma once
// The settings of VTK's parallel loops a user may have in the environment:
// each pool VTK_SMP_BACKEND_IN_USE may name (one VTK was not built with, one
// it does not know, an empty value), and VTK asked to plan for far more
// threads than start-up starts. A program's draw must ask the system for no
// thread under any of them.

#include <QMap>
#include <QString>

#include <string>
#include <vector>

namespace Tessura::test {

struct VtkPoolSetting {
  QString backend;     // VTK_SMP_BACKEND_IN_USE; null: unset
  QString maxThreads;  // VTK_SMP_MAX_THREADS; null: unset

  QMap<QString, QString> environment() const {
    return {{QStringLiteral("VTK_SMP_BACKEND_IN_USE"), backend}, {QStringLiteral("VTK_SMP_MAX_THREADS"), maxThreads}};
  }
  std::string trace() const {
    return "VTK_SMP_BACKEND_IN_USE " + (backend.isNull() ? std::string("unset") : '"' + backend.toStdString() + '"') +
           ", VTK_SMP_MAX_THREADS " + (maxThreads.isNull() ? std::string("unset") : maxThreads.toStdString());
  }
};

inline std::vector<VtkPoolSetting> vtkPoolSettingsAUserMayHave() {
  return {
      {QStringLiteral("Sequential"), QString()}, {QStringLiteral("STDThread"), QString()},
      {QStringLiteral("TBB"), QString()},        {QStringLiteral("OpenMP"), QString()},
      {QStringLiteral("Threads"), QString()},    {QStringLiteral(""), QString()},
      {QString(), QStringLiteral("64")},
  };
}

}  // namespace Tessura::test
