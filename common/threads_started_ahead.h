#pragma once
// Some libraries start their threads where nothing can answer a refusal:
// VTK's pool (TBB) starts its workers on demand, and a worker that cannot
// start the next one throws on its own thread, where the process ends
// (SIGABRT); started on a thread that ends, the pool's workers end with it
// and start again at the next parallel work, wherever the room has gone by
// then. Such a library gets its threads from the program instead: the
// program starts them at start-up, where a refusal ends the start with its
// reason, and every thread start of the library from then on is served by
// one of them. The served thread runs the library's routine as the new
// thread would have run it: with the starting thread's signal mask and
// processors, its own identity given to the library to join or detach.
// The library then starts no thread of its own and meets no refusal.

#include <pthread.h>

#include <cstddef>
#include <system_error>

namespace tes {

// Whether a thread start with this start routine is one of the library's.
using LibraryStart = bool (*)(void* (*routine)(void*));

// Starts `count` threads with stacks of `stackSize` bytes that wait, for
// the life of the process, to serve the thread starts that `isTheLibrarys`
// recognises. A start that asks for a larger stack, or one that finds none
// waiting, goes to the system. The system's reason where one could not be
// started; then none of them is kept.
std::error_code startThreadsAhead(LibraryStart isTheLibrarys, std::size_t count, std::size_t stackSize);

// The threads started ahead that no start has taken yet.
std::size_t threadsAheadWaiting();

// For the process's pthread_create: serves the start from a thread started
// ahead where one waits for it (true; `thread` then names it), else leaves
// it to the system (false).
bool serveFromThreadsAhead(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                           void* argument);

}  // namespace tes
