// Starts the managed runtime once for this executable, as the player does,
// with the engine's and the game's script assemblies; no frame runs.

#include "tests/support/GameScriptsTestMain.h"

int main(int argc, char** argv)
{
    return Mirel::RunGameScriptsTestMain(argc, argv);
}
