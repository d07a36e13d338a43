#pragma once
// A 3-D view draws with threads it does not start itself: the software GL
// driver starts its render threads with the first GL context on the
// display, and VTK's pool its workers with its first parallel work. Past
// the user's process limit (ulimit -u) the driver waits for ever for render
// threads that never started, and the pool throws where nothing can catch
// it. A view may first draw long after start-up (Runwright's once a
// description is loaded), when the user's other programs may hold the room
// that start-up fitted the program's threads to; so a program with a view
// starts these threads before its first window, and checks that they came.

#include <string>

namespace tes {

// Starts the GL driver's threads (a context made current on an offscreen
// surface and, where every thread came, a frame finished; nothing where
// the platform offers no OpenGL) and the threads that VTK's pool takes as
// its workers, for the life of the process: the pool never starts one
// itself (common/threads_started_ahead.h). The pool is TBB's whatever
// VTK_SMP_BACKEND_IN_USE names: VTK's other pools start threads of their
// own at every parallel loop. Why the program cannot
// draw where a thread could not start ("Not enough processes: ..."), empty
// where they run. After a refusal the driver may wait for a thread that
// never came: the caller ends the process (tes::endRefusedStart).
std::string startViewThreads(const std::string& program);

}  // namespace tes
