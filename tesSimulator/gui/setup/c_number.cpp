/*
 * Turns a double into dialog text; 1234567 becomes 1.23457e+06, 0.5 stays 0.5.
 */
#include "tesSimulator/gui/setup/c_number.h"

namespace Tessura {

QString formatCNumber(double value) { return QString::number(value, 'g', 6); }

}  // namespace Tessura
