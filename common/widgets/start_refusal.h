#pragma once
// A program that a limit of its machine leaves too little room for its
// windows refuses at start, before Qt starts a thread. Started from a
// desktop menu it would end without a word: its reason goes to standard
// error, which a terminal or the desktop session's log shows, and in a box
// where the user can see one. A box takes far less than the program's
// windows; where the limits leave no room even for that, or no display a
// user sees takes a connection, standard error is all there is.

#include <QString>

#include <string>

namespace tes {

// Says why the program cannot start (`refusal`, "Not enough memory: ...")
// on standard error and, where there is room and a display for it, in a
// critical box with `title` (the application is made for it, from the
// program's arguments). Returns the exit code, 1.
int refuseStart(int& argc, char** argv, const std::string& refusal, const QString& title);

// Ends a refused start with `exitCode`, what the program wrote flushed,
// through std::quick_exit as fatal exits do (at_quick_exit handlers run),
// without the atexit handlers and destructors of the program's and the
// libraries' statics: a thread that Qt, the GL driver or VTK's pool left waiting for
// a thread that never started is still inside the library, and would wake
// into objects destroyed under it (Qt's session-bus manager: SIGSEGV).
// Nothing the program holds at a refused start needs more than the end of
// the process to be released.
[[noreturn]] void endRefusedStart(int exitCode);

// The box of a refusal, through the current prompter: critical, one Ok,
// `title`, the refusal as plain text.
void tellStartRefusal(const std::string& refusal, const QString& title);

}  // namespace tes
