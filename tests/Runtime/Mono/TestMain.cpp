// Starts the managed runtime once for the whole executable, as the player
// does, then runs the native tests and, one test each, the managed tests of
// the fixture scripts.

#include "TestSupport.h"

#include "Runtime/Utilities/LogAssert.h"
#include "support/ManagedTestMain.h"

#include <cstdlib>

using namespace Mirel;
using namespace MirelTest;

namespace MirelTest
{
void RegisterTestInternalCalls();
void RegisterManagedTests();
} // namespace MirelTest

int main(int argc, char** argv)
{
    return RunManagedTestMain(
        argc, argv,
        []
        {
            RegisterTestClasses();
            Object::InitializeAllClasses();
            GetManagerContext().InitializeClassIDs();
            OpenConsole();
        },
        []
        {
            RegisterTestInternalCalls();
            // A child run that loads a damaged engine assembly must be the
            // first to load one: listing the managed tests would load the
            // good one under the same name first.
            if (!getenv("MIREL_DAMAGED_DATA_FOLDER"))
                RegisterManagedTests();
        });
}
