// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the front end's controls over the game's scripts.

#include "tests/support/GameScriptsTestMain.h"

using namespace Mirel;

int main(int argc, char** argv)
{
    return RunGameScriptsTestMain(argc, argv);
}
