#pragma once
// Numbers in the set-up dialogs are typed and shown in the C form, whatever
// the user's locale; fields take them through common/widgets/typed_numbers.h.

#include <QString>

namespace Tessura {

// How the dialogs show a stored number: format 'g', six significant digits.
QString formatCNumber(double value);

}  // namespace Tessura
