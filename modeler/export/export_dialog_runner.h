#pragma once

namespace tes {

// Runs the export dialog modally over the open model, through the prompter.
// The main window reaches the export code only through this call, so the
// editor library does not depend on the export library's headers.
void runExportDialog();

}  // namespace tes
