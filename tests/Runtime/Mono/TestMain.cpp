// Starts the managed runtime once for the whole executable, as the player
// does, then runs the native tests and, one test each, the managed tests of
// the fixture scripts.

#include "TestSupport.h"

#include "support/ManagedTestMain.h"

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
            SetManagerInContext(kPlayerSettingsSlot,
                                static_cast<GameManager*>(Object::Produce(TestConsoleManager::kClassID)));
        },
        []
        {
            RegisterTestInternalCalls();
            RegisterManagedTests();
        });
}
