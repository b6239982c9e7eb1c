// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the game's scripts. Meshes are registered: the
// heads-up display's scripts build theirs (nothing is drawn). The player's
// native modules answer the scripts' bindings from the start (the runtime
// binds each one at its first call), with the user's data and caches
// folders in a scratch folder of the process.

#include "Classes/RegisterMonoModules.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/support/GameScriptsTestMain.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>

using namespace Mirel;

int main(int argc, char** argv)
{
    ScratchFolder user;
    setenv("XDG_DATA_HOME", user.File("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", user.File("cache").c_str(), 1);
    {
        // Entry points a test entered first keep their places.
        LogCapture refused;
        RegisterMonoModules();
    }
    return RunGameScriptsTestMain(argc, argv, [] { RegisterClassStartup<Mesh>(); });
}
