#include "tesSimulator/gui/slice/slice_series_folder.h"

#include <QDir>
#include <QTemporaryDir>

namespace Tessura {

QString sliceSeriesFolder() {
  // QTemporaryDir creates the folder with owner-only rights and removes it
  // when the static is destroyed at exit.
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tes-slice-XXXXXX"));
  return folder.path();
}

}  // namespace Tessura
