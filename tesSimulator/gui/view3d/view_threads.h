#pragma once
// The 3-D view draws with threads it does not start itself: the software GL
// driver starts its render threads with the first GL context on the
// display, and VTK's pool its workers with its first parallel work. Past the
// user's process limit (ulimit -u) the driver waits for ever for render
// threads that never started, and the pool ends the process from a worker
// where nothing can catch it. Runwright's view first draws once a
// description is loaded, and by then the user's other programs may hold the
// room that start-up fitted the program's threads to; so the program starts
// these threads while that room is there.

namespace Tessura {

// Starts the GL driver's threads (a context made current on an offscreen
// surface and a frame finished; nothing where the platform offers no
// OpenGL) and the workers of VTK's pool it will use (waiting at most a
// second for them to come).
void startViewThreads();

}  // namespace Tessura
