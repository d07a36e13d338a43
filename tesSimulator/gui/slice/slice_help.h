#pragma once
// Help mode of the slice windows: one flag for the whole program (entering it
// in any window makes the next press on a watched widget of any window show
// that widget's page), and the opener that shows a help page by file name.
// Runwright installs its help viewer as the opener; tests record the pages.

#include <QString>

#include <functional>

class QObject;
class QEvent;

namespace Tessura::SliceHelp {

bool isHelpMode();
// Sets the flag and the What's-This cursor.
void enter();
// Clears the flag and restores the cursor.
void leave();

using PageOpener = std::function<void(const QString& page)>;
// Replaces the opener; an empty one shows nothing.
void setPageOpener(PageOpener opener);
void openPage(const QString& page);

// True when the event is a mouse press that ends help mode.
bool isHelpPress(const QEvent* event);

}  // namespace Tessura::SliceHelp
