// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the game's scripts. Meshes are registered: the
// heads-up display's scripts build theirs (nothing is drawn). The player's
// native modules answer the scripts' bindings, their files in a scratch
// folder.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/support/PlayerModulesTestMain.h"

using namespace Mirel;

int main(int argc, char** argv)
{
    return RunPlayerModulesTestMain(argc, argv, [] { RegisterClassStartup<Mesh>(); });
}
