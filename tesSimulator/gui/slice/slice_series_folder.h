#pragma once
#include <QString>

namespace Tessura {

// A folder only this user can enter, made once per program run inside the
// system's temporary folder and removed with everything in it at exit. The
// line and region series files live there.
QString sliceSeriesFolder();

}  // namespace Tessura
