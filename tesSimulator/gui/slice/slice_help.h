#pragma once
// Help mode of the slice windows. The flag is the program's one help-mode
// flag (`helpMode` of the help launcher), so entering help mode in any window
// makes the next press on a watched widget of any window show that widget's
// page.

class QEvent;

namespace Tessura::SliceHelp {

// Sets the flag and the What's-This cursor.
void enter();
// Clears the flag and restores the cursor.
void leave();

// True when the event is a mouse press that ends help mode.
bool isHelpPress(const QEvent* event);

}  // namespace Tessura::SliceHelp
