// Kept apart from the reader: a static library pulls the compiled resource
// into a program only through this file, so programs that never register the
// defaults (the simulator) do not carry them.
#include "modeldb/share/tes_property.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's init function where it is used,
// so it must stand in the global namespace.
static void registerTesPropertyResource() { Q_INIT_RESOURCE(tes_property); }

void tes::initPropertyResource() { registerTesPropertyResource(); }
