#pragma once
// Qt, the GL driver and VTK's pool start threads of their own, and past
// the user's process limit (ulimit -u) they wait for ever for one that
// never started: Qt's session bus, which accessibility asks for with the
// first widget, and the driver's first frame; VTK's pool throws where
// nothing catches it. The fit of the program's threads counts the room at
// start, and the user's other programs may take it before the first
// window. So each program starts these threads right after the fit, while
// the room is there, and checks that they came
// (tes::refusedThreadStarts): the outcome is the window or the reason.

#include <QString>

#include <functional>
#include <string>

namespace tes {

// Checks Qt's reader of the display's events (started with the
// application) and starts Qt's session-bus thread, waiting for it where it
// runs; why the program cannot start where either could not, empty where
// both run. With either missing no window of the process can be used, not
// even a box.
std::string startQtThreads(const std::string& program);

// For a program's main, once the application and the prompter are made:
// starts Qt's threads, then those of `viewThreads` (a refusal, empty where
// they run; none for a program without a 3-D view). A refusal is said on
// standard error and, where Qt's own threads run, in the start-refusal box
// with `title`; the process then ends with exit code 1 (endRefusedStart:
// a thread left waiting inside a library is never woken into its
// destructors).
void startLibraryThreads(const std::string& program, const QString& title,
                         const std::function<std::string()>& viewThreads = {});

}  // namespace tes
