#pragma once

// Start-up work that needs nothing of the engine runs beside it: while the
// main thread starts the managed runtime and reads the engine's data, one
// thread loads the GL driver and another does the audio library's one-time
// set-up, so that the graphics device and the engine's audio later find
// them done.
//
// The libraries read the process environment while they start, and writing
// it while another thread reads it is a race (glibc's getenv takes no lock):
// Begin first sets everything the process itself puts there (the driver's
// shader cache, the managed runtime's settings), and nothing writes it
// afterwards.
//
// Every way out of the process through exit() or a return from main waits
// for the threads (an exit handler that Begin registers): a library still
// starting on another thread while exit() runs the libraries' own exit
// handlers can crash.

namespace Mirel
{

class StartupOverlap
{
public:
    // Once, before the process starts any other thread.
    static void Begin();
    // Waits for what Begin started; does nothing when all is joined.
    static void Finish();
};

} // namespace Mirel
