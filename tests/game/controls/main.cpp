// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the front end's controls over the game's scripts.
// Textures are registered: the controls size themselves from real ones.

#include "Runtime/Graphics/Texture2D.h"
#include "tests/support/GameScriptsTestMain.h"

using namespace Mirel;

int main(int argc, char** argv)
{
    return RunGameScriptsTestMain(argc, argv, [] { RegisterClassStartup<Texture2D>(); });
}
