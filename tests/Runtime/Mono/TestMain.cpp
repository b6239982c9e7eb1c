// Starts the managed runtime once for the whole executable, as the player
// does, then runs the native tests and, one test each, the managed tests of
// the fixture scripts.

#include "TestSupport.h"

#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoUtility.h"

using namespace Mirel;
using namespace MirelTest;

namespace MirelTest
{
void RegisterTestInternalCalls();
void RegisterManagedTests();
} // namespace MirelTest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (ManagedFolder().empty())
    {
        fprintf(stderr, "MIREL_TEST_MANAGED_DIR is not set\n");
        return 1;
    }
    RegisterTestClasses();
    Object::InitializeAllClasses();
    GetManagerContext().InitializeClassIDs();
    SetManagerInContext(kPlayerSettingsSlot, static_cast<GameManager*>(Object::Produce(TestConsoleManager::kClassID)));
    SetPlayerBaseFolder(BuildFolder());

    if (InitializeManagedRuntime({ManagedFolder()}, ManagedFolder()) != 1)
    {
        fprintf(stderr, "   mono intialization failed\n");
        return 1;
    }
    RegisterTestInternalCalls();
    RegisterManagedTests();

    const int result = RUN_ALL_TESTS();
    ShutdownManagedRuntime();
    return result;
}
