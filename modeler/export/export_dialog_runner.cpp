#include "modeler/export/export_dialog_runner.h"

#include "common/prompter.h"
#include "modeler/export/tes_initial_assignment_sbml.h"

namespace tes {

void runExportDialog() {
  // Made without a parent and destroyed when it returns, like the other
  // tool dialogs of the main window.
  TesInitialAssignmentSbml dialog(nullptr);
  Prompter::current().runDialog(dialog);
}

}  // namespace tes
