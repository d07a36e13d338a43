#pragma once

#include <QString>
#include <functional>

namespace tes {

// Ends the process where the program cannot go on (a missing model file at
// start, exhausted memory for concentrations, ...): prints the message on the
// error output, lets an installed reporter show it (a GUI message box), and
// exits with the given code. Library code that meets bad outside input returns
// an error instead; programs call this from their start-up code.
[[noreturn]] void fatalExit(const QString& message, int exitCode);

// Installs a function that is called with the message before the process ends;
// an empty function removes it.
void setFatalReporter(std::function<void(const QString&)> reporter);

}  // namespace tes
