#pragma once

#include "modeler/browser/tes_plain_message.h"

#include <QString>

// The boxes of the transformation page: no parent, no title, one OK button.
// Their texts splice in names from the model file, so they are shown as typed.
namespace trn {

inline const QString kSameSidesMessage =
    QStringLiteral("\"From\" complex is the same as \"To\" complex. Can't save transformation.");

inline void showBox(tes::Prompter::Icon icon, const QString& text) { tes::plain::ask(icon, text); }

inline void warn(const QString& text) { showBox(tes::Prompter::Icon::Warning, text); }
inline void inform(const QString& text) { showBox(tes::Prompter::Icon::Information, text); }

}  // namespace trn
