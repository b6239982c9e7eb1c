// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the game's scripts. Meshes are registered: the
// heads-up display's scripts build theirs (nothing is drawn).

#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/ManagedTestMain.h"

int main(int argc, char** argv)
{
    return Mirel::RunManagedTestMain(
        argc, argv, [] { Mirel::RegisterClassesForTest<Mirel::Mesh>(); }, [] {});
}
