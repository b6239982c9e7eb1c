// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the front end's GUI elements. Textures are
// registered: the elements draw real ones (through a recorder, no device).

#include "Runtime/Graphics/Texture2D.h"
#include "tests/support/GameScriptsTestMain.h"

using namespace Mirel;

int main(int argc, char** argv)
{
    return RunGameScriptsTestMain(argc, argv, [] { RegisterClassStartup<Texture2D>(); });
}
