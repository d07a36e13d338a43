#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace tes {

// Ends the process where the program cannot go on (a missing model file at
// start, exhausted memory for concentrations, ...): prints the message on the
// error output, lets an installed reporter show it (a GUI message box), and
// exits with the given code through std::quick_exit (standard streams
// flushed; at_quick_exit handlers run, atexit handlers and static destructors
// do not). Library code that meets bad outside input returns
// an error instead; programs call this from their start-up code.
[[noreturn]] void fatalExit(const QString& message, int exitCode);
// The same, with the title of the box in which the reporter shows it.
[[noreturn]] void fatalExit(const QString& title, const QString& message, int exitCode);

// Called with the title (empty when the exit gave none) and the message
// before the process ends.
using FatalReporter = std::function<void(const QString& title, const QString& message)>;
// Installs the reporter; an empty function removes it.
void setFatalReporter(FatalReporter reporter);

// The programs' reporter: a critical box with one Ok button through the
// prompter, titled by the exit's own title or else `defaultTitle`. An exit
// in another thread shows its box in the application's thread and waits
// for it there. Without an application object nothing is shown.
void reportFatalExitsInBoxes(const QString& defaultTitle);

// What a program says where an exception that nothing else caught ends it:
// "<program> cannot go on: <the exception's text>.", and where a thread
// could not be started (a library's thread pool), the user's process limit.
QString uncaughtFailureText(const QString& program, const std::exception& failure);
// The same for an exception that is no std::exception: "<program> cannot go
// on: a failure of an unknown kind."
QString uncaughtFailureText(const QString& program);

// The application's event loop (QCoreApplication::exec()) and its exit
// code. An exception of any type that reaches the loop ends the program
// through fatalExit with uncaughtFailureText and exit code 1, instead of
// the signal std::terminate would end it with.
int execOrFatalExit(const QString& program);

}  // namespace tes
