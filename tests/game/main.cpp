// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the game's save files.

#include "tests/support/ManagedTestMain.h"

int main(int argc, char** argv)
{
    return Mirel::RunManagedTestMain(
        argc, argv, [] {}, [] {});
}
