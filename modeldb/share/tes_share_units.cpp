/*
 * Maps a unit type code to the text shown for that unit; a code without a case is reported through
 * the diagnostics and gives a null string.
 */
#include "modeldb/share/tes_share.h"

#include "common/diagnostics.h"

QString TesShare::getUnit(int unitType) {
  // Superscript two (U+00B2) and middle dot (U+00B7) are single characters.
  switch (unitType) {
    case DiffusionCoefficientUnit: return QStringLiteral("micron\u00B2/s");
    case SecondOrderRateUnit: return QStringLiteral("l/mol\u00B7s");
    case FirstOrderRateUnit: return QStringLiteral("/s");
    case SurfaceConcentrationUnit: return QStringLiteral("molecules/micron\u00B2");
    case VolumeConcentrationUnit: return QStringLiteral("mol/l");
  }
  // Reached only when no case matched, because each case returns.
  tes::diag::line(QStringLiteral("Error found at QString TesShare::getUnit(int unitType) ") + QString::number(unitType));
  return QString();
}
