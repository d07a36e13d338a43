#pragma once
// Why a page refuses to save the rate or diffusion coefficient it holds,
// read as Runwright's loader reads a stored one (tes::db::storedRate), so
// that no page saves a rate the loader refuses.

#include <QString>

namespace tes {

// `label` as the page names the value ("Association Rate"); empty when the
// text is a rate of the network (a finite number of 0 or more in the C
// form).
QString rateRefusal(const QString& label, const QString& text);

}  // namespace tes
