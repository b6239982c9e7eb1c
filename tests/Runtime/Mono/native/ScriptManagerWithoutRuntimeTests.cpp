// A script manager awoken before the managed runtime started (a level read by
// a tool, or a file that names one where it should not) loads nothing and
// does not touch the runtime; nor does a script's class look-up.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace Mirel;

TEST(ScriptManagerWithoutRuntime, ReloadReportsAndLoadsNothing)
{
    RegisterClassesForTest<MonoManager>();
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->Reset();

    DynamicBitset engineOnly;
    engineOnly.resize(1);
    engineOnly.set(MonoManager::kEngineAssembly);
    for (const DynamicBitset& mask : {DynamicBitset(), engineOnly})
    {
        LogCapture log;
        EXPECT_EQ(MonoManager::kReloadNoEngineAssembly, manager->ReloadAssemblies(mask));
        const std::vector<std::string> messages = log.All();
        EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(),
                                            "The managed runtime is not running: no script assembly was loaded"));
        EXPECT_EQ(nullptr, manager->GetAssemblyImage(MonoManager::kEngineAssembly));
    }
    EXPECT_EQ(nullptr, manager->GetScriptClass("Block", "", "VexilScripts, Version=1.0.0.0"))
        << "a script's class named by an assembly's display name is not looked up";
    DestroySingleObject(manager);
}

} // namespace
