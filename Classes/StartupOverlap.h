#pragma once

// Start-up work that needs nothing of the engine runs beside it: while the
// main thread starts the managed runtime, loads the engine's data and the GL
// driver, a thread does the audio library's one-time set-up, so that the
// engine's audio start later finds it done.
//
// The GL driver is not loaded beside the managed runtime: loading it holds
// the dynamic loader's lock for most of its time, the runtime's start waits
// on that lock, and the first frame came later, not sooner.
//
// Every way out of the process waits for the thread first: a library still
// setting up on another thread while exit() runs the libraries' exit
// handlers can crash.

namespace Mirel
{

class StartupOverlap
{
public:
    static void Begin();
    // Joins whatever Begin started; does nothing when all is joined.
    static void Finish();
};

} // namespace Mirel
