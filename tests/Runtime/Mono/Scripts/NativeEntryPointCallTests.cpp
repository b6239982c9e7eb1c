// Scripts reach the registered native entry points through external
// declarations of the program itself ("__Internal").

#include "ScriptTestSupport.h"

#include "Runtime/Misc/StartupRegistry.h"
#include "support/FixtureCall.h"

#include <cstdlib>
#include <cstring>

namespace MirelTest
{
namespace
{

using namespace Mirel;

int SpyGetPlatform()
{
    return 7;
}
// A new copy each call, released by the runtime once it made its string.
char* SpyGetNotificationAlert(int index)
{
    return index == 0 ? strdup("Größe") : nullptr;
}
bool SpyAlertOpen()
{
    return true;
}

void Enter(const char* name, NativeEntryPoint function)
{
    if (GetStartupRegistry().FindNativeEntryPoint(name) == nullptr)
    {
        ASSERT_TRUE(GetStartupRegistry().RegisterNativeEntryPoint(name, function));
    }
}

class NativeEntryPointCallTest : public ScriptTest
{
protected:
    std::string Call(const char* method)
    {
        return ToStd(CallFixture(ScriptMethod("Behaviours", "NativeEntryPointCalls", method, 0),
                                 std::string("NativeEntryPointCalls.") + method, {}));
    }
};

TEST_F(NativeEntryPointCallTest, RegisteredEntryPointsAnswerByName)
{
    Enter("SI_GetPlatform", reinterpret_cast<NativeEntryPoint>(&SpyGetPlatform));
    Enter("PN_GetNotificationAlert", reinterpret_cast<NativeEntryPoint>(&SpyGetNotificationAlert));
    Enter("PN_AlertOpen", reinterpret_cast<NativeEntryPoint>(&SpyAlertOpen));
    EXPECT_EQ("platform 7 alert Größe missing True open True", Call("Read"));
}

TEST_F(NativeEntryPointCallTest, UnregisteredEntryPointRaisesInTheScript)
{
    EXPECT_EQ("entry point not found", Call("CallUnregistered"));
}

} // namespace
} // namespace MirelTest
